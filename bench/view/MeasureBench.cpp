// The measurement tools' arithmetic against an independent geodesic
// library on the same sphere, in the same run:
// - segment lengths: 10,000 Distance3 calls on globe points against
//   GeographicLib's Geodesic(6378137, 0).Inverse on the same pairs; target:
//   at least 0.5;
// - the area message: CMeasureArea::OnMessage for a mouse move while a
//   simple 10,000-vertex polygon is drawn (height type 0: the crossing
//   test, the area and perimeter texts) against PolygonArea over the same
//   vertices (area and perimeter); target: at least 0.25.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/shared/Messages.h"
#include "app/objects/store/Army2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/measure/MeasureArea.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "app/view/window/RenderWnd.h"
#include "bench/support/BenchRatio.h"
#include "engine/core/geo/GeoDatabase.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/view/EngineGlobe.h"

namespace {

constexpr int kPairs = 10000;
constexpr int kVertices = 10000;
constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.1;
const GeographicLib::Geodesic kSphere(6378137, 0);

struct tPair {
  double lon1, lat1, h1, lon2, lat2, h2;
};

}  // namespace

int main(int argc, char** argv) {
  CSuppressMessages::m_bSuppressMessages = 1;
  const _MPTGEOCOORD globe = orvtest::OpenEngineGlobe();

  // Pairs of points within a few hundred kilometres, at height 0 (the
  // independent library measures on the surface).
  std::mt19937 random(93);
  std::uniform_real_distribution<double> lon(-170, 170), lat(-70, 70), step(-2, 2);
  std::vector<tPair> pairs;
  for (int i = 0; i < kPairs; ++i) {
    const double x = lon(random), y = lat(random);
    pairs.push_back({x, y, 0, x + step(random), y + step(random), 0});
  }
  const auto distances = [&] {
    double total = 0;
    for (const tPair& p : pairs) total += Distance3(p.lon1, p.h1, p.lat1, p.lon2, p.h2, p.lat2, 0);
    benchmark::DoNotOptimize(total);
    return true;
  };
  const auto inverses = [&] {
    double total = 0;
    for (const tPair& p : pairs) {
      double s12 = 0;
      kSphere.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, s12);
      total += s12;
    }
    benchmark::DoNotOptimize(total);
    return true;
  };

  // The area tool in a render window over a globe without an engine: the
  // pick answers the cursor's point.
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  view.geographic = true;
  view.extent = globe;
  double cursor[3] = {10, 0, 45};
  view.pick = [&cursor](int, int, double* p, int* type, void** object) {
    p[0] = cursor[0];
    p[1] = cursor[1];
    p[2] = cursor[2];
    if (type) *type = 1;
    if (object) *object = nullptr;
    return true;
  };
  CRender render;
  render.m_bGeographic = render.m_bGlobe = 1;
  render.m_Extent = globe;
  render.m_HeightSeam = [](double, double, int, double* h) {
    *h = 0;
    return true;
  };
  CLomixGeneral general;
  CArmy2 army;
  CHud hud;
  CPlane plane;
  CRoute route;
  CRenderWnd window;
  render.Attach(&general, &army);
  plane.Attach(&render, &general);
  window.SetCamera(&plane);
  window.SetScene(&render, &army, &hud);
  auto* area = new CMeasureArea(&window);
  area->OnBeginEdit();
  // A simple star of 10,000 vertices within 30 km, the open vertex last.
  std::vector<double> outline;
  GeographicLib::PolygonArea reference(kSphere);
  for (int i = 0; i < kVertices; ++i) {
    const double a = 360.0 * i / kVertices;
    double y = 0, x = 0;
    kSphere.Direct(45, 10, 90 - a, 10000 * (1 + 0.3 * std::sin(7 * a * M_PI / 180)), y, x);
    outline.insert(outline.end(), {x, area->m_dHeight, y});
  }
  const std::vector<double> closed(outline.begin(), outline.end());
  outline.insert(outline.end(), {outline[0], outline[1], outline[2]});
  auto* vertices = new double[outline.size()];
  std::copy(outline.begin(), outline.end(), vertices);
  area->SetVertices(kVertices + 1, vertices);
  area->m_nCreatePoints = area->m_nCurrentVertex = kVertices;
  area->SetCreateState(CMeasureArea::kDrawing);
  const double first[2] = {closed[0], closed[2]};
  bool near = false;
  const auto message = [&] {
    // The open vertex moves between two points near the first vertex.
    near = !near;
    cursor[0] = first[0] + (near ? 1e-5 : 2e-5);
    cursor[2] = first[1];
    area->OnMessage(8, 0, 0);
    return app.messageTexts.size() > 0;
  };
  const auto polygonArea = [&] {
    reference.Clear();
    for (std::size_t i = 0; i < closed.size(); i += 3) reference.AddPoint(closed[i + 2], closed[i]);
    double perimeter = 0, area2 = 0;
    reference.Compute(false, true, perimeter, area2);
    benchmark::DoNotOptimize(perimeter + area2);
    app.messageTexts.clear();
    return true;
  };

  benchmark::RegisterBenchmark("measure/segment lengths", [&](benchmark::State& s) {
    for (auto _ : s) distances();
  });
  benchmark::RegisterBenchmark("measure/GeographicLib Inverse", [&](benchmark::State& s) {
    for (auto _ : s) inverses();
  });
  benchmark::RegisterBenchmark("measure/area message", [&](benchmark::State& s) {
    for (auto _ : s) message();
  });
  benchmark::RegisterBenchmark("measure/GeographicLib PolygonArea", [&](benchmark::State& s) {
    for (auto _ : s) polygonArea();
  });
  const int rc = orvbench::RunWithPairedRatios(
      argc, argv,
      {{"segment lengths", "GeographicLib Inverse", distances, inverses},
       {"area message", "GeographicLib PolygonArea", message, polygonArea}},
      kRounds, kRoundSeconds);
  army.RemoveObject(area->GetObjectID(), 1, nullptr);
  ResetGeoDatabaseForTest();
  return rc;
}
