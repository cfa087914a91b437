// Properties of the rotations over random unit quaternions and random rigid
// matrices (fixed seed): the matrix and quaternion forms agree, the inverses
// undo, and the interpolation follows the arc between its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/math/Geometry.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/math/Quaternion.h"

namespace {

// An absolute bound for each component. The float step at 1 is about 1.2e-7, so this leaves room
// for roughly eight steps of rounding on components of size 1.
constexpr float kTolerance = 1e-6f;
// Random inputs drawn by each test loop; the index of a failing one is printed as "sample i".
constexpr int kSamples = 2000;

// Google Test builds a new fixture for each test, so the generator starts from the same seed every
// time and the samples of one test do not depend on which other tests ran.
class RotationProperties : public testing::Test {
 protected:
  // Uniform over the rotations: four normal components, normalised.
  quaternion UnitQuaternion() {
    // Independent normal components favour no direction in four dimensions, so their normalised
    // vector is spread evenly over the unit sphere. Components drawn evenly from a cube would
    // crowd towards its corners.
    std::normal_distribution<float> normal;
    // C++ leaves the order in which these four draws are evaluated open, so another compiler may
    // give other samples from the same seed. Their distribution stays the same.
    quaternion q(normal(random), normal(random), normal(random), normal(random));
    return q.normalize();
  }
  // A vector within the unit cube.
  vector Vector() { return vector(Uniform(), Uniform(), Uniform()); }
  // The range is half open: -1 can occur, 1 is excluded.
  float Uniform() { return std::uniform_real_distribution<float>(-1, 1)(random); }
  matrix RigidMatrix() {
    // A rotation in the first three rows and a translation in row 3, with no scale or shear.
    matrix m;
    m.SetOrientation(UnitQuaternion());
    m.row[3] = Vector();
    return m;
  }

  std::mt19937 random{20261215};
};

::testing::AssertionResult Near(const vector& a, const vector& b) {
  // The sizes are compared one by one, and a NaN fails its comparison, so a vector with a NaN
  // component is never near anything.
  const vector d = a - b;
  if (std::fabs(d.x) <= kTolerance && std::fabs(d.y) <= kTolerance && std::fabs(d.z) <= kTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") against ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const quaternion& a, const quaternion& b) {
  // The largest of the four component differences. The sign counts here: q and -q are far apart,
  // though they are the same rotation, and NearUpToSign is for tests where either may come back.
  const float d = std::fmax(std::fmax(std::fabs(a.w - b.w), std::fabs(a.x - b.x)),
                            std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
  if (d <= kTolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                       << ") against (" << b.w << ", " << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

quaternion Negated(const quaternion& q) { return {-q.w, -q.x, -q.y, -q.z}; }

::testing::AssertionResult NearUpToSign(const quaternion& a, const quaternion& b) {
  // The negated form is tried first so that a failure returns the message of the plain comparison,
  // which prints b as the test passed it.
  if (Near(a, Negated(b))) return ::testing::AssertionSuccess();
  return Near(a, b);
}

::testing::AssertionResult IsIdentity(const matrix& m) {
  // Relies on the default constructor giving the identity.
  const matrix identity;
  for (int r = 0; r < 4; ++r) {
    // The row tells the failing part: 0 to 2 are the rotation, 3 is the translation.
    if (auto near = Near(m.row[r], identity.row[r]); !near) return near << " in row " << r;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RotationProperties, OrientationOfAMatrixGivesTheQuaternionBack) {
  for (int i = 0; i < kSamples; ++i) {
    const quaternion q = UnitQuaternion();
    matrix m;
    m.SetOrientation(q);
    // A matrix holds no trace of the quaternion's sign, so either q or -q is a right answer.
    EXPECT_TRUE(NearUpToSign(m.GetOrientation(), q)) << "sample " << i;
  }
  // Each of the four branches, including the half turns whose trace is -1.
  for (const quaternion& q : {quaternion(1, 0, 0, 0), quaternion(0, 1, 0, 0),
                              quaternion(0, 0, 1, 0), quaternion(0, 0, 0, 1)}) {
    // A half turn about x, for example, has the diagonal 1, -1, -1 and w = 0, where a formula that
    // divides by w cannot work. Random samples practically never land there.
    matrix m;
    m.SetOrientation(q);
    EXPECT_TRUE(NearUpToSign(m.GetOrientation(), q));
  }
}

TEST_F(RotationProperties, QuaternionMatrixAndAxisRotationAgree) {
  for (int i = 0; i < kSamples; ++i) {
    vector axis = Vector();
    // The axis must have unit length. Even a zero draw would do, as normalize turns it into the x
    // axis.
    axis.normalize();
    // From -pi to just under pi, so turns in both directions are covered.
    const float angle = 3.14159265f * Uniform();
    const quaternion q(axis, angle);
    matrix m;
    m.SetOrientation(q);
    const vector v = Vector();
    vector byQuaternion, byMatrix;
    q.ApplyRotation(&byQuaternion, v);
    m.ApplyRotation(&byMatrix, v);
    EXPECT_TRUE(Near(byQuaternion, byMatrix)) << "sample " << i;
    // The matrix result is the common reference for the other two forms.
    EXPECT_TRUE(Near(Geometry::Rotate(angle, axis, v), byMatrix)) << "sample " << i;
    // A rotation keeps the length.
    EXPECT_NEAR(byQuaternion.magnitude(), v.magnitude(), kTolerance) << "sample " << i;
  }
}

TEST_F(RotationProperties, ProductRotatesByTheRightOperandFirst) {
  for (int i = 0; i < kSamples; ++i) {
    const quaternion a = UnitQuaternion(), b = UnitQuaternion();
    const vector v = Vector();
    vector first, both, product;
    b.ApplyRotation(&first, v);
    a.ApplyRotation(&both, first);
    // The product is built in a copy because *= changes its left operand. Rotating by ab must
    // equal rotating by b and then by a, so swapping the operands would fail for nearly any pair.
    quaternion ab = a;
    ab *= b;
    ab.ApplyRotation(&product, v);
    EXPECT_TRUE(Near(product, both)) << "sample " << i;
  }
}

TEST_F(RotationProperties, InverseOfARigidMatrixUndoesIt) {
  for (int i = 0; i < kSamples; ++i) {
    const matrix m = RigidMatrix();
    // Invert works in place, so m is kept for the comparison.
    matrix inverse = m;
    inverse.Invert();
    // Both orders are checked, since the product must be the identity from either side.
    EXPECT_TRUE(IsIdentity(m * inverse)) << "sample " << i;
    EXPECT_TRUE(IsIdentity(inverse * m)) << "sample " << i;
    matrix twice = inverse;
    twice.Invert();
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(Near(twice.row[r], m.row[r])) << "sample " << i;
  }
}

TEST_F(RotationProperties, LerpGivesItsEndsAndFollowsTheArc) {
  for (int i = 0; i < kSamples; ++i) {
    const quaternion a = UnitQuaternion(), b = UnitQuaternion();
    // At t = 0 the sign of a is kept, so the strict comparison holds.
    EXPECT_TRUE(Near(a.lerp(b, 0), a)) << "sample " << i;
    // When a and b have a negative dot product the shorter arc leads to -b, so the end is right
    // only up to sign.
    EXPECT_TRUE(NearUpToSign(a.lerp(b, 1), b)) << "sample " << i;
    // Along the shorter arc, the angle from a grows in step with t.
    const float d = std::fabs(a.dot(b));
    // From this dot product on lerp blends linearly, and the angle no longer grows exactly with t;
    // the next test covers that range.
    if (d >= 0.99f) continue;
    // With d = 0.5 theta is pi/3, and t = 0.5 must give a dot product of cos(pi/6), about 0.866.
    const float theta = std::acos(d), t = 0.5f * (1 + Uniform());
    // Wider than kTolerance because acos magnifies rounding as d nears 1, about sevenfold at 0.99.
    EXPECT_NEAR(a.dot(a.lerp(b, t)), std::cos(t * theta), 1e-5f) << "sample " << i;
  }
}

TEST_F(RotationProperties, LerpOfNearlyEqualQuaternionsBlendsLinearly) {
  for (int i = 0; i < kSamples; ++i) {
    const quaternion a = UnitQuaternion();
    vector axis = Vector();
    axis.normalize();
    // A turn of at most 0.28 radians: a dot product of at least cos(0.14).
    const quaternion b = quaternion(axis, 0.28f * Uniform()) * a;
    // The dot product is the cosine of half the turn, and cos(0.14) is about 0.9902. The assertion
    // stops the test if a pair ever left the linear range, where the comparison below would not
    // apply.
    ASSERT_GE(a.dot(b), 0.99f);
    const float t = 0.5f * (1 + Uniform());
    // The dot product is positive here, so b enters the blend without a change of sign.
    quaternion linear((1 - t) * a.w + t * b.w, (1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y,
                      (1 - t) * a.z + t * b.z);
    EXPECT_TRUE(Near(a.lerp(b, t), linear.normalize())) << "sample " << i;
  }
}

}  // namespace
