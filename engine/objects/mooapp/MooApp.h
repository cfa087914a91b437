// wxMooApp: the toolkit application object of the plug-in. The plug-in has
// no main loop (the browser drives everything), so the object does nothing
// but exist and, at unload, release the engine's raster pool. The toolkit
// makes it through wxCreateApp, which a static initialiser of MooApp.cpp
// installs as the toolkit's application factory; whatever starts the
// toolkit must link that object file (the target orv_render_mooapp).
//
// Only the layer's shut-down (WxImplUninitialize) uninitialises the
// toolkit, once; OnExit never does. Threads: the browser's thread only.
#pragma once

#include <wx/app.h>

class wxMooApp : public wxApp {
 public:
  ~wxMooApp() override;
  // True; nothing else.
  bool OnInit() override;
  // Releases the raster pool and returns the base class's result.
  int OnExit() override;
};

// Checks the linked toolkit's build options, then makes a wxMooApp.
wxAppConsole* wxCreateApp();
// The toolkit's current application object (null when none).
wxAppConsole* wxGetApp();
