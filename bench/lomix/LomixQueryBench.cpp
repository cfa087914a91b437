// The engine interface's queries against the code under them, in paired
// rounds. Geodesy: LomixGeoDist and LomixGeoMove on a globe database over a
// set of point pairs, against the same spherical movement model driven
// directly (CalcDist, then SetBase, MovePosition and GetNewPosition), which
// shows what the interface adds per call: the argument checks and the
// coordinate system's check that its model still fits the open database.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/LatLongMove.h"

namespace {

constexpr int kQueries = 4096;

struct GeoQuery {
  double from[3], to[3];  // longitude, height, latitude
  double pitch, yaw, roll;
  double a, b, c;  // the move: right, up, forward
};

struct GeoScene {
  GeoScene() {
    _MPTGEOCOORD globe = {};
    std::strcpy(globe.units, "LatLongGlobe");
    globe.x1 = -180, globe.y1 = 90, globe.x2 = 180, globe.y2 = -90;
    GeoDatabaseOpened(&globe);
    std::mt19937 random(4096);
    std::uniform_real_distribution<double> longitude(-180, 180), latitude(-80, 80),
        height(0, 5000), angle(-180, 180), pitch(-45, 45), step(-20000, 20000);
    queries.resize(kQueries);
    for (GeoQuery& q : queries) {
      q.from[0] = longitude(random), q.from[1] = height(random), q.from[2] = latitude(random);
      q.to[0] = longitude(random), q.to[1] = height(random), q.to[2] = latitude(random);
      q.pitch = pitch(random), q.yaw = angle(random), q.roll = 0;
      q.a = step(random), q.b = step(random) / 100, q.c = step(random);
    }
  }

  // Each sums every distance, moved coordinate and yaw, so that the work is
  // used and the two sides can be compared.
  double Interface() {
    double sum = 0;
    for (const GeoQuery& q : queries) {
      double d = 0;
      LomixGeoDist(&d, q.from, q.to);
      double x = q.from[0], y = q.from[1], z = q.from[2], yaw = q.yaw;
      LomixGeoMove(&x, &y, &z, q.pitch, &yaw, q.roll, q.a, q.b, q.c);
      sum += d + x + y + z + yaw;
    }
    return sum;
  }

  double Model() {
    double sum = 0;
    for (const GeoQuery& q : queries) {
      const Point3 from = {q.from[0], q.from[1], q.from[2]};
      const Point3 to = {q.to[0], q.to[1], q.to[2]};
      const double d = model.CalcDist(&from, &to);
      model.SetBase(&from, q.pitch, q.yaw, q.roll);
      model.MovePosition(q.a, q.b, q.c);
      Point3 moved;
      double yaw = 0;
      model.GetNewPosition(&moved, &yaw);
      sum += d + moved.x + moved.y + moved.z + yaw;
    }
    return sum;
  }

  std::vector<GeoQuery> queries;
  CLatLongMove model{0, 0};
};

GeoScene& TheGeoScene() {
  static GeoScene scene;
  return scene;
}

void BM_LomixGeoDistMove(benchmark::State& state) {
  GeoScene& scene = TheGeoScene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Interface());
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_LomixGeoDistMove)->Unit(benchmark::kMicrosecond);

void BM_MovementModelDistMove(benchmark::State& state) {
  GeoScene& scene = TheGeoScene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Model());
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_MovementModelDistMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  GeoScene& geo = TheGeoScene();
  // Both sides must compute the same answers, or the ratio compares
  // different work.
  const double ours = geo.Interface(), reference = geo.Model();
  if (ours != reference) {
    std::fprintf(stderr, "bench_lomixquery: the interface's geodesy answers %.17g, the model %.17g\n",
                 ours, reference);
    return 1;
  }
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"GeoDist+GeoMove", "movement model", [&geo] {
          benchmark::DoNotOptimize(geo.Interface());
          return true;
        },
        [&geo] {
          benchmark::DoNotOptimize(geo.Model());
          return true;
        }}},
      15, 0.2);
}
