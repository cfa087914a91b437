// LomixPrimitiveAddVector against PrimObj::AddVector on the same manager:
// what the interface adds to making a polyline (the vertex rule, the
// manager's lookup, the handle). Each round makes 2,000 polygons of 20
// points and deletes them again, on both sides alike.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/lomix/LomixPrimitiveBenchWorld.h"
#include "bench/lomix/LomixPrimitivesBench.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/objects/primitive/PrimObj.h"

namespace {

constexpr int kCalls = 2000;
constexpr int kPoints = 20;

struct AddVectorScene : lomixbench::PrimitiveWorld {
  AddVectorScene() {
    prims = LomixPrimitiveVisual(kVisualPrimitives);
    points.resize(size_t(kCalls));
    for (int c = 0; c < kCalls; ++c)
      for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        points[size_t(c)].insert(points[size_t(c)].end(),
                                 {c % 50 * 30 + 10 * std::cos(a), 0, c / 50 * 30 + 10 * std::sin(a)});
      }
  }
  bool Interface() {
    Use();
    void* h = nullptr;
    bool made = true;
    for (auto& p : points) made &= LomixPrimitiveAddVector(&h, kPoints, p.data(), 1) == 0;
    made &= prims->Count() == kCalls;
    prims->RemoveAllPrimitives();
    return made;
  }
  bool Engine() {
    Use();
    CPrimitive* made = nullptr;
    for (auto& p : points) prims->AddVector(&made, kPoints, p.data(), 1);
    const bool all = prims->Count() == kCalls;
    prims->RemoveAllPrimitives();
    return all;
  }

  PrimObj* prims = nullptr;
  std::vector<std::vector<double>> points;
};

AddVectorScene& AddVectorBenchScene() {
  // Never deleted: the process ends with it, and no other row's managers
  // meet its objects at exit.
  static AddVectorScene* scene = new AddVectorScene;
  return *scene;
}

void BM_LomixPrimitiveAddVector(benchmark::State& state) {
  for (auto _ : state) AddVectorBenchScene().Interface();
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_LomixPrimitiveAddVector)->Unit(benchmark::kMicrosecond);

void BM_PrimObjAddVector(benchmark::State& state) {
  for (auto _ : state) AddVectorBenchScene().Engine();
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PrimObjAddVector)->Unit(benchmark::kMicrosecond);

const lomixbench::RowAdder kAddVectorRow({"AddVector", "PrimObj::AddVector", [] { return AddVectorBenchScene().Interface(); },
                                 [] { return AddVectorBenchScene().Engine(); }});

}  // namespace
