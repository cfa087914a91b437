// The plug-in library's own translation unit. Everything the library holds
// comes from orv_app_plugin and what it links, reached from the three entry
// points that the build names to the linker (app/plugin/EntryPoints.h).
#include "app/plugin/EntryPoints.h"
#include "platform/folders/UserFolders.h"

namespace {

// The resources lie beside this file. Where the application's code was
// linked into libraries of their own, it would otherwise look beside those.
// The anchor goes with the file when it is unloaded.
void ResourcesAnchor() {}
struct tResourcesAnchor {
  tResourcesAnchor() { orvfolders::SetResourcesAnchor(reinterpret_cast<const void*>(&ResourcesAnchor)); }
  ~tResourcesAnchor() { orvfolders::SetResourcesAnchor(nullptr); }
} g_anchor;

}  // namespace
