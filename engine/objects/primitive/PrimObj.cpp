#include "engine/objects/primitive/PrimObj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/lomix/LomixGlobals.h"

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderPass.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/streaming/loadable/LomixLoadable.h"

namespace {

constexpr int kRenderStateErrorLine = 253;
constexpr uint32_t kParamPickable = 0x10;
constexpr uint32_t kParamHeightSurface = 0x01;
constexpr int kDefaultTileObjects = 20;
constexpr int kTilesInside = 0x40000000;  // GetObjectsInTile: also the lists of tiles inside
constexpr float kNoVisibilityLimit = 1e9f;  // a primitive's maximum visible distance when it has none

tTileList* NewList(tTile* tile) {
  tTileList* list = static_cast<tTileList*>(std::calloc(1, sizeof(tTileList)));
  list->tile = tile;
  return list;
}

CPrimitive* AsPrimitive(CWorldObject* object) { return static_cast<CPrimitive*>(object); }

// The box a primitive is filed and found by, computed afresh: its
// geographic box on a lat-long world (where the tiles are in degrees), else
// its box in the engine's frame.
void FilingBox(CPrimitive* p, double* min, double* max) {
  if (CPrimitive::IsLatLongWorld()) {
    p->GetWorldBoxLatLong(min, max, 1);
    return;
  }
  p->GetBoundingBox();
  std::copy(p->m_dBoxMin, p->m_dBoxMin + 3, min);
  std::copy(p->m_dBoxMax, p->m_dBoxMax + 3, max);
}

// Asks for the cache line at an address. The empty asm statement keeps
// loops of prefetches: a loop of nothing but prefetches counts as dead code
// to the optimiser, which removes it with every other prefetch of the
// function.
inline void Prefetch(const void* at) {
  __builtin_prefetch(at);
  asm volatile("");
}

// The screen-box pass walks its lists once a frame, each primitive and its
// vertices elsewhere in memory: while one primitive is projected, the next
// one's vertices are asked for, and the fields of the one after it that the
// pass reads (its vertices' address among them, for the next step).
void PrefetchFields(const CWorldObject* object) {
  if (!object) return;
  const CPrimitive* p = static_cast<const CPrimitive*>(object);
  const void* fields[] = {&p->m_pNext, &p->m_pVertices, &p->m_nVertices, &p->m_nGroundVertices, &p->m_dPosition,
                          &p->m_dBoxDiagonal, &p->m_fMaxVisibleDist, &p->m_dDistFromCamera, &p->m_p3DObject,
                          &p->m_bShow, &p->m_bVisible, &p->m_bChanged};
  for (const void* field : fields) Prefetch(field);
}

void PrefetchVertices(CWorldObject* next) {
  if (!next) return;
  PrefetchFields(next->m_pNext);
  const CPrimitive* p = AsPrimitive(next);
  const char* v = reinterpret_cast<const char*>(p->m_pVertices);
  if (!v) return;
  const size_t bytes = std::min<size_t>(size_t(std::max(p->m_nVertices, 0)) * 3 * sizeof(double), 1024);
  for (size_t at = 0; at < bytes; at += 64) Prefetch(v + at);
}

}  // namespace

PrimObj::PrimObj(int registered) : UvisObj(registered) {}

PrimObj::~PrimObj() { RemoveAllPrimitives(); }

void PrimObj::OptimizeObjects() {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm || gm->m_VisitedObjects <= gm->m_Const150) return;
  int moved = 0;
  for (tTileList* l = m_pObjList; l;) {
    tTileList* next = l->next;  // re-filing may free this list
    const bool global = l->tile == gm->m_pTileRoot;
    const bool leaf = l->tile && !l->tile->child[0] && !l->tile->child[1] && !l->tile->child[2] &&
                      !l->tile->child[3];
    if (!gm->IsTileVisible(l->tile) || (!global && l->tile && l->tile->count <= 100 && leaf) ||
        (!global && l->first && l->first->m_nTileFiling == kListSettled)) {
      l = next;
      continue;
    }
    for (CWorldObject* o = l->first; o;) {
      CWorldObject* following = o->m_pNext;
      CPrimitive* p = AsPrimitive(o);
      const bool qualifies = global ? (p->m_nTileFiling == 0 && p->m_bChanged == 0) : p->m_nTileFiling == kFiledByBox;
      if (qualifies) {
        RemovePrimitive(p);
        Refile(p);
        if (++moved >= kMaxRefilings) return;
      }
      o = following;
    }
    if (!global && moved == 0 && l->first) l->first->m_nTileFiling = kListSettled;
    l = next;
  }
}

int PrimObj::CalculateScreenBox(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  if (gm) {
    const tViewport& v = frame.viewport;
    _RECT box = {v.x, v.y, v.x + v.width, v.y + v.height};
    // Only the objects in view set the distances. Starting from the planes in
    // use would hand them back unchanged when nothing is in view, and the
    // near plane, half the nearest distance, would halve on every frame.
    double nearD = kNoNearestDistance, farD = 0;
    for (tTileList* l = m_pObjList; l; l = l->next) {
      if (!gm->IsTileVisible(l->tile)) continue;  // its primitives keep their flags
      const bool inRange = l->maxVisibleDist == 0 || !l->tile || l->tile->distance == 0 ||
                           l->tile->distance <= l->maxVisibleDist;
      for (CWorldObject* o = l->first; o; o = o->m_pNext) {
        CPrimitive* p = AsPrimitive(o);
        PrefetchVertices(o->m_pNext);
        p->m_bVisible = inRange && p->m_bShow ? p->CalculateScreenBox(frame, &nearD, &farD, &box) : 0;
      }
    }
    m_rcScreen[0] = box.left, m_rcScreen[1] = box.top, m_rcScreen[2] = box.right, m_rcScreen[3] = box.bottom;
    m_dNearest = nearD;
    m_dFarthest = farD;
  }
  m_bVisible = 1;
  return 0;
}

void PrimObj::DrawPrimitives(const tFrameContext& frame) {
  CRenderDevice* d = frame.device;
  CGraphicsManager* gm = frame.graphics;
  if (!d || !gm) return;
  const tRenderPass pass = frame.pass;
  int code = BeginShapePass(*d, pass);
  code |= d->EnableTexturePerspective();
  code |= d->ApplyTextureFilter();
  code |= d->SetNoTexture();
  CPrimitive::m_TextureWasSet = 0;
  CPrimitive::m_BlendState = -1;
  if (code != 0) {
    g_LomixD3DErrorCode |= code;
    SetLomixD3DErrorFormat(g_LomixD3DErrorCode, "Engine/Lomix/PrimObj", kRenderStateErrorLine,
                           " Could not SetRenderState");
    return;
  }
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      // Solid, coloured primitives belong with the terrain's layer.
      const bool opaque = p->IsSolid() && !p->IsBlackAndWhiteObject(gm);
      if (!DrawnInPass(pass, opaque)) continue;
      if (!p->DrawPrimitive(frame)) return;
    }
  }
  code = EndPrimitivePass(*d, pass);
  d->SetNoTexture();
  if (code != 0) g_LomixD3DErrorCode |= code;
}

void PrimObj::TileSquare(const tTile* tile, double* west, double* low, double* span) {
  if (CPrimitive::IsLatLongWorld()) {
    *span = 360.0 / std::ldexp(1.0, tile->depth);
    *west = tile->x * *span - 180;
    *low = 90 - tile->y * *span - *span;  // the tile runs south from its north edge
    return;
  }
  double baseX = 0, baseZ = 0, size = 0;
  if (g_pGraphicsManager) g_pGraphicsManager->GetBase(&baseX, &baseZ, &size);
  *span = size / std::ldexp(1.0, tile->depth);
  *west = baseX + tile->x * *span;
  *low = baseZ + tile->y * *span;
}

int PrimObj::ZXInTile(double x, double z, const tTile* tile) const {
  if (!tile || tile->depth == 0) return 1;
  if (CPrimitive::IsLatLongWorld()) {
    double west, low, s;
    TileSquare(tile, &west, &low, &s);
    return x >= west && x <= west + s && z >= low && z <= low + s ? 1 : 0;
  }
  double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
  for (const auto& c : tile->corner) {
    minX = std::min(minX, c[0]), maxX = std::max(maxX, c[0]);
    minZ = std::min(minZ, c[2]), maxZ = std::max(maxZ, c[2]);
  }
  return x >= minX && x <= maxX && z >= minZ && z <= maxZ ? 1 : 0;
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
    // A copy: the tile search marks a box that fits no finer tile.
    double min[3], max[3];
    FilingBox(primitive, min, max);
    // Heights still to be resolved against the terrain count as on the
    // ground.
    if (primitive->m_dPositionGroundOffset != kAbsoluteHeight && !primitive->m_bHeightsSet) min[1] = max[1] = 0;
    tile = gm->AddPrimitiveToTile(min, max, nullptr, 0);
    primitive->m_nTileFiling = min[0] == kTileStayMark ? kFiledByBoxStays : kFiledByBox;
  }
  tTileList* list = FileInTile(primitive, tile);
  // The list remembers how far its farthest-seen primitive shows, so that
  // the screen boxes can pass over it from farther away.
  if (!global && primitive->m_fMaxVisibleDist != kNoVisibilityLimit)
    list->maxVisibleDist = std::max(list->maxVisibleDist, primitive->m_fMaxVisibleDist);
}

tTileList* PrimObj::FileInTile(CPrimitive* primitive, tTile* tile) {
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
  primitive->m_pTileList = list;
  primitive->m_pTileListOwner = this;
  primitive->m_pObjManager = this;
  ++m_nPrimitives;
  m_bChanged = 1;
  return list;
}

tTileList* PrimObj::ListHolding(CPrimitive* primitive) {
  // A primitive of another manager's list, or of none, is not held here.
  return primitive->m_pTileListOwner == this ? primitive->m_pTileList : nullptr;
}

void PrimObj::Unlink(tTileList* list, CPrimitive* primitive) {
  if (primitive->m_pPrev) primitive->m_pPrev->m_pNext = primitive->m_pNext;
  else list->first = primitive->m_pNext;
  if (primitive->m_pNext) primitive->m_pNext->m_pPrev = primitive->m_pPrev;
  else list->last = primitive->m_pPrev;
  primitive->m_pNext = primitive->m_pPrev = nullptr;
  primitive->m_pTileList = nullptr;
  primitive->m_pTileListOwner = nullptr;
}

void PrimObj::FreeList(tTileList* list) {
  for (tTileList** at = &m_pObjList; *at; at = &(*at)->next) {
    if (*at != list) continue;
    *at = list->next;
    std::free(list);
    return;
  }
}

tTile* PrimObj::RemovePrimitive(CPrimitive* primitive) {
  tTileList* list = primitive ? ListHolding(primitive) : nullptr;
  if (!list) return nullptr;  // not filed here
  Unlink(list, primitive);
  // The graphics manager frees a tile left empty: the kept first list then
  // waits for a tile again.
  tTile* tile = nullptr;
  if (g_pGraphicsManager && list->tile) {
    tile = g_pGraphicsManager->RemovePrimitiveFromTile(primitive->m_dBoxMin, primitive->m_dBoxMax, list->tile);
    if (!tile) list->tile = nullptr;
  }
  // An emptied list other than the first is freed for the building layer too,
  // which would keep it until emptied: a kept list keeps its tile, which the
  // graphics manager frees once no layer files an object there, and the next
  // walk of the lists would read the freed tile.
  if (!list->first && list != m_pObjList) FreeList(list);
  primitive->m_pObjManager = nullptr;
  --m_nPrimitives;
  m_bChanged = 1;
  return tile;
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

CPrimitive* PrimObj::PointOnPrimitive(double x, double y, double* distance, int all, stVertex* hit) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm) return nullptr;
  const bool wantPoint = hit && hit->z == -1;
  CPrimitive* answer = nullptr;
  double best = 0;
  stVertex bestHit = {};
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      if (!p->m_bShow || !p->m_bVisible || !(all || (p->GetParam() & kParamPickable))) continue;
      stVertex h = {0, 0, wantPoint ? -1.0f : 0.0f};
      double d = 0;
      if (!p->PointOnPrimitive(x, y, &d, hit ? &h : nullptr)) continue;
      if (!answer || d < best) answer = p, best = d, bestHit = h;
    }
  }
  if (answer) {
    if (distance) *distance = best;
    if (hit) *hit = bestHit;
  }
  return answer;
}

// The extra integer has no effect.
CPrimitive* PrimObj::PointOnPrimitive2(double x, double y, double* distance, int all, int, stVertex* hit) {
  return PointOnPrimitive(x, y, distance, all, hit);
}

int PrimObj::GetHeight(double x, double top, double z, double d, unsigned long flags, double* height, void** hit) {
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!ZXInTile(x, z, l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      if (!p->m_bShow || !(p->GetParam() & kParamHeightSurface)) continue;
      double min[3], max[3];
      p->GetWorldBox(min, max, 0);
      if (x < min[0] || x > max[0] || z < min[2] || z > max[2]) continue;
      if ((flags & 2) && max[1] < top) {
        if (max[1] > *height) {
          *height = max[1];
          if (hit) *hit = p;
        }
        continue;
      }
      p->GetHeight(x, z, d, max[1], height, hit);
    }
  }
  return 0;
}

int PrimObj::GetObjectsInTile(tTile* tile, void*, int flags, int* limit, tWorldObjectArray* out) {
  if (!tile || !out) return 1;
  const int most = limit ? *limit : kDefaultTileObjects;
  if (out->GetCount() >= most) return 1;
  CGraphicsManager* gm = g_pGraphicsManager;
  auto listed = [out](CWorldObject* o) {
    for (int i = 0; i < out->GetCount(); ++i)
      if ((*out)[i] == o) return true;
    return false;
  };
  // The global list's primitives by their boxes against the tile's rectangle.
  if (m_pObjList && gm && m_pObjList->tile == gm->m_pTileRoot) {
    double west, low, span;
    TileSquare(tile, &west, &low, &span);
    for (CWorldObject* o = m_pObjList->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      if (!(p->GetParam() & kParamRefresh)) continue;
      double min[3], max[3];
      FilingBox(p, min, max);
      if (max[0] < west || min[0] > west + span || max[2] < low || min[2] > low + span || listed(p)) continue;
      out->Add(p);
      if (out->GetCount() > most) return 1;
    }
  }
  // The lists of the tile and, when asked, of the tiles inside it.
  for (tTileList* l = m_pObjList; l; l = l->next) {
    const tTile* t = l->tile;
    if (!t) continue;
    const int deeper = t->depth - tile->depth;
    const bool qualifies = t == tile || ((flags & kTilesInside) && deeper >= 0 && deeper < 31 &&
                                         (t->x >> deeper) == tile->x && (t->y >> deeper) == tile->y);
    if (!qualifies) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      if (!(o->GetParam() & kParamRefresh)) continue;
      out->Add(o);
      if (out->GetCount() >= most) return 1;
    }
  }
  return 1;
}

int PrimObj::Refresh(CLomixLoadable* loadable) {
  for (tTileList* l = m_pObjList; l; l = l->next)
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      p->Refresh(loadable);
      if (g_pGraphicsManager && g_pGraphicsManager->m_ChangeCB)
        g_pGraphicsManager->m_ChangeCB(p, 1, p->m_nObjectKind, 0, 0);
    }
  return 0;
}

CLomixLoadable* PrimObj::GetClosestObj(double* distance) {
  if (!distance) return nullptr;
  CLomixLoadable* found = nullptr;
  for (tTileList* l = m_pObjList; l; l = l->next)
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CPrimitive* p = AsPrimitive(o);
      CLomixLoadable* loadable = p->GetLoadable();
      if (!loadable || loadable->GetLoadState() != LOAD_STATE_QUEUED) continue;
      double d = p->GetDistFromCamera();
      if (d < 0) d *= -10;
      if (!(*distance > d)) continue;
      if (CLomixLoadable* waiting = loadable->FindWaitingResourse()) {
        *distance = d;
        found = waiting;
      }
    }
  return found;
}

bool PrimObj::CheckLists() const {
  int count = 0;
  for (const tTileList* l = m_pObjList; l; l = l->next) {
    const CWorldObject* prev = nullptr;
    for (const CWorldObject* o = l->first; o; prev = o, o = o->m_pNext) {
      if (o->m_pPrev != prev || o->m_pTileList != l || o->m_pTileListOwner != this) return false;
      ++count;
    }
    if (l->last != prev) return false;
  }
  return count == m_nPrimitives;
}
