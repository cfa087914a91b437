// The area of a polygon on the globe against an independent geodesic
// library on the same sphere, single-threaded on both sides:
// - CPrimitive2Poly::GetArea of a simple 10,000-vertex outline that runs
//   across the date line (the crossing test, the plane it runs in and the
//   area on the sphere) against GeographicLib's PolygonArea over the same
//   vertices on the sphere of radius 6378137 (area and perimeter); target:
//   1.0 or better.
//
// The ratio line comes from paired rounds (bench/support/PairedRounds.h):
// ours and the reference timed back to back, the median of the rounds'
// ratios.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/primitives/poly/Primitive2Poly.h"
#include "bench/support/BenchRatio.h"
#include "engine/core/geo/GeoDatabase.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/view/EngineGlobe.h"

namespace {

constexpr int kVertices = 10000;
constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.1;
const GeographicLib::Geodesic kSphere(6378137, 0);

// A star of kVertices corners within 650 km of (180, 60), counter-clockwise.
std::vector<double> Outline() {
  std::vector<double> v;
  for (int i = 0; i < kVertices; ++i) {
    const double a = 360.0 * i / kVertices;
    double lat = 0, lon = 0;
    kSphere.Direct(60, 180, 90 - a, 500000 * (1 + 0.3 * std::sin(7 * a * M_PI / 180)), lat, lon);
    v.insert(v.end(), {lon, 0, lat});
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  orvtest::OpenEngineGlobe();
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  view.geographic = true;
  const std::vector<double> outline = Outline();
  auto polygon = std::make_unique<CPrimitive2Poly>(1, 0);
  polygon->SetRedraw(0);
  polygon->m_nHeightType = CMoveable2::kHeightAboveTerrain;
  for (int i = 0; i < kVertices; ++i)
    polygon->AddVertex(outline[3 * i], 0, outline[3 * i + 2], CPrimitive2Poly::kVertexNoDraw);
  polygon->CalcBasePoints(polygon->m_Vertices.data());
  GeographicLib::PolygonArea reference(kSphere);

  double ours = 0, theirs = 0;
  const auto area = [&] {
    ours = polygon->GetArea();
    benchmark::DoNotOptimize(ours);
    return ours > 0;
  };
  const auto polygonArea = [&] {
    reference.Clear();
    for (int i = 0; i < kVertices; ++i) reference.AddPoint(outline[3 * i + 2], outline[3 * i]);
    double perimeter = 0;
    reference.Compute(false, true, perimeter, theirs);
    benchmark::DoNotOptimize(perimeter + theirs);
    return theirs != 0;
  };
  if (!area() || !polygonArea() || std::fabs(ours / std::fabs(theirs) - 1) > 1e-6) {
    std::fprintf(stderr, "bench_shapes_area: the areas differ: %.3f against %.3f m2\n", ours, theirs);
    return 1;
  }

  benchmark::RegisterBenchmark("shapes/area of a 10,000-vertex outline", [&](benchmark::State& s) {
    for (auto _ : s) area();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("shapes/GeographicLib polygon area on the sphere", [&](benchmark::State& s) {
    for (auto _ : s) polygonArea();
  })->Unit(benchmark::kMillisecond);
  const int rc = orvbench::RunWithPairedRatios(
      argc, argv, {{"area", "GeographicLib polygon area on the sphere", area, polygonArea}}, kRounds, kRoundSeconds);
  polygon.reset();
  ResetGeoDatabaseForTest();
  return rc;
}
