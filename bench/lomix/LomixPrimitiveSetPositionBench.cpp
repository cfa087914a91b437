// LomixPrimitiveSetPosition on primitives drawn in 3D against
// CPrimitive::SetPosition on the same primitives: what the interface adds
// per call (the handle check and the drawing-mode checks around the move).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/lomix/LomixPrimitivesBench.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr int kPrimitives = 10000;

struct SetPositionScene {
  SetPositionScene() {
    g_pGraphicsManager = &gm;
    for (int i = 0; i < kPrimitives; ++i) {
      const double x = i % 100 * 20.0, z = i / 100 * 20.0;
      const double v[] = {x, 0, z, x + 10, 0, z, x + 10, 0, z + 10, x, 0, z + 10, x, 0, z};
      prims.push_back(std::make_unique<CPrimitive>(5, v, 1));
    }
  }
  // Each round moves every primitive to a new place (a primitive asked to
  // stay where it is may skip the work), alternating between two offsets.
  bool Interface() {
    const double d = ++round % 2 ? 5.0 : -5.0;
    for (int i = 0; i < kPrimitives; ++i) LomixPrimitiveSetPosition(prims[i].get(), i % 100 * 20.0 + d, 0, d);
    return true;
  }
  bool Engine() {
    const double d = ++round % 2 ? 5.0 : -5.0;
    for (int i = 0; i < kPrimitives; ++i) prims[i]->SetPosition(i % 100 * 20.0 + d, 0, d);
    return true;
  }

  orvtest::CNullGraphicsManager gm;
  std::vector<std::unique_ptr<CPrimitive>> prims;
  long round = 0;
};

SetPositionScene& Scene() {
  static SetPositionScene scene;
  return scene;
}

void BM_LomixPrimitiveSetPosition(benchmark::State& state) {
  for (auto _ : state) Scene().Interface();
  state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_LomixPrimitiveSetPosition)->Unit(benchmark::kMicrosecond);

void BM_CPrimitiveSetPosition(benchmark::State& state) {
  for (auto _ : state) Scene().Engine();
  state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_CPrimitiveSetPosition)->Unit(benchmark::kMicrosecond);

const lomixbench::RowAdder kRow({"SetPosition", "CPrimitive::SetPosition", [] { return Scene().Interface(); },
                                 [] { return Scene().Engine(); }});

}  // namespace
