// The threat dome's mesh computation against the geodesy it is built on:
// a dome of range 3000 m, range step 10 m and 120 sectors computed over a
// ramp (the engine's own LomixGeoMove, a ramp for the height query and a
// primitive creation that keeps nothing), against the same number of
// LomixGeoMove calls alone as that computation makes.
#include <benchmark/benchmark.h>

#include "app/base/bridge/LomixEntries.h"
#include "app/objects/analysis/LomixThreatDome.h"
#include "bench/support/BenchRatio.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr double kRange = 3000, kRangeStep = 10;
constexpr int kSectors = 120;

long g_moves = 0;
int g_handle = 0;

const tLomixEntries& BenchEntries() {
  static const tLomixEntries table = [] {
    tLomixEntries t = LomixEngineEntries();
    t.MPTGetHeight = [](_MPTVIEWPOINT* at, double* height, int, double, double*, unsigned long, int*,
                        void** object) {
      *height = at->x > 0 ? 0.05 * at->x : 0;
      if (object) *object = nullptr;
      return 0;
    };
    t.GeoMove = [](double* x, double* y, double* z, double pitch, double* yaw, double roll, double a, double b,
                   double c, void* handle) {
      ++g_moves;
      return LomixGeoMove(x, y, z, pitch, yaw, roll, a, b, c, handle);
    };
    t.PrimitiveAddIndexedVector = [](void** handle, int, double*, int, unsigned short*, int, unsigned short*) {
      *handle = &g_handle;
      return 0;
    };
    t.PrimitiveRemove = [](void*) { return 0; };
    t.PrimitiveSetUserData = [](void*, void*) { return 0; };
    return t;
  }();
  return table;
}

// The moves one computation makes.
long MovesPerDome() {
  static const long moves = [] {
    SetLomixEntries(&BenchEntries());
    g_moves = 0;
    {
      CLomixThreatDome dome(nullptr);
      dome.Create(100, 2, 0, kRange, 0, kRangeStep, 0, 360, 360.0 / kSectors);
    }
    SetLomixEntries(nullptr);
    return g_moves;
  }();
  return moves;
}

void BM_DomeMesh120(benchmark::State& state) {
  MovesPerDome();
  SetLomixEntries(&BenchEntries());
  {
    CLomixThreatDome dome(nullptr);
    for (auto _ : state) {
      const int made = dome.Create(100, 2, 0, kRange, 0, kRangeStep, 0, 360, 360.0 / kSectors);
      if (!made) state.SkipWithError("the dome was not made");
      benchmark::DoNotOptimize(dome.GetNumLines());
    }
  }
  SetLomixEntries(nullptr);
}

void BM_GeoMoveAlone(benchmark::State& state) {
  const long moves = MovesPerDome();
  for (auto _ : state) {
    double sum = 0;
    for (long i = 0; i < moves; ++i) {
      double x = 100, h = 2, y = 0, heading = (i % kSectors) * 3.0;
      LomixGeoMove(&x, &h, &y, 0, &heading, 0, 0, 0, 10.0 * (i % 300 + 1), nullptr);
      sum += x + h + y;
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_DomeMesh120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeoMoveAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {
                                     {"dome mesh of 120 sectors", "BM_DomeMesh120", "BM_GeoMoveAlone",
                                      "the same count of LomixGeoMove calls alone"},
                                 });
}
