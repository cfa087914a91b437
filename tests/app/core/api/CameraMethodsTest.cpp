// The page interface's camera and view methods on the application core,
// with the camera's least moves recorded: the refusals, the flags of
// MovePosition on a flat metric terrain, a flat terrain in scaled lat-long
// and a globe, the commands of Invoke, flying to objects, picking, and page
// numbers that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/base/units/Units.h"
#include "app/core/api/OvAPI.h"
#include "app/locations/Locations.h"
#include "app/objects/store/Army2.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/Vehicle3.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/ViewInput.h"
#include "tests/app/core/api/ApiFixture.h"

namespace {

using orvtest::ApiFixture;
using orvtest::g_terrain;

// A scene object of the store: records the commands it is sent.
class StoreObject : public CTreeData, public CSerialNum {
 public:
  StoreObject() : CTreeData(0) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  void OnCommand(unsigned command) override { commands.push_back(command); }
  std::vector<unsigned> commands;
};
class StoreVehicle : public CVehicle3 {
 public:
  StoreVehicle() : CVehicle3(1, 0) {}
  void OnCommand(unsigned command) override { commands.push_back(command); }
  std::vector<unsigned> commands;
};

// The object store with the test's objects in it.
class TestStore : public CArmy2 {
 public:
  CSerialNum* FindSerial(unsigned long serial, unsigned long instance) override {
    for (CSerialNum* object : objects)
      if (object->IsEqualSerial(serial, instance)) return object;
    return nullptr;
  }
  std::vector<CSerialNum*> objects;
};

struct tUnits {
  const char* name;
  const char* terrainUnits;
  double x1, y1, x2, y2;  // the terrain's extent in its own units
  int conversion;         // the page's unit conversion
  double pageX, pageY;    // a point of the page inside the terrain
  double scale;           // internal units per page unit
};
const tUnits kUnits[] = {
    {"flat metric", "Meters", 0, 0, 10000, 10000, kConvertNone, 4000, 6000, 1},
    {"flat lat-long scaled", "LatLong", 0, 0, 10 * kScaledPerDegree, 10 * kScaledPerDegree, kConvertLLToFake, 2, 3,
     kScaledPerDegree},
    {"globe", "LatLongGlobe", -180, -90, 180, 90, kConvertNone, 12, 45, 1},
};

class CameraMethods : public ApiFixture {
 protected:
  void Open(const tUnits& units) {
    g_terrain.units = units.terrainUnits;
    g_terrain.x1 = units.x1;
    g_terrain.y1 = units.y1;
    g_terrain.x2 = units.x2;
    g_terrain.y2 = units.y2;
    OpenProject();
    api->m_nUnitConversion = units.conversion;
  }
  // Puts the camera at the page point, 500 m absolute, level, facing yaw.
  void Place(const tUnits& units, double yaw = 0) {
    ASSERT_EQ(api->MovePosition(units.pageX, units.pageY, 500, yaw, 0, 0, 0, 0, COvAPI::kAbsoluteHeight), kOvOk);
  }
  std::vector<double> Pose() {
    CPlane& p = Plane();
    return {p.m_dX, p.m_dY, p.m_dHeight, p.m_dYaw, p.m_dPitch, p.m_dRoll, p.m_dCameraDeltaYaw, p.m_dCameraDeltaPitch};
  }
  CRenderWnd& Window() { return *OvGetSafeControl<CRenderWnd*>(0); }
  std::vector<CPlane::tMoveCall> Moves(const std::string& name) {
    std::vector<CPlane::tMoveCall> out;
    for (const auto& m : Plane().m_Moves)
      if (m.name == name) out.push_back(m);
    return out;
  }
};

TEST_F(CameraMethods, WithoutTerrainEveryCameraMethodIsRefused) {
  double d = 0;
  long type = 0;
  CString text;
  const std::pair<const char*, std::function<OvResult()>> calls[] = {
      {"FlyTo", [&] { return api->FlyTo(1, 2, 3, 4, 5, 6, CString("FlyToLocation")); }},
      {"MovePosition", [&] { return api->MovePosition(1, 2, 3, 4, 5, 6, 7, 8, 0); }},
      {"Zoom", [&] { return api->Zoom(100, 0); }},
      {"SetSpeed", [&] { return api->SetSpeed(10); }},
      {"FlyToObject", [&] { return api->FlyToObject(CString("1_0"), 0); }},
      {"GetPositionEx", [&] { return api->GetPositionEx(&d, &d, &d, &d, &d, &d, &d, &d, 0); }},
      {"ScreenToWorld", [&] { return api->ScreenToWorld(10, 10, &type, &d, &d, &d, text); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), kOvRefused) << name;
  EXPECT_TRUE(Plane().m_Moves.empty());
}

TEST_F(CameraMethods, MovePositionFlagsInEveryUnit) {
  for (const tUnits& units : kUnits) {
    SCOPED_TRACE(units.name);
    Open(units);
    g_terrain.ground = 120;
    Place(units, 90);
    const double x = units.pageX * units.scale, y = units.pageY * units.scale;
    EXPECT_NEAR(Plane().m_dX, x, 1e-6);
    EXPECT_NEAR(Plane().m_dY, y, 1e-6);
    EXPECT_DOUBLE_EQ(Plane().m_dHeight, 500);
    EXPECT_DOUBLE_EQ(Plane().m_dYaw, 270) << "the page's yaw 90 is the camera's 270";

    // Keeping everything moves nowhere.
    const std::vector<double> before = Pose();
    EXPECT_EQ(api->MovePosition(1, 2, 3, 4, 5, 6, 0, 0, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x400 | 0x800), kOvOk);
    EXPECT_EQ(Pose(), before);

    // The position comes back in the page's units, the height above the
    // ground whenever 0x1000 is set.
    double px = 0, py = 0, h = 0, yaw = 0, pitch = 0, roll = 0, dyaw = 0, dpitch = 0;
    EXPECT_EQ(api->GetPositionEx(&px, &py, &h, &yaw, &pitch, &roll, &dyaw, &dpitch, 0x3000), kOvOk);
    EXPECT_NEAR(px, units.pageX, 1e-9);
    EXPECT_NEAR(py, units.pageY, 1e-9);
    EXPECT_DOUBLE_EQ(h, 500 - 120);
    EXPECT_DOUBLE_EQ(yaw, 90);
    EXPECT_EQ(api->GetPositionEx(&px, &py, &h, &yaw, &pitch, &roll, &dyaw, &dpitch, 0x2000), kOvOk);
    EXPECT_DOUBLE_EQ(h, 500);

    // Relative height and angles; above the ground wins over absolute.
    EXPECT_EQ(api->MovePosition(units.pageX, units.pageY, 50, 0, 0, 0, 0, 0, 0x40 | 0x8 | 0x10 | 0x20), kOvOk);
    EXPECT_DOUBLE_EQ(Plane().m_dHeight, 550);
    EXPECT_EQ(api->MovePosition(units.pageX, units.pageY, 0, 10, 5, 0, 0, 0, 0x100 | 0x2 | 0x20), kOvOk);
    EXPECT_DOUBLE_EQ(Plane().m_dYaw, 270 + 350 - 360) << "yaw' 350 added to 270";
    EXPECT_DOUBLE_EQ(Plane().m_dPitch, 5);
    EXPECT_EQ(api->MovePosition(units.pageX, units.pageY, 100, 0, 0, 0, 0, 0, 0x1000 | 0x2000), kOvOk);
    EXPECT_DOUBLE_EQ(Plane().m_dHeight, 220);
    EXPECT_EQ(api->MovePosition(units.pageX, units.pageY, 100, 0, 0, 0, 0, 0, 0), kOvOk);
    EXPECT_DOUBLE_EQ(Plane().m_dHeight, 220) << "no height flag: above the ground";
    OVGetMain()->CloseAll(0);
  }
}

TEST_F(CameraMethods, OffsetsInMetresFollowTheFirstAxisWhateverTheYaw) {
  Open(kUnits[0]);
  for (double yaw : {0.0, 77.0, 200.0}) {
    SCOPED_TRACE(yaw);
    Place(kUnits[0], yaw);
    const double x = Plane().m_dX, y = Plane().m_dY;
    EXPECT_EQ(api->MovePosition(100, 0, 0, 0, 0, 0, 0, 0, 0x80 | 0x2 | 0x8 | 0x10 | 0x20), kOvOk);
    EXPECT_NEAR(Plane().m_dX, x + 100, 1e-6);
    EXPECT_NEAR(Plane().m_dY, y, 1e-6);
    // A kept coordinate is no offset; the other moves along the second axis.
    EXPECT_EQ(api->MovePosition(100, 30, 0, 0, 0, 0, 0, 0, 0x80 | 0x1 | 0x2 | 0x8 | 0x10 | 0x20), kOvOk);
    EXPECT_NEAR(Plane().m_dX, x + 100, 1e-6);
    EXPECT_NEAR(std::fabs(Plane().m_dY - y), 30, 1e-6);
  }
}

TEST_F(CameraMethods, ZoomTowardsTheViewCentre) {
  Open(kUnits[0]);
  Place(kUnits[0]);
  const std::vector<double> placed = Pose();
  EXPECT_EQ(api->MovePosition(0, 0, 300, 0, 0, 0, 0, 0, 0x4000), kOvOk);
  EXPECT_EQ(Pose(), placed) << "no view centre";
  g_terrain.pickKind = 32;
  EXPECT_EQ(api->MovePosition(0, 0, 300, 0, 0, 0, 0, 0, 0x4000), kOvOk);
  EXPECT_EQ(Pose(), placed) << "sky under the centre";
  // A centre that is set stays while the middle shows terrain.
  g_terrain.pickKind = 1;
  Window().m_ptZoomCenter[0] = 4100;
  Window().m_ptZoomCenter[1] = 20;
  Window().m_ptZoomCenter[2] = 6100;
  // From the centre: the camera ends 300 m from it on its line of sight.
  EXPECT_EQ(api->MovePosition(0, 0, 300, 0, 0, 0, 0, 0, 0x4000), kOvOk);
  const std::vector<double> before = Pose();
  EXPECT_NEAR(std::hypot(before[0] - 4100, before[1] - 6100, before[2] - 20), 300, 1e-6);
  // Towards the centre by -300: the camera backs 300 m straight away.
  EXPECT_EQ(api->MovePosition(0, 0, 300, 0, 0, 0, 0, 0, 0x4000 | 0x40), kOvOk);
  const std::vector<double> after = Pose();
  EXPECT_NEAR(std::hypot(after[0] - before[0], after[1] - before[1], after[2] - before[2]), 300, 1e-6);
}

TEST_F(CameraMethods, FacingNorthTurnsTheViewOrFliesAround) {
  Open(kUnits[0]);
  // Panning (the window starts in the drag mode, which orbits): the view
  // turns where it is.
  EXPECT_EQ(api->Invoke(COvAPI::kCmdNavigatePan), kOvOk);
  const struct {
    double viewYaw;
    double ms;
  } rows[] = {{90, 1500}, {10, 400}, {180, 2000}, {350, 400}};
  for (const auto& row : rows) {
    Plane().m_Moves.clear();
    Plane().m_dYaw = row.viewYaw;
    Plane().m_dCameraDeltaYaw = 0;
    Plane().SetCameraViewpoint();
    EXPECT_EQ(api->Invoke(COvAPI::kCmdFaceNorth), kOvOk);
    const auto aspires = Moves("Aspire");
    ASSERT_EQ(aspires.size(), 1u) << row.viewYaw;
    EXPECT_DOUBLE_EQ(aspires[0].args[5], row.ms) << row.viewYaw;
    EXPECT_DOUBLE_EQ(aspires[0].args[3], 0) << "to yaw 0";
    EXPECT_EQ(Plane().m_Moves.front().name, "Stop");
  }
  // Orbiting: the camera 1000 m on one side of the centre flies half round.
  EXPECT_EQ(api->Invoke(COvAPI::kCmdNavigateOrbit), kOvOk);
  EXPECT_EQ(Window().m_nNavMode, 3);
  // Terrain in the middle of the view: a set zoom point stays.
  g_terrain.pickKind = 1;
  Window().m_ptZoomCenter[0] = 5000;
  Window().m_ptZoomCenter[1] = 0;
  Window().m_ptZoomCenter[2] = 5000;
  Place(kUnits[0]);
  Plane().m_Moves.clear();
  EXPECT_EQ(api->Invoke(COvAPI::kCmdFaceNorth), kOvOk);
  const auto arounds = Moves("FlyAround");
  ASSERT_EQ(arounds.size(), 1u);
  const std::vector<double>& a = arounds[0].args;
  EXPECT_EQ(std::vector<double>(a.begin(), a.begin() + 3), (std::vector<double>{5000, 0, 5000}));
  EXPECT_EQ(std::vector<double>(a.begin() + 3, a.begin() + 6), (std::vector<double>{4000, 500, 6000}));
  // The shortest turn from the heading centre-to-camera round to the south
  // of the centre, over its time factor |arc| / 30 held within [0.4, 2].
  double pitch = 0, heading = 0;
  OvLomixGeoAim(5000, 0, 5000, 4000, 500, 6000, &pitch, &heading, nullptr);
  const double arc = CPlane::GetShortArcDirection(heading, 180);
  ASSERT_NE(arc, 0);
  EXPECT_NEAR(a[6], arc / std::clamp(std::fabs(arc) / 30, 0.4, 2.0), 1e-9);
  EXPECT_EQ(a[7], 1);
  EXPECT_EQ(a[8], 0) << "north";
  // The stop forgot the zoom point; the next command takes it again from
  // the middle of the view.
  EXPECT_EQ(std::vector<double>(Window().m_ptZoomCenter, Window().m_ptZoomCenter + 3), (std::vector<double>{-1, -1, -1}));
  g_terrain.pick[0] = 6000;
  g_terrain.pick[1] = 0;
  g_terrain.pick[2] = 6000;
  Plane().m_Moves.clear();
  EXPECT_EQ(api->Invoke(COvAPI::kCmdFaceNorth), kOvOk);
  const auto again = Moves("FlyAround");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(std::vector<double>(again[0].args.begin(), again[0].args.begin() + 3),
            (std::vector<double>{6000, 0, 6000}));
}

TEST_F(CameraMethods, InvokeCommandsOfTheNavigationControl) {
  Open(kUnits[0]);
  CRenderWnd& w = Window();
  const struct {
    long command;
    int active;
    unsigned mode;
    int input;
  } rows[] = {
      {33325, 1, 33325, 5}, {33325, 0, 33325, 0}, {33327, 1, 33327, 5},
      {33350, 1, 33350, 5}, {33350, 0, 33350, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(api->Invoke(row.command), kOvOk);
    EXPECT_EQ(w.m_bMeasuring, row.active) << row.command;
    EXPECT_EQ(w.m_nMeasurementMode, row.mode) << row.command;
    EXPECT_EQ(w.m_nInputMode, row.input) << row.command;
  }
  // The circle around the view centre: the popup point is the centre, and
  // the camera follows the route manager's circle from there.
  Plane().m_Moves.clear();
  EXPECT_EQ(api->Invoke(COvAPI::kCmdCircleViewCentre), kOvOk);
  EXPECT_EQ(w.m_ptPopup.x, 320);
  EXPECT_EQ(w.m_ptPopup.y, 240);
  bool circle = false;
  for (const auto& move : Plane().m_Moves)
    if (move.name == "SetMode" && move.args.size() >= 2 && move.args[0] == 1 && move.args[1] == 0) circle = true;
  EXPECT_TRUE(circle);
  EXPECT_EQ(w.m_nInputMode, 0);
  EXPECT_EQ(api->Invoke(COvAPI::kCmdNavigatePan), kOvOk);
  EXPECT_EQ(w.m_nNavMode, 2);
  Plane().m_Moves.clear();
  EXPECT_EQ(api->Invoke(COvAPI::kCmdStopMotion), kOvOk);
  ASSERT_FALSE(Plane().m_Moves.empty());
  EXPECT_EQ(Plane().m_Moves.front().name, "OnStop");
  EXPECT_EQ(api->Invoke(4711), kOvOk);
  long left = -1, top = -1, width = 0, height = 0;
  EXPECT_EQ(api->GetRenderRect(&left, &top, &width, &height), kOvOk);
  EXPECT_EQ(std::vector<long>({left, top, width, height}), std::vector<long>({0, 0, 640, 480}));
}

TEST_F(CameraMethods, FlyToObjectSendsTheKindsCommand) {
  Open(kUnits[0]);
  auto* store = new TestStore();
  delete app.m_pArmy;
  app.m_pArmy = store;
  StoreObject object;
  object.m_nSerialNumber = 12;
  object.m_nInstance = 3;
  StoreVehicle vehicle;
  vehicle.m_nSerialNumber = 13;
  store->objects = {&object, &vehicle};
  const std::map<long, unsigned> kinds = {{0, 34309}, {1, 34208}, {2, 34209}, {3, 34210}, {4, 34211},
                                          {5, 34200}, {10, 34205}, {11, 34000}, {14, 34310}, {99, 34000}};
  for (const auto& [kind, command] : kinds) {
    object.commands.clear();
    EXPECT_EQ(api->FlyToObject(CString("3_12"), kind), kOvOk);
    EXPECT_EQ(object.commands, std::vector<unsigned>{command}) << kind;
  }
  EXPECT_EQ(api->FlyToObject(CString("0_13"), 11), kOvOk);
  EXPECT_EQ(vehicle.commands, std::vector<unsigned>{34206});
  // The text is split at its first underscore and each part read as a
  // number from its start.
  for (const char* text : {"3_12_1", "3_12x", " 3_12"}) {
    object.commands.clear();
    EXPECT_EQ(api->FlyToObject(CString(text), 0), kOvOk) << text;
    EXPECT_EQ(object.commands, std::vector<unsigned>{34309}) << text;
  }
  for (const char* text : {"4_12", "12", "3_x", "_12", "", "0_99999999999"})
    EXPECT_EQ(api->FlyToObject(CString(text), 0), kOvRefused) << text;

  // A saved location jumps: the camera looks down at it from its distance.
  g_terrain.ground = 0;
  CLocationData* location = OVGetLocations()->Add(3000, 7000, 40, 0, -90, 800, 3, nullptr, CString());
  EXPECT_EQ(api->FlyToObject(location->GetUniqSerial(), 14), kOvOk);
  EXPECT_NEAR(Plane().m_dX, 3000, 1e-6);
  EXPECT_NEAR(Plane().m_dY, 7000, 1e-6);
  EXPECT_NEAR(Plane().m_dHeight, 840, 1e-6);
}

TEST_F(CameraMethods, PickingTheSkyAndTheGround) {
  Open(kUnits[1]);
  long type = -1;
  double x = 7, h = 7, y = 7;
  CString id("stale");
  id.Empty();
  g_terrain.pickKind = 32;
  EXPECT_EQ(api->ScreenToWorld(10, 10, &type, &x, &h, &y, id), kOvOk);
  EXPECT_EQ(type, 32);
  EXPECT_EQ(std::vector<double>({x, h, y}), std::vector<double>({0, 0, 0}));
  EXPECT_TRUE(id.IsEmpty());
  g_terrain.pickKind = 1;
  g_terrain.pick[0] = 4 * kScaledPerDegree;
  g_terrain.pick[1] = 0;
  g_terrain.pick[2] = 5 * kScaledPerDegree;
  g_terrain.ground = 33;
  type = -1;
  EXPECT_EQ(api->ScreenToWorld(10, 10, &type, &x, &h, &y, id), kOvOk);
  EXPECT_EQ(type, 1);
  EXPECT_NEAR(x, 4, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  EXPECT_DOUBLE_EQ(h, 33);
  type = 0;
  EXPECT_EQ(api->ScreenToWorld(100000, -5, &type, &x, &h, &y, id), kOvOk);
  EXPECT_EQ(type, 32) << "outside the window nothing is hit";
}

// Numbers that cannot be used refuse the call before anything moves; any
// finite angle is brought into [0, 360).
TEST_F(CameraMethods, UnusablePageNumbersAreRefused) {
  Open(kUnits[0]);
  Place(kUnits[0], 30);
  const std::vector<double> before = Pose();
  const std::size_t movesBefore = Plane().m_Moves.size();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY, 1e300};
  for (double v : bad) {
    for (int i = 0; i < 8; ++i) {
      double a[8] = {4000, 6000, 500, 30, 0, 0, 0, 0};
      a[i] = v;
      EXPECT_EQ(api->MovePosition(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], 0x2000), kOvRefused) << v << " " << i;
    }
    for (int i = 0; i < 6; ++i) {
      double a[6] = {4000, 6000, 100, 500, 0, -45};
      a[i] = v;
      EXPECT_EQ(api->FlyTo(a[0], a[1], a[2], a[3], a[4], a[5], CString("FlyToLocation")), kOvRefused) << v << " " << i;
    }
    EXPECT_EQ(api->Zoom(v, 0), kOvRefused) << v;
    EXPECT_EQ(api->SetSpeed(v), kOvRefused) << v;
  }
  EXPECT_EQ(Pose(), before);
  EXPECT_EQ(Plane().m_Moves.size(), movesBefore);

  EXPECT_EQ(api->MovePosition(4000, 6000, 500, 12345, 0, -12345, 0, 0, 0x2000), kOvOk);
  double px, py, h, yaw, pitch, roll, dyaw, dpitch;
  EXPECT_EQ(api->GetPositionEx(&px, &py, &h, &yaw, &pitch, &roll, &dyaw, &dpitch, 0x2000), kOvOk);
  EXPECT_NEAR(yaw, 105, 1e-6);
  EXPECT_GE(Plane().m_dRoll, 0);
  EXPECT_LT(Plane().m_dRoll, 360);
}

// Camera values that no page can mean: a negative distance is refused
// before anything moves, a point beyond a pole is the call's error, and the
// rest is brought into range so that every movement ends.
TEST_F(CameraMethods, CameraValuesNoPageCanMeanOnAGlobe) {
  const tUnits& globe = kUnits[2];
  Open(globe);
  api->SetDisplayErrorMessages(0);
  g_nCycleCount = 1.0 / 30;
  // Frames until the movement ends (at most limit): the frames run.
  const auto run = [&](int limit) {
    int frames = 0;
    for (; frames < limit && Plane().GetMovement(); ++frames) Plane().MainLoop();
    return frames;
  };
  const struct {
    const char* what;
    std::function<OvResult()> call;
    OvResult result;
  } refused[] = {
      {"zoom to a negative distance", [&] { return api->Zoom(-5, 0); }, kOvRefused},
      {"zoom on to a negative distance", [&] { return api->Zoom(-5, 1); }, kOvRefused},
      {"fly to a negative distance", [&] { return api->FlyTo(20, 40, 0, -1000, 0, -45, CString("FlyToLocation")); },
       kOvRefused},
      {"jump to a negative distance", [&] { return api->FlyTo(20, 40, 0, -1, 0, -45, CString("JumpToLocation")); },
       kOvRefused},
      {"fly beyond the north pole", [&] { return api->FlyTo(20, 95, 0, 1000, 0, -45, CString("FlyToLocation")); },
       kOvCallError},
      {"circle beyond the south pole", [&] { return api->FlyTo(20, -90.5, 0, 1000, 0, -45, CString("Circle")); },
       kOvCallError},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.what);
    Place(globe, 30);
    const std::vector<double> before = Pose();
    const std::size_t moves = Plane().m_Moves.size();
    EXPECT_EQ(row.call(), row.result);
    EXPECT_EQ(Plane().GetMovement(), nullptr);
    EXPECT_EQ(Pose(), before);
    EXPECT_EQ(Plane().m_Moves.size(), moves) << Plane().m_Moves.back().name;
  }

  // Longitudes beyond the date line are the meridians they name.
  const struct {
    double longitude;
    double arrives;
  } longitudes[] = {{540, 180}, {370, 10}, {-200, 160}, {-900, 180}, {180, 180}, {-180, -180}};
  for (const auto& row : longitudes) {
    SCOPED_TRACE(row.longitude);
    Place(globe);
    EXPECT_EQ(api->FlyTo(row.longitude, 10, 0, 1000, 0, -90, CString("FlyToLocation")), kOvOk);
    EXPECT_LT(run(1000), 1000);
    EXPECT_EQ(Plane().GetMovement(), nullptr);
    EXPECT_NEAR(std::remainder(Plane().m_dX - row.arrives, 360.0), 0, 1e-6);
    EXPECT_GE(Plane().m_dX, -180);
    EXPECT_LE(Plane().m_dX, 180);
    EXPECT_NEAR(Plane().m_dY, 10, 1e-6);
    EXPECT_NEAR(Plane().m_dHeight, 1000, 1e-3);
    EXPECT_NEAR(Plane().m_dViewPitch, -90, 0.2) << "looking down at the point";
  }

  // Zooms end: to 0 at the least distance, beyond the largest zoom distance
  // (the camera's, at most the fifth zoom level) at it, and from the ground
  // out. The flight model's ceiling, which would stop the zoom first, is
  // raised out of the way.
  Plane().m_dMaxAltitude = 1e8;
  const double largest = std::min(Plane().m_dMaxZoomDistance, CPlane::kMaxZoomDistance);
  const struct {
    const char* what;
    double start, distance, ends;
  } zooms[] = {
      {"to 0", 3291, 0, CZoom::kLeastDistance},
      {"to a tiny distance", 3291, 1e-300, CZoom::kLeastDistance},
      {"beyond the largest zoom distance", 3291, 1e9, largest},
      {"out from the ground", 0, 500, 500},
  };
  for (const auto& row : zooms) {
    SCOPED_TRACE(row.what);
    Place(globe);
    // Level, with the sky at the view centre: the zoom changes the height.
    EXPECT_EQ(api->MovePosition(globe.pageX, globe.pageY, row.start, 0, 0, 0, 0, 0, COvAPI::kAbsoluteHeight), kOvOk);
    Window().m_ptZoomCenter[0] = globe.pageX;
    Window().m_ptZoomCenter[1] = 0;
    Window().m_ptZoomCenter[2] = globe.pageY;
    EXPECT_EQ(api->Zoom(row.distance, 0), kOvOk);
    ASSERT_NE(Plane().GetMovement(), nullptr);
    EXPECT_LT(run(600), 600);
    EXPECT_EQ(Plane().GetMovement(), nullptr);
    ASSERT_NE(Plane().GetZoomMovement(), nullptr);
    const double reached = Plane().GetZoomMovement()->GetCurrentDistance();
    EXPECT_NEAR(reached / row.ends, 1, 0.06) << reached;
  }
}

TEST_F(CameraMethods, FlyToKindsEndAtTheirSpot) {
  Open(kUnits[0]);
  Place(kUnits[0]);
  EXPECT_EQ(api->FlyTo(5000, 5000, 0, 1000, 0, -90, CString("NoSuchKind")), kOvOk);
  EXPECT_NEAR(Plane().m_dX, 4000, 1e-9) << "an unknown kind does nothing";
  for (const char* kind : {"FlyToLocation", "JumpToLocation", "circleglobe", "ARC"}) {
    Place(kUnits[0]);
    EXPECT_EQ(api->FlyTo(5000, 5000, 0, 1000, 0, -90, CString(kind)), kOvOk) << kind;
    // A flight ends by itself within a few seconds of frames.
    g_nCycleCount = 1.0 / 30;
    for (int frame = 0; frame < 1000 && Plane().GetMovement(); ++frame) Plane().MainLoop();
    EXPECT_EQ(Plane().GetMovement(), nullptr) << kind;
    EXPECT_NEAR(Plane().m_dHeight, 1000, 1e-6) << kind;
  }
  // A point off the terrain is the call's error.
  api->SetDisplayErrorMessages(0);
  EXPECT_EQ(api->FlyTo(-5000, 5000, 0, 1000, 0, -90, CString("FlyToLocation")), kOvCallError);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
