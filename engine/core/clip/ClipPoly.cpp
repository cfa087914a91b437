// CClipPoly: the 2D clipper over the shared work arrays.
#include "engine/core/clip/ClipPoly.h"

tCClipPolyOne g_CClipPolyOne;

namespace {

constexpr int kInitialCapacity = 100;

}  // namespace

void ResetClipPolyWorkArrays() { g_CClipPolyOne.Release(); }

CClipPoly::CClipPoly() : ClipEngine<dPoint2D>(&g_CClipPolyOne) {
  if (g_CClipPolyOne.capacity < kInitialCapacity) g_CClipPolyOne.Reserve(kInitialCapacity / 2);
}

// The crossing arrays go with the clipper; the shared work arrays stay.
CClipPoly::~CClipPoly() {
  for (auto& e : g_CClipPolyOne.edges) {
    e.records = decltype(e.records)();
    e.position = decltype(e.position)();
    e.chainAt = decltype(e.chainAt)();
  }
}

int CClipPoly::PolygonClip(PolyLine2D* polygon, dRect2D* rectangle, PolyLine2D** pieces) {
  if (!polygon || !pieces || polygon->m_nCount > polygon->m_nSize) return kClipFailed;
  const int ready = Init(polygon->m_pPoints, polygon->m_pCodes, polygon->m_nCount, rectangle);
  if (ready <= 0) return ready;
  const int result = RunClip() ? Emit(pieces) : kClipFailed;
  Clean();
  return result;
}
