// The plane: building from three points and from a point list, the sign rule,
// heights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyLine3D.h"

namespace {

void ExpectPoint(const dPoint3D& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

TEST(Plane, AFlatPlaneHasUnitAxesAndANegativeC) {
  C_Plane plane;
  EXPECT_EQ(plane.Check(), 0);
  ASSERT_EQ(plane.SetPoints(0, 0, 0, 2, 0, 0, 0, 3, 0), 1);
  ExpectPoint(plane.U, 1, 0, 0);
  ExpectPoint(plane.V, 0, -1, 0);
  ExpectPoint(plane.P2, 1, 0, 0);
  ExpectPoint(plane.P3, 0, -1, 0);
  EXPECT_NEAR(plane.A, 0, 1e-12);
  EXPECT_NEAR(plane.B, 0, 1e-12);
  EXPECT_NEAR(plane.C, -1, 1e-12);
  EXPECT_NEAR(plane.D, 0, 1e-12);
  EXPECT_NEAR(plane.GetZ(5, 7), 0, 1e-12);
}

TEST(Plane, ASlopingPlaneGivesItsHeights) {
  const C_Plane plane(0, 0, 1, 1, 0, 2, 0, 1, 3);  // z = 1 + x + 2 y
  ASSERT_EQ(plane.Check(), 1);
  EXPECT_NEAR(plane.GetZ(1, 1), 4, 1e-12);
  EXPECT_LT(plane.C, 0);
  EXPECT_NEAR(std::sqrt(plane.A * plane.A + plane.B * plane.B + plane.C * plane.C), 1, 1e-12);
  dPoint3D p{2, -1, 0};
  EXPECT_EQ(plane.GetZ(&p), 1);
  EXPECT_NEAR(p.z, 1, 1e-12);
}

TEST(Plane, DegenerateAndUprightPlanes) {
  struct Row {
    const char* name;
    dPoint3D a, b, c;
    int valid;
  };
  const std::vector<Row> rows = {
      {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0},
      {"two equal points", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0},
      {"upright of constant x", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
      {"upright", {0, 0, 0}, {1, 1, 0}, {0, 0, 1}, 1},
  };
  for (const Row& r : rows) {
    C_Plane plane;
    EXPECT_EQ(plane.SetPoints(r.a, r.b, r.c), r.valid) << r.name;
    EXPECT_EQ(plane.Check(), r.valid) << r.name;
  }
  const C_Plane upright(dPoint3D{0, 0, 0}, dPoint3D{1, 1, 0}, dPoint3D{0, 0, 1});
  EXPECT_EQ(upright.C, 0);
  EXPECT_LT(upright.B, 0);
  EXPECT_NEAR(upright.D, 0, 1e-12);
  dPoint3D p{1, 2, 3};
  EXPECT_EQ(upright.GetZ(&p), 0);
  EXPECT_EQ(p.z, 3);
  EXPECT_EQ(upright.GetZ(4, 5), 0);
}

TEST(Plane, APointListGivesThePlaneThroughItsFirstUsableTriple) {
  PolyLine3D list(5, 0);
  for (const dPoint3D& p : std::vector<dPoint3D>{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 1}})
    list.AddPoint(p.x, p.y, p.z, -1);
  const C_Plane fromList(&list);
  const C_Plane direct(dPoint3D{0, 0, 0}, dPoint3D{1, 0, 0}, dPoint3D{0, 1, 1});
  ASSERT_EQ(fromList.Check(), 1);
  EXPECT_EQ(fromList.A, direct.A);
  EXPECT_EQ(fromList.B, direct.B);
  EXPECT_EQ(fromList.C, direct.C);
  EXPECT_EQ(fromList.D, direct.D);
  const dPoint3D collinear[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(C_Plane(collinear, 3).Check(), 0);
  EXPECT_EQ(C_Plane(collinear, 2).Check(), 0);
}

}  // namespace
