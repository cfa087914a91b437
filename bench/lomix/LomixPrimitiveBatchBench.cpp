// Moving 500 draped polygons ten times each inside one queueing batch
// (LomixPrimitiveSetLockMode 2, LomixPrimitiveSetPosition, the unlock)
// against the least terrain refresh the same moves need: each polygon's
// first and last outline handed to MPTRefreshPoly around its ten
// CPrimitive::SetPosition calls. Past 200 queued polygons the batch asks for
// one whole-terrain refresh instead, as it is meant to.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/lomix/LomixPrimitiveBenchWorld.h"
#include "bench/lomix/LomixPrimitivesBench.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/PrimObj.h"

namespace {

constexpr int kPolygons = 500;
constexpr int kMoves = 10;

struct BatchScene : lomixbench::PrimitiveWorld {
  BatchScene() {
    for (int i = 0; i < kPolygons; ++i) {
      const double x = i % 25 * 40.0, z = i / 25 * 40.0;
      double v[] = {x, 0, z, x + 20, 0, z, x + 20, 0, z + 20, x, 0, z + 20};
      void* h = nullptr;
      LomixPrimitiveAddVector(&h, 4, v, 1);
      LomixPrimitiveSetDrawingMode(h, 1);
      polygons.push_back(static_cast<CPrimitive*>(h));
    }
  }
  // Where polygon i stands after move m of a round (alternating rounds
  // start from the other side, so that every move changes the place).
  double X(int i, int m) const { return i % 25 * 40.0 + (round % 2 ? m : -m); }
  bool Interface() {
    Use();
    ++round;
    LomixPrimitiveSetLockMode(nullptr, 2, 0);
    for (int m = 1; m <= kMoves; ++m)
      for (int i = 0; i < kPolygons; ++i) LomixPrimitiveSetPosition(polygons[size_t(i)], X(i, m), 0, i / 25 * 40.0);
    LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
    g_Refresh = 0;
    return true;
  }
  // The outline in finest-level pixels as the terrain refresh hands it on.
  void Refresh(CPrimitive* p) {
    outline.clear();
    for (int k = 0; k < p->m_nVertices; ++k) outline.insert(outline.end(), {p->m_pVertices[3 * k], p->m_pVertices[3 * k + 2]});
    MPTRefreshPoly(outline.data(), p->m_nVertices, 1, 0x1002, p->m_dLineWidth);
  }
  bool Engine() {
    Use();
    ++round;
    for (int i = 0; i < kPolygons; ++i) {
      CPrimitive* p = polygons[size_t(i)];
      Refresh(p);
      for (int m = 1; m <= kMoves; ++m) p->SetPosition(X(i, m), 0, i / 25 * 40.0);
      Refresh(p);
    }
    return true;
  }

  std::vector<CPrimitive*> polygons;
  std::vector<double> outline;
  long round = 0;
};

BatchScene& BatchBenchScene() {
  // Never deleted: the process ends with it, and no other row's managers
  // meet its objects at exit.
  static BatchScene* scene = new BatchScene;
  return *scene;
}

void BM_LomixBatchedMoves(benchmark::State& state) {
  for (auto _ : state) BatchBenchScene().Interface();
  state.SetItemsProcessed(state.iterations() * kPolygons * kMoves);
}
BENCHMARK(BM_LomixBatchedMoves)->Unit(benchmark::kMicrosecond);

void BM_LeastRefreshMoves(benchmark::State& state) {
  for (auto _ : state) BatchBenchScene().Engine();
  state.SetItemsProcessed(state.iterations() * kPolygons * kMoves);
}
BENCHMARK(BM_LeastRefreshMoves)->Unit(benchmark::kMicrosecond);

const lomixbench::RowAdder kBatchRow({"batched moves", "least refresh", [] { return BatchBenchScene().Interface(); },
                                 [] { return BatchBenchScene().Engine(); }});

}  // namespace
