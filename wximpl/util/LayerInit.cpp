#include "wximpl/util/LayerInit.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "wximpl/gdi/FontCache.h"

namespace {

enum tMode { kModeStopped, kModeGui, kModeBase };

tMode g_mode = kModeStopped;
int g_starts = 0;
void (*g_headlessExit)() = nullptr;

// The toolkit may rewrite its arguments, so they live as long as it runs.
char g_argv0[] = "orvandel";
char* g_argv[] = {g_argv0, nullptr};
int g_argc = 1;

wxAppConsole* CreatePlainApp() { return new wxApp; }

bool DisplayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool StartGuiOnce() {
  const wxAppInitializerFunction installed = wxApp::GetInitializerFunction();
  if (installed == nullptr) wxApp::SetInitializerFunction(CreatePlainApp);
  g_argc = 1;
  bool started = wxEntryStart(g_argc, g_argv);
  if (started && !wxAppConsole::GetInstance()->CallOnInit()) {
    wxEntryCleanup();
    started = false;
  }
  wxApp::SetInitializerFunction(installed);
  return started;
}

// A display that is named but refuses the connection for a moment (a busy X
// server turns connections away while its queue is full) is tried a few
// times before the layer falls back to running without the GUI.
bool StartGui() {
  if (!DisplayNamed()) return false;
  constexpr int kAttempts = 4;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (StartGuiOnce()) return true;
    if (attempt < kAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
  }
  return false;
}

// The base library only: no application factory, so the toolkit makes its
// console stand-in rather than a GUI application object.
bool StartBase() {
  const wxAppInitializerFunction installed = wxApp::GetInitializerFunction();
  wxApp::SetInitializerFunction(nullptr);
  const bool started = wxInitialize();
  wxApp::SetInitializerFunction(installed);
  return started;
}

}  // namespace

int WxImplInitialize() {
  if (g_starts > 0) {
    ++g_starts;
    return 1;
  }
  if (StartGui()) {
    g_mode = kModeGui;
  } else if (StartBase()) {
    // Silent: only a caller that needs the GUI (a text to draw) knows
    // whether its absence changes the result, and says so (WxImplHasGui).
    g_mode = kModeBase;
  } else {
    return 0;
  }
  g_starts = 1;
  return 1;
}

void WxImplUninitialize() {
  if (g_starts == 0 || --g_starts > 0) return;
  if (g_mode == kModeGui) {
    // The toolkit's clean-up does not run the exit hook; the plug-in's
    // unload is where the application object must release what it holds.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->OnExit();
    FontCacheEmpty();
    wxEntryCleanup();
  } else {
    if (g_headlessExit != nullptr) g_headlessExit();
    FontCacheEmpty();
    wxUninitialize();
  }
  g_mode = kModeStopped;
}

bool WxImplHasGui() { return g_mode == kModeGui; }

void WxImplSetHeadlessExitHook(void (*hook)()) { g_headlessExit = hook; }
