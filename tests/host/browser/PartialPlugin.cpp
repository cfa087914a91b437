// A plug-in file that lacks its unload entry: the browser must refuse it by
// that entry's name.
#include "platform/npapi/npapi.h"

extern "C" {
__attribute__((visibility("default"))) NPError NP_Initialize(NPNetscapeFuncs*) { return NPERR_NO_ERROR; }
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs*) { return NPERR_NO_ERROR; }
}
