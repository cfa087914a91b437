// Fuzzes the server list parser and the choices made from what it loaded.
// The random choice is a fixed sequence seeded from the input, so a run
// replays exactly.
#include <cstddef>
#include <cstdint>

#include "engine/streaming/net/ServerSelector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 23)) return 0;
  CServerSelector selector;
  unsigned long long state = size;
  for (size_t i = 0; i < size && i < 8; ++i) state = state * 131 + data[i];
  selector.SetChooser([&state](long long sum) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<long long>((state >> 33) % static_cast<unsigned long long>(sum));
  });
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
