// The single-precision vector and rigid matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/math/Matrix.h"
#include "engine/core/math/Vector.h"

namespace {

// The tolerance is absolute for each component, so callers with larger coordinates pass a wider
// one: near 100, neighbouring floats are already about 8e-6 apart.
void ExpectNear(const vector& a, const vector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A rigid transform: a rotation about an oblique axis and a translation.
matrix Rigid() {
  matrix m;
  const float c = std::cos(0.8f), s = std::sin(0.8f);
  // Rotation about z by 0.8, then about x by 0.8: orthonormal rows.
  m.row[0] = vector(c, s, 0);
  // Perpendicular to row 0, since -s * c * c + c * c * s = 0, and of unit length, since c^2 (s^2 +
  // c^2) + s^2 = 1. The cross product then completes a right-handed set.
  m.row[1] = vector(-s * c, c * c, s);
  m.row[2] = m.row[0].cross(m.row[1]);
  m.row[3] = vector(10, -4, 2.5f);
  return m;
}

TEST(Vector, NormalizeAndMagnitude) {
  // A zero vector has no direction to keep; normalize answers XAxis instead of dividing by zero.
  ExpectNear(vector(0, 0, 0).normalize(), XAxis);
  ExpectNear(vector(1e-8f, 0, 0).normalize(), XAxis);
  ExpectNear(vector(3, 0, -4).normalize(), vector(0.6f, 0, -0.8f));
  EXPECT_FLOAT_EQ(vector(3, 0, -4).magnitude(), 5);
  EXPECT_FLOAT_EQ(vector(1, 2, 2).sqrmag(), 9);
}

TEST(Vector, ArithmeticAndCross) {
  const vector a(1, 2, 3), b(-2, 0.5f, 4);
  ExpectNear(a + b, vector(-1, 2.5f, 7));
  ExpectNear(a - b, vector(3, 1.5f, -1));
  ExpectNear(-a, vector(-1, -2, -3));
  ExpectNear(a * 2, vector(2, 4, 6));
  vector c = a;
  c *= -0.5f;
  ExpectNear(c, vector(-0.5f, -1, -1.5f));
  ExpectNear(XAxis.cross(YAxis), ZAxis);
  // Written out by component, this is (6.5, -10, 4.5).
  ExpectNear(a.cross(b), vector(2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2));
}

TEST(Vector, CheckNanFlagsHugeAndNotANumber) {
  struct Case {
    vector v;
    bool flagged;
  };
  // One bad component is enough, whichever it is. The cases bracket the limit between 9999999 and
  // 20000000 without fixing it.
  const Case cases[] = {
      {vector(20000000, 0, 0), true},  {vector(0, 0, NAN), true},
      {vector(0, -INFINITY, 0), true}, {vector(9999999, 0, 0), false},
      {vector(0, -9999999, 1), false}, {ZeroVector, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
    EXPECT_EQ(c.v.checknan(), c.flagged);
  }
}

TEST(Matrix, IdentityAndApply) {
  const matrix identity;
  ExpectNear(identity * vector(1, 2, 3), vector(1, 2, 3));
  matrix m = Rigid();
  vector out;
  m.Apply(&out, XAxis);
  // Apply sums the rows weighted by the components and adds row 3, so XAxis picks out row 0 plus
  // the translation. ApplyRotation leaves row 3 out.
  ExpectNear(out, m.row[0] + m.row[3]);
  m.ApplyRotation(&out, ZAxis);
  ExpectNear(out, m.row[2]);
}

TEST(Matrix, InverseUndoesARigidTransform) {
  const matrix m = Rigid();
  for (const vector& p : {vector(0, 0, 0), vector(1, -2, 3), vector(-100, 50, 7.5f)}) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
    vector q, back;
    m.Apply(&q, p);
    m.ApplyInverse(&back, q);
    ExpectNear(back, p, 1e-4f);
    // Invert works in place, so it gets a copy and m stays usable for the checks that follow.
    matrix inverse = m;
    inverse.Invert();
    ExpectNear(inverse * q, p, 1e-4f);
    m.ApplyRotation(&q, p);
    m.ApplyInverseRotation(&back, q);
    ExpectNear(back, p, 1e-4f);
  }
  matrix twice = m;
  // The chained call must act on the same object: if Invert returned a copy, twice would end up
  // inverted only once.
  twice.Invert().Invert();
  for (int r = 0; r < 4; ++r) ExpectNear(twice.row[r], m.row[r]);
}

TEST(Matrix, ComposeAppliesTheRightOperandFirst) {
  const matrix a = Rigid();
  matrix b;
  // With row 2 left from the identity, b is a quarter turn about z and then a shift: p becomes (1,
  // 0.5, 4) + (1, 2, 3) = (2, 2.5, 7).
  b.row[3] = vector(1, 2, 3);
  b.row[0] = vector(0, 1, 0);
  b.row[1] = vector(-1, 0, 0);
  const vector p(0.5f, -1, 4);
  ExpectNear((a * b) * p, a * (b * p), 1e-4f);
  matrix same = a;
  matrix::Compose(&same, same, b);  // the output may be an operand
  ExpectNear(same * p, a * (b * p), 1e-4f);
  matrix moved = a;
  moved.Translate(vector(1, 0, 0));
  // Translate moves along the matrix's own axes: the new origin is row 0 plus row 3, not row 3
  // plus (1, 0, 0).
  ExpectNear(moved.row[3], a * vector(1, 0, 0));
}

TEST(Matrix, OrientViewAndNormalize) {
  matrix m;
  m.Orient(YAxis, ZAxis, vector(1, 2, 3));
  // The third row is the cross product of the two directions given, and Y x Z = X.
  ExpectNear(m.row[2], XAxis);
  ExpectNear(m * ZeroVector, vector(1, 2, 3));

  // A view from the eye maps the eye to the origin and the forward point to
  // the forward axis.
  matrix view;
  const vector eye(5, 0, 0), forward(0, 0, -1);
  view.View(forward, YAxis, eye);
  ExpectNear(view * eye, ZeroVector);
  // The point (5, 0, -3) lies 3 ahead of the eye and must land on (0, 0, 3).
  ExpectNear(view * (eye + forward * 3), ZAxis * 3);

  matrix skewed = Rigid();
  skewed.row[0] *= 3;
  // Row 0 is already three times too long here, so row 1 leans towards it by 0.3 and is neither of
  // unit length nor perpendicular.
  skewed.row[1] = skewed.row[1] + skewed.row[0] * 0.1f;
  skewed.NormalizeRotation();
  EXPECT_NEAR(skewed.row[0].magnitude(), 1, 1e-6);
  EXPECT_NEAR(skewed.row[1].magnitude(), 1, 1e-6);
  EXPECT_NEAR(skewed.row[0].dot(skewed.row[1]), 0, 1e-6);
  EXPECT_NEAR(skewed.row[1].dot(skewed.row[2]), 0, 1e-6);
  // Row 0 keeps its direction and only loses the factor 3; the other rows are fitted to it.
  ExpectNear(skewed.row[0], Rigid().row[0]);
}

TEST(Matrix, ScaleAndAdd) {
  matrix m;
  m *= 2;
  m += matrix();
  // The diagonal goes 1, 2, 3, while the translation stays zero because both operands have none.
  ExpectNear(m.row[0], vector(3, 0, 0));
  ExpectNear(m.row[3], ZeroVector);
}

}  // namespace
