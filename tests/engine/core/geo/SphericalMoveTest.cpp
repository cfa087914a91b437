// Moves on the sphere: distances along the frame's forward axis, vertical
// moves, the heading carried along a great circle, and wrapping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geo/LatLongMove.h"

namespace {

struct Moved {
  Point3 point;
  double yaw;
};

Moved Move(CLatLongMove& sphere, const Point3& base, double pitch, double yaw, double a, double b,
           double c) {
  sphere.SetBase(&base, pitch, yaw, 0);
  sphere.MovePosition(a, b, c);
  Moved out;
  sphere.GetNewPosition(&out.point, &out.yaw);
  return out;
}

const Point3 kBases[] = {{0, 0, 0},       {-170, 0, -89.9}, {30, 120, 89.9}, {100, -20, 45},
                         {179.9, 0, -60}, {-30, 5000, 10}};
const double kYaws[] = {0, 45, -120, 180, 90};

TEST(SphericalMove, ForwardMoveTravelsItsDistance) {
  const double distances[] = {3, -3, 100, -2500, 10000, 250000, -700000, 1000000};
  for (const Point3& base : kBases) {
    for (double yaw : kYaws) {
      for (double d : distances) {
        SCOPED_TRACE(testing::Message() << "base " << base.x << ", " << base.y << ", " << base.z
                                        << " yaw " << yaw << " d " << d);
        CLatLongMove sphere(0, 0);
        const Moved moved = Move(sphere, base, 0, yaw, 0, 0, d);
        CLatLongMove measure(0, 0);
        EXPECT_NEAR(moved.point.y, base.y, 1e-6);
        EXPECT_NEAR(measure.CalcDist(&base, &moved.point), std::fabs(d), 1e-6 * std::fabs(d));
      }
    }
  }
}

TEST(SphericalMove, MoveAlongTheSecondAxisChangesOnlyTheHeight) {
  for (const Point3& base : kBases) {
    for (double b : {-100.0, 0.5, 2000.0}) {
      SCOPED_TRACE(testing::Message() << "base " << base.x << ", " << base.z << " b " << b);
      CLatLongMove sphere(0, 0);
      const Moved moved = Move(sphere, base, 0, 30, 0, b, 0);
      EXPECT_NEAR(moved.point.x, std::remainder(base.x, 360.0), 1e-9);
      EXPECT_NEAR(moved.point.z, base.z, 1e-9);
      EXPECT_NEAR(moved.point.y, base.y + b, 1e-6);
      EXPECT_NEAR(moved.yaw, 30, 1e-9);
    }
  }
}

// The yaw after a move is the heading of the same great circle at the new
// point: moving on from there by the rest of the way ends where one long move
// ends.
TEST(SphericalMove, YawAfterAMoveContinuesTheGreatCircle) {
  for (const Point3& base : kBases) {
    for (double yaw : kYaws) {
      SCOPED_TRACE(testing::Message() << "base " << base.x << ", " << base.z << " yaw " << yaw);
      CLatLongMove sphere(0, 0);
      const Moved whole = Move(sphere, base, 0, yaw, 0, 0, 600000);
      const Moved first = Move(sphere, base, 0, yaw, 0, 0, 200000);
      const Moved rest = Move(sphere, first.point, 0, first.yaw, 0, 0, 400000);
      CLatLongMove measure(0, 0);
      EXPECT_LT(measure.CalcDist(&whole.point, &rest.point), 1e-6);
    }
  }
}

TEST(SphericalMove, SideMoveIsAtRightAnglesToTheHeading) {
  for (const Point3& base : kBases) {
    for (double yaw : kYaws) {
      SCOPED_TRACE(testing::Message() << "base " << base.x << ", " << base.z << " yaw " << yaw);
      CLatLongMove sphere(0, 0);
      // a moves to the right of the heading: the same as a forward move with
      // the yaw turned by -90 degrees (yaw grows towards the left).
      const Moved side = Move(sphere, base, 0, yaw, 5000, 0, 0);
      const Moved turned = Move(sphere, base, 0, yaw - 90, 0, 0, 5000);
      CLatLongMove measure(0, 0);
      EXPECT_LT(measure.CalcDist(&side.point, &turned.point), 1e-6);
    }
  }
}

TEST(SphericalMove, GetNewPositionWrapsLongitudeAndYaw) {
  struct Case {
    double longitude, yaw, expectedLongitude, expectedYaw;
  };
  const Case cases[] = {
      {190, 0, -170, 0},   {-190, 0, 170, 0},  {540, 190, 180 - 360, -170},
      {-181, -181, 179, 179}, {179.5, 359, 179.5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.longitude << ", yaw " << c.yaw);
    CLatLongMove sphere(0, 0);
    const Moved moved = Move(sphere, {c.longitude, 0, 20}, 0, c.yaw, 0, 0, 0);
    EXPECT_NEAR(moved.point.x, c.expectedLongitude, 1e-9);
    EXPECT_NEAR(moved.yaw, c.expectedYaw, 1e-9);
  }
}

}  // namespace
