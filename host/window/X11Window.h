// CX11Window: the host's window on an X display (Xlib). It has the plug-in
// area's size, shows each frame the plug-in swapped (put as an image after
// the swap, and again when the window is exposed), and turns the pointer's
// motion, its buttons with their modifiers and the keys into events for the
// host to play into the plug-in. Closing the window (the window manager's
// delete message, or its destruction) marks it closed.
// The drawing stays offscreen: the window only shows the frames.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/carbon/QuickDraw.h"

class CX11Window {
 public:
  struct tEvent {
    enum EKind { kMotion, kButton, kKey } kind = kMotion;
    int x = 0;  // window (plug-in) coordinates
    int y = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
    uint16_t modifiers = 0;  // the event modifier bits
    uint32_t code = 0;       // a key's character
  };

  // A window of the size on the display DISPLAY names; null with the reason
  // in *error when there is no display or no true-colour visual of 24 bits.
  static std::unique_ptr<CX11Window> Open(int width, int height, std::string* error);
  ~CX11Window();
  CX11Window(const CX11Window&) = delete;
  CX11Window& operator=(const CX11Window&) = delete;

  bool Resize(int width, int height, std::string* error);
  // Puts the frame (rows top first, RGBA) into the window.
  void Show(const PortFrame& frame);
  // Handles the waiting events: pointer and keys go to the callback.
  void Pump(const std::function<void(const tEvent&)>& deliver);
  // Waits up to ms milliseconds for an event of the window (a signal
  // ends the wait too); whether one is waiting.
  bool Wait(int ms);
  bool Closed() const { return m_closed; }
  // The X window's id, for a test that reads it back.
  unsigned long Id() const { return m_window; }

 private:
  CX11Window() = default;
  void Put();

  struct tDisplay;
  std::unique_ptr<tDisplay> m_x;
  unsigned long m_window = 0;
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;  // the frame as the visual's words
  int m_pixelWidth = 0;
  int m_pixelHeight = 0;
  bool m_closed = false;
};
