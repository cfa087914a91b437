// CMat1: a 3 x 3 matrix of doubles, row-major, whose rows are the frame's
// three axis vectors (X, Y, Z). The static models and point clouds turn box
// extents between the world and an object's frame with it: the rotations
// act on the columns of every row, so a sequence of them multiplies the
// matrix on the right by turns about the coordinate axes, and Vec2View
// applies the transpose, which undoes a pure rotation. Angles in radians.
// Threads: any (no shared state).
#pragma once

#include "engine/core/math/Point3.h"

class CMat1 {
 public:
  CMat1() { Init(1, 1); }

  // ((a / b, 0, 0), (0, 1 / b, 0), (0, 0, 1)).
  CMat1& Init(double a, double b);
  // Turns the pair (p, q) by angle: p' = cos p - sin q, q' = sin p + cos q.
  static void MatRot(double& p, double& q, double angle);
  // Turns every row's columns (0, 1), (1, 2) and (2, 0) respectively.
  void Rotz(double angle);
  void Rotx(double angle);
  void Roty(double angle);
  // Rotz(c), Rotx(a), Roty(b).
  void RotXYZ(double a, double b, double c);
  // Roty(b), Rotx(a), Rotz(c).
  void RotZYX(double a, double b, double c);
  CMat1& Scale(double s);
  // out = M * in.
  void Mult(double x, double y, double z, double& ox, double& oy, double& oz) const;
  void Mult(const Point3* in, Point3* out) const;
  // out = transpose(M) * in.
  void Vec2View(double x, double y, double z, double& ox, double& oy, double& oz) const;
  void Vec2View(const Point3* in, Point3* out) const;
  // Negate row 0, 1 or 2.
  CMat1& NegVX() { return NegRow(0); }
  CMat1& NegVY() { return NegRow(1); }
  CMat1& NegVZ() { return NegRow(2); }
  void GetVX(Point3* out) const { GetRow(0, out); }
  void GetVY(Point3* out) const { GetRow(1, out); }
  void GetVZ(Point3* out) const { GetRow(2, out); }

  double m[3][3];

 private:
  // Turns columns first and second of every row.
  void RotColumns(int first, int second, double angle);
  // Three turns of column pairs in order, row by row.
  struct tTurn {
    int first, second;
    double angle;
  };
  void TurnRows(const tTurn (&turns)[3]);
  CMat1& NegRow(int row);
  void GetRow(int row, Point3* out) const;
};
