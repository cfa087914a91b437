// PolyLine3D: storage, growth and point access.
#include "engine/core/geometry/PolyLine3D.h"

#include "engine/core/geometry/PolyStorage.h"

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
