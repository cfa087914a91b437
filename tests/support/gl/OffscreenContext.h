// An OpenGL context on an offscreen window record, set up as the OpenGL world
// sets its own (RGBA, double buffer, 24-bit depth; buffer rectangle and clip
// region from the record) and made current, for tests that draw. The client
// vertex, colour and texture-coordinate arrays are on, as the world leaves
// them. Swap() puts the frame into the window's port.
// Threads: the test's thread only.
#pragma once

#include "platform/agl/Agl.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"

class OffscreenContext {
public:
  OffscreenContext(int width, int height);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // False (with the layer's error text in Error()) when set-up failed.
  bool Ready() const { return m_context != nullptr; }
  const char* Error() const { return m_error; }

  OffscreenWindow& Window() { return m_window; }
  AGLContext Context() { return m_context; }
  SwappedFrame Frame() { return SwappedFrame(m_window.Port()); }
  void Swap() { aglSwapBuffers(m_context); }
  // Clears colour and depth to the colour.
  void Clear(Rgba colour);

private:
  OffscreenWindow m_window;
  AGLPixelFormat m_format = nullptr;
  AGLContext m_context = nullptr;
  const char* m_error = "";
};
