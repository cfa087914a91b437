#include "engine/objects/mooapp/MooApp.h"

#include <wx/build.h>

#include "engine/objects/rasterpool/RasterPool.h"
#include "wximpl/util/LayerInit.h"

wxMooApp::~wxMooApp() = default;

bool wxMooApp::OnInit() { return true; }

// The toolkit is not uninitialised here: the platform layer started it with
// wxEntryStart and cleans it up with wxEntryCleanup right after this hook, so
// a wxUninitialize of its own would take the toolkit down a second time.
int wxMooApp::OnExit() {
  GlobalPoolFree();
  return wxApp::OnExit();
}

wxAppConsole* wxCreateApp() {
  // The signature of the toolkit we were compiled against, checked against
  // the library that is actually loaded.
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program");
  return new wxMooApp;
}

wxAppConsole* wxGetApp() { return wxAppConsole::GetInstance(); }

namespace {

// Installs the factory before the toolkit is started.
const wxAppInitializer g_installFactory(wxCreateApp);

// Without a display the toolkit makes no application object, so its exit
// hook never runs: the platform layer's headless exit hook frees the pool.
void FreePoolHeadless() { GlobalPoolFree(); }
struct tInstallHeadlessExit {
  tInstallHeadlessExit() { WxImplSetHeadlessExitHook(&FreePoolHeadless); }
} g_installHeadlessExit;

}  // namespace
