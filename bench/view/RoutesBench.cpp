// The camera's route frame against the spline work it cannot avoid: one
// CRoute::PlayNextPoint and CPlane::MainLoop per call along a 1,000-waypoint
// round-trip route on the globe, waypoints 10 m apart, flown at 1,000 m/s
// with frames of 0.3 s (about 30 segments a frame), against the same
// segments' Catmull-Rom coefficients (nine channels), 100 samples each
// turned back into longitude and latitude, and their 99 Distance3 calls,
// computed in a plain loop over a preallocated array. What the ratio leaves
// is the route's own bookkeeping and the camera's step; target: at least
// 0.7.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/shared/Messages.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "bench/support/BenchRatio.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"

namespace {

constexpr int kWaypoints = 1000;
constexpr double kFrameSeconds = 0.3;
constexpr double kSpeed = 1000;
constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.05;

// The engine takes every viewpoint (no window here).
int AcceptViewpoint(_MPTVIEWPOINT*, _MPTMATRIX*) { return 0; }

// The reference: the segments of one frame from a preallocated array of the
// waypoints in metres (four neighbours each), their nine channels'
// coefficients, 100 samples back in longitude and latitude, 99 distances.
class CSplineReference {
 public:
  explicit CSplineReference(const std::vector<CRoutePoint>& points) {
    for (const CRoutePoint& p : points) {
      double m[3];
      LomixGeoLatLong2Metric(p.m_dX, p.m_dHeight, p.m_dY, &m[0], &m[1], &m[2]);
      m_Metric.push_back({m[0], m[1], m[2], p.m_dPitch, p.m_dYaw, p.m_dRoll, p.m_dCameraPitch, p.m_dCameraYaw,
                          p.m_dSpeed});
    }
    m_Samples.resize(100 * 3);
  }
  double Frame(int segments) {
    double total = 0;
    for (int s = 0; s < segments; ++s) {
      const int n = static_cast<int>(m_Metric.size());
      const int i = 1 + m_nNext % (n - 3);
      ++m_nNext;
      double c[9][4];
      for (int k = 0; k < 9; ++k)
        CRoute::CalcCRSpline(c[k], m_Metric[i - 1][k], m_Metric[i][k], m_Metric[i + 1][k], m_Metric[i + 2][k]);
      for (int j = 0; j < 100; ++j) {
        const double t = j / 100.0;
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = 0.5 * (((c[k][0] * t + c[k][1]) * t + c[k][2]) * t + c[k][3]);
        LomixGeoMetric2LatLong(v[0], v[1], v[2], &m_Samples[j * 3], &m_Samples[j * 3 + 1], &m_Samples[j * 3 + 2]);
      }
      for (int j = 1; j < 100; ++j) {
        const double* a = &m_Samples[(j - 1) * 3];
        const double* b = &m_Samples[j * 3];
        total += Distance3(a[0], a[1], a[2], b[0], b[1], b[2], 0);
      }
    }
    return total;
  }

 private:
  std::vector<std::vector<double>> m_Metric;
  std::vector<double> m_Samples;
  long m_nNext = 0;
};

}  // namespace

int main(int argc, char** argv) {
  CSuppressMessages::m_bSuppressMessages = 1;
  _MPTGEOCOORD globe{};
  std::strcpy(globe.units, "LatLongGlobe");
  globe.x1 = -180, globe.x2 = 180, globe.y1 = -90, globe.y2 = 90;
  GeoDatabaseOpened(&globe);
  tLomixEntries entries = Lx();
  entries.SetCameraPosition = AcceptViewpoint;
  SetLomixEntries(&entries);

  CRender render;
  render.m_bGeographic = 1;
  render.m_bGlobe = 1;
  render.m_Extent = globe;
  CLomixGeneral general;
  CViewInput input;
  CRoute route;
  CPlane plane;
  plane.Attach(&render, &general);
  plane.AttachView(&input, &route);
  plane.m_bAdjustSpeedToAltitude = 0;
  plane.m_dMaxAltitude = 1e7;
  CFixedFrameClock clock(kFrameSeconds);
  SetFrameClock(&clock);

  // Waypoints 10 m apart along the 45th parallel, 500 m up.
  auto* item = new CRouteData(1);
  item->SetType(CRouteData::kTypeWaypoints);
  item->m_bRoundTrip = 1;
  item->m_bUseRouteSpeed = 1;
  double x = 10, height = 500, y = 45, yaw = 90;
  for (int i = 0; i < kWaypoints; ++i) {
    CRoutePoint p;
    p.m_dX = x, p.m_dY = y, p.m_dHeight = 500, p.m_dSpeed = kSpeed, p.m_dYaw = 90;
    AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
    LomixGeoMove(&x, &height, &y, 0, &yaw, 0, 0, 0, 10);
    height = 500;
  }
  route.AppendRoute(item);
  route.SetSelectedRoute(0);
  route.StartRoute(0);
  plane.m_PlaneMode = CPlane::kModeRoute;
  CSplineReference reference(
      std::vector<CRoutePoint>(item->m_Points.begin(), item->m_Points.begin() + kWaypoints));

  const auto frame = [&] {
    EndFrameTime();
    g_bMousePause = 0;
    if (plane.m_PlaneMode != CPlane::kModeRoute || !route.IsPlaying(-1)) {
      route.StartRoute(0);
      plane.m_PlaneMode = CPlane::kModeRoute;
    }
    plane.MainLoop();
    benchmark::DoNotOptimize(plane.m_dX + plane.m_dY);
    return true;
  };
  const auto splines = [&] {
    benchmark::DoNotOptimize(reference.Frame(static_cast<int>(kSpeed * kFrameSeconds / 10)));
    return true;
  };
  benchmark::RegisterBenchmark("route/frame", [&](benchmark::State& s) {
    for (auto _ : s) frame();
  });
  benchmark::RegisterBenchmark("route/spline evaluation", [&](benchmark::State& s) {
    for (auto _ : s) splines();
  });
  const int rc = orvbench::RunWithPairedRatios(argc, argv, {{"route frame", "spline evaluation", frame, splines}},
                                               kRounds, kRoundSeconds);
  SetFrameClock(nullptr);
  SetLomixEntries(nullptr);
  ResetGeoDatabaseForTest();
  return rc;
}
