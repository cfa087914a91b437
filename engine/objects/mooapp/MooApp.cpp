#include "engine/objects/mooapp/MooApp.h"

#include <wx/build.h>

#include "engine/objects/rasterpool/RasterPool.h"

wxMooApp::~wxMooApp() = default;

bool wxMooApp::OnInit() { return true; }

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

}  // namespace
