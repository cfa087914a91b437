// The engine driven through its interface as the application drives it, for
// tests of the interface and of what it draws: on an offscreen window
// record, LomixInitialize (mode 2), optionally LomixSetNetInterface with a
// network interface for loopback servers, LomixMPTOpen and
// LomixMPTSetEngineType(2); then bounded data-from-disk frames until the
// view is complete; and at the end LomixMPTUnload and LomixUnInit, printing
// the text of any failure (LomixGetErrorString).
//
// Frames are drawn as the engine's frame draws them: the graphics manager
// moved to the camera, the world's objects manager renders the scene, the
// view is presented and swapped onto the window's port.
//
// Colours: the session sets neither the sky colour (parameter 1) nor the fog
// colour (parameter 26), which the application always sets from its view
// settings. The loaded database's sky is on, so a frame keeps the engine's
// own defaults: it clears to the sky's black, and on a flat map everything
// seen below the horizon where no terrain is drawn (past the map's edge,
// through a terrain hole) is the sky's ground disc in its untouched fog
// colour, white, while parameter 26 still reads 0, the engine's "not set".
// A test that looks there sets the colours through LomixSetParam, or forbids
// the sky with the init flag 0x20 to see the clear colour instead.
//
// Threads: the test's thread; the database's threads stream meanwhile.
#pragma once

#include <string>

#include "engine/core/lomix/Lomix.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"

class IDQNet;

namespace orvtest {

struct tLomixOptions {
  int width = 640, height = 480;
  // Hand the engine a network interface for streaming servers on loopback
  // (made for the session and deleted after LomixUnInit).
  bool network = false;
  int timeoutMs = 120000;  // bound of the frames until the view is complete
  // DrawComplete's frames wait (within the bound) for the blocks they ask
  // for; otherwise the blocks stream in between frames, as the application
  // gets them, and the frames go on until the figure reads 100.
  bool fetchInFrame = true;
  unsigned int initFlags = 0;  // the init record's flags (0x20: no sky)
};

class LomixSession {
 public:
  explicit LomixSession(const tLomixOptions& options = tLomixOptions());
  // Unload and UnInit (when still started), printing failures.
  ~LomixSession();
  LomixSession(const LomixSession&) = delete;
  LomixSession& operator=(const LomixSession&) = delete;

  // LomixInitialize (and LomixSetNetInterface): 0 or the code, with its text
  // in Error().
  int Start();
  // LomixMPTOpen then LomixMPTSetEngineType(2): 0 or the first failure.
  int Load(const std::string& name);
  // Frames from the camera until the resolution percent reaches 100 (the
  // frames fetch their blocks from disk or server first, unless the options
  // say otherwise), within the session's time: 0, or 1 with the reason in
  // Error().
  int DrawComplete(const _MPTVIEWPOINT& camera);
  // LomixMPTUnload: its code (printed when not 0).
  int Unload();
  // LomixUnInit: its code (printed when not 0).
  int Stop();

  // The last frame swapped onto the window's port.
  SwappedFrame Frame() { return SwappedFrame(m_window.Port()); }
  int Width() const { return m_options.width; }
  int Height() const { return m_options.height; }
  OffscreenWindow& Window() { return m_window; }
  int ResolutionPercent() const { return m_resolution; }
  int Frames() const { return m_frames; }
  const std::string& Error() const { return m_error; }

 private:
  int Failed(const char* what, int code);

  tLomixOptions m_options;
  OffscreenWindow m_window;
  _LomixInit m_init;
  IDQNet* m_net = nullptr;
  bool m_started = false;
  int m_resolution = 0;
  int m_frames = 0;
  std::string m_error;
};

}  // namespace orvtest
