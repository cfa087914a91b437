// matrix: a single-precision rigid transform: the images of the x, y and z
// axes (rows 0 to 2) and a translation (row 3). A point p maps to
// p.x row0 + p.y row1 + p.z row2 + row3. A plain value; any thread.
#pragma once

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"

struct matrix {
  vector row[4];

  matrix() { Identity(); }

  // Rows XAxis, YAxis, ZAxis and ZeroVector.
  matrix& Identity();

  // out = v.x row0 + v.y row1 + v.z row2. out may be &v.
  void ApplyRotation(vector* out, const vector& v) const;
  // ApplyRotation plus row 3. out may be &v or a row.
  void Apply(vector* out, const vector& v) const;
  vector operator*(const vector& v) const;
  // out = (row0 . v, row1 . v, row2 . v): the inverse of a rotation.
  void ApplyInverseRotation(vector* out, const vector& v) const;
  // ApplyInverseRotation of v - row 3: the inverse of a rigid Apply.
  void ApplyInverse(vector* out, const vector& v) const;

  // out = b first, then a: rows 0 to 2 are a's rotation of b's rows, row 3
  // is a's Apply of b's row 3. out may be a or b.
  static void Compose(matrix* out, const matrix& a, const matrix& b);
  matrix operator*(const matrix& m) const;
  // Row 3 := Apply(v).
  matrix& Translate(const vector& v);
  // Transposes the 3 x 3 part.
  matrix& InvertRotation();
  // The inverse of a rigid transform.
  matrix& Invert();
  // Rows a, b, a x b, then c.
  matrix& Orient(const vector& a, const vector& b, const vector& c);
  // The view transform of an eye looking along forward with the given up.
  matrix& View(const vector& forward, const vector& up, const vector& eye);
  // Makes rows 0 to 2 orthonormal again, keeping row 0's direction.
  matrix& NormalizeRotation();
  // Rows 0 to 2 := the rotation of q (a unit quaternion), so that
  // ApplyRotation turns a vector as q.ApplyRotation does; row 3 stays.
  matrix& SetOrientation(const quaternion& q);
  // The unit quaternion of rows 0 to 2 (a rotation), one of the two signs.
  quaternion GetOrientation() const;

  matrix& operator*=(float s);
  matrix& operator+=(const matrix& m);
};
