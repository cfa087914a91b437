// PrimObj's adding operations: primitives made from the caller's vertices,
// shifted by the graphics manager's world offset while they are built, and
// filed into the global tile; the replacement of a primitive's vertices; and
// the removal of a run of primitives from one list.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/WorldShift.h"
#include "engine/render/gfx/GraphicsManager.h"

CPrimitive* PrimObj::Adopt(CPrimitive** out, CPrimitive* primitive) {
  if (out) *out = primitive;
  AddPrimitive(primitive, 1);
  return primitive;
}

int PrimObj::AddVector(CPrimitive** out, int n, double* xyz, int closed) {
  if (!xyz || n < 2 || (closed && n < 3)) {
    if (out) *out = nullptr;
    return LOMIX_ERR_TOO_FEW_VERTICES;
  }
  tWorldShift shift(xyz, n);
  Adopt(out, new CPrimitive(n, xyz, closed));
  return 0;
}

int PrimObj::AddIndexedVector(CPrimitive** out, int n, double* xyz, int nIndices, unsigned short* indices,
                              int nEdges, unsigned short* edges) {
  if (!xyz || !indices || nIndices < 3 || n < 3 || nIndices % 3 != 0) {
    if (out) *out = nullptr;
    return LOMIX_ERR_TOO_FEW_VERTICES;
  }
  tWorldShift shift(xyz, n);
  Adopt(out, new CPrimitive(n, xyz, nIndices, indices, edges ? nEdges : 0, edges));
  return 0;
}

int PrimObj::AddCircle(CPrimitive** out, double* centre, double radius, int segments) {
  tWorldShift shift(centre, 1);
  Adopt(out, new CPrimitive(centre, radius, radius, 0, 0, 0, segments));
  return 1;
}

int PrimObj::AddArc(CPrimitive** out, double* centre, double radiusX, double radiusY, double start, double end,
                    double rotation, int segments) {
  tWorldShift shift(centre, 1);
  Adopt(out, new CPrimitive(centre, radiusX, radiusY, start, end, rotation, segments));
  return 1;
}

int PrimObj::AddPoint(CPrimitive** out, double* xyz, int cross) {
  tWorldShift shift(xyz, 1);
  Adopt(out, new CPrimitive(xyz, cross));
  return 1;
}

int PrimObj::SetVector(CPrimitive* primitive, int n, double* xyz, int closed) {
  if (!primitive) return 0;
  tWorldShift shift(xyz, n);
  return primitive->SetVertices(n, xyz, closed);
}

void PrimObj::RemoveLayer(CPrimitive* first, int count) {
  tTileList* list = first ? ListHolding(first) : nullptr;
  if (!list || count <= 0) return;
  CWorldObject* before = first->m_pPrev;
  CWorldObject* o = first;
  int deleted = 0;
  for (; o && deleted < count; ++deleted) {
    CWorldObject* next = o->m_pNext;
    // The tile's count fell by one for each primitive filed into it; a tile
    // the graphics manager freed is no longer the list's.
    if (g_pGraphicsManager && list->tile && !g_pGraphicsManager->RemovePrimitiveFromTile(nullptr, nullptr, list->tile))
      list->tile = nullptr;
    delete o;
    o = next;
  }
  if (before) before->m_pNext = o;
  else list->first = o;
  if (o) o->m_pPrev = before;
  else list->last = before;
  m_nPrimitives -= deleted;
  m_bChanged = 1;
}

void PrimObj::RestoreHeights() {
  for (tTileList* l = m_pObjList; l; l = l->next)
    for (CWorldObject* o = l->first; o; o = o->m_pNext) static_cast<CPrimitive*>(o)->SetHeights(1);
}
