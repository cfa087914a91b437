// The storage rules that PolyLine2D and PolyLine3D share: allocation with an
// optional code array, growth that keeps points and codes, deep copies. Each
// works on any polyline with m_pPoints, m_pCodes, m_nCount and m_nSize.
#pragma once

#include <algorithm>
#include <type_traits>
#include <climits>
#include <new>

namespace polystorage {

template <class Poly>
void Release(Poly& p) {
  delete[] p.m_pPoints;
  delete[] p.m_pCodes;
  p.m_pPoints = nullptr;
  p.m_pCodes = nullptr;
  p.m_nCount = p.m_nSize = 0;
}

// Empty storage for n points (and codes, zeroed); 1, or 0 for no storage.
template <class Poly>
int Allocate(Poly& p, int n, int withCodes) {
  Release(p);
  if (n <= 0) return 1;
  using Point = std::remove_pointer_t<decltype(p.m_pPoints)>;
  Point* points = new (std::nothrow) Point[static_cast<size_t>(n)];
  int* codes = withCodes ? new (std::nothrow) int[static_cast<size_t>(n)]() : nullptr;
  if (!points || (withCodes && !codes)) {
    delete[] points;
    delete[] codes;
    return 0;
  }
  p.m_pPoints = points;
  p.m_pCodes = codes;
  p.m_nSize = n;
  return 1;
}

template <class Poly>
int Enlarge(Poly& p, int k) {
  if (k <= 0) return 1;
  if (!p.m_pPoints || p.m_nSize > INT_MAX - k) return 0;
  const int size = p.m_nSize + k;
  using Point = std::remove_pointer_t<decltype(p.m_pPoints)>;
  Point* points = new (std::nothrow) Point[static_cast<size_t>(size)];
  int* codes = p.m_pCodes ? new (std::nothrow) int[static_cast<size_t>(size)]() : nullptr;
  if (!points || (p.m_pCodes && !codes)) {
    delete[] points;
    delete[] codes;
    return 0;
  }
  std::copy(p.m_pPoints, p.m_pPoints + p.m_nCount, points);
  if (codes) std::copy(p.m_pCodes, p.m_pCodes + p.m_nCount, codes);
  delete[] p.m_pPoints;
  delete[] p.m_pCodes;
  p.m_pPoints = points;
  p.m_pCodes = codes;
  p.m_nSize = size;
  return 1;
}

// Room for one more point in a full polyline: the capacity doubles.
template <class Poly>
int MakeRoom(Poly& p) {
  if (!p.m_pPoints || p.m_nSize <= 0) return 0;
  return Enlarge(p, p.m_nSize);
}

// Always made at the source's capacity, never kept in a larger destination:
// the block rasteriser takes m_nSize as the point count, and a copy in room
// to spare would hand it the stale points past the copied count.
template <class Poly>
void CopyFrom(Poly& p, const Poly& other) {
  Release(p);
  if (other.m_pPoints && Allocate(p, other.m_nSize, other.m_pCodes != nullptr)) {
    std::copy(other.m_pPoints, other.m_pPoints + other.m_nCount, p.m_pPoints);
    if (other.m_pCodes) std::copy(other.m_pCodes, other.m_pCodes + other.m_nCount, p.m_pCodes);
    p.m_nCount = other.m_nCount;
  }
  p.m_bFlag0 = other.m_bFlag0;
  p.m_bFlag1 = other.m_bFlag1;
}

}  // namespace polystorage
