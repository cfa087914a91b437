// The plug-in library's own translation unit. Everything the library holds
// comes from orv_app_plugin and what it links, reached from the three entry
// points that the build names to the linker (app/plugin/EntryPoints.h).
#include "app/plugin/EntryPoints.h"
