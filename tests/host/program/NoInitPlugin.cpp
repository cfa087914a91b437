// A plug-in file without its start entry: the host must refuse it with the
// loader's text.
#include "platform/npapi/npapi.h"

extern "C" {
__attribute__((visibility("default"))) NPError NP_GetEntryPoints(NPPluginFuncs*) { return NPERR_NO_ERROR; }
__attribute__((visibility("default"))) NPError NP_Shutdown() { return NPERR_NO_ERROR; }
}
