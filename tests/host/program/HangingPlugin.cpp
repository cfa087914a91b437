// A plug-in file that starts and gives the page a scripting object, but
// whose first null event never returns, as a plug-in stuck in a call made
// while the page runs: the host must still end at its time-out.
#include <unistd.h>

#include "platform/npapi/npapi.h"

namespace {

NPNetscapeFuncs* g_browser = nullptr;
NPClass g_class = {};

NPError New(NPMIMEType, NPP, uint16_t, int16_t, char*[], char*[], NPSavedData*) { return NPERR_NO_ERROR; }
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
int16_t Event(NPP, void*) {
  for (;;) ::pause();
}
NPError GetValue(NPP npp, NPPVariable variable, void* value) {
  constexpr NPPVariable kScriptableObject = 15;
  if (variable != kScriptableObject || !g_browser || !g_browser->createobject) return NPERR_GENERIC_ERROR;
  g_class.structVersion = NP_CLASS_STRUCT_VERSION;
  *static_cast<NPObject**>(value) = g_browser->createobject(npp, &g_class);
  return NPERR_NO_ERROR;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs* funcs) {
  funcs->newp = &New;
  funcs->destroy = &Destroy;
  funcs->setwindow = &SetWindow;
  funcs->event = &Event;
  funcs->getvalue = &GetValue;
  return NPERR_NO_ERROR;
}
__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs* browser) {
  g_browser = browser;
  return NPERR_NO_ERROR;
}
__attribute__((visibility("default"))) NPError NP_Shutdown() { return NPERR_NO_ERROR; }
}
