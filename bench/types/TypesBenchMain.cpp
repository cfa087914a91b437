// bench_types: the resource types' benchmarks, each half registering its own
// and giving its ratio lines.
#include <cstdio>

#include "bench/support/BenchRatio.h"
#include "bench/types/CompositeBench.h"
#include "wximpl/util/LayerInit.h"

int main(int argc, char** argv) {
  if (WxImplInitialize() != 1 || !WxImplHasGui()) {
    std::fprintf(stderr, "bench_types needs an X display\n");
    return 1;
  }
  const int code = orvbench::RunWithRatios(argc, argv, orvbench::RegisterCompositeBenchmarks());
  WxImplUninitialize();
  return code;
}
