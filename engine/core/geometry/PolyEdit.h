// The point editing that PolyLine2D and PolyLine3D share: codes, writing,
// inserting and removing points, rotating codes, bounding boxes, and reshaping
// a polyline's storage for a copy that keeps room it already has. Each works on
// any polyline with m_pPoints, m_pCodes, m_nCount and m_nSize.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

#include "engine/core/geometry/PolyStorage.h"

namespace polyedit {

// A new code array of capacity slots with every used point's code 1; without
// points no code array at all.
template <class Poly>
void SetOriginal(Poly& p) {
  delete[] p.m_pCodes;
  p.m_pCodes = nullptr;
  if (p.m_nCount <= 0 || p.m_nSize <= 0) return;
  p.m_pCodes = new (std::nothrow) int[static_cast<size_t>(p.m_nSize)]();
  if (p.m_pCodes) std::fill(p.m_pCodes, p.m_pCodes + p.m_nCount, 1);
}

template <class Poly>
void SetOriginal(Poly& p, int code) {
  if (p.m_pCodes) std::fill(p.m_pCodes, p.m_pCodes + p.m_nCount, code);
}

// Writes point i (appending at i = count); code -1 keeps the stored code.
template <class Poly, class Point>
int SetPoint(Poly& p, int i, const Point& point, int code) {
  if (i < 0 || i >= p.m_nSize || i > p.m_nCount) return 0;
  p.m_pPoints[i] = point;
  if (p.m_pCodes && code != -1) p.m_pCodes[i] = code;
  if (i == p.m_nCount) ++p.m_nCount;
  return 1;
}

// Inserts after point i (i = -1: at the front), growing when full. With code
// -1 the new slot keeps the code of the point shifted out of it.
template <class Poly, class Point>
int InsertPoint(Poly& p, int i, const Point& point, int code) {
  if (i < -1 || i > p.m_nCount - 1) return 0;
  if (p.m_nCount == p.m_nSize && !polystorage::MakeRoom(p)) return 0;
  const int at = i + 1;
  std::copy_backward(p.m_pPoints + at, p.m_pPoints + p.m_nCount, p.m_pPoints + p.m_nCount + 1);
  if (p.m_pCodes) std::copy_backward(p.m_pCodes + at, p.m_pCodes + p.m_nCount, p.m_pCodes + p.m_nCount + 1);
  p.m_pPoints[at] = point;
  if (p.m_pCodes && code != -1) p.m_pCodes[at] = code;
  ++p.m_nCount;
  return 1;
}

// Removes point i with its code; the new count (unchanged when i is out of range).
template <class Poly>
int RemovePoint(Poly& p, int i) {
  if (i < 0 || i >= p.m_nCount) return p.m_nCount;
  std::copy(p.m_pPoints + i + 1, p.m_pPoints + p.m_nCount, p.m_pPoints + i);
  if (p.m_pCodes) std::copy(p.m_pCodes + i + 1, p.m_pCodes + p.m_nCount, p.m_pCodes + i);
  return --p.m_nCount;
}

// Removes point i; a code belongs to the edge that starts at its point, so the
// merged edge from the predecessor keeps point i's code.
template <class Poly>
int DelPoint(Poly& p, int i) {
  if (i < 0 || i >= p.m_nCount) return p.m_nCount;
  if (p.m_pCodes && p.m_nCount > 1) p.m_pCodes[(i + p.m_nCount - 1) % p.m_nCount] = p.m_pCodes[i];
  std::copy(p.m_pPoints + i + 1, p.m_pPoints + p.m_nCount, p.m_pPoints + i);
  if (p.m_pCodes && p.m_nCount > 1) std::copy(p.m_pCodes + i + 1, p.m_pCodes + p.m_nCount, p.m_pCodes + i);
  return --p.m_nCount;
}

// Rotates the codes one place: up (the last to index 0) when up is set, else
// down (the first to the last index). 0 for under two points or no codes.
template <class Poly>
int MoveOriginals(Poly& p, int up) {
  if (p.m_nCount < 2 || !p.m_pCodes) return 0;
  if (up)
    std::rotate(p.m_pCodes, p.m_pCodes + p.m_nCount - 1, p.m_pCodes + p.m_nCount);
  else
    std::rotate(p.m_pCodes, p.m_pCodes + 1, p.m_pCodes + p.m_nCount);
  return 1;
}

// Gives p room for at least `size` slots for a copy of `count` points: the
// storage is replaced by `size` slots when replace is set, else p keeps its
// storage and only gains or loses its code array to match withCodes. 0 when
// memory runs out (p is then empty).
template <class Poly>
int Reshape(Poly& p, bool replace, int size, bool withCodes) {
  if (replace) return polystorage::Allocate(p, size, withCodes ? 1 : 0);
  if (withCodes && !p.m_pCodes && p.m_nSize > 0) {
    p.m_pCodes = new (std::nothrow) int[static_cast<size_t>(p.m_nSize)]();
    if (!p.m_pCodes) {
      polystorage::Release(p);
      return 0;
    }
  } else if (!withCodes && p.m_pCodes) {
    delete[] p.m_pCodes;
    p.m_pCodes = nullptr;
  }
  p.m_nCount = 0;
  return 1;
}

}  // namespace polyedit
