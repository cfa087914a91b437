// PolyLine3D: storage, growth, point editing, the polygon operations on the
// (x, y) projection, simplification and the exchange with PolyLine2D.
#include "engine/core/geometry/PolyLine3D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyEdit.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolySimplify.h"
#include "engine/core/geometry/PolyStorage.h"
#include "engine/core/geometry/PolygonShape.h"

// Treats a list of 3D points as a polygon by way of a flat projection. The inside test reads x and
// y straight from the points, while triangulation and area copy two coordinates into a scratch
// PolyLine2D and let it do the work. Exports keep the point order, so an index found on the flat
// copy is valid here too. Height is put back either as one fixed z or from a plane, which works
// only if that plane is not upright. Storage, edits and simplification go through the same
// templates as the 2D form.
PolyLine3D::PolyLine3D() : m_pPoints(nullptr), m_pCodes(nullptr), m_nCount(0), m_nSize(0), m_bFlag0(0), m_bFlag1(0) {}

PolyLine3D::PolyLine3D(int n, int withCodes) : PolyLine3D() { SetData(n, withCodes); }

PolyLine3D::PolyLine3D(const PolyLine3D& other) : PolyLine3D() { *this = other; }

PolyLine3D& PolyLine3D::operator=(const PolyLine3D& other) {
  if (this != &other) polystorage::CopyFrom(*this, other);
  return *this;
}

PolyLine3D::~PolyLine3D() { Free(); }

void PolyLine3D::Free() {
  polystorage::Release(*this);
  m_bFlag0 = m_bFlag1 = 0;
}

int PolyLine3D::SetData(int n, int withCodes) { return polystorage::Allocate(*this, n, withCodes); }

int PolyLine3D::EnlargeSize(int k) { return polystorage::Enlarge(*this, k); }

int PolyLine3D::AddPoint(double x, double y, double z, int code) {
  if (m_nCount == m_nSize && !polystorage::MakeRoom(*this)) return 0;
  m_pPoints[m_nCount] = {x, y, z};
  // With -1 the slot keeps whatever the code array already holds at that index.
  if (m_pCodes && code != -1) m_pCodes[m_nCount] = code;
  ++m_nCount;
  return 1;
}

int PolyLine3D::GetPoint(int i, double* x, double* y, double* z, int* code) const {
  if (i < 0 || i >= m_nCount) return 0;
  *x = m_pPoints[i].x;
  *y = m_pPoints[i].y;
  *z = m_pPoints[i].z;
  if (code && m_pCodes) *code = m_pCodes[i];
  return 1;
}

int PolyLine3D::SetPoint(int i, double x, double y, double z, int code) {
  return polyedit::SetPoint(*this, i, dPoint3D{x, y, z}, code);
}

int PolyLine3D::InsertPoint(int i, double x, double y, double z, int code) {
  return polyedit::InsertPoint(*this, i, dPoint3D{x, y, z}, code);
}

int PolyLine3D::RemovePoint(int i) { return polyedit::RemovePoint(*this, i); }

int PolyLine3D::DelPoint(int i) { return polyedit::DelPoint(*this, i); }

int PolyLine3D::GetMinMax(dPoint3D* min, dPoint3D* max) const {
  if (m_nCount <= 0) return 0;
  *min = *max = m_pPoints[0];
  for (int i = 1; i < m_nCount; ++i) {
    const dPoint3D& p = m_pPoints[i];
    *min = {std::min(min->x, p.x), std::min(min->y, p.y), std::min(min->z, p.z)};
    *max = {std::max(max->x, p.x), std::max(max->y, p.y), std::max(max->z, p.z)};
  }
  return 1;
}

void PolyLine3D::SetOriginal() { polyedit::SetOriginal(*this); }

void PolyLine3D::SetOriginal(int code) { polyedit::SetOriginal(*this, code); }

int PolyLine3D::MoveOriginals(int up) { return polyedit::MoveOriginals(*this, up); }

int PolyLine3D::IsPointInsideProjectedPolygon(double x, double y, double tolerance) const {
  return point_in_ring(m_pPoints, m_nCount, x, y, tolerance);
}

int PolyLine3D::MakeTriangles(int* triangles, int* count) const {
  *count = 0;
  // An upright polygon collapses to a line in (x, y). For the wall (0,0,0), (5,0,0), (5,0,3),
  // (0,0,3) every y is 0, so the first plane is degenerate and (x, z) yields a 5 by 3 rectangle
  // with two triangles. A wall of constant x also fails there and needs (y, z).
  const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  PolyLine2D flat;
  for (const auto& axes : planes) {
    // Both steps must succeed; a failed export or triangulation moves on to the next plane,
    // reusing the storage of flat where it has room.
    if (ExportToPolyline2DSelective(&flat, axes[0], axes[1]) && flat.MakeTriangles(triangles, count)) return 1;
  }
  *count = 0;
  return 0;
}

double PolyLine3D::ProjectedArea() const {
  if (m_nCount < 3) return -1;
  PolyLine2D flat;
  // An upright polygon exports normally but is degenerate once flattened, so Area then gives -1 as
  // well.
  if (!ExportToPolyline2D(&flat)) return -1;
  return flat.Area();
}

int PolyLine3D::MinimizePoints(double tol, int minCount) {
  return polysimplify::MinimizePoints(*this, tol, minCount, true);
}

int PolyLine3D::MinimizeOut(double tol) {
  if (m_nCount <= 2) return 0;
  C_Plane plane;
  // The plane is taken before simplification, which may remove or move any of the first three
  // points. With C near zero the plane is upright and has no single z for an (x, y), so moved
  // points then keep their own height.
  const bool planar = plane.SetPoints(m_pPoints[0], m_pPoints[1], m_pPoints[2]) && std::fabs(plane.C) >= kGeomEpsilon;
  return polysimplify::MinimizeOut(*this, tol, true, [&](PolyLine3D& p, int from, int i, double step) {
    const dPoint3D a = p.m_pPoints[from], c = p.m_pPoints[i];
    const double d = std::sqrt(polysimplify::Dist2(a, c));
    if (!(d < step) || d <= 0) return;
    const double x = a.x + (c.x - a.x) * step / d, y = a.y + (c.y - a.y) * step / d;
    if (p.IsPointInsideProjectedPolygon(x, y, kGeomEpsilon) == kInsidePolygon) return;
    // The ratio step / d uses the 3D distance, so z must grow with x and y for the point to land a
    // full step away. From a = (0,0,0) and c = (3,0,4), d is 5; a step of 10 gives x = 6, and a
    // plane through both points gives z = 8, which is 10 from a.
    p.m_pPoints[i] = {x, y, planar ? plane.GetZ(x, y) : c.z};
  });
}

int PolyLine3D::ExportToPolyline2D(PolyLine2D* dst) const { return ExportToPolyline2DSelective(dst, 0, 1); }

int PolyLine3D::ExportToPolyline2DSelective(PolyLine2D* dst, int a, int b) const {
  // Refused before dst is touched, so a bad axis pair leaves it as it was.
  if (!dst || a < 0 || a > 2 || b < 0 || b > 2 || a == b) return 0;
  // Room is asked for by capacity, not by count, and a code array only if this polyline has one;
  // the code copy below depends on that array.
  if (!polyedit::Reshape(*dst, dst->m_nSize < m_nSize, m_nSize, m_pCodes != nullptr)) return 0;
  const auto coordinate = [](const dPoint3D& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); };
  for (int i = 0; i < m_nCount; ++i) dst->m_pPoints[i] = {coordinate(m_pPoints[i], a), coordinate(m_pPoints[i], b)};
  if (m_pCodes) std::copy(m_pCodes, m_pCodes + m_nCount, dst->m_pCodes);
  dst->m_nCount = m_nCount;
  dst->m_bFlag0 = m_bFlag0;
  dst->m_bFlag1 = m_bFlag1;
  return 1;
}

PolyLine3D& PolyLine3D::ImportFromPolyline2D(const PolyLine2D* src, double z) {
  if (!src) return *this;
  // A larger array already held here is kept, so m_nSize can end up above that of src.
  if (polyedit::Reshape(*this, src->m_nSize > 0 && src->m_nSize > m_nSize, src->m_nSize, src->m_pCodes != nullptr)) {
    for (int i = 0; i < src->m_nCount; ++i) m_pPoints[i] = {src->m_pPoints[i].x, src->m_pPoints[i].y, z};
    if (src->m_pCodes) std::copy(src->m_pCodes, src->m_pCodes + src->m_nCount, m_pCodes);
    m_nCount = src->m_nCount;
  }
  // The flags are taken over even when no room could be had for the points.
  m_bFlag0 = src->m_bFlag0;
  m_bFlag1 = src->m_bFlag1;
  return *this;
}

int PolyLine3D::SetFixZ(double z) {
  for (int i = 0; i < m_nCount; ++i) m_pPoints[i].z = z;
  return 1;
}

int PolyLine3D::SetZ(const dPoint3D* p1, const dPoint3D* p2, const dPoint3D* p3) {
  if (!p1 || !p2 || !p3) return 0;
  C_Plane plane;
  // Checked before the loop, so a refused plane leaves every z unchanged.
  if (!plane.SetPoints(*p1, *p2, *p3) || std::fabs(plane.C) < kGeomEpsilon) return 0;
  for (int i = 0; i < m_nCount; ++i) m_pPoints[i].z = plane.GetZ(m_pPoints[i].x, m_pPoints[i].y);
  return 1;
}
