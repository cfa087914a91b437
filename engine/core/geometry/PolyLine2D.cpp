// PolyLine2D: storage, growth and point access. Direction, convexity and
// triangulation are in PolyLine2DShape.cpp.
#include "engine/core/geometry/PolyLine2D.h"

#include <climits>
#include <new>

#include "engine/core/geometry/PolyStorage.h"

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
  if (code && m_pCodes) *code = m_pCodes[i];
  return 1;
}
