// Fuzzes the server list parser and the choices made from what it loaded.
#include <cstddef>
#include <cstdint>

#include "engine/streaming/net/ServerSelector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CServerSelector selector;
  if (selector.LoadSelectionBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0) return 0;
  selector.GetMapName();
  // Choose and exclude until nothing is left, as a reader whose servers all
  // fail does; the loop is bounded by the list.
  for (int i = 0; i <= selector.GetServerCount() + 1; ++i) {
    if (selector.SelectServer() == nullptr) break;
    if (selector.GetIncludeServerCount() <= 1) break;
    selector.SetExclusionServer(nullptr);
  }
  selector.ResetExculsions();
  selector.SetExclusionServer("a");
  return 0;
}
