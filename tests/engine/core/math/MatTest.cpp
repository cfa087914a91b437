// The orientation matrices: the documented results, rotations against the
// explicit matrix product, the two products with a vector, and the float
// matrix against the double one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Mat.h"

namespace {

using Values = std::vector<double>;
using M3 = std::array<double, 9>;


// Matrices are stored row after row, element (i, j) at 3 * i + j. The result has to start zeroed
// because the inner loop adds into it.
M3 Product(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}

// The rotations as explicit matrices: turning the pair of columns (p, q) of
// every row by t is M <- M R with these R.
M3 RotationX(double t) {
  // The pair is columns 1 and 2: M R makes column 1 into c * col1 - s * col2 and column 2 into s *
  // col1 + c * col2.
  const double c = std::cos(t), s = std::sin(t);
  return {1, 0, 0, 0, c, s, 0, -s, c};
}
M3 RotationY(double t) {
  // The pair here is (2, 0), not (0, 2), which is why the minus sign sits in the first row, unlike
  // in the other two.
  const double c = std::cos(t), s = std::sin(t);
  return {c, 0, -s, 0, 1, 0, s, 0, c};
}
M3 RotationZ(double t) {
  // The pair is columns 0 and 1; a quarter turn of the identity gives the rows (0, 1, 0), (-1, 0,
  // 0), (0, 0, 1).
  const double c = std::cos(t), s = std::sin(t);
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

// Copies the nine elements out, so the values outlive the temporary matrix that many cases pass
// in.
Values Elements(const CMat& m) { return Values(m.m, m.m + 9); }

CMat FromRows(const M3& rows) {
  CMat m;
  for (int i = 0; i < 9; ++i) m.m[i] = rows[i];
  return m;
}

// A matrix that is not symmetric, and one that is.
const M3 kSkew = {1, 2, 3, 4, 5, 6, 7, 8, 10};
// Its rows equal its columns, so Mult and Vec2View must agree on it; only kSkew can tell the two
// products apart.
const M3 kSymmetric = {2, 1, 3, 1, 5, 6, 3, 6, 9};

// Row i times the vector gives output i. For kSkew and (1, -1, 2) that is 1 - 2 + 6 = 5, 4 - 5 +
// 12 = 11 and 7 - 8 + 20 = 19.
Values MultOf(const M3& rows, double x, double y, double z) {
  double ox, oy, oz;
  FromRows(rows).Mult(x, y, z, ox, oy, oz);
  return {ox, oy, oz};
}

// Column i times the vector gives output i. For kSkew and (1, -1, 2) that is 1 - 4 + 14 = 11, 2 -
// 5 + 16 = 13 and 3 - 6 + 20 = 17.
Values Vec2ViewOf(const M3& rows, double x, double y, double z) {
  double ox, oy, oz;
  FromRows(rows).Vec2View(x, y, z, ox, oy, oz);
  return {ox, oy, oz};
}

// Both sides are functions, so no matrix code runs while the table is built; it runs inside the
// test, where the trace carries the case's name.
struct MatCase {
  std::string name;
  std::function<Values()> actual;
  std::function<Values()> expected;
};

const std::vector<MatCase>& MatCases() {
  static const std::vector<MatCase> cases = {
      {"Rotz of a quarter turn on the identity",
       [] { return Elements(CMat().Rotz(kPi / 2)); },
       [] { return Values{0, 1, 0, -1, 0, 0, 0, 0, 1}; }},
      {"Init(2, 4) is the diagonal (0.5, 0.25, 1)",
       [] { return Elements(CMat().Init(2, 4)); },
       [] { return Values{0.5, 0, 0, 0, 0.25, 0, 0, 0, 1}; }},
      {"Mult and Vec2View agree for a symmetric matrix",
       [] { return MultOf(kSymmetric, 1, -1, 2); },
       [] { return Vec2ViewOf(kSymmetric, 1, -1, 2); }},
      {"Mult of a non-symmetric matrix is rows times the vector",
       [] { return MultOf(kSkew, 1, -1, 2); },
       [] { return Values{5, 11, 19}; }},
      {"Vec2View of a non-symmetric matrix is columns times the vector",
       [] { return Vec2ViewOf(kSkew, 1, -1, 2); },
       [] { return Values{11, 13, 17}; }},
      {"Vec2View is Mult by the transpose",
       [] { return Vec2ViewOf(kSkew, 0.5, 3, -2); },
       [] { return MultOf({1, 4, 7, 2, 5, 8, 3, 6, 10}, 0.5, 3, -2); }},
      {"RotXYZ is Rotz, then Rotx, then Roty",
       [] { return Elements(CMat().RotXYZ(0.3, -1.1, 2.4)); },
       [] {
         // Each rotation multiplies on the right, so the first one applied, about z, is the
         // leftmost factor, although its angle is the last argument.
         const M3 r = Product(Product(RotationZ(2.4), RotationX(0.3)), RotationY(-1.1));
         return Values(r.begin(), r.end());
       }},
      {"rotations compose as M <- M R",
       [] { return Elements(FromRows(kSkew).Rotx(0.7).Roty(-0.2).Rotz(1.9)); },
       [] {
         // Starting from kSkew matters: a single rotation of the identity would look the same
         // whether R were multiplied on the left or on the right.
         const M3 r =
             Product(Product(Product(kSkew, RotationX(0.7)), RotationY(-0.2)), RotationZ(1.9));
         return Values(r.begin(), r.end());
       }},
      {"Init(a) is the diagonal (a, a, a)",
       [] { return Elements(CMat().Init(3)); },
       [] { return Values{3, 0, 0, 0, 3, 0, 0, 0, 3}; }},
      {"Init(CMat*) copies",
       [] {
         const CMat source = FromRows(kSkew);
         return Elements(CMat().Init(&source));
       },
       [] { return Values(kSkew.begin(), kSkew.end()); }},
      {"Scale multiplies every element",
       [] { return Elements(FromRows(kSkew).Scale(-2)); },
       [] { return Values{-2, -4, -6, -8, -10, -12, -14, -16, -20}; }},
      {"NegVX, NegVY and NegVZ negate rows 0, 1 and 2",
       [] { return Elements(CMat().NegVX().NegVZ()); },
       [] { return Values{-1, 0, 0, 0, 1, 0, 0, 0, -1}; }},
      {"GetVX, GetVY and GetVZ copy the rows",
       [] {
         const CMat m = FromRows(kSkew);
         Point3 x, y, z;
         m.GetVX(&x);
         m.GetVY(&y);
         m.GetVZ(&z);
         return Values{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
       },
       [] { return Values(kSkew.begin(), kSkew.end()); }},
      {"Mult and Vec2View on points",
       [] {
         // The first three expected values come from Mult and the last three from Vec2View, with
         // the same matrix and vector as the scalar cases above.
         const CMat m = FromRows(kSkew);
         const Point3 p = {1, -1, 2};
         Point3 a;
         m.Mult(&p, &a);
         const Double3D d = {1, -1, 2};
         Double3D b;
         m.Vec2View(&d, &b);
         return Values{a.x, a.y, a.z, b.x, b.y, b.z};
       },
       [] { return Values{5, 11, 19, 11, 13, 17}; }},
  };
  return cases;
}

TEST(Mat, OperationsGiveTheirDocumentedResults) {
  for (const MatCase& c : MatCases()) {
    SCOPED_TRACE(c.name);
    const Values actual = c.actual();
    const Values expected = c.expected();
    // The loop below indexes both lists by the length of the first, so a difference in length has
    // to stop the test here.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-14) << i;
  }
}

// Each step is applied to both matrices before they are compared, so the double one serves as the
// reference at every stage.
TEST(Mat, FloatMatrixFollowsTheDoubleOneWithinFloatPrecision) {
  CMat d;
  CFloatMat f;
  // Captures by reference, so each call compares the matrices as they stand at that moment.
  const auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(f.m[i], d.m[i], 2e-6) << i;
  };
  same("identity");
  d.Rotx(0.3);
  f.Rotx(0.3);
  same("Rotx");
  d.Roty(-1.2).Rotz(2.5);
  f.Roty(-1.2).Rotz(2.5);
  same("Roty, Rotz");
  d.RotXYZ(0.1, 0.2, -3.0).NegVY();
  f.RotXYZ(0.1, 0.2, -3.0).NegVY();
  same("RotXYZ, NegVY");
  // The angles grow with i, up to 0.49, -0.98 and 1.47, and the tolerance stays at 2e-6, so
  // rounding must not pile up over the fifty compositions.
  for (int i = 0; i < 50; ++i) {
    d.RotXYZ(0.01 * i, -0.02 * i, 0.03 * i);
    f.RotXYZ(0.01 * i, -0.02 * i, 0.03 * i);
  }
  same("fifty more rotations");

  const Float3D v = {0.25f, -2.0f, 1.5f};
  Float3D fv;
  f.Vec2View(&v, &fv);
  double x, y, z;
  // Widening a float to double is exact, so both matrices work on the same vector and the
  // difference comes from the matrices and the float arithmetic.
  d.Vec2View(v.x, v.y, v.z, x, y, z);
  EXPECT_NEAR(fv.x, x, 1e-5);
  EXPECT_NEAR(fv.y, y, 1e-5);
  EXPECT_NEAR(fv.z, z, 1e-5);
  float mx, my, mz;
  f.Mult(v.x, v.y, v.z, mx, my, mz);
  d.Mult(v.x, v.y, v.z, x, y, z);
  EXPECT_NEAR(mx, x, 1e-5);
  EXPECT_NEAR(my, y, 1e-5);
  EXPECT_NEAR(mz, z, 1e-5);
}

TEST(Mat, FloatMatrixStartsAsIdentityAndCopiesRows) {
  CFloatMat f;
  // Init stores the reciprocals 1/2 and 1/4, which a float holds exactly, so the checks below can
  // ask for equality.
  f.Init(2, 4);
  Float3D x, y, z;
  f.GetVX(&x);
  f.GetVY(&y);
  f.GetVZ(&z);
  EXPECT_EQ(x.x, 0.5f);
  EXPECT_EQ(y.y, 0.25f);
  EXPECT_EQ(z.z, 1.0f);
  const CFloatMat identity;
  // The diagonal sits at indices 0, 4 and 8, the multiples of 4.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(identity.m[i], i % 4 == 0 ? 1.0f : 0.0f);
}

}  // namespace
