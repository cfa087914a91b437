/*
 * Builds, combines and inverts rigid transforms held as four rows: rows 0 to 2 are the images of
 * the x, y and z axes, and row 3 is the translation. Points pass through the rotation first and
 * then gain row 3. The inverse routines transpose instead of solving, so they need rows 0 to 2 to
 * be perpendicular unit vectors.
 */
#include "engine/core/math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

matrix& matrix::Identity() {
  row[0] = XAxis;
  row[1] = YAxis;
  row[2] = ZAxis;
  row[3] = ZeroVector;
  return *this;
}

void matrix::ApplyRotation(vector* out, const vector& v) const {
  *out = row[0] * v.x + row[1] * v.y + row[2] * v.z;
}

void matrix::Apply(vector* out, const vector& v) const {
  vector rotated;
  ApplyRotation(&rotated, v);
  *out = rotated + row[3];  // out may be one of the rows (Translate)
}

vector matrix::operator*(const vector& v) const {
  vector out;
  Apply(&out, v);
  return out;
}

void matrix::ApplyInverseRotation(vector* out, const vector& v) const {
  *out = vector(row[0].dot(v), row[1].dot(v), row[2].dot(v));
}

void matrix::ApplyInverse(vector* out, const vector& v) const {
  ApplyInverseRotation(out, v - row[3]);
}

// The result applies b first, then a. It is built in a local, so out may be a or b.
void matrix::Compose(matrix* out, const matrix& a, const matrix& b) {
  matrix r;
  for (int i = 0; i < 3; ++i) a.ApplyRotation(&r.row[i], b.row[i]);
  a.Apply(&r.row[3], b.row[3]);
  *out = r;
}

matrix matrix::operator*(const matrix& m) const {
  matrix r;
  Compose(&r, *this, m);
  return r;
}

// Moves along the matrix's own axes: v is rotated before it is added to row 3.
matrix& matrix::Translate(const vector& v) {
  Apply(&row[3], v);
  return *this;
}

matrix& matrix::InvertRotation() {
  std::swap(row[0].y, row[1].x);
  std::swap(row[0].z, row[2].x);
  std::swap(row[1].z, row[2].y);
  return *this;
}

matrix& matrix::Invert() {
  InvertRotation();
  vector t;
  // The rows are already transposed here, so t is the old translation turned by the inverse
  // rotation; swapping the two steps would break this.
  ApplyRotation(&t, row[3]);
  row[3] = -t;
  return *this;
}

matrix& matrix::Orient(const vector& a, const vector& b, const vector& c) {
  row[0] = a;
  row[1] = b;
  row[2] = a.cross(b);
  row[3] = c;
  return *this;
}

matrix& matrix::View(const vector& forward, const vector& up, const vector& eye) {
  // For perpendicular unit inputs the third row, (up x forward) x up, equals forward, so the
  // inverse takes eye to the origin and forward to +z.
  Orient(up.cross(forward), up, eye);
  return Invert();
}

matrix& matrix::NormalizeRotation() {
  row[0].normalize();
  // Row 0 keeps its direction; the old row 1 is dropped, and row 2 must not be parallel to row 0.
  row[1] = row[2].cross(row[0]);
  row[1].normalize();
  row[2] = row[0].cross(row[1]);
  return *this;
}

// Needs a unit q: w = z = sqrt(0.5) gives row 0 = (0, 1, 0), x turned onto y.
matrix& matrix::SetOrientation(const quaternion& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  row[0] = vector(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y);
  row[1] = vector(2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x);
  row[2] = vector(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y);
  return *this;
}

quaternion matrix::GetOrientation() const {
  // m[r][c] is element c of row r. The largest of 4w^2 = 1 + trace and the
  // three 4x^2, 4y^2, 4z^2 is taken from the diagonal, so that the square
  // root is at least 1 and the divisions stay exact enough.
  const float m[3][3] = {{row[0].x, row[0].y, row[0].z},
                         {row[1].x, row[1].y, row[1].z},
                         {row[2].x, row[2].y, row[2].z}};
  const float trace = m[0][0] + m[1][1] + m[2][2];
  quaternion q;
  if (trace >= 0) {
    const float s = std::sqrt(trace + 1);
    // k is 1 / (4w), and m[1][2] - m[2][1] is 4wx, which leaves x.
    const float k = 0.5f / s;
    q.w = s / 2;
    q.x = (m[1][2] - m[2][1]) * k;
    q.y = (m[2][0] - m[0][2]) * k;
    q.z = (m[0][1] - m[1][0]) * k;
  } else if (m[2][2] > std::max(m[0][0], m[1][1])) {
    // A half turn about z has diagonal (-1, -1, 1): s = 2, so z = 1 and w = 0.
    const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1);
    const float k = 0.5f / s;
    q.z = s / 2;
    q.w = (m[0][1] - m[1][0]) * k;
    q.x = (m[0][2] + m[2][0]) * k;
    q.y = (m[2][1] + m[1][2]) * k;
  } else if (m[0][0] < m[1][1]) {
    const float s = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1);
    const float k = 0.5f / s;
    q.y = s / 2;
    q.w = (m[2][0] - m[0][2]) * k;
    q.x = (m[1][0] + m[0][1]) * k;
    q.z = (m[2][1] + m[1][2]) * k;
  } else {
    const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1);
    const float k = 0.5f / s;
    q.x = s / 2;
    q.w = (m[1][2] - m[2][1]) * k;
    q.y = (m[1][0] + m[0][1]) * k;
    q.z = (m[0][2] + m[2][0]) * k;
  }
  return q;
}

matrix& matrix::operator*=(float s) {
  // Row 3 is scaled too, so the translation shrinks or grows with the axes.
  for (vector& r : row) r *= s;
  return *this;
}

matrix& matrix::operator+=(const matrix& m) {
  for (int i = 0; i < 4; ++i) row[i] = row[i] + m.row[i];
  return *this;
}
