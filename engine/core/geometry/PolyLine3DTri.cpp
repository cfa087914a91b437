// PolyLine3DTri: a 3D polyline with room for its triangles.
#include "engine/core/geometry/PolyLine3DTri.h"

#include <cstddef>
#include <cstdint>
#include <new>

PolyLine3DTri::PolyLine3DTri(int n) : PolyLine3D(n, 0), m_pTriangles(nullptr), m_nTriangles(0) {
  if (n > 2 && n - 2 <= static_cast<int>(INT32_MAX / 3))
    m_pTriangles = new (std::nothrow) int[static_cast<size_t>(n - 2) * 3]();
}

PolyLine3DTri::~PolyLine3DTri() {
  delete[] m_pTriangles;
  m_pTriangles = nullptr;
}
