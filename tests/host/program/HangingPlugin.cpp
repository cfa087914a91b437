// A plug-in file whose start entry never returns, as a plug-in stuck in a
// call would: the host must still end at its time-out.
#include <unistd.h>

#include "platform/npapi/npapi.h"

extern "C" {
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs*) { return NPERR_NO_ERROR; }
__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs*) {
  for (;;) ::pause();
}
__attribute__((visibility("default"))) NPError NP_Shutdown() { return NPERR_NO_ERROR; }
}
