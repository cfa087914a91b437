#include "engine/objects/primitive/PrimObj.h"

#include <cstdlib>

#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr int kFiledByBox = 1;
constexpr int kSentToBack = 2;
constexpr int kFiledByBoxStays = 3;

tTileList* NewList(tTile* tile) {
  tTileList* list = static_cast<tTileList*>(std::calloc(1, sizeof(tTileList)));
  list->tile = tile;
  return list;
}

CPrimitive* AsPrimitive(CWorldObject* object) { return static_cast<CPrimitive*>(object); }

}  // namespace

PrimObj::PrimObj(int registered) : UvisObj(registered) {}

PrimObj::~PrimObj() { RemoveAllPrimitives(); }

int PrimObj::CalculateScreenBox() {
  m_bVisible = 1;
  return 0;
}

int PrimObj::SendToBack(void* primitive, int flag) {
  CPrimitive* p = static_cast<CPrimitive*>(primitive);
  RemovePrimitive(p);
  if (flag >= 0) p->m_nTileFiling = kSentToBack;
  AddPrimitive(p, 1);
  return 1;
}

void PrimObj::RemoveObject(CWorldObject* object) { RemovePrimitive(AsPrimitive(object)); }

void PrimObj::AddObject(CWorldObject* object) { AddPrimitive(AsPrimitive(object), 1); }

int PrimObj::LoadIntersectBBox(int, tBBoxReturn* box) {
  if (box) box->loaded = 1;
  m_bIntersectLoaded = 1;
  return 0;
}

tTileList* PrimObj::ListOf(tTile* tile) {
  if (!m_pObjList) return m_pObjList = NewList(tile);
  tTileList* last = m_pObjList;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (l->tile == tile) return l;
    last = l;
  }
  // The first list may still wait for its tile (none when it was made).
  if (!m_pObjList->first && !m_pObjList->tile) {
    m_pObjList->tile = tile;
    return m_pObjList;
  }
  return last->next = NewList(tile);
}

void PrimObj::AddPrimitive(CPrimitive* primitive, int global) {
  CGraphicsManager* gm = g_pGraphicsManager;
  tTile* tile = nullptr;
  if (gm && global) {
    tile = gm->AddPrimitiveToTile(nullptr, nullptr, nullptr, 0);
  } else if (gm) {
    // The tile search marks a box that fits no finer tile: give it a copy.
    double min[3] = {primitive->m_dBoxMin[0], primitive->m_dBoxMin[1], primitive->m_dBoxMin[2]};
    double max[3] = {primitive->m_dBoxMax[0], primitive->m_dBoxMax[1], primitive->m_dBoxMax[2]};
    tile = gm->AddPrimitiveToTile(min, max, nullptr, 0);
    primitive->m_nTileFiling = min[0] == kTileStayMark ? kFiledByBoxStays : kFiledByBox;
  }
  tTileList* list = ListOf(tile);
  const bool atHead = primitive->m_nTileFiling == kSentToBack;
  primitive->m_pPrev = primitive->m_pNext = nullptr;
  if (!list->first) {
    list->first = list->last = primitive;
  } else if (atHead) {
    primitive->m_pNext = list->first;
    list->first->m_pPrev = primitive;
    list->first = primitive;
  } else {
    primitive->m_pPrev = list->last;
    list->last->m_pNext = primitive;
    list->last = primitive;
  }
  primitive->m_pObjManager = this;
  ++m_nPrimitives;
  m_bChanged = 1;
}

tTileList* PrimObj::ListHolding(CPrimitive* primitive) {
  CWorldObject* head = primitive;
  while (head->m_pPrev) head = head->m_pPrev;
  for (tTileList* l = m_pObjList; l; l = l->next)
    if (l->first == head) return l;
  return nullptr;
}

void PrimObj::Unlink(tTileList* list, CPrimitive* primitive) {
  if (primitive->m_pPrev) primitive->m_pPrev->m_pNext = primitive->m_pNext;
  else list->first = primitive->m_pNext;
  if (primitive->m_pNext) primitive->m_pNext->m_pPrev = primitive->m_pPrev;
  else list->last = primitive->m_pPrev;
  primitive->m_pNext = primitive->m_pPrev = nullptr;
}

void PrimObj::FreeList(tTileList* list) {
  for (tTileList** at = &m_pObjList; *at; at = &(*at)->next) {
    if (*at != list) continue;
    *at = list->next;
    std::free(list);
    return;
  }
}

void PrimObj::RemovePrimitive(CPrimitive* primitive) {
  tTileList* list = primitive ? ListHolding(primitive) : nullptr;
  if (!list) return;  // not filed here
  Unlink(list, primitive);
  // The graphics manager frees a tile left empty: the kept first list then
  // waits for a tile again.
  if (g_pGraphicsManager && list->tile &&
      !g_pGraphicsManager->RemovePrimitiveFromTile(primitive->m_dBoxMin, primitive->m_dBoxMax, list->tile))
    list->tile = nullptr;
  if (!list->first && list != m_pObjList) FreeList(list);
  primitive->m_pObjManager = nullptr;
  --m_nPrimitives;
  m_bChanged = 1;
}

void PrimObj::RemoveAllPrimitives() {
  while (tTileList* list = m_pObjList) {
    tTile* tile = list->tile;
    for (CWorldObject* o = list->first; o;) {
      CWorldObject* next = o->m_pNext;
      if (g_pGraphicsManager && tile) tile = g_pGraphicsManager->RemovePrimitiveFromTile(nullptr, nullptr, tile);
      delete o;
      o = next;
    }
    m_pObjList = list->next;
    std::free(list);
  }
  m_nPrimitives = 0;
  m_bChanged = 1;
}

CPrimitive* PrimObj::PointOnPrimitive(double, double, double*, int, stVertex*) { return nullptr; }

CPrimitive* PrimObj::PointOnPrimitive2(double, double, double*, int, int, stVertex*) { return nullptr; }

int PrimObj::GetHeight(double, double, double, double, unsigned long, double*, void**) { return 0; }

int PrimObj::GetObjectsInTile(tTile*, void*, int, int*, tWorldObjectArray*) { return 1; }

bool PrimObj::CheckLists() const {
  int count = 0;
  for (const tTileList* l = m_pObjList; l; l = l->next) {
    const CWorldObject* prev = nullptr;
    for (const CWorldObject* o = l->first; o; prev = o, o = o->m_pNext) {
      if (o->m_pPrev != prev) return false;
      ++count;
    }
    if (l->last != prev) return false;
  }
  return count == m_nPrimitives;
}
