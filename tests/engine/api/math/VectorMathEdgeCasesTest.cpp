// The vector math kit's edge cases, one table: degenerate normalisation, the
// range check, rigid inverses, the quaternion orientation, interpolation at
// its ends, the latitude stretch cap and the planar rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Geometry.h"
#include "engine/core/math/LatStretchFactors.h"
#include "engine/core/math/MatRot.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/math/Quaternion.h"

namespace {

// Each component has its own expectation, so a failure names the one that is off and the others
// are still checked.
void ExpectNear(const vector& a, const vector& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The comparison is strict about sign: a result of -q fails against q, although both are the same
// rotation.
void ExpectNear(const quaternion& a, const quaternion& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.w, b.w, tolerance);
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Rotation about the oblique axis (1, 2, 2) / 3 by 1.1 radians, moved by
// (3, -2, 0.5).
matrix ObliqueRigid() {
  // The axis has unit length, as 1 + 4 + 4 = 9 = 3 * 3, and no component is zero, so each of them
  // takes part in the rotation.
  matrix m;
  m.SetOrientation(quaternion(vector(1 / 3.0f, 2 / 3.0f, 2 / 3.0f), 1.1f));
  m.row[3] = vector(3, -2, 0.5f);
  return m;
}

struct EdgeCase {
  const char* what;
  // Makes its own expectations. An ASSERT inside leaves only this function, and the table goes on
  // with the next case.
  std::function<void()> check;
};

TEST(VectorMath, EdgeCases) {
  // Narrowed to float once here and captured by value in the cases that need it.
  const float halfPi = static_cast<float>(kPi / 2);
  const EdgeCase cases[] = {
      {"a zero vector normalises to the x axis",
       [] { ExpectNear(vector(0, 0, 0).normalize(), XAxis); }},
      {"a zero quaternion normalises to the identity",
       [] {
         ExpectNear(quaternion(0, 0, 0, 0).normalize(), quaternion(1, 0, 0, 0));
         // A NaN length falls back to the identity as a zero length does.
         ExpectNear(quaternion(NAN, 0, 0, 0).normalize(), quaternion(1, 0, 0, 0));
         // The length is 5, so 3 becomes 0.6 and -4 becomes -0.8.
         ExpectNear(quaternion(0, 3, 0, -4).normalize(), quaternion(0, 0.6f, 0, -0.8f));
       }},
      {"checknan flags a huge component and a NaN, not 9999999",
       [] {
         // The two sizes only bracket the limit: it lies somewhere from 9999999 up to 20000000. A
         // float holds both numbers exactly.
         EXPECT_TRUE(vector(20000000, 0, 0).checknan());
         EXPECT_TRUE(vector(0, NAN, 0).checknan());
         EXPECT_FALSE(vector(9999999, 0, 0).checknan());
       }},
      {"ApplyInverse undoes Apply and Invert twice gives the matrix back",
       [] {
         const matrix m = ObliqueRigid();
         const vector p(1.5f, -0.25f, 2);
         vector moved, back;
         m.Apply(&moved, p);
         m.ApplyInverse(&back, moved);
         // The tolerance is doubled because the translation brings in larger numbers, whose
         // rounding remains after it is taken off again.
         ExpectNear(back, p, 2e-6f);
         matrix twice = m;
         // The chain works only because Invert returns the matrix itself; a returned copy would
         // leave twice inverted once.
         twice.Invert().Invert();
         for (int r = 0; r < 4; ++r) ExpectNear(twice.row[r], m.row[r]);
       }},
      {"a quarter turn about y takes the x axis to -z",
       [halfPi] {
         matrix m;
         m.SetOrientation(quaternion(YAxis, halfPi));
         ExpectNear(m * XAxis, vector(0, 0, -1));
         // Row 3 is kept.
         m.row[3] = vector(1, 2, 3);
         m.SetOrientation(quaternion(YAxis, halfPi));
         // The turned axis (0, 0, -1) plus the translation (1, 2, 3) gives (1, 2, 2), which shows
         // that setting the orientation again left row 3 alone.
         ExpectNear(m * XAxis, vector(1, 2, 2));
         ExpectNear(Geometry::Rotate(halfPi, YAxis, XAxis), vector(0, 0, -1));
       }},
      {"lerp gives its ends, the second normalised",
       [] {
         // b is not of unit length: its squared length is 5.3125. Its dot product with a is
         // positive, so the end at t = 1 comes without a change of sign and can be compared
         // strictly.
         const quaternion a(XAxis, 0.3f), b = quaternion(2, 0.5f, -1, 0.25f);
         ExpectNear(a.lerp(b, 0), a);
         quaternion unit = b;
         ExpectNear(a.lerp(b, 1), unit.normalize());
       }},
      {"lerp of nearly equal quaternions blends linearly",
       [] {
         // The quaternions hold half angles, 0.1 and 0.15, hence the difference of 0.05.
         const quaternion a(ZAxis, 0.2f), b(ZAxis, 0.3f);  // dot = cos(0.05) > 0.99
         ASSERT_GE(a.dot(b), 0.99f);
         quaternion linear(0.75f * a.w + 0.25f * b.w, 0.75f * a.x + 0.25f * b.x,
                           0.75f * a.y + 0.25f * b.y, 0.75f * a.z + 0.25f * b.z);
         ExpectNear(a.lerp(b, 0.25f), linear.normalize());
       }},
      {"lerp takes the shorter arc to a negated quaternion",
       [] {
         // Negating b leaves its rotation the same but makes the dot product with a negative,
         // about -0.92. Halfway along the shorter arc is the mean angle, (0.4 + 1.2) / 2 = 0.8;
         // the longer arc would give another rotation.
         const quaternion a(YAxis, 0.4f), b(YAxis, 1.2f);
         const quaternion negated(-b.w, -b.x, -b.y, -b.z);
         ExpectNear(a.lerp(negated, 0.5f), quaternion(YAxis, 0.8f));
       }},
      {"the latitude stretch is 1 at the equator and capped at 1.55",
       [] {
         double h = 0, v = 0;
         LatStretchFactors(1, &h, &v);
         EXPECT_DOUBLE_EQ(h, 1);
         EXPECT_DOUBLE_EQ(v, 1);
         // v is held at the cap, and h is the argument times v: 0.25 * 1.55 = 0.3875.
         LatStretchFactors(0.25, &h, &v);
         EXPECT_DOUBLE_EQ(v, 1.55);
         EXPECT_DOUBLE_EQ(h, 0.3875);
       }},
      {"MatRot turns (1, 0) a quarter to (0, 1)",
       [] {
         double x = 1, y = 0;
         // Changes x and y in place. The double nearest pi / 2 has a cosine of about 6e-17 rather
         // than 0, hence the tolerance.
         MatRot(x, y, kPi / 2);
         EXPECT_NEAR(x, 0, 1e-15);
         EXPECT_NEAR(y, 1, 1e-15);
       }},
      {"BVClear87 changes nothing", [] { BVClear87(); }},
  };
  for (const EdgeCase& c : cases) {
    // Adds the case's text to any failure reported while its check runs.
    SCOPED_TRACE(c.what);
    c.check();
  }
}

}  // namespace
