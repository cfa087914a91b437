// CHostSession: one run of orvandel-host. It loads the plug-in file as a
// browser does, embeds one instance in a browser window whose plug-in area
// has the options' size and place, runs the page (or the built-in page of a
// project) against it and ends everything in the interface's order: the
// page's objects, the instance, the page's heap, the plug-in file. What the
// browser still holds at the end (live objects, live blocks) is reported.
// Threads: the browser's thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/browser/Browser.h"
#include "host/browser/PluginInstance.h"
#include "host/input/HostWindow.h"
#include "host/page/PageEngine.h"
#include "host/program/HostOptions.h"

// Exit codes of the program: 0 done; 1 the work failed (a page error, a
// page or project that cannot be read or opened); 2 a command line the host
// cannot take; 3 the plug-in cannot be loaded; 4 the run's --timeout passed;
// 128 + N the signal N (SIGINT, SIGTERM) ended the run.
constexpr int kHostDone = 0;
constexpr int kHostFailed = 1;
constexpr int kHostUsage = 2;
constexpr int kHostNoPlugin = 3;
constexpr int kHostTimedOut = 4;
constexpr int kHostSignalBase = 128;

// The terrain's newest blocks fade in over this much of the plug-in's frame
// time once they are drawn; the built-in page saves this many frames after.
constexpr double kTextureFadeSeconds = 1.0;
constexpr int kFramesAfterFade = 3;

// The fixed frame step the plug-in reads from ORVANDEL_FRAME_SECONDS (0.001
// to 0.3 s), or 0 when the plug-in times its frames by the clock.
double HostFrameSeconds();

// The page that opens a project: load it, wait for a complete view (a frame
// at quality 100) and for its textures' fade-in to be over, counted on the
// plug-in's frame clock (frameSeconds a frame, or the clock's time between
// frames when 0), save it.
std::string ProjectPage(const std::string& project, const std::string& out, double frameSeconds);

// Makes SIGINT and SIGTERM end the run as a closed window does: the page
// stops at its next step, the plug-in ends in order and writes what it
// keeps. The signal that came, or 0.
void CatchEndingSignals();
int EndingSignal();

class CX11Window;

class CHostSession : public CPageHost {
 public:
  explicit CHostSession(tHostOptions options);
  ~CHostSession() override;

  // The whole run; the exit code.
  int Run();

  // CPageHost
  void IdleOnce() override;
  int Move(int x, int y) override;
  int Press(int button, int modifiers, bool down) override;
  int Drag(const std::vector<std::pair<int, int>>& path, int button) override;
  int Key(uint32_t code) override;
  bool Resize(int width, int height, std::string* error) override;
  bool Save(const std::string& path, std::string* error) override;
  void Log(const std::string& text) override;
  bool Closed() override;

 private:
  void PlaceArea(int width, int height);
  // The last frame into the on-screen window, and its events played.
  void Present();
  // After the page: the window stays until it is closed, the deadline
  // passes or a signal comes; a still view draws nothing meanwhile. The
  // run's exit code.
  int StayOpen(std::chrono::steady_clock::time_point deadline, int code);

  tHostOptions m_options;
  CHostWindow m_window;
  CPluginInstance* m_instance = nullptr;
  std::ofstream m_events;
  std::chrono::steady_clock::time_point m_nextIdle;
  CX11Window* m_x11 = nullptr;
  uint64_t m_shownFrame = 0;
  bool m_played = false;  // the window played an event into the plug-in
};
