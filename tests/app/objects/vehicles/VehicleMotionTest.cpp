// The motion of vehicles frame by frame over a ramp (the ground rises 0.1 m
// per metre northward) with a fixed frame duration: starting poses,
// arrival and its page event, shuttling and one-way paths, banking,
// helicopter and hover attitudes, terrain pitch limits, communication
// vehicles, and waypoints that coincide on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/ObjectsTest.h"

namespace orvtest {
namespace {

// The ground rises along y by the slope, as the view's ground query and as
// the engine's terrain height that heights are converted through.
class RampView : public FakeViewServices {
 public:
  RampView() {
    extent.x1 = extent.y1 = -1e7;
    extent.x2 = extent.y2 = 1e7;
  }
  bool GetGroundHeight(double, double y, double* height) override {
    *height = slope * y;
    return true;
  }
  double slope = 0.1;
  double engineOffset = 0;  // what the engine's terrain adds to the view's ground
};

RampView* g_ramp = nullptr;

int RampTerrainHeight(_MPTVIEWPOINT* at, double* height, int, double, double*, unsigned long, int*, void**) {
  *height = g_ramp->slope * at->y + g_ramp->engineOffset;
  return 0;
}

// A vehicle that counts the page events of its arrivals.
class CountingVehicle : public CVehicle3 {
 public:
  explicit CountingVehicle(int comm = 0) : CVehicle3(1, comm) { m_bRedraw = 0; }
  void OnArrival() override { ++arrivals; }
  void Aim(double dt) { SetDirection(dt); }
  int arrivals = 0;
};

class VehicleMotionTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    InstallObjectStore(&army);
    view.frameDuration = 0.05;
    CLomixGeneral::ResetForTests();
    g_ramp = &view;
    table = LomixEngineEntries();
    table.MPTGetHeight = RampTerrainHeight;
    SetLomixEntries(&table);
    app.lomixGeneral = &bridge;
    CLomixGeneral::m_bTerrainLoaded = 1;
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    app.lomixGeneral = nullptr;
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    g_ramp = nullptr;
    ObjectsTest::TearDown();
  }
  static void Path(CVehicle3& vehicle, int style, std::initializer_list<std::array<double, 3>> points) {
    vehicle.m_nMotionStyle = style;
    vehicle.InitParameters(1);
    for (const auto& point : points) vehicle.AddTargetPoint(point[0], point[1], point[2], 1.7976931348623157e308, -1);
  }
  static void Frames(CVehicle3& vehicle, int count) {
    for (int i = 0; i < count; ++i) vehicle.Move();
  }
  static bool Finite(const CVehicle3& v) {
    return std::isfinite(v.m_dX) && std::isfinite(v.m_dY) && std::isfinite(v.m_dHeight) &&
           std::isfinite(v.m_dAbsHeight) && std::isfinite(v.m_dYaw) && std::isfinite(v.m_dPitch) &&
           std::isfinite(v.m_dRoll);
  }

  CArmy2 army;
  RampView view;
  tLomixEntries table;
  CLomixGeneral bridge;
};

TEST_F(VehicleMotionTest, GroundVehicleStartsAtItsFirstWaypointFacingTheSecond) {
  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 0}, {0, 100, 0}});
  car.m_dPitch = 7;
  car.m_dRoll = 3;
  Frames(car, 1);
  EXPECT_EQ(car.m_nTargetPoint, 1);
  EXPECT_NEAR(car.m_dY, 12.5 * 0.05 + 0, 1.0);
  EXPECT_LE(std::fabs(car.m_dRoll), 0.5) << "roll starts at 0 and moves at most 10 degrees per second";
}

// The start heading faces the second waypoint in the terrain's own axes: an
// axis whose first corner lies beyond its second runs backwards and turns
// it. A first frame in which no time passes shows the start pose unturned.
TEST_F(VehicleMotionTest, GroundStartYawFacesTheSecondWaypointAlongTheTerrainAxes) {
  struct tRow {
    const char* name;
    bool xBackwards, yBackwards;
    double yaw;
  } rows[] = {
      {"both axes forwards", false, false, 243.43495},
      {"x backwards", true, false, 116.56505},
      {"y backwards", false, true, 296.56505},
      {"both axes backwards", true, true, 63.43495},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    view.extent.x1 = row.xBackwards ? 1e7 : -1e7;
    view.extent.x2 = -view.extent.x1;
    view.extent.y1 = row.yBackwards ? 1e7 : -1e7;
    view.extent.y2 = -view.extent.y1;
    view.frameDuration = 0;
    CountingVehicle car;
    Path(car, kMotionGround, {{0, 0, 0}, {100, 50, 0}});
    car.Move();
    EXPECT_EQ(car.m_nTargetPoint, 1);
    EXPECT_NEAR(car.m_dYaw, row.yaw, 1e-3);
  }
}

// Arrivals reach the page as action 22 of the vehicle: once on a one-way
// path, again and again on a round trip.
TEST_F(VehicleMotionTest, OneWayPathEndsAfterOneArrivalAndRoundTripShuttles) {
  struct tRow {
    int roundTrip;
    int minArrivals, maxArrivals;
    int ended;
  } rows[] = {{0, 1, 1, 1}, {1, 5, 1000, 0}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.roundTrip);
    app.objectActions.clear();
    CVehicle3 car(1, 0);
    car.m_bRedraw = 0;
    Path(car, kMotionGround, {{0, 0, 0}, {0, 100, 0}});
    car.m_bRoundTrip = row.roundTrip;
    Frames(car, 20 * 100);  // 100 s at 12.5 m/s: 12 legs of 100 m
    const std::string serial = S(car.GetUniqSerial());
    int arrivals = 0;
    for (const auto& [who, code] : app.objectActions) {
      EXPECT_EQ(who, serial);
      EXPECT_EQ(code, 22);
      arrivals += who == serial && code == 22;
    }
    EXPECT_GE(arrivals, row.minArrivals);
    EXPECT_LE(arrivals, row.maxArrivals);
    EXPECT_EQ(car.m_bPathEnded, row.ended);
    EXPECT_TRUE(Finite(car));
  }
}

TEST_F(VehicleMotionTest, AttitudeByStyle) {
  struct tRow {
    const char* name;
    int style;
  } rows[] = {{"airplane", kMotionAirplane}, {"helicopter", kMotionHelicopter}, {"hover", kMotionHover}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CountingVehicle plane;
    Path(plane, row.style, {{0, 0, 200}, {0, 2000, 200}, {2000, 2000, 200}});
    double largestRoll = 0;
    for (int i = 0; i < 20 * 120; ++i) {
      plane.Move();
      ASSERT_TRUE(Finite(plane));
      largestRoll = std::max(largestRoll, std::fabs(plane.m_dRoll));
      if (row.style == kMotionHelicopter) {
        ASSERT_EQ(plane.m_dPitch, -15);
      }
      if (row.style == kMotionHover) {
        ASSERT_EQ(plane.m_dPitch, 0);
      }
    }
    EXPECT_GE(plane.arrivals, 1);
    if (row.style == kMotionHover) {
      EXPECT_EQ(largestRoll, 0) << "a hover vehicle never banks";
    } else {
      EXPECT_GT(largestRoll, 5) << "banks in its turns";
    }
    EXPECT_LE(largestRoll, 65);
  }
}

TEST_F(VehicleMotionTest, TurningFromAHeadingDifference) {
  struct tRow {
    const char* name;
    double offset;  // destination yaw minus the vehicle's yaw
    int turnState;
  } rows[] = {
      {"less than 1 degree is held", 0.5, 0},
      {"less than 1 degree the other way is held", -0.5, 0},
      {"exactly 180 degrees turns with increasing yaw", 180, 1},
      {"90 degrees to the right increases", 90, 1},
      {"90 degrees to the left decreases", -90, 2},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CountingVehicle plane;
    Path(plane, kMotionAirplane, {{0, 0, 100}, {0, 5000, 100}});
    plane.Move();  // started, facing whatever it faced
    double elevation = 0, aim = 0;
    OvLomixGeoAim(plane.m_dX, plane.m_dHeight + view.slope * plane.m_dY, plane.m_dY, 0, 100 + view.slope * 5000, 5000,
                  &elevation, &aim, 0);
    plane.m_dYaw = std::fmod(aim - row.offset + 720, 360.0);
    const double before = plane.m_dYaw;
    plane.Move();
    EXPECT_EQ(plane.m_nTurnState, row.turnState);
    const double turned = std::remainder(plane.m_dYaw - before, 360.0);
    if (row.turnState == 0) {
      EXPECT_NEAR(turned, 0, 1e-6);
    } else {
      EXPECT_NEAR(std::fabs(turned), 60 * 0.05, 1e-6) << "60 degrees per second";
      EXPECT_EQ(turned > 0, row.turnState == 1);
    }
  }
}

// A half-turn, seen from yaws in 0..360 as +180 or as -180, turns with
// increasing yaw either way. From (0, 0) the engine aims at (0, 5000) with
// exactly 180 and at (0, -5000) with exactly 0.
TEST_F(VehicleMotionTest, AnExactHalfTurnEitherWayIncreasesTheYaw) {
  const struct {
    double destY, yaw;
  } rows[] = {{5000, 0}, {-5000, 180}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.destY);
    CountingVehicle plane;
    Path(plane, kMotionAirplane, {{0, 0, 100}, {0, row.destY, 100}});
    plane.m_dX = plane.m_dY = 0;
    plane.m_dDestX = 0;
    plane.m_dDestY = row.destY;
    plane.m_dYaw = row.yaw;
    plane.Aim(0.05);
    ASSERT_EQ(std::fabs(plane.m_dDestYaw - row.yaw), 180) << "the case this test is about";
    EXPECT_EQ(plane.m_nTurnState, 1);
    EXPECT_NEAR(std::remainder(plane.m_dYaw - row.yaw, 360.0), 60 * 0.05, 1e-9);
  }
}

TEST_F(VehicleMotionTest, AirplaneBanksAtItsRollRateAndLevelsOut) {
  CountingVehicle plane;
  Path(plane, kMotionAirplane, {{0, 0, 100}, {0, 50000, 100}});
  plane.Move();
  plane.m_dYaw = std::fmod(plane.m_dDestYaw + 180 + 360, 360.0);
  double previous = plane.m_dRoll;
  int growing = 0;
  while (plane.m_nTurnState != 0 && growing < 200) {
    plane.Move();
    if (plane.m_nTurnState == 0) break;
    EXPECT_LE(std::fabs(plane.m_dRoll - previous), 180 * 0.05 + 1e-9);
    EXPECT_LE(std::fabs(plane.m_dRoll), 65);
    previous = plane.m_dRoll;
    ++growing;
  }
  EXPECT_EQ(std::fabs(previous), 65) << "a half turn at 60 degrees per second banks fully";
  for (int i = 0; i < 40; ++i) plane.Move();
  EXPECT_EQ(plane.m_dRoll, 0) << "levelled at 180 degrees per second once the heading is held";
}

TEST_F(VehicleMotionTest, HelicopterStopsAtEveryWaypoint) {
  CountingVehicle copter;
  Path(copter, kMotionHelicopter, {{0, 0, 100}, {0, 300, 100}, {300, 300, 100}});
  int seen = 0;
  for (int i = 0; i < 20 * 200 && seen < 4; ++i) {
    copter.Move();
    if (copter.arrivals != seen) {
      seen = copter.arrivals;
      EXPECT_EQ(copter.m_dSpeed, 0) << "arrival " << seen;
    }
  }
  EXPECT_GE(seen, 3);
}

// A helicopter stops at a waypoint to go on from it; at the end of a
// one-way path it stays where it arrived with the speed it had.
TEST_F(VehicleMotionTest, HelicopterEndingAOneWayPathKeepsItsSpeed) {
  CountingVehicle copter;
  Path(copter, kMotionHelicopter, {{0, 0, 100}, {0, 300, 100}, {300, 300, 100}});
  copter.m_bRoundTrip = 0;
  int seen = 0;
  for (int i = 0; i < 20 * 200 && !copter.m_bPathEnded; ++i) {
    copter.Move();
    if (copter.arrivals != seen && !copter.m_bPathEnded) {
      EXPECT_EQ(copter.m_dSpeed, 0) << "arrival " << seen;
    }
    seen = copter.arrivals;
  }
  ASSERT_EQ(copter.m_bPathEnded, 1);
  EXPECT_EQ(seen, 2);
  EXPECT_GT(copter.m_dSpeed, 0);
  const double x = copter.m_dX, y = copter.m_dY;
  Frames(copter, 20);
  EXPECT_EQ(copter.m_dX, x);
  EXPECT_EQ(copter.m_dY, y);
}

// The height rules follow the leg's straight line beyond its ends: a ground
// vehicle behind its previous waypoint takes the line's height above the
// ground there (never below 0), and an aerial one climbs with its ground
// distance from the previous waypoint, behind it and past the destination
// alike. No time passes in the measured frame, so the vehicle stays where it
// was put.
TEST_F(VehicleMotionTest, HeightsBeyondTheEndsOfALegFollowTheLegsLine) {
  struct tRow {
    const char* name;
    int style;
    double previousHeight, destinationHeight;  // at (0, 0) and (0, 1000)
    double y;                                  // where the vehicle is put
    double height;                             // its height above the ground
  } rows[] = {
      {"ground behind a higher previous waypoint", kMotionGround, 30, 10, -500, 40},
      {"ground behind a lower previous waypoint", kMotionGround, 10, 30, -200, 6},
      {"ground far behind a lower previous waypoint", kMotionGround, 10, 30, -2000, 0},
      {"ground on the leg", kMotionGround, 10, 30, 250, 15},
      {"airplane behind its previous waypoint", kMotionAirplane, 100, 200, -100, 100 + 20 + 10},
      {"airplane past its destination", kMotionAirplane, 100, 200, 1100, 100 + 220 - 110},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    view.frameDuration = 0;
    CountingVehicle vehicle;
    Path(vehicle, row.style, {{0, 0, row.previousHeight}, {0, 1000, row.destinationHeight}});
    vehicle.Move();
    ASSERT_EQ(vehicle.m_nTargetPoint, 1);
    vehicle.m_dY = row.y;
    vehicle.Move();
    ASSERT_EQ(vehicle.m_nTargetPoint, 1) << "not arrived";
    EXPECT_EQ(vehicle.m_dY, row.y);
    EXPECT_NEAR(vehicle.GetHeight(CMoveable2::kHeightOwn), row.height, 0.05);
  }
}

TEST_F(VehicleMotionTest, FlatGroundLevelsThePitchAtTenDegreesPerSecond) {
  view.slope = 0;
  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 0}, {0, 3000, 0}});
  car.Move();
  car.m_dPitch = 20;
  car.Move();
  EXPECT_NEAR(car.m_dPitch, 20 - 10 * 0.05, 1e-9);
  for (int i = 0; i < 60; ++i) car.Move();
  EXPECT_EQ(car.m_dPitch, 0);
}

// On a gentle ramp the pitch settles at the slope between the ground a
// probe distance ahead and behind: atan2(hf - hb, twice the distance).
TEST_F(VehicleMotionTest, GroundPitchSettlesAtTheRampsSlope) {
  view.slope = 0.1;
  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 0}, {0, 3000, 0}});
  for (int i = 0; i < 40; ++i) car.Move();
  // The probes move with the vehicle's pitch, so they stand a little less
  // than the distance away along the ground: the angle is the fixed point
  // of atan(slope cos(pitch)), within the clamp.
  double expected = 0;
  for (int i = 0; i < 50; ++i) expected = std::atan(0.1 * std::cos(expected));
  expected *= 180 / M_PI;
  ASSERT_GT(car.m_dY, 10) << "driving";
  EXPECT_NEAR(car.m_dPitch, expected, 0.05) << "not atan(0.2) = 11.3 degrees";
}

// A communication vehicle stepping by point times sets the speed of the
// leg to its second-to-last point from where it stands, and of every other
// leg from the previous point.
TEST_F(VehicleMotionTest, StepsByPointTimesTakeTheSecondToLastLegFromTheVehicle) {
  view.slope = 0;
  CountingVehicle comm(1);
  Path(comm, kMotionGround, {{0, 0, 0}, {0, 100, 0}, {0, 300, 0}, {0, 400, 0}, {0, 600, 0}});
  comm.m_arrTime = {0, 10, 20, 30, 40};
  comm.Move();
  ASSERT_EQ(comm.m_nTargetPoint, 1);
  EXPECT_NEAR(comm.m_dSpeed, Distance3(0, 0, 0, 0, 0, 100, 0) / 10, 1e-9);
  for (int target = 2; target <= 3; ++target) {
    double x = comm.m_dX, y = comm.m_dY;
    for (int i = 0; i < 2000 && comm.m_nTargetPoint < target; ++i) {
      x = comm.m_dX, y = comm.m_dY;
      comm.Move();
    }
    ASSERT_EQ(comm.m_nTargetPoint, target);
    const double fromPoint = Distance3(comm.m_arrX[target], 0, comm.m_arrY[target], comm.m_arrX[target - 1], 0,
                                       comm.m_arrY[target - 1], 0);
    const double fromVehicle = Distance3(comm.m_arrX[target], 0, comm.m_arrY[target], x, 0, y, 0);
    ASSERT_GT(std::fabs(fromPoint - fromVehicle), 1e-3) << "the vehicle reaches a point short of it or past it";
    EXPECT_NEAR(comm.m_dSpeed, (target == 3 ? fromVehicle : fromPoint) / 10, 1e-9) << target;
  }
}

TEST_F(VehicleMotionTest, GroundPitchAndRollStayWithinThirtyDegrees) {
  view.slope = 5;  // far steeper than 30 degrees
  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 0}, {0, 300, 0}, {300, 300, 0}});
  for (int i = 0; i < 2000; ++i) {
    car.Move();
    ASSERT_LE(std::fabs(car.m_dPitch), 30);
    ASSERT_LE(std::fabs(car.m_dRoll), 30);
  }
}

TEST_F(VehicleMotionTest, CoincidentWaypointsGiveFiniteHeightsNearTheHigherWaypoint) {
  struct tRow {
    const char* name;
    int style;
    double firstHeight, secondHeight;
  } rows[] = {
      {"ground, two equal waypoints", kMotionGround, 5, 5},
      {"ground, same place, different heights", kMotionGround, 5, 50},
      {"airplane, vertical pair", kMotionAirplane, 100, 500},
      {"helicopter, vertical pair", kMotionHelicopter, 500, 100},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CountingVehicle vehicle;
    Path(vehicle, row.style, {{0, 0, row.firstHeight}, {0, 0, row.secondHeight}, {0, 500, row.firstHeight}});
    // A ground vehicle rises over the higher waypoint's height above the
    // ground, an aerial one over the highest waypoint (absolute), only as
    // far as the leg's line goes on beyond its ends: a ground vehicle
    // turning round behind a waypoint by its turning circle (some 12 m of
    // the 500 m leg), an aerial one passing its destination by a frame's
    // way (under a metre of height here).
    const bool ground = row.style == kMotionGround;
    const double highest =
        ground ? std::max(row.firstHeight, row.secondHeight)
               : std::max({row.firstHeight, row.secondHeight, row.firstHeight + view.slope * 500});
    const double beyond = ground ? std::fabs(row.secondHeight - row.firstHeight) * 15 / 500 : 1.0;
    for (int i = 0; i < 2000; ++i) {
      vehicle.Move();
      ASSERT_TRUE(Finite(vehicle)) << "frame " << i;
      ASSERT_LE(ground ? vehicle.GetHeight(CMoveable2::kHeightOwn) : vehicle.m_dAbsHeight, highest + beyond + 1e-6)
          << "frame " << i;
    }
  }
}

TEST_F(VehicleMotionTest, CommunicationVehiclesWithoutTimesStandStill) {
  struct tRow {
    const char* name;
    int style;
  } rows[] = {{"ground", kMotionGround}, {"aerial", kMotionAirplane}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CountingVehicle comm(1);
    Path(comm, row.style, {{0, 0, 0}, {0, 100, 0}, {0, 200, 0}});
    comm.m_dX = 7;
    Frames(comm, 200);
    EXPECT_EQ(comm.m_dSpeed, 0);
    EXPECT_EQ(comm.m_dX, row.style == kMotionGround ? 0 : 7) << "an aerial one is never placed";
    EXPECT_TRUE(Finite(comm));
  }
}

TEST_F(VehicleMotionTest, AttachedVehicleWithoutParentStays) {
  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 0}, {0, 100, 0}});
  car.m_bAttached = 1;
  car.m_nAttachedObjectID = 4242;
  car.m_dX = 3;
  Frames(car, 50);
  EXPECT_EQ(car.m_dX, 3);
  EXPECT_EQ(car.m_nTargetPoint, -1);
}

TEST_F(VehicleMotionTest, RandomFrameDurationsKeepPosesFiniteAndNearThePath) {
  std::mt19937 random(107);
  std::uniform_real_distribution<double> duration(0.001, 0.3);
  for (int style : {kMotionGround, kMotionAirplane, kMotionHelicopter, kMotionHover}) {
    SCOPED_TRACE(style);
    CountingVehicle vehicle;
    Path(vehicle, style, {{0, 0, 10}, {0, 400, 30}, {400, 400, 10}});
    for (int i = 0; i < 10000; ++i) {
      view.frameDuration = duration(random);
      vehicle.Move();
      ASSERT_TRUE(Finite(vehicle)) << i;
      ASSERT_GE(vehicle.m_dX, -450) << i;
      ASSERT_LE(vehicle.m_dX, 850) << i;
      ASSERT_GE(vehicle.m_dY, -450) << i;
      ASSERT_LE(vehicle.m_dY, 850) << i;
    }
  }
}

// Waypoint heights above the ground are made absolute through the engine's
// terrain height (not the view's ground query): with the engine's terrain
// 100 m above the view's, an airplane starts 100 m higher in absolute terms
// at the same height above the ground.
TEST_F(VehicleMotionTest, AerialWaypointHeightsAreMadeAbsoluteWithTheEnginesTerrain) {
  view.engineOffset = 100;
  CountingVehicle plane;
  Path(plane, kMotionAirplane, {{0, 1000, 50}, {0, 2000, 50}});
  Frames(plane, 1);
  EXPECT_NEAR(plane.m_dAbsHeight, 50 + 0.1 * plane.m_dY + 100, 0.5);
  EXPECT_NEAR(plane.m_dHeight, 50, 0.5);
}

// Height type 0 to 3 and back over the ramp: the vehicle's own height and
// every waypoint's are made absolute with the terrain under each and come
// back within a millimetre; a ground vehicle refuses the absolute type.
TEST_F(VehicleMotionTest, HeightTypeAbsoluteAndBackConvertsEveryWaypoint) {
  CountingVehicle plane;
  Path(plane, kMotionAirplane, {{0, 0, 10}, {0, 100, 20}, {50, 300, 5}});
  plane.m_dX = 30, plane.m_dY = 200, plane.m_dHeight = 7;
  ASSERT_EQ(plane.SetHeightType(CMoveable2::kHeightAbsolute, 1, 0), 1);
  EXPECT_NEAR(plane.m_dAbsHeight, 7 + 0.1 * 200, 1e-9);
  auto heights = [](const CVehicle3& v) {
    return std::vector<double>(v.m_arrHeight.begin(), v.m_arrHeight.begin() + v.m_nPointCount);
  };
  EXPECT_EQ(heights(plane), (std::vector<double>{10, 30, 35}));
  ASSERT_EQ(plane.SetHeightType(CMoveable2::kHeightAboveTerrain, 1, 0), 1);
  EXPECT_NEAR(plane.m_dHeight, 7, 1e-3);
  const std::vector<double> back = heights(plane);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(back[i], (std::array<double, 3>{10, 20, 5})[i], 1e-3) << i;

  CountingVehicle car;
  Path(car, kMotionGround, {{0, 0, 10}, {0, 100, 20}});
  EXPECT_EQ(car.SetHeightType(CMoveable2::kHeightAbsolute, 1, 0), 0);
  EXPECT_EQ(car.m_nHeightType, CMoveable2::kHeightAboveTerrain);
  EXPECT_EQ(heights(car), (std::vector<double>{10, 20}));
}

}  // namespace
}  // namespace orvtest
