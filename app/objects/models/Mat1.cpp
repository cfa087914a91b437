#include "app/objects/models/Mat1.h"

#include <cmath>

CMat1& CMat1::Init(double a, double b) {
  for (auto& row : m)
    for (double& v : row) v = 0;
  m[0][0] = a / b;
  m[1][1] = 1 / b;
  m[2][2] = 1;
  return *this;
}

namespace {

// Turns (p, q) by the angle whose cosine and sine are c and s.
void Turn(double& p, double& q, double c, double s) {
  const double p2 = c * p - s * q;
  q = s * p + c * q;
  p = p2;
}

}  // namespace

void CMat1::MatRot(double& p, double& q, double angle) { Turn(p, q, std::cos(angle), std::sin(angle)); }

void CMat1::RotColumns(int first, int second, double angle) {
  // One cosine and sine for the three rows.
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto& row : m) Turn(row[first], row[second], c, s);
}

void CMat1::Rotz(double angle) { RotColumns(0, 1, angle); }
void CMat1::Rotx(double angle) { RotColumns(1, 2, angle); }
void CMat1::Roty(double angle) { RotColumns(2, 0, angle); }

// Each turn acts on every row alone, so a sequence of turns may run row by
// row: one pass over the rows with the cosines and sines made once.
void CMat1::TurnRows(const tTurn (&turns)[3]) {
  double c[3], s[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = std::cos(turns[k].angle);
    s[k] = std::sin(turns[k].angle);
  }
  for (auto& row : m)
    for (int k = 0; k < 3; ++k) Turn(row[turns[k].first], row[turns[k].second], c[k], s[k]);
}

void CMat1::RotXYZ(double a, double b, double c) { TurnRows({{0, 1, c}, {1, 2, a}, {2, 0, b}}); }

void CMat1::RotZYX(double a, double b, double c) { TurnRows({{2, 0, b}, {1, 2, a}, {0, 1, c}}); }

CMat1& CMat1::Scale(double s) {
  for (auto& row : m)
    for (double& v : row) v *= s;
  return *this;
}

void CMat1::Mult(double x, double y, double z, double& ox, double& oy, double& oz) const {
  const double a = m[0][0] * x + m[0][1] * y + m[0][2] * z;
  const double b = m[1][0] * x + m[1][1] * y + m[1][2] * z;
  const double c = m[2][0] * x + m[2][1] * y + m[2][2] * z;
  ox = a;
  oy = b;
  oz = c;
}

void CMat1::Mult(const Point3* in, Point3* out) const { Mult(in->x, in->y, in->z, out->x, out->y, out->z); }

void CMat1::Vec2View(double x, double y, double z, double& ox, double& oy, double& oz) const {
  const double a = m[0][0] * x + m[1][0] * y + m[2][0] * z;
  const double b = m[0][1] * x + m[1][1] * y + m[2][1] * z;
  const double c = m[0][2] * x + m[1][2] * y + m[2][2] * z;
  ox = a;
  oy = b;
  oz = c;
}

void CMat1::Vec2View(const Point3* in, Point3* out) const { Vec2View(in->x, in->y, in->z, out->x, out->y, out->z); }

CMat1& CMat1::NegRow(int row) {
  for (double& v : m[row]) v = -v;
  return *this;
}

void CMat1::GetRow(int row, Point3* out) const {
  out->x = m[row][0];
  out->y = m[row][1];
  out->z = m[row][2];
}
