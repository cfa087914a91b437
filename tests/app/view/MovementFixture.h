// The camera on the engine's globe (geodesy of the engine, ground at height
// 0 unless a test gives a relief), with a window of 640 x 480 whose pick
// meets the sphere along the view, an object store, a route stand-in and
// the page's services that forward the camera commands of the saved
// locations to the camera. The frame time is fixed.
#pragma once

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/shared/Messages.h"
#include "app/objects/store/Army2.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/Vehicle3.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/moveable/TestAttachment.h"

namespace orvtest {

// The id of no object.
inline constexpr unsigned kNoId = static_cast<unsigned>(-1);

// The engine's sphere, and the geodesics on it of an independent library.
inline constexpr double kEarthRadius = 6378137;
inline const GeographicLib::Geodesic& Sphere() {
  static const GeographicLib::Geodesic sphere(kEarthRadius, 0);
  return sphere;
}

// The page's side: input-mode events (with a hook that may act on the
// objects) and object actions.
class MovementAppServices : public FakeAppServices {
 public:
  void NotifyInputMode(int mode) override {
    inputModes.push_back(mode);
    if (onInputMode) onInputMode(mode);
  }
  void NotifyObjectAction(const char* serial, int code) override {
    actions.push_back(std::string(serial) + ":" + std::to_string(code));
  }
  // The object tree as the application's control 1.
  CControlData* GetControlData(int id) override { return id == 1 ? tree : nullptr; }
  std::vector<int> inputModes;
  std::vector<std::string> actions;
  std::function<void(int)> onInputMode;
  CControlData* tree = nullptr;
};

// The render window and the camera as the saved locations reach them.
class MovementViewServices : public FakeViewServices {
 public:
  CPlane* plane = nullptr;
  void StopCamera() override { plane->Stop(); }
  void SetCameraMode(int mode, int kind) override { plane->SetMode(static_cast<CPlane::PLANE_MODE>(mode), kind, static_cast<unsigned>(-1), 0, 0); }
  void SetCurrentPlay(void* item) override { plane->SetCurrentPlay(static_cast<CTreeData*>(item)); }
  void* GetCurrentPlay() override { return plane->m_pCurrentPlay; }
  void MoveCamera(const double* p) override { plane->MovePosition(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); }
  void SetCameraAngles(double yaw, double pitch, double deltaYaw, double deltaPitch) override {
    plane->m_dYaw = yaw;
    plane->m_dPitch = pitch;
    plane->m_dCameraDeltaYaw = deltaYaw;
    plane->m_dCameraDeltaPitch = deltaPitch;
    plane->SetCameraViewpoint();
  }
  void SetTemporaryRoute(int on, int kind) override { route->SetTemporaryRoute(on, kind); }
  CRoute* route = nullptr;
};

// The render window's input mode, recorded.
class RecordingInput : public CViewInput {
 public:
  int GetInputMode() override { return inputMode; }
  void SetInputMode(int mode) override {
    inputMode = mode;
    setModes.push_back(mode);
  }
  int inputMode = 0;
  std::vector<int> setModes;
};

// A scene object whose place the test sets each frame (a formula of time).
class TestObject : public orvtest::TestAttachment {
 public:
  TestObject() { m_nHeightType = kHeightAbsolute; }
};

// A vehicle: it moves by itself.
class TestVehicle : public CVehicle3 {
 public:
  TestVehicle() : CVehicle3(1, 0) {
    m_nMotionStyle = kMotionAirplane;
    m_nHeightType = kHeightAbsolute;
  }
};

class MovementTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 30;

  void SetUp() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    _MPTGEOCOORD globe{};
    std::strcpy(globe.units, "LatLongGlobe");
    globe.x1 = -180;
    globe.x2 = 180;
    globe.y1 = -90;
    globe.y2 = 90;
    GeoDatabaseOpened(&globe);
    view.geographic = true;
    view.plane = &plane;
    view.route = &route;
    render.m_bGeographic = 1;
    render.m_bGlobe = 1;
    render.m_Extent = globe;
    render.m_HeightSeam = [this](double x, double y, int kind, double* h) {
      *h = kind == CRender::kHeightSurface ? -1e9 : Relief(x, y);
      return true;
    };
    render.m_PickSeam = [this](int x, int y, int* type, double* point, unsigned* id) {
      return Pick(x, y, type, point, id);
    };
    entries.Answer({"SetCameraPosition"}, 0);
    plane.Attach(&render, &general);
    plane.AttachView(&input, &route);
    plane.AttachObjects(&army);
    // The objects find their targets in the same store.
    InstallObjectStore(&army);
    plane.m_bAdjustSpeedToAltitude = 0;
    plane.m_dMaxAltitude = 1e7;
    SetFrameClock(&clock);
    EndFrameTime();
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT) {
      boxes.push_back(text ? text : "");
      return 1;
    });
  }
  void TearDown() override {
    InstallObjectStore(nullptr);
    SetOvMessageBoxCall(nullptr);
    SetFrameClock(nullptr);
    SetLomixEntries(nullptr);
    g_GeoSystem.ResetForTest();
    ResetGeoDatabaseForTest();
  }

  // The ground under a point (metres).
  double Relief(double x, double y) const { return relief ? relief(x, y) : 0; }

  // Earth-centred metres of a point.
  static void Metric(double x, double h, double y, double* m) { LomixGeoLatLong2Metric(x, h, y, &m[0], &m[1], &m[2]); }

  // The view centre meets the sphere of the ground (or an object the test
  // names); elsewhere, and above the horizon, the sky.
  bool Pick(int, int, int* type, double* point, unsigned* id) {
    *id = centreObject;
    double c[3], f[3];
    Metric(plane.m_dX, plane.m_dHeight, plane.m_dY, c);
    double x = plane.m_dX, h = plane.m_dHeight, y = plane.m_dY, yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&x, &h, &y, plane.m_dViewPitch, &yaw, 0, 0, 0, 1, 0);
    Metric(x, h, y, f);
    double d[3] = {f[0] - c[0], f[1] - c[1], f[2] - c[2]};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& v : d) v /= n;
    const double r = kEarthRadius + groundLevel;
    const double b = c[0] * d[0] + c[1] * d[1] + c[2] * d[2];
    const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - r * r;
    const double disc = b * b - cc;
    if (disc < 0 || -b - std::sqrt(disc) < 0) {
      *type = CRender::kHitSky;
      point[0] = point[1] = point[2] = 0;
      return true;
    }
    const double t = -b - std::sqrt(disc);
    double hit[3] = {c[0] + t * d[0], c[1] + t * d[1], c[2] + t * d[2]};
    LomixGeoMetric2LatLong(hit[0], hit[1], hit[2], &point[0], &point[1], &point[2]);
    *type = 1;
    return true;
  }

  // Puts the camera at distance from the point (x, height, y), looking at
  // it along the user's heading and pitch (degrees; pitch below 0 looks
  // down).
  void LookAt(double x, double height, double y, double distance, double heading, double pitch) {
    double cx = x, ch = height, cy = y, back = 360 - heading + 180;
    OvLomixGeoMove(&cx, &ch, &cy, -pitch, &back, 0, 0, 0, distance, 0);
    double p = 0, yaw = 0;
    OvLomixGeoAim(cx, ch, cy, x, height, y, &p, &yaw, 1);
    plane.m_PlaneMode = CPlane::kModeFree;
    plane.m_dX = cx, plane.m_dHeight = ch, plane.m_dY = cy;
    plane.m_dYaw = yaw, plane.m_dPitch = 0, plane.m_dRoll = 0;
    plane.m_dCameraDeltaYaw = 0, plane.m_dCameraDeltaPitch = p;
    plane.m_dGroundHeight = Relief(cx, cy);
    plane.SetCameraViewpoint();
  }

  // One frame of the camera.
  void Frame() {
    plane.MainLoop();
    EndFrameTime();
  }
  // Frames while a movement runs, at most limit; the frames run.
  int RunMovement(int limit, const std::function<void()>& each = {}) {
    int frames = 0;
    while (plane.GetMovement() && frames < limit) {
      Frame();
      ++frames;
      if (each) each();
    }
    return frames;
  }

  // The straight distance (metres) between two points.
  static double Straight(const double* a, const double* b) {
    return Distance3(a[0], a[1], a[2], b[0], b[1], b[2], 1);
  }
  std::vector<double> CameraPoint() const { return {plane.m_dX, plane.m_dHeight, plane.m_dY}; }
  // The angle (degrees) between the view and the direction to a point.
  double OffView(double x, double h, double y) const {
    double c[3], p[3], v[3];
    Metric(plane.m_dX, plane.m_dHeight, plane.m_dY, c);
    Metric(x, h, y, p);
    double vx = plane.m_dX, vh = plane.m_dHeight, vy = plane.m_dY, yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&vx, &vh, &vy, plane.m_dViewPitch, &yaw, 0, 0, 0, 1, 0);
    Metric(vx, vh, vy, v);
    const double a[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]}, b[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return std::acos(std::fmin(1.0, dot / (la * lb))) * 180 / M_PI;
  }
  // The state of every camera field, to compare bit for bit.
  std::vector<double> Fields() const {
    return {plane.m_dX,        plane.m_dY,          plane.m_dHeight,        plane.m_dYaw,
            plane.m_dPitch,    plane.m_dRoll,       plane.m_dCameraDeltaYaw, plane.m_dCameraDeltaPitch,
            plane.m_dViewYaw,  plane.m_dViewPitch,  plane.m_dSpeed,         double(plane.m_PlaneMode),
            double(plane.m_AttachMode), plane.m_dFollowDistance, double(plane.GetMovement() != nullptr),
            double(plane.m_nAttachedObject)};
  }

  CFixedFrameClock clock{kDt};
  MovementAppServices app;
  MovementViewServices view;
  RecordingEntries entries;
  CRender render;
  CLomixGeneral general;
  RecordingInput input;
  CRoute route;
  CArmy2 army;
  CPlane plane;
  std::function<double(double, double)> relief;
  double groundLevel = 0;
  unsigned centreObject = static_cast<unsigned>(-1);
  std::vector<std::string> boxes;
};

}  // namespace orvtest
