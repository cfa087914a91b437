#include "engine/objects/geotexture/SourceNames.h"

#include <strings.h>

#include "engine/objects/rasterpool/TilePool.h"

std::vector<std::string> gPLUGS_SourceNames;

int CreatePlugHash(const char* name) {
  if (name == nullptr || *name == 0) return 0;
  for (size_t i = 1; i < gPLUGS_SourceNames.size(); ++i)
    if (strcasecmp(gPLUGS_SourceNames[i].c_str(), name) == 0) return static_cast<int>(i);
  if (gPLUGS_SourceNames.empty()) gPLUGS_SourceNames.emplace_back("~ttt~");
  gPLUGS_SourceNames.emplace_back(name);
  return static_cast<int>(gPLUGS_SourceNames.size() - 1);
}

void FreeSourceNames() {
  // Ids start again at 1, so the pool's tiles keyed by the forgotten ids go
  // too: else the next project's first source would be served the tiles of
  // the old source that had its id.
  for (size_t i = 1; i < gPLUGS_SourceNames.size(); ++i) gPLUGS_pool.FreePerPlugID(static_cast<int>(i));
  gPLUGS_SourceNames.clear();
  gPLUGS_SourceNames.shrink_to_fit();
}
