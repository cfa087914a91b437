/*
 * Keeps the buildings filed in per-tile lists and answers for them each frame: their screen boxes,
 * their 3D drawing, picking, ground heights and tile queries. Each query walks the lists from
 * m_pObjList, drops whole tiles first where it can, then tests single objects. The lists may also
 * hold objects that are not buildings, so code that needs a CBuilding casts and skips the rest.
 * Drawing relies on an earlier CalculateScreenBox for vertices that are not camera-relative, since
 * it reads their view depths from the device object.
 */
#include "engine/models/building/BuildObj.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/Building.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderPass.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/render/gfx/RenderDevice.h"

namespace {

// The source name and the numbers below go into the error text, where the number tells which step
// failed: state setup, cap, walls or outline.
constexpr const char* kSource = "Engine/Lomix/BuildObj";
constexpr int kRenderStateLine = 50;
constexpr int kCapLine = 209;
constexpr int kWallsLine = 221;
constexpr int kOutlineLine = 242;
constexpr uint32_t kParamPickable = 0x10;
constexpr uint32_t kParamHeightSurface = 0x01;
constexpr int kDefaultTileObjects = 20;
constexpr int kTilesInside = 0x40000000;

// Null for a listed object of another kind, such as a building mesh.
CBuilding* AsBuilding(CWorldObject* o) { return dynamic_cast<CBuilding*>(o); }

// Draws one building from its device object; false when a draw failed (the
// error text written and the code stored).
bool DrawBuilding(CBuilding* b, CGraphicsManager* gm) {
  C3DObject* o = b->m_p3DObject;
  // Each roof corner has one cap vertex and each wall four of its own, so 4 corners give 4 + 16 =
  // 20. The caller ensures at least one corner; with none the modulo below would divide by zero.
  const int corners = b->Corners(), count = 5 * corners;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  const bool relative = b->m_bCameraRelative != 0;
  auto fail = [](int code, int line) {
    g_LomixD3DErrorCode = code;
    SetLomixD3DErrorFormat(code, kSource, line, " Could not DrawBuilding");
    return false;
  };
  if (relative) {
    // The points' z is turned as the projection turns it (negated unless
    // the z-flip flag is set) in either terrain engine, the frame the camera
    // position is kept in: left unturned, a building partly out of view
    // would be drawn mirrored about the camera.
    o->AllocateLVertices(count);
    const double* v = b->m_pVertices;
    for (int i = 0; i < b->m_nVertices; ++i) {
      // The camera position is subtracted in double and only the small difference is narrowed to
      // float, so large world coordinates don't lose detail near the camera.
      const float x = float(v[3 * i] - gm->m_CamPos[0]), y = float(v[3 * i + 1] - gm->m_CamPos[1]),
                  z = float(zSign * v[3 * i + 2] - gm->m_CamPos[2]);
      if (i < corners) {
        // A roof corner is shared by the cap, its own wall (slot 0) and the wall before it (slot
        // 1). With 4 corners, corner 0 fills vertices 0, 4 and 17.
        o->SetThreeLVertexCoords(i, corners + 4 * i, corners + 4 * ((i + corners - 1) % corners) + 1, x, y, z);
      } else {
        const int k = i - corners;
        // A base corner belongs to two walls only: slot 3 of its own and slot 2 of the one before.
        // With 4 corners, base corner 0 fills vertices 7 and 18.
        o->SetTwoLVertexCoords(corners + 4 * k + 3, corners + 4 * ((k + corners - 1) % corners) + 2, x, y, z);
      }
    }
    for (int i = 0; i < count; ++i) o->CopyTLtoLVertex(i);
    o->SetLVertexType();
  } else {
    o->SetTLVertexType();
    // The screen vertices carry view depths: mapped once per screen-box pass.
    if (!b->m_bScreenDepthsMapped) {
      for (int i = 0; i < count; ++i) {
        // SetRHW is called while the vertex still holds its view depth; SetZ then overwrites that
        // depth. The flag keeps a second pass from mapping depths that are already mapped.
        o->SetRHW(i);
        o->SetZ(i, float(gm->GetZBufferVal(o->GetZ(i))));
      }
      b->m_bScreenDepthsMapped = true;
    }
  }
  // Every exit after the vertex setup goes through here, so the relative vertices are freed and
  // the object is left in its screen vertex type even when a draw fails.
  auto done = [&](bool ok) {
    if (relative) o->FreeLVertices();
    o->SetTLVertexType();
    return ok;
  };
  // The roof cap: its triangle list, or a fan over the roof corners. An
  // indexed draw switches no projection: the vertices' own is selected first.
  o->SelectProjection();
  int code = b->m_nTriangles > 0 && b->m_pTriangles != nullptr
                 ? o->DrawIndexedPrimitive(kTriangleList, 0, count, b->m_pTriangles, 3 * b->m_nTriangles, 0,
                                           b->m_nMaxIndex)
                 : o->DrawPrimitive(kTriangleFan, 0, corners);
  if (code != 0) return done(fail(code, kCapLine));
  // Six indices per wall make its two triangles.
  if (b->m_nWalls > 0 && b->m_pWallTriangles != nullptr) {
    code = o->DrawIndexedPrimitive(kTriangleList, 0, count, b->m_pWallTriangles, 6 * b->m_nWalls, b->m_nMinWallIndex,
                                   b->m_nMaxWallIndex);
    if (code != 0) return done(fail(code, kWallsLine));
  }
  if (b->m_pEdges != nullptr && b->m_nEdgeIndices > 0 && b->SetRenderOutlineColor(gm)) {
    // The outline colour was set after the first copy, so the relative vertices are copied again
    // before the lines are drawn.
    if (relative)
      for (int i = 0; i < count; ++i) o->CopyTLtoLVertex(i);
    code = o->DrawIndexedPrimitive(kLineList, 0, count, b->m_pEdges, b->m_nEdgeIndices, 0, count - 1);
    if (code != 0) return done(fail(code, kOutlineLine));
  }
  return done(true);
}

}  // namespace

int BuildObj::AddBuilding(CBuilding** out, int n, double* points, const int* wallFlags) {
  // The first half of the points is the roof and the second half the base, so n must be even, and
  // 6 is the least that gives a roof of three corners.
  if (n < 6 || (n & 1) || points == nullptr) return LOMIX_ERR_TOO_FEW_VERTICES;
  double ox = 0, oz = 0;
  PrimitiveWorldOffset(&ox, &oz);
  auto shift = [&](double sign) {
    for (int i = 0; i < n; ++i) points[3 * i] += sign * ox, points[3 * i + 2] += sign * oz;
  };
  shift(1);
  CBuilding* building = nullptr;
  try {
    building = new CBuilding(n, points, wallFlags);
  } catch (...) {
    // The caller's array was shifted in place, so it is put back before the exception travels on.
    shift(-1);
    throw;
  }
  shift(-1);
  if (out != nullptr) *out = building;
  AddBuilding(building, 1);
  return 0;
}

int BuildObj::AddBuilding(CBuilding**, int, double*, int, int*, int*, int*) { return 1; }

void BuildObj::AddBuilding(CPrimitive* building, int global) {
  if (building == nullptr) return;
  // The box is computed before filing because filing outside the global tile goes by it.
  building->GetBoundingBox();
  building->m_nTileFiling = global ? 0 : 1;
  AddPrimitive(building, global);
}

// The cast is unchecked: the object must be a CPrimitive, though it need not be a building.
void BuildObj::AddObject(CWorldObject* object) { AddBuilding(static_cast<CPrimitive*>(object), 1); }

int BuildObj::LoadIntersectBBox(int, tBBoxReturn* box) {
  if (box) box->loaded = 1;
  m_bIntersectLoaded = 0;
  return 0;
}

void BuildObj::RestoreHeights() {
  // No building test or visibility test here: listed meshes get their heights restored too, in
  // every tile.
  for (tTileList* l = m_pObjList; l; l = l->next)
    for (CWorldObject* o = l->first; o; o = o->m_pNext) static_cast<CPrimitive*>(o)->SetHeights(1);
}

int BuildObj::CalculateScreenBox(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  if (gm) {
    const tViewport& v = frame.viewport;
    m_rcScreen[0] = v.x, m_rcScreen[1] = v.y;
    m_rcScreen[2] = v.x + v.width, m_rcScreen[3] = v.y + v.height;
    // Only the buildings in view set the distances (as in PrimObj).
    // Starting from the planes in use would hand them back when no building
    // is in view, and the near plane, taken from the nearest distance, would
    // shrink on every frame.
    double nearD = kNoNearestDistance, farD = 0;
    for (tTileList* l = m_pObjList; l; l = l->next) {
      if (!gm->IsTileVisible(l->tile)) continue;
      for (CWorldObject* o = l->first; o; o = o->m_pNext) {
        CBuilding* b = AsBuilding(o);
        if (!b || !b->m_bShow) continue;
        // Each call can update the shared nearest and farthest distances. Buildings skipped above
        // keep the visible flag they had.
        b->m_bVisible = b->CalculateScreenBox(frame, &nearD, &farD, b->m_p3DObject);
      }
    }
    m_dNearest = nearD;
    m_dFarthest = farD;
  }
  m_bVisible = 1;
  return 0;
}

void BuildObj::DrawPrimitives(const tFrameContext& frame) {
  CRenderDevice* d = frame.device;
  CGraphicsManager* gm = frame.graphics;
  if (!d || !gm) return;
  const tRenderPass pass = frame.pass;
  int code = BeginShapePass(*d, pass);
  code |= d->SetNoTexture();
  g_LomixD3DErrorCode |= code;
  // The code is accumulated, so an error still stored from earlier also stops this pass, even when
  // its own state calls succeeded.
  if (g_LomixD3DErrorCode != 0) {
    SetLomixD3DErrorFormat(g_LomixD3DErrorCode, kSource, kRenderStateLine, " Could not SetRenderState");
    return;
  }
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CBuilding* b = AsBuilding(o);
      if (!b || !b->m_bShow || !b->m_p3DObject || b->Corners() < 1) continue;
      // Black-and-white buildings belong with the terrain's layer.
      const bool bw = b->IsBlackAndWhiteObject(gm) != 0;
      if (!DrawnInPass(pass, bw)) continue;
      // Colours are set before drawing because the camera-relative path copies them from the
      // screen vertices.
      if (!b->SetRenderColors(gm)) continue;
      if (!DrawBuilding(b, gm)) return;
    }
  }
  code = EndShapePass(*d, pass);
  g_LomixD3DErrorCode |= code;
}

CPrimitive* BuildObj::PointOnBuilding(double x, double y, double* distance, int all) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm) return nullptr;
  // The first list may not have a tile yet; it takes the root so that the visibility test below
  // has one to look at.
  if (m_pObjList && !m_pObjList->tile) m_pObjList->tile = gm->m_pTileRoot;
  CBuilding* answer = nullptr;
  double best = 0;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CBuilding* b = AsBuilding(o);
      if (!b || !b->m_bShow || !(all || (b->GetParam() & kParamPickable))) continue;
      double d = 0;
      if (!b->PointOnBuilding(x, y, &d)) continue;
      // The strict comparison keeps the first building found at equal depth: for depths 12, 9 and
      // 9 the second is returned.
      if (!answer || d < best) answer = b, best = d;
    }
  }
  if (answer && distance) *distance = best;
  return answer;
}

int BuildObj::GetHeight(double x, double z, double terrain, double* height, void** hit) {
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!ZXInTile(x, z, l->tile)) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CBuilding* b = AsBuilding(o);
      if (!b || !b->m_bShow || !(b->GetParam() & kParamHeightSurface)) continue;
      double min[3], max[3];
      if (CPrimitive::IsLatLongWorld()) b->GetWorldBoxLatLong(min, max, 0);
      else b->GetWorldBox(min, max, 0);
      // A cheap rejection by the ground rectangle; a point exactly on its edge still goes on to
      // the full test.
      if (x < min[0] || x > max[0] || z < min[2] || z > max[2]) continue;
      double top = max[1];
      // A top below the limit encodes a height above the ground, so the terrain height is added to
      // make it absolute.
      if (top < kGroundRelativeLimit) top = terrain + top + kGroundBase;
      // The roof cap is the surface seen from above: only the roof corners.
      const int kept = b->m_nVertices;
      // The vertex count is cut to the roof corners just for this call and restored after it, as
      // other methods read the base corners too. The qualified call runs the CPrimitive version
      // whatever CBuilding overrides. The loop doesn't stop at a hit, so overlapping buildings are
      // all considered.
      b->m_nVertices = b->Corners();
      b->CPrimitive::GetHeight(x, z, terrain, top, height, hit);
      b->m_nVertices = kept;
    }
  }
  return 0;
}

int BuildObj::GetObjectsInTile(tTile* tile, void*, int flags, int* limit, tWorldObjectArray* out) {
  if (!tile || !out) return 1;
  const int most = limit ? *limit : kDefaultTileObjects;
  // The limit counts what the array already holds: with a limit of 20 and 18 objects present, at
  // most two are added.
  if (out->GetCount() >= most) return 1;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    const tTile* t = l->tile;
    if (!t) continue;
    const int deeper = t->depth - tile->depth;
    // Shifting a deeper tile's x and y right by the depth difference gives its ancestor at the
    // asked depth. For a tile at depth 2 with x 1, y 3, one at depth 4 with x 6, y 13 is inside: 6
    // >> 2 = 1 and 13 >> 2 = 3. The range test on the difference keeps the shift count valid.
    const bool qualifies = t == tile || ((flags & kTilesInside) && deeper >= 0 && deeper < 31 &&
                                         (t->x >> deeper) == tile->x && (t->y >> deeper) == tile->y);
    if (!qualifies) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      // Hidden objects and meshes qualify as well; only the parameter bit decides.
      if (!(o->GetParam() & kParamRefresh)) continue;
      out->Add(o);
      if (out->GetCount() >= most) return 1;
    }
  }
  return 1;
}
