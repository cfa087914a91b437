/*
 * Handles points ordered x, height, y: the engine behind Lx() does the geodesy, and plain vector
 * arithmetic here does the rest. The functions build on each other. A window point is picked by
 * OvGetIdealWorldPointFromRenderWindow, which over the sky turns to OvGetCameraToCursorRay, which
 * in turn moves the camera's position with OvLomixGeoMove. Aiming goes through the pointer
 * overload of OvLomixGeoAim, whose correction needs earth-centred metres and
 * OvGetAngleBetweenVectors. No state is kept between calls, but several results depend on whether
 * the view is geographic at that moment.
 */
#include "app/base/geometry/Geometry.h"

#include <cmath>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "wximpl/base/Win32Types.h"

namespace {

// Degrees per radian as the viewer has always multiplied (not exactly 180/pi).
constexpr double kDegreesPerRadian = 57.29578778556;
// The normal field of view in degrees, divided by the zoom.
constexpr double kFieldOfView = 53.0;
constexpr double kRadiansPerDegree = 0.01745329;
// The kind a pick answers for the sky.
constexpr int kSky = 32;

void ToMetric(double x, double h, double y, double* m) { Lx().GeoLatLong2Metric(x, h, y, &m[0], &m[1], &m[2], nullptr); }

}  // namespace

double SignedDist(double x1, double y1, double x2, double y2) {
  double d = Distance3(x1, 0, y1, x2, 0, y2, 0);
  // A comparison with a value that is not a number leaves the sign.
  if (x2 > x1) d = -d;
  // Two flips cancel: from (0, 0) to (3, 4) the result is positive, to (3, -4) negative.
  if (y2 > y1) d = -d;
  return d;
}

double Distance3(double x1, double h1, double y1, double x2, double h2, double y2, int mode) {
  if (mode == 0) {
    const double a[3] = {x1, h1, y1}, b[3] = {x2, h2, y2};
    double d = 0;
    Lx().GeoDist(&d, a, b, nullptr);
    return d;
  }
  // The raw coordinates stand unless the terrain is geographic, where degrees and metres could not
  // be mixed in one root.
  double a[3] = {x1, h1, y1}, b[3] = {x2, h2, y2};
  if (ViewServices().IsGeographic()) {
    ToMetric(x1, h1, y1, a);
    ToMetric(x2, h2, y2, b);
  }
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

int OvLomixGeoMove(double* x, double* height, double* y, double pitch, double* yaw, double roll, double a, double b,
                   double c, int local) {
  if (!local || !ViewServices().IsGeographic()) return Lx().GeoMove(x, height, y, pitch, yaw, roll, a, b, c, nullptr);
  // Copied first, because the move overwrites the point in place while the frame must stay at the
  // starting position.
  const double base[3] = {*x, *height, *y};
  void* system = nullptr;
  Lx().GeoCreateCoordSys(&system, "", "LatLongTangLocal", "", "", base);
  const int code = Lx().GeoMove(x, height, y, pitch, yaw, roll, a, b, c, system);
  Lx().GeoReleaseCoordSys(system);
  return code;
}

int OvLomixGeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* pitch, double* yaw,
                  double* corrected) {
  const double first[3] = {x1, h1, y1}, second[3] = {x2, h2, y2};
  const int code = Lx().GeoAim(first, second, pitch, yaw, nullptr);
  // pitch and yaw must point to real values, since the correction below starts from the engine's
  // pitch.
  if (corrected == nullptr) return code;
  *corrected = *pitch;
  if (!ViewServices().IsGeographic()) return code;
  // With one point above the other only up or down is left; equal heights count as up, and yaw
  // keeps the engine's value.
  if (x1 == x2 && y1 == y2) {
    *corrected = h1 > h2 ? -90.0 : 90.0;
    return 0;
  }
  double p1[3], p2[3];
  ToMetric(x1, h1, y1, p1);
  ToMetric(x2, h2, y2, p2);
  const double sight[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  // From the earth's centre, p1 itself points up, so the pitch is 90 less the angle between sight
  // and p1. A level sight gives 90, t = 90 and pitch 0; straight down gives 180, t = 0 and pitch
  // -90.
  const double t = 180.0 - OvGetAngleBetweenVectors(sight, p1);
  *corrected = (t > -0.001 && t < 0.001) ? -90.0 : t - 90.0;
  // So close in plan (in degrees) a heading carries no meaning, so it is fixed at 0.
  if (std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)) < 1e-6) *yaw = 0;
  return 0;
}

int OvLomixGeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* pitch, double* yaw,
                  int correct) {
  // The correction runs even when correct is 0, so on geographic terrain the yaw may still be set
  // to 0 and the return value is that of the corrected path.
  double corrected = 0;
  const int code = OvLomixGeoAim(x1, h1, y1, x2, h2, y2, pitch, yaw, &corrected);
  if (correct) *pitch = corrected;
  return code;
}

double OvHeadingTurnAlong(double x1, double h1, double y1, double x2, double h2, double y2) {
  if (x1 == x2 && y1 == y2) return 0;
  double pitch = 0, there = 0, back = 0;
  // nullptr selects the pointer overload; a literal 0 would select the int one.
  OvLomixGeoAim(x1, h1, y1, x2, h2, y2, &pitch, &there, nullptr);
  OvLomixGeoAim(x2, h2, y2, x1, h1, y1, &pitch, &back, nullptr);
  // The way back turned by 180 is the line's onward heading at the second point. The remainder
  // folds the difference into -180 to 180: there 90 and back 271 give 361, so a turn of 1.
  const double turn = std::remainder(back + 180 - there, 360.0);
  return std::isfinite(turn) ? turn : 0;
}

int OvConvertHeight(int toAbsolute, double x, double y, double* height, int method) {
  CLomixGeneral* bridge = AppServices().GetLomixGeneral();
  if (bridge == nullptr) return -1;
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  double ground = 0;
  const int code = bridge->GetTerrainHeight(&at, &ground, method, 0, nullptr, 0, nullptr);
  if (code != 0) return code;
  *height += toAbsolute ? ground : -ground;
  return 0;
}

double OvGetAngleBetweenVectors(const double* a, const double* b) {
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  double q = dot / (la * lb);
  // A zero vector gives a quotient that is not a number, which stays so.
  if (q > 1) q = 1;
  // Rounding can push the quotient of opposite vectors just past -1; acos would then give no
  // number and the result would be 0 instead of 180.
  if (q < -1) q = -1;
  const double angle = std::acos(q) * kDegreesPerRadian;
  if (std::isnan(angle) || std::isinf(angle) || (angle > -0.001 && angle < 0.001)) return 0;
  return angle;
}

int OvIntersectPlaneSegment(const double* a, const double* b, const double* planePoint, const double* normal,
                            double* out) {
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double u = ab[0] * normal[0] + ab[1] * normal[1] + ab[2] * normal[2];
  const double g = -((a[0] - planePoint[0]) * normal[0] + (a[1] - planePoint[1]) * normal[1] +
                     (a[2] - planePoint[2]) * normal[2]);
  // u is the segment's run along the normal and g the way from a to the plane, on the same scale,
  // so the normal need not have length 1, though this fixed threshold does depend on its length.
  // From height 10 to -10 through a level plane at 0, u = -20, g = -10 and t = 0.5.
  if (std::fabs(u) < 1e-8) return g == 0 ? 2 : 0;
  const double t = g / u;
  if (t < 0 || t > 1) return 0;
  for (int k = 0; k < 3; ++k) out[k] = a[k] + t * ab[k];
  return 1;
}

void OvGetCameraToCursorRay(int x, int y, double distance, double* start, double* end) {
  IViewServices& view = ViewServices();
  if (!view.HasRenderWindow()) return;
  RECT client{0, 0, 0, 0};
  if (!view.GetClientRect(&client)) return;
  const int width = client.right - client.left, height = client.bottom - client.top;
  const int larger = width > height ? width : height;
  // A window without area has no ray through it.
  if (larger <= 0) return;
  // k is the view's extent at distance 1, and it spans the window's larger side. At zoom 1 it is
  // about 0.997, so in a window 1000 wide a cursor 100 pixels right of the centre moves the end
  // about 0.1 x distance to the right.
  const double k = 2.0 * std::tan((kFieldOfView / view.GetZoomFactor()) * 0.5 * kRadiansPerDegree);
  const double f = k / larger;
  POINT centre{width / 2, height / 2};
  // x and y are screen coordinates, so the centre must be too.
  view.ClientToScreen(&centre);
  // Both are centre minus cursor: dy is already positive upwards, while dx has to be negated for a
  // move to the right.
  const double dx = f * (centre.x - x), dy = f * (centre.y - y);
  view.GetCameraPosition(start);
  for (int i = 0; i < 3; ++i) end[i] = start[i];
  double yaw = view.GetViewYaw();
  OvLomixGeoMove(&end[0], &end[1], &end[2], view.GetViewPitch(), &yaw, 0.0, -dx * distance, dy * distance, distance,
                 1);
}

_LomixVec OvGetIdealWorldPointFromRenderWindow(int x, int y, int* type) {
  const _LomixVec none{0, 0, 0};
  IViewServices& view = ViewServices();
  if (!OvSafeIsTerrainLoaded() || !view.HasRenderWindow()) return none;
  int mask = 0;
  // The kind is needed for the sky test below even when the caller passes no type.
  int* kind = type != nullptr ? type : &mask;
  double point[3] = {0, 0, 0};
  void* object = nullptr;
  if (!view.Screen2World(x, y, point, kind, &object)) return none;
  if (*kind != kSky) return _LomixVec{point[0], point[1], point[2]};
  POINT screen{x, y};
  view.ClientToScreen(&screen);
  const double h = view.GetHeightAboveGround();
  double distance = h;
  if (view.IsGeographic()) {
    // Along the ray to 0.8 of the horizon's distance, at most ten times the
    // height; without a horizon point (or a distance that is not a number)
    // ten times the height, so the point stays finite.
    distance = 10 * h;
    double horizon[3] = {0, 0, 0};
    if (view.GetHorizonPoint(x, y, horizon)) {
      double camera[3] = {0, 0, 0};
      view.GetCameraPosition(camera);
      const double d = Distance3(camera[0], camera[1], camera[2], horizon[0], horizon[1], horizon[2], 0);
      // With h = 1000, a horizon at 8000 gives 6400, while one at 12000 is beyond the limit and
      // leaves 10000.
      if (!std::isnan(d) && d <= 10 * h) distance = 0.8 * d;
    }
  }
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  OvGetCameraToCursorRay(screen.x, screen.y, distance, start, end);
  return _LomixVec{end[0], end[1], end[2]};
}
