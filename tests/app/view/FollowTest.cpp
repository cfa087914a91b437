// Following scene objects (mode 3): a moving object is trailed at the
// follow distance from the sub-mode's side, a resting one is approached and
// let go, objects that vanish or whose attachment root vanishes end the
// follow on the next frame, and the page deleting the object while it hears
// of the flight is an error thrown after the camera is free.
#include "tests/app/view/MovementFixture.h"

#include <cstring>
#include <memory>

namespace follow_test {
namespace {

using orvtest::kNoId;
using orvtest::MovementTest;
using orvtest::TestObject;
using orvtest::TestVehicle;


class FollowTest : public MovementTest {
 protected:
  // Moves the object along its path to the time.
  void Place(CMoveable2& object, double seconds) {
    double lat = 0, lon = 0, azi = 0;
    orvtest::Sphere().Direct(45, 10, course, speed * seconds, lat, lon, azi);
    object.m_dX = lon;
    object.m_dY = lat;
    object.m_dAbsHeight = 100;
    object.m_dYaw = 360 - azi;
  }
  // Frames with the object moving; the time reached.
  double Run(CMoveable2& object, double from, int frames) {
    double t = from;
    for (int i = 0; i < frames; ++i) {
      t += kDt;
      Place(object, t);
      Frame();
    }
    return t;
  }
  // The camera's place seen from the object: straight distance, elevation
  // and the user's bearing (degrees).
  void Seen(const CMoveable2& object, double* distance, double* elevation, double* bearing) const {
    double p = 0, yaw = 0;
    OvLomixGeoAim(object.m_dX, object.m_dAbsHeight, object.m_dY, plane.m_dX, plane.m_dHeight, plane.m_dY, &p, &yaw,
                  nullptr);
    const double o[3] = {object.m_dX, object.m_dAbsHeight, object.m_dY};
    const std::vector<double> c = CameraPoint();
    *distance = Straight(o, c.data());
    *elevation = p;
    *bearing = 360 - yaw;
  }
  unsigned Add(CMoveable2& object) { return army.AddToArmy(&object, nullptr); }

  double course = 0, speed = 50;
};

TEST_F(FollowTest, MovingObjectIsTrailedBehindAndAbove) {
  TestVehicle car;
  Place(car, 0);
  const unsigned id = Add(car);
  LookAt(10.01, 0, 45.01, 2000, 0, -40);
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
  EXPECT_EQ(plane.m_AttachMode, 0) << "a vehicle is not static";
  EXPECT_EQ(plane.m_dFollowDistance, 500) << "the object's radius";
  EXPECT_EQ(app.inputModes.back(), 2);
  // Settled within 3 s, then held while the object goes on for 10 s.
  double t = Run(car, 0, 90);
  for (int i = 0; i < 300; ++i) {
    t = Run(car, t, 1);
    ASSERT_NE(plane.GetMovement(), nullptr) << "following goes on until stopped";
    double distance = 0, elevation = 0, bearing = 0;
    Seen(car, &distance, &elevation, &bearing);
    EXPECT_NEAR(distance / 500, 1, 0.01);
    EXPECT_NEAR(elevation, 10, 0.5);
    EXPECT_NEAR(std::remainder(bearing - (360 - car.m_dYaw + 180), 360.0), 0, 0.5) << "behind";
    // On a straight path the camera looks at the object itself.
    const double* a = dynamic_cast<CFlyTo*>(plane.GetMovement())->GetLookAt();
    const double o[3] = {car.m_dX, car.m_dAbsHeight, car.m_dY};
    EXPECT_LT(Straight(a, o), 0.01);
    EXPECT_LT(OffView(car.m_dX, car.m_dAbsHeight, car.m_dY), 0.01);
  }
  plane.Stop();
  EXPECT_EQ(plane.GetMovement(), nullptr);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
}

TEST_F(FollowTest, TurningObjectIsTrailedWithTheLag) {
  // Turning at 9 degrees per second: the camera's side trails the object's
  // yaw by the turn of the lag's steady state, rate x (0.2 s - dt).
  TestVehicle car;
  const double rate = 9;
  const auto circle = [&](double seconds) {
    Place(car, 0);
    car.m_dYaw = 360 - rate * seconds;
    plane.CutAngle(&car.m_dYaw);
  };
  circle(0);
  const unsigned id = Add(car);
  LookAt(10.01, 0, 45.01, 2000, 0, -40);
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
  double t = 0;
  for (int i = 0; i < 150; ++i) {
    t += kDt;
    circle(t);
    Frame();
  }
  double distance = 0, elevation = 0, bearing = 0;
  Seen(car, &distance, &elevation, &bearing);
  const double behind = 360 - car.m_dYaw + 180;
  EXPECT_NEAR(std::remainder(behind - bearing, 360.0), rate * (CFlyTo::kTrailLag - kDt), 0.05 * rate * 0.2);
  EXPECT_NEAR(distance / 500, 1, 0.01);
}

TEST_F(FollowTest, RestingObjectIsApproachedAndLetGo) {
  TestObject tower;
  Place(tower, 0);
  tower.m_dRadius = 800;
  const unsigned id = Add(tower);
  LookAt(10.05, 0, 45.02, 3000, 30, -40);
  // The approach keeps the side the camera looks from.
  const double side = 360 - (plane.m_dViewYaw + 180);
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
  EXPECT_EQ(plane.m_AttachMode, 8) << "a static object is approached from above its side";
  EXPECT_EQ(plane.m_dFollowDistance, 800);
  RunMovement(1000);
  EXPECT_EQ(plane.GetMovement(), nullptr) << "the flight ends on arrival";
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  double distance = 0, elevation = 0, bearing = 0;
  Seen(tower, &distance, &elevation, &bearing);
  EXPECT_NEAR(distance / 800, 1, 0.001);
  EXPECT_NEAR(elevation, 50, 0.05);
  EXPECT_NEAR(std::remainder(bearing - side, 360.0), 0, 0.05);
  EXPECT_LT(OffView(tower.m_dX, 100, tower.m_dY), 0.01) << "the object at the view centre";
}

TEST_F(FollowTest, RideAndGroundSubModes) {
  TestVehicle car;
  Place(car, 0);
  car.m_dPitch = 5;
  const unsigned id = Add(car);
  LookAt(10.01, 0, 45.01, 2000, 0, -40);
  // Sub-mode 6: the camera rides in the object, which is hidden.
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 6, id, 0, 0), 1);
  double t = Run(car, 0, 30);
  EXPECT_EQ(car.m_bShown, 0);
  const double o[3] = {car.m_dX, car.m_dAbsHeight, car.m_dY};
  const std::vector<double> c = CameraPoint();
  EXPECT_LT(Straight(o, c.data()), 0.01);
  EXPECT_NEAR(std::remainder(plane.m_dYaw - car.m_dYaw, 360.0), 0, 1e-9);
  EXPECT_NEAR(plane.m_dPitch, 5, 1e-9);
  plane.Stop();
  EXPECT_EQ(car.m_bShown, 1) << "leaving the ride shows the object again";
  EXPECT_EQ(plane.m_AttachMode, 5);

  // Sub-mode 7: the optical zoom in use is given back on leaving.
  render.m_nZoomIndex = 4;
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 7, id, 10.02, 45.02), 1);
  EXPECT_EQ(plane.m_AttachMode, 7);
  t = Run(car, t, 10);
  EXPECT_NEAR(plane.m_dX, 10.02, 1e-12) << "the camera stands at the ground point";
  render.m_nZoomIndex = 6;
  plane.SetMode(CPlane::kModeFree, 0, kNoId, 0, 0);
  EXPECT_EQ(render.m_nZoomIndex, 4);
}

TEST_F(FollowTest, TrailingEndsOnlyForMovingFinishedObjects) {
  struct Row {
    const char* what;
    int standsStill, creationState;
    bool goesOn;
  } rows[] = {
      {"moving, finished", 0, 3, true},
      {"standing still", 1, 3, false},
      {"moving, being moved", 0, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestObject object;
    object.m_bStandsStill = row.standsStill;
    object.m_nCreationState = row.creationState;
    Place(object, 0);
    const unsigned id = Add(object);
    LookAt(10.01, 0, 45.01, 2000, 0, -40);
    ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
    Run(object, 0, 300);
    EXPECT_EQ(plane.GetMovement() != nullptr, row.goesOn);
    plane.Stop();
    army.RemoveObject(id, 0, nullptr);
  }
}

TEST_F(FollowTest, VanishingTargetsEndTheFollow) {
  struct Row {
    const char* what;
    bool removeRoot;
  } rows[] = {{"the object deleted", false}, {"its attachment root deleted", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestVehicle root;
    TestVehicle car;
    Place(root, 0);
    const unsigned rootId = Add(root);
    const unsigned id = Add(car);
    car.m_bAttached = 1;
    car.m_nAttachedObjectID = rootId;
    LookAt(10.01, 0, 45.01, 2000, 0, -40);
    ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 1);
    EXPECT_EQ(plane.m_AttachMode, 0) << "an attached object moves";
    double t = Run(car, 0, 20);
    army.RemoveObject(row.removeRoot ? rootId : id, 0, nullptr);
    Run(car, t, 1);
    EXPECT_EQ(plane.GetMovement(), nullptr) << "ended on the next frame";
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
    army.RemoveObject(row.removeRoot ? id : rootId, 0, nullptr);
  }
}

// A chain of targets that comes back on itself has no root: the camera
// flies to the object where it stands, as to one that is not attached, and
// lets it go on arrival.
TEST_F(FollowTest, AnObjectInAnAttachmentCycleIsFlownToWhereItStands) {
  struct Row {
    const char* what;
    bool self;
  } rows[] = {{"attached to itself", true}, {"in a cycle of two", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestObject object, other;
    Place(object, 0);
    Place(other, 0);
    other.m_dX += 0.01;
    const unsigned id = Add(object), otherId = Add(other);
    object.m_bAttached = other.m_bAttached = 1;
    object.m_nAttachedObjectID = row.self ? id : otherId;
    other.m_nAttachedObjectID = id;
    // Looking straight down at a point 5 km away.
    LookAt(10.05, 0, 45.02, 3000, 0, -89);
    const std::vector<double> before = CameraPoint();
    ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 5, id, 0, 0), 1);
    EXPECT_LT(RunMovement(1000), 1000);
    EXPECT_EQ(plane.GetMovement(), nullptr) << "the flight ends on arrival";
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
    EXPECT_GT(Straight(before.data(), CameraPoint().data()), 1000) << "the camera moved";
    double distance = 0, elevation = 0, bearing = 0;
    Seen(object, &distance, &elevation, &bearing);
    EXPECT_NEAR(distance / 500, 1, 0.001);
    EXPECT_NEAR(elevation, 50, 0.05);
    EXPECT_LT(OffView(object.m_dX, object.m_dAbsHeight, object.m_dY), 0.01) << "the object at the view centre";
    army.RemoveObject(id, 0, nullptr);
    army.RemoveObject(otherId, 0, nullptr);
  }
}

TEST_F(FollowTest, ObjectTooHighIsRefused) {
  TestObject balloon;
  Place(balloon, 0);
  balloon.m_dAbsHeight = 20000;
  plane.m_dMaxAltitude = 10000;
  const unsigned id = Add(balloon);
  LookAt(10.01, 0, 45.01, 2000, 0, -40);
  EXPECT_EQ(plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("too high"), std::string::npos) << boxes[0];
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  EXPECT_EQ(plane.GetMovement(), nullptr);
}

TEST_F(FollowTest, PageDeletingTheObjectIsAnErrorAfterTheCameraIsFree) {
  auto car = std::make_unique<TestVehicle>();
  Place(*car, 0);
  const unsigned id = Add(*car);
  LookAt(10.01, 0, 45.01, 2000, 0, -40);
  input.inputMode = 5;
  app.onInputMode = [&](int mode) {
    if (mode == 2) army.RemoveObject(id, 0, nullptr);
  };
  try {
    plane.SetMode(CPlane::kModeAttached, 0, id, 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Object was deleted by client");
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
    EXPECT_EQ(plane.GetMovement(), nullptr);
    EXPECT_EQ(plane.m_nAttachedObject, kNoId);
    EXPECT_EQ(input.inputMode, 0) << "the window's input mode back to navigation";
  }
  app.onInputMode = nullptr;
  Frame();
}

}  // namespace
}  // namespace follow_test
