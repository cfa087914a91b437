// bench_types: the resource types of labels and composite images against
// the same work done directly. The toolkit draws their text, so the run
// needs an X display (xvfb-run) besides the offscreen OpenGL context.
#include <cstdio>
#include <vector>

#include "bench/types/TypesBench.h"
#include "wximpl/util/LayerInit.h"

int main(int argc, char** argv) {
  if (WxImplInitialize() != 1 || !WxImplHasGui()) {
    std::fprintf(stderr, "bench_types needs an X display\n");
    return 1;
  }
  std::vector<orvbench::RatioPair> pairs;
  for (const auto& list : {orvbench::AtlasRatios(), orvbench::RegisterCompositeBenchmarks()}) pairs.insert(pairs.end(), list.begin(), list.end());
  const int code = orvbench::RunWithRatios(argc, argv, pairs);
  WxImplUninitialize();
  return code;
}
