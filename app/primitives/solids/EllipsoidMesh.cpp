#include "app/primitives/solids/EllipsoidMesh.h"

#include <array>
#include <cmath>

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
  // Room for k more values (null when they would not fit; they count all
  // the same).
  T* Next(int k) {
    T* at = m_count + k <= m_capacity ? m_out + m_count : nullptr;
    m_count += k;
    return at;
  }
  void Put(T a, T b) {
    if (T* p = Next(2)) p[0] = a, p[1] = b;
  }
  void Put(T a, T b, T c) {
    if (T* p = Next(3)) p[0] = a, p[1] = b, p[2] = c;
  }
  int Count() const { return m_count; }

 private:
  T* m_out;
  int m_capacity;
  int m_count = 0;
};

using Index = Writer<unsigned short>;

// Within 16-bit vertex numbers a mesh has at most 512 meridians (a half
// of M = 255) and 256 rings.
constexpr int kMostMeridians = 512;
constexpr int kMostRings = 256;

unsigned short U(int value) { return static_cast<unsigned short>(value); }

// CUnits::DSIN and CUnits::DCOS of one angle in one call (the C library's
// sine and cosine together give the same values as each alone).
void DegreeSinCos(double degrees, double& sine, double& cosine) {
  ::sincos(degrees * CUnits::kDegreeFactor, &sine, &cosine);
}

void WriteVertices(const tEllipsoidSizes& s, int style, double rx, double rz, double h, Writer<double>& out) {
  const int C = s.meridians, n = s.rings;
  const double half = h / 2;
  // The azimuths' and the polar angles' cosines and sines once each; every
  // vertex is then the products in the order of the formula.
  std::array<double, 2 * kMostMeridians + 2 * (kMostRings + 1)> table;
  double* cosA = table.data();
  double* sinA = cosA + C;
  double* cosG = sinA + C;
  double* sinG = cosG + n + 1;
  const double azimuth = 360.0 / C;
  for (int j = 0; j < C; ++j) {
    double sine = 0, cosine = 0;
    DegreeSinCos(j * azimuth, sine, cosine);
    cosA[j] = rx * cosine;
    sinA[j] = rz * sine;
  }
  const double polar = IsHalfStyle(style) ? 180.0 / (2 * n) : 180.0 / (n + 1);
  for (int i = 1; i <= n; ++i) {
    double sine = 0, cosine = 0;
    DegreeSinCos(i * polar, sine, cosine);
    cosG[i] = half * cosine;
    sinG[i] = sine;
  }
  out.Put(0, half, 0);
  for (int i = 1; i <= n; ++i) {
    double* p = out.Next(3 * C);
    if (!p) continue;
    for (int j = 0; j < C; ++j, p += 3) {
      p[0] = cosA[j] * sinG[i];
      p[1] = cosG[i];
      p[2] = sinA[j] * sinG[i];
    }
  }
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
    const int next = j + 1 == C ? 0 : j + 1;
    out.Put(0, U(j + 1), U(next + 1));
    if (whole) out.Put(U(B), U(n * C - j), U(n * C - next));
  }
  for (int l = 0; l + 1 < n; ++l) {
    unsigned short* p = out.Next(6 * C);
    if (!p) continue;
    const int first = l * C + 1;
    for (int m = 0; m < C; ++m, p += 6) {
      const int A = first + m, W = A + C, E = m + 1 == C ? first : A + 1;
      p[0] = U(A), p[1] = U(W), p[2] = U(E);
      p[3] = U(E), p[4] = U(W), p[5] = U(E + C);
    }
  }
  if (IsClosedHalfStyle(style))
    for (int j = 0; j < C; ++j) out.Put(U(F + (j + 1 == C ? 0 : j + 1)), U(F + j), U(P - 1));
}

void WriteLines(const tEllipsoidSizes& s, int style, Index& out) {
  const int C = s.meridians, n = s.rings, P = s.vertices;
  const int B = n * C + 1, F = (n - 1) * C + 1;
  for (int m = 0; m < C; ++m) {
    const int next = m + 1 == C ? 0 : m + 1;
    out.Put(0, U(m + 1));
    if (!IsHalfStyle(style)) out.Put(U(B), U(n * C - m));
    unsigned short* p = out.Next(4 * n - 2);
    if (!p) continue;
    for (int r = 0; r < n; ++r) {
      const int at = r * C + m + 1;
      *p++ = U(at), *p++ = U(r * C + next + 1);
      if (r < n - 1) *p++ = U(at), *p++ = U(at + C);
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
  if (!EllipsoidFits(sizes) || sizes.meridians > kMostMeridians || sizes.rings > kMostRings) return false;
  Writer<double> v(vertices, 3 * sizes.vertices);
  Index t(triangles, sizes.triangleIndices), l(lines, sizes.lineIndices);
  WriteVertices(sizes, style, radiusX, radiusZ, height, v);
  WriteTriangles(sizes, style, t);
  WriteLines(sizes, style, l);
  return v.Count() == 3 * sizes.vertices && t.Count() == sizes.triangleIndices && l.Count() == sizes.lineIndices;
}
