// CMat (doubles) and CFloatMat (floats): the engine's 3 x 3 orientation
// matrices, stored row by row (m[3r + c] is row r, column c). A rotation is
// applied in place to every row's pair of columns through MatRot, so
// successive calls compose as M <- M R. Angles are in radians. Plain values
// without locks: one thread at a time.
#pragma once

#include <cmath>

#include "engine/core/math/MatRot.h"
#include "engine/core/math/Point3.h"

// The operations shared by both matrices, over the element type T.
template <typename T, typename Self>
class TMat3 {
 public:
  T m[9];

  // Diagonal (a / b, 1 / b, 1), all else 0.
  Self& Init(double a, double b) {
    SetDiagonal(static_cast<T>(a / b), static_cast<T>(1 / b), 1);
    return self();
  }
  // Diagonal (a, a, a).
  Self& Init(double a) {
    SetDiagonal(static_cast<T>(a), static_cast<T>(a), static_cast<T>(a));
    return self();
  }

  Self& Rotx(double angle) { return RotateColumns(1, 2, angle); }
  Self& Roty(double angle) { return RotateColumns(2, 0, angle); }
  Self& Rotz(double angle) { return RotateColumns(0, 1, angle); }
  // Rotz(c), then Rotx(a), then Roty(b).
  Self& RotXYZ(double a, double b, double c) { return Rotz(c).Rotx(a).Roty(b); }

  Self& Scale(double s) {
    for (T& e : m) e = static_cast<T>(e * s);
    return self();
  }

  // (ox, oy, oz) = M (x, y, z): each output is a row times the vector.
  void Mult(T x, T y, T z, T& ox, T& oy, T& oz) const {
    const T rx = Row(0, x, y, z), ry = Row(1, x, y, z), rz = Row(2, x, y, z);
    ox = rx;
    oy = ry;
    oz = rz;
  }
  // (ox, oy, oz) = M^T (x, y, z): each output is a column times the vector.
  void Vec2View(T x, T y, T z, T& ox, T& oy, T& oz) const {
    const T cx = Column(0, x, y, z), cy = Column(1, x, y, z), cz = Column(2, x, y, z);
    ox = cx;
    oy = cy;
    oz = cz;
  }

  Self& NegVX() { return NegateRow(0); }
  Self& NegVY() { return NegateRow(1); }
  Self& NegVZ() { return NegateRow(2); }

 protected:
  template <typename P>
  void GetRow(int r, P* out) const {
    out->x = m[3 * r];
    out->y = m[3 * r + 1];
    out->z = m[3 * r + 2];
  }
  template <typename P>
  void MultPoint(const P* in, P* out) const {
    Mult(in->x, in->y, in->z, out->x, out->y, out->z);
  }
  template <typename P>
  void Vec2ViewPoint(const P* in, P* out) const {
    Vec2View(in->x, in->y, in->z, out->x, out->y, out->z);
  }
  void SetDiagonal(T a, T b, T c) {
    for (T& e : m) e = 0;
    m[0] = a;
    m[4] = b;
    m[8] = c;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  // One cosine and one sine for the three rows, as MatRot would compute
  // for each (in double, rounded to T).
  Self& RotateColumns(int p, int q, double angle) {
    const T c = static_cast<T>(std::cos(angle)), s = static_cast<T>(std::sin(angle));
    for (int r = 0; r < 3; ++r) MatRot(m[3 * r + p], m[3 * r + q], c, s);
    return self();
  }
  Self& NegateRow(int r) {
    for (int c = 0; c < 3; ++c) m[3 * r + c] = -m[3 * r + c];
    return self();
  }
  T Row(int r, T x, T y, T z) const { return m[3 * r] * x + m[3 * r + 1] * y + m[3 * r + 2] * z; }
  T Column(int c, T x, T y, T z) const { return m[c] * x + m[3 + c] * y + m[6 + c] * z; }
};

class CMat : public TMat3<double, CMat> {
 public:
  CMat() { Init(1, 1); }

  using TMat3::Init;
  // Copies another matrix.
  CMat& Init(const CMat* other) {
    *this = *other;
    return *this;
  }

  using TMat3::Mult;
  void Mult(const Point3* in, Point3* out) const { MultPoint(in, out); }
  using TMat3::Vec2View;
  void Vec2View(const Double3D* in, Double3D* out) const { Vec2ViewPoint(in, out); }
  void Vec2View(const Point3* in, Point3* out) const { Vec2ViewPoint(in, out); }

  void GetVX(Point3* out) const { GetRow(0, out); }
  void GetVY(Point3* out) const { GetRow(1, out); }
  void GetVZ(Point3* out) const { GetRow(2, out); }
};

class CFloatMat : public TMat3<float, CFloatMat> {
 public:
  CFloatMat() { SetDiagonal(1, 1, 1); }

  using TMat3::Vec2View;
  void Vec2View(const Float3D* in, Float3D* out) const { Vec2ViewPoint(in, out); }

  void GetVX(Float3D* out) const { GetRow(0, out); }
  void GetVY(Float3D* out) const { GetRow(1, out); }
  void GetVZ(Float3D* out) const { GetRow(2, out); }
};
