// PolyLine2D: storage, growth, point editing and simplification. Direction,
// convexity, triangulation, the inside test and the area are in
// PolyLine2DShape.cpp.
#include "engine/core/geometry/PolyLine2D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "engine/core/geometry/PolyEdit.h"
#include "engine/core/geometry/PolySimplify.h"
#include "engine/core/geometry/PolyStorage.h"

// Holds points and their codes in two parallel arrays that share one count and capacity, and hands
// most work on: storage to polystorage, edits to polyedit, simplification to polysimplify. The
// sized and copy constructors first run the empty one, so those helpers start from null arrays and
// zero counts. Appending, lookup, bounds and reversal work on the arrays directly and read just
// the first m_nCount slots.
PolyLine2D::PolyLine2D() : m_pPoints(nullptr), m_pCodes(nullptr), m_nCount(0), m_nSize(0), m_bFlag0(0), m_bFlag1(0) {}

PolyLine2D::PolyLine2D(int n, int withCodes) : PolyLine2D() { SetData(n, withCodes); }

PolyLine2D::PolyLine2D(const PolyLine2D& other) : PolyLine2D() { *this = other; }

PolyLine2D& PolyLine2D::operator=(const PolyLine2D& other) {
  if (this != &other) polystorage::CopyFrom(*this, other);
  return *this;
}

PolyLine2D::~PolyLine2D() { Free(); }

void PolyLine2D::Free() {
  polystorage::Release(*this);
  m_bFlag0 = m_bFlag1 = 0;
}

int PolyLine2D::SetData(int n, int withCodes) { return polystorage::Allocate(*this, n, withCodes); }

int PolyLine2D::EnlargeSize(int k) { return polystorage::Enlarge(*this, k); }

int PolyLine2D::AddPoint(double x, double y, int code) {
  // A full list must grow before the write, because slot m_nCount then lies one past the end.
  if (m_nCount == m_nSize && !polystorage::MakeRoom(*this)) return 0;
  m_pPoints[m_nCount] = {x, y};
  if (m_pCodes) m_pCodes[m_nCount] = code;
  ++m_nCount;
  return 1;
}

int PolyLine2D::GetPoint(int i, double* x, double* y, int* code) const {
  if (i < 0 || i >= m_nCount) return 0;
  *x = m_pPoints[i].x;
  *y = m_pPoints[i].y;
  // Without a code array *code keeps the caller's value, though the call still returns 1.
  if (code && m_pCodes) *code = m_pCodes[i];
  return 1;
}

int PolyLine2D::SetPoint(int i, double x, double y, int code) { return polyedit::SetPoint(*this, i, dPoint2D{x, y}, code); }

int PolyLine2D::InsertPoint(int i, double x, double y, int code) {
  return polyedit::InsertPoint(*this, i, dPoint2D{x, y}, code);
}

int PolyLine2D::RemovePoint(int i) { return polyedit::RemovePoint(*this, i); }

int PolyLine2D::DelPoint(int i) { return polyedit::DelPoint(*this, i); }

int PolyLine2D::MovePoint(double x0, double y0, double x1, double y1) {
  for (int i = 0; i < m_nCount; ++i) {
    // Each coordinate is tested on its own, so the match area is a square, not a circle. With
    // duplicate points just the lowest index moves.
    if (std::fabs(m_pPoints[i].x - x0) < kGeomEpsilon && std::fabs(m_pPoints[i].y - y0) < kGeomEpsilon) {
      m_pPoints[i] = {x1, y1};
      return 1;
    }
  }
  return 0;
}

int PolyLine2D::GetMinMax(dPoint2D* min, dPoint2D* max) const {
  if (m_nCount <= 0) return 0;
  *min = *max = m_pPoints[0];
  for (int i = 1; i < m_nCount; ++i) {
    min->x = std::min(min->x, m_pPoints[i].x);
    min->y = std::min(min->y, m_pPoints[i].y);
    max->x = std::max(max->x, m_pPoints[i].x);
    max->y = std::max(max->y, m_pPoints[i].y);
  }
  return 1;
}

void PolyLine2D::SetOriginal() { polyedit::SetOriginal(*this); }

void PolyLine2D::SetOriginal(int code) { polyedit::SetOriginal(*this, code); }

int PolyLine2D::MoveOriginals(int up) { return polyedit::MoveOriginals(*this, up); }

int PolyLine2D::ChangeDirection() {
  std::reverse(m_pPoints, m_pPoints + m_nCount);
  // Codes stay with their points, not with their edges: A, B, C with codes 1, 2, 3 become C, B, A
  // with 3, 2, 1, so edge A-B now starts at B and reads 2 instead of 1. MoveOriginals(0)
  // afterwards gives 2, 1, 3, which matches the edges again.
  if (m_pCodes) std::reverse(m_pCodes, m_pCodes + m_nCount);
  return 1;
}

int PolyLine2D::MinimizePoints(double tol, int minCount) {
  return polysimplify::MinimizePoints(*this, tol, minCount, false);
}

int PolyLine2D::MinimizeOut(double tol) {
  return polysimplify::MinimizeOut(*this, tol, false, [](PolyLine2D& p, int from, int i, double step) {
    const dPoint2D a = p.m_pPoints[from], c = p.m_pPoints[i];
    const double d = std::sqrt(polysimplify::Dist2(a, c));
    // Written as a negated test so that a NaN distance also leaves the point alone; d <= 0 keeps
    // the division below from dividing by zero.
    if (!(d < step) || d <= 0) return;
    const dPoint2D moved{a.x + (c.x - a.x) * step / d, a.y + (c.y - a.y) * step / d};
    // The outline tested still has the point at its old place. A target on an edge or corner is
    // accepted; just one strictly inside is refused.
    if (p.IsPointInsidePolygon(moved.x, moved.y, kGeomEpsilon) != kInside) p.m_pPoints[i] = moved;
  });
}
