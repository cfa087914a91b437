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

// Exit codes of the program.
constexpr int kHostDone = 0;
constexpr int kHostPageError = 1;
constexpr int kHostUsage = 2;
constexpr int kHostNoPlugin = 3;
constexpr int kHostTimedOut = 4;

// The page that opens a project: load it, wait for a complete view (a frame
// at quality 100), save it.
std::string ProjectPage(const std::string& project, const std::string& out);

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

  tHostOptions m_options;
  CHostWindow m_window;
  CPluginInstance* m_instance = nullptr;
  std::ofstream m_events;
  std::chrono::steady_clock::time_point m_nextIdle;
  CX11Window* m_x11 = nullptr;
  uint64_t m_shownFrame = 0;
};
