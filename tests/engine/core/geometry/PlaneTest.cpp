// The plane: building from three points and from a point list, the sign rule,
// heights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"

namespace plane_test {
namespace {

// Checks C_Plane: how it is built from points, a point list or coefficients, and what it then
// returns for heights, distances and plane coordinates. ExpectPoint is the shared comparison,
// allowing 1e-12 per coordinate for rounding in the unit vectors. Since a constructor cannot
// return a status, the tests ask Check whether the plane is usable before relying on its values.
// Upright planes get their own cases because they have no single height over a point.
void ExpectPoint(const dPoint3D& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

TEST(Plane, AFlatPlaneHasUnitAxesAndANegativeC) {
  C_Plane plane;
  EXPECT_EQ(plane.Check(), 0);
  ASSERT_EQ(plane.SetPoints(0, 0, 0, 2, 0, 0, 0, 3, 0), 1);
  // U is the unit direction from the first point to the second, and V is perpendicular to it,
  // pointing away from the third. U x V is then (0, 0, -1), which is where the negative C comes
  // from.
  ExpectPoint(plane.U, 1, 0, 0);
  ExpectPoint(plane.V, 0, -1, 0);
  // P2 and P3 do not keep the points passed in: they sit one unit from the first point along U and
  // V.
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
  // This overload returns a success flag and writes the height into the point: 1 + 2 - 2 = 1.
  EXPECT_EQ(plane.GetZ(&p), 1);
  EXPECT_NEAR(p.z, 1, 1e-12);
}

TEST(Plane, DegenerateAndUprightPlanes) {
  struct Row {
    const char* name;
    dPoint3D a, b, c;
    int valid;
  };
  // Valid upright planes need a B other than zero: the plane x = y is accepted, while one of
  // constant x reports 0 even though its points are not collinear.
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
  // With C at 0 the negative sign falls on B instead. The pointer form of GetZ reports failure and
  // leaves z untouched, whereas the two-number form returns 0, which looks like a real height.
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
  // The second point repeats the first, and (2, 0, 0) is in line with the first and third, so the
  // usable triple is (0, 0, 0), (1, 0, 0), (0, 1, 1).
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
}  // namespace plane_test

namespace plane_test {
namespace {

// Three points and what the plane through them gives: the axes, the unit
// coefficients, a height, and a point converted to plane coordinates.
struct tPlaneRow {
  const char* what;
  dPoint3D a, b, c;
  dPoint3D u, v;
  double abcd[4];
  dPoint2D heightAt;
  double height;
  // Must lie on the plane: the loop expects distance 0 and a round trip through planePoint, and
  // two coordinates cannot carry an offset from the plane.
  dPoint3D point;
  dPoint2D planePoint;
};

TEST(Plane, AxesCoefficientsHeightsAndPlaneCoordinates) {
  const double s2 = std::sqrt(2.0), s3 = std::sqrt(3.0), s6 = std::sqrt(6.0);
  // In the sloping row the third point is (0, 1, 2) from the first. Taking away its part along U,
  // (1, 0, 1), leaves (-1, 1, 1); reversed and scaled to unit length this is V. The normal U x V
  // is (1, 2, -1) / s6.
  const std::vector<tPlaneRow> rows = {
      {"flat", {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1, 0}, {5, 7}, 0, {2, 3, 0}, {2, -3}},
      {"sloping z = 1 + x + 2 y",
       {0, 0, 1},
       {1, 0, 2},
       {0, 1, 3},
       {1 / s2, 0, 1 / s2},
       {1 / s3, -1 / s3, -1 / s3},
       {1 / s6, 2 / s6, -1 / s6, 1 / s6},
       {1, 1},
       4,
       {1, 0, 2},
       {s2, 0}},
  };
  for (const tPlaneRow& r : rows) {
    SCOPED_TRACE(r.what);
    const C_Plane plane(r.a, r.b, r.c);
    ASSERT_EQ(plane.Check(), 1);
    ExpectPoint(plane.U, r.u.x, r.u.y, r.u.z);
    ExpectPoint(plane.V, r.v.x, r.v.y, r.v.z);
    double a, b, c, d;
    EXPECT_EQ(plane.GetABCD(&a, &b, &c, &d), 1);
    EXPECT_NEAR(a, r.abcd[0], 1e-12);
    EXPECT_NEAR(b, r.abcd[1], 1e-12);
    EXPECT_NEAR(c, r.abcd[2], 1e-12);
    EXPECT_NEAR(d, r.abcd[3], 1e-12);
    EXPECT_NEAR(plane.GetZ(r.heightAt.x, r.heightAt.y), r.height, 1e-12);
    const dPoint2D q = plane.ConvertToPlaneCoordinates(r.point);
    EXPECT_NEAR(q.x, r.planePoint.x, 1e-12);
    EXPECT_NEAR(q.y, r.planePoint.y, 1e-12);
    const dPoint3D back = plane.ConvertFromPlaneCoordinates(q);
    ExpectPoint(back, r.point.x, r.point.y, r.point.z);
    EXPECT_NEAR(plane.DistancePointPlane(r.point), 0, 1e-12);
  }
}

TEST(Plane, FromCoefficientsDistancesAndMirrorImages) {
  C_Plane plane;
  ASSERT_EQ(plane.SetABCD(0, 0, 2, -4), 1);  // z = 2, kept unnormalised
  double a, b, c, d;
  plane.GetABCD(&a, &b, &c, &d);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(d, -4);
  EXPECT_EQ(plane.GetZ(3, -8), 2);
  // The distance has to be divided by the normal's length, as the coefficients are not unit: (2 *
  // 5 - 4) / 2 = 3.
  EXPECT_EQ(plane.DistancePointPlane({1, 1, 5}), 3);
  EXPECT_EQ(C_Plane(0, 0, 0, 1).Check(), 0);
  EXPECT_EQ(C_Plane(0, 1, 0, -3).Check(), 1);  // upright: y = 3
  const C_Plane flat(0, 0, -1, 2);             // z = 2, unit normal
  // The point moves by twice its distance: from 3 above z = 2 to 3 below it, not onto the plane.
  ExpectPoint(flat.ProjectPointOnPlane({1, 1, 5}), 1, 1, -1);  // the mirror image
  // The angle is the normal's slope against the horizontal, negative because C is: straight down
  // gives minus a quarter turn.
  EXPECT_NEAR(flat.GetZangle(), -std::atan(1.0) * 2, 1e-12);
  EXPECT_NEAR(C_Plane(1, 0, -1, 0).GetZangle(), -std::atan(1.0), 1e-12);
  // Polygons on and off the plane.
  PolyLine3D square(4, 1);
  // The bits of i give (0, 0), (1, 0), (0, 1), (1, 1), so corner 3 is (1, 1); the order is not a
  // ring.
  for (int i = 0; i < 4; ++i) square.AddPoint(i & 1, i >> 1, 2, 20 + i);
  EXPECT_EQ(flat.CheckIfPolygonOnPlane(&square, 0), 1);
  EXPECT_EQ(flat.CheckIfPolygonZOnPlane(&square, 0), 1);
  square.m_pPoints[3].z = 2.5;
  EXPECT_EQ(flat.CheckIfPolygonOnPlane(&square, 0.1), 0);
  // An offset equal to the tolerance still passes.
  EXPECT_EQ(flat.CheckIfPolygonOnPlane(&square, 0.5), 1);
  // Puts corner 3 back at z = 2, which the round trip below depends on.
  EXPECT_EQ(flat.PolygonChangeZ(&square), 1);
  EXPECT_EQ(square.m_pPoints[3].z, 2);
  PolyLine2D inPlane;
  EXPECT_EQ(flat.ConvertPolygonToPlaneCoordinates(&square, &inPlane), 1);
  EXPECT_EQ(inPlane.m_nCount, 4);
  // Point codes travel with the conversion: corner 2 was added with 22.
  EXPECT_EQ(inPlane.m_pCodes[2], 22);
  PolyLine3D again;
  EXPECT_EQ(flat.ConvertPolygonFromPlaneCoordinates(&inPlane, &again), 1);
  for (int i = 0; i < 4; ++i) ExpectPoint(again.m_pPoints[i], square.m_pPoints[i].x, square.m_pPoints[i].y, 2);
  const C_Plane upright(dPoint3D{0, 0, 0}, dPoint3D{1, 1, 0}, dPoint3D{0, 0, 1});
  EXPECT_EQ(upright.PolygonChangeZ(&square), 0);
  EXPECT_EQ(upright.CheckIfPolygonZOnPlane(&square, 1), 0);
}

}  // namespace
}  // namespace plane_test
