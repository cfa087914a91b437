#include "app/primitives/solids/EllipsoidMesh.h"

#include <cmath>
#include <vector>

#include "app/base/units/Units.h"

namespace {

// The largest m with m * m <= q (q >= 0).
int IntegerSqrt(int q) {
  int m = static_cast<int>(std::sqrt(static_cast<double>(q)));
  while (m > 0 && static_cast<long long>(m) * m > q) --m;
  while (static_cast<long long>(m + 1) * (m + 1) <= q) ++m;
  return m;
}

// Appends values to an array of a known size, counting what it could not
// write: a wrong size shows as a count that differs, never as a write
// beyond the array.
template <typename T>
class Writer {
 public:
  Writer(T* out, int capacity) : m_out(out), m_capacity(capacity) {}
  void Put(T a, T b) {
    Put(a);
    Put(b);
  }
  void Put(T a, T b, T c) {
    Put(a);
    Put(b);
    Put(c);
  }
  void Put(T value) {
    if (m_count < m_capacity) m_out[m_count] = value;
    ++m_count;
  }
  int Count() const { return m_count; }

 private:
  T* m_out;
  int m_capacity;
  int m_count = 0;
};

using Index = Writer<unsigned short>;

unsigned short U(int value) { return static_cast<unsigned short>(value); }

void WriteVertices(const tEllipsoidSizes& s, int style, double rx, double rz, double h, Writer<double>& out) {
  const int C = s.meridians, n = s.rings;
  const double half = h / 2;
  // The azimuths' and the polar angles' cosines and sines once each; every
  // vertex is then the products in the order of the formula.
  std::vector<double> cosA(static_cast<size_t>(C)), sinA(static_cast<size_t>(C));
  std::vector<double> cosG(static_cast<size_t>(n) + 1), sinG(static_cast<size_t>(n) + 1);
  const double azimuth = 360.0 / C;
  for (int j = 0; j < C; ++j) {
    cosA[size_t(j)] = rx * CUnits::DCOS(j * azimuth);
    sinA[size_t(j)] = rz * CUnits::DSIN(j * azimuth);
  }
  const double polar = IsHalfStyle(style) ? 180.0 / (2 * n) : 180.0 / (n + 1);
  for (int i = 1; i <= n; ++i) {
    cosG[size_t(i)] = half * CUnits::DCOS(i * polar);
    sinG[size_t(i)] = CUnits::DSIN(i * polar);
  }
  out.Put(0, half, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 0; j < C; ++j) out.Put(cosA[size_t(j)] * sinG[size_t(i)], cosG[size_t(i)], sinA[size_t(j)] * sinG[size_t(i)]);
  if (!IsHalfStyle(style))
    out.Put(0, -half, 0);
  else if (IsClosedHalfStyle(style))
    out.Put(0, 0, 0);
}

void WriteTriangles(const tEllipsoidSizes& s, int style, Index& out) {
  const int C = s.meridians, n = s.rings, P = s.vertices;
  const int B = n * C + 1, F = (n - 1) * C + 1;
  const bool whole = !IsHalfStyle(style);
  for (int j = 0; j < C; ++j) {
    out.Put(0, U(j + 1), U((j + 1) % C + 1));
    if (whole) out.Put(U(B), U(n * C - j), U(n * C - (j + 1) % C));
  }
  for (int l = 0; l + 1 < n; ++l)
    for (int m = 0; m < C; ++m) {
      const int A = l * C + 1 + m, W = A + C, E = l * C + 1 + (m + 1) % C;
      out.Put(U(A), U(W), U(E));
      out.Put(U(E), U(W), U(E + C));
    }
  if (IsClosedHalfStyle(style))
    for (int j = 0; j < C; ++j) out.Put(U(F + (j + 1) % C), U(F + j), U(P - 1));
}

void WriteLines(const tEllipsoidSizes& s, int style, Index& out) {
  const int C = s.meridians, n = s.rings, P = s.vertices;
  const int B = n * C + 1, F = (n - 1) * C + 1;
  for (int m = 0; m < C; ++m) {
    out.Put(0, U(m + 1));
    if (!IsHalfStyle(style)) out.Put(U(B), U(n * C - m));
    for (int r = 0; r < n; ++r) {
      out.Put(U(r * C + m + 1), U(r * C + (m + 1) % C + 1));
      if (r < n - 1) out.Put(U(r * C + m + 1), U((r + 1) * C + m + 1));
    }
  }
  if (IsClosedHalfStyle(style))
    for (int j = 0; j < C; ++j) out.Put(U(P - 1), U(F + j));
}

}  // namespace

tEllipsoidSizes EllipsoidSizes(int count, int style) {
  tEllipsoidSizes s;
  const int M = IntegerSqrt(count > 0 ? count / 2 : 0);
  if (M == 0) return s;
  const int C = 2 * M;
  s.meridians = C;
  if (!IsHalfStyle(style)) {
    s.rings = M;
    s.vertices = M * C + 2;
    s.triangleIndices = 6 * M * C;
    s.lineIndices = (4 * M + 2) * C;
    return s;
  }
  const int n = (M + 1) / 2;
  s.rings = n;
  s.vertices = n * C + 1;
  s.triangleIndices = (6 * n - 3) * C;
  s.lineIndices = 4 * n * C;
  if (IsClosedHalfStyle(style)) {
    s.vertices += 1;
    s.triangleIndices = 6 * n * C;
    s.lineIndices += 2 * C;
  }
  return s;
}

bool EllipsoidFits(const tEllipsoidSizes& sizes) {
  return sizes.meridians >= 2 && sizes.rings >= 1 && sizes.vertices <= 65536;
}

bool BuildEllipsoidMesh(const tEllipsoidSizes& sizes, int style, double radiusX, double radiusZ, double height,
                        double* vertices, unsigned short* triangles, unsigned short* lines) {
  if (sizes.meridians < 1 || sizes.rings < 1) return false;
  Writer<double> v(vertices, 3 * sizes.vertices);
  Index t(triangles, sizes.triangleIndices), l(lines, sizes.lineIndices);
  WriteVertices(sizes, style, radiusX, radiusZ, height, v);
  WriteTriangles(sizes, style, t);
  WriteLines(sizes, style, l);
  return v.Count() == 3 * sizes.vertices && t.Count() == sizes.triangleIndices && l.Count() == sizes.lineIndices;
}
