/*
 * Draws a mesh whose faces carry several levels of polygons and can take their image from the
 * terrain's texture blocks. SetVertices and SetIndices store the geometry, CalcNormals gives a
 * face its direction, and CalcSideVisible uses that and the camera distance to hide the face or
 * choose its level. DrawPrimitive then settles the level with CheckDeep, binds a texture and sends
 * the polygons through DrawTexturedPoly. Vertex and polygon marks stop work from being done twice
 * within a draw, and are cleared at its end.
 */
#include "engine/models/mesh/MeshTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/render/visual/FrameContext.h"

namespace {

// Passed with the error text, these tell a refused draw from a refused render state.
constexpr int kLineDrawPoly = 796;
constexpr int kLineTerrainState = 842;
// The terrain engine's request modes: on the polygon's own level and the
// levels climbed to, and once the search reaches the last terrain level.
constexpr int kModeClimbing = int(0xFCBF0B00u);
constexpr int kModeLastLevel = int(0xFFFF0B00u);

// One lookup serves all terrain meshes. While it is null FindBlockTexture answers -1, and polygons
// with a block are skipped in a coloured draw.
tBlockIndexLookup g_BlockIndexLookup = nullptr;

}  // namespace

void CMeshTerrain::SetBlockIndexLookup(tBlockIndexLookup lookup) { g_BlockIndexLookup = lookup; }

CMeshTerrain::~CMeshTerrain() { DestroyMeshTerrain(); }

// m_Blocks and m_Faces hold raw pointers, and clearing them here deletes nothing;
// DestroyMeshTerrain is what frees their objects.
void CMeshTerrain::InitZero() {
  m_nFaces = 0;
  m_Blocks.clear();
  m_Uvs.clear();
  m_UvIndices.clear();
  m_nLevelsUsed = m_nTotalVertices = m_nIndexCount = m_nPolygons = m_nTerrainLevels = 0;
  m_PolyMarks.clear();
  m_VertexMarks.clear();
  m_Faces.clear();
}

int CMeshTerrain::SetVertices(const double* vertices, int count) {
  const int result = SetMeshVertices(this, vertices, count);
  if (result) {
    // The marks get one entry per stored vertex, the range UpdateVertex checks its index against.
    m_nTotalVertices = count;
    m_VertexMarks.assign(size_t(count), 0);
  }
  return result;
}

int CMeshTerrain::SetIndices(const uint16_t* indices, int count) {
  m_nIndexCount = count;
  if (count <= 0 || !indices) return 0;
  delete[] m_pTriangles;
  // The mesh keeps its own copy of the indices, so the caller's array may go away after the call.
  m_pTriangles = new uint16_t[size_t(count)];
  std::memcpy(m_pTriangles, indices, size_t(count) * sizeof(uint16_t));
  m_nTriangles = count / 3;
  return 1;
}

// i is the position of the triangle's first index in m_pTriangles, not a triangle number. The
// normal is (A - B) x (C - B): for A (0,0,0), B (1,0,0) and C (0,1,0) it is (0,0,-1). SetVertices
// and SetIndices must have run.
void CMeshTerrain::CalcNormals(stMeshFace* face, int i) {
  if (!face || !m_pTriangles || i + 2 >= m_nIndexCount) return;
  const double* A = m_pVertices + 3 * m_pTriangles[i];
  const double* B = m_pVertices + 3 * m_pTriangles[i + 1];
  const double* C = m_pVertices + 3 * m_pTriangles[i + 2];
  const CGraphicsManager* gm = g_pGraphicsManager;
  // Swapping two corners turns the normal round; only the local pointers change, not the stored
  // triangle.
  if (gm && gm->m_PolygonalEngine && IsLatLongWorld()) std::swap(A, C);
  const double a[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
  const double c[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
  double n[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2], a[0] * c[1] - a[1] * c[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle without area gets a zero normal, and CalcSideVisible then never counts it as turned
  // away.
  for (int k = 0; k < 3; ++k) face->normal[k] = len > 0 ? n[k] / len : 0;
}

// Tells how far below the number of levels a face is drawn: 1 is the finest level, and larger
// answers are coarser. A D of 2 gives 2, which with 5 levels used means level 3.
int CMeshTerrain::LevelsOff(double D) {
  // D is infinite for a diagonal or a view width of 0, NaN for a camera at
  // distance 0 as well: saturated (NaN as near), so the subtraction from
  // the levels used (a count of levels less at most INT_MAX) cannot overflow.
  return !(D >= 1.25) ? 1 : D < 3.25 ? 2 : D < 6 ? 3 : D < 9 ? 4 : SaturateCast<int>(D);
}

// Sets the level of the faces for camera distance d: -1 for a face turned away, 0 for a coloured
// face or a far mesh, otherwise 1 or more. Only a wish is stored; CheckDeep later fits it to the
// levels that have polygons.
void CMeshTerrain::CalcSideVisible(const CGraphicsManager* gm, double d) {
  if (m_Faces.empty() || !gm) return;
  const double k = gm->m_ViewportWidth * gm->m_InvField;
  const double L = m_dBoxDiagonal;
  // t is the box diagonal as it appears at distance d. At distance 0 a huge value stands in for
  // the division, so the mesh cannot count as far.
  const double t = d > 0 ? k * L / d : 1e300;
  const bool far = t < 10 && d > 3000;
  const bool globe = gm->m_PolygonalEngine && IsLatLongWorld(gm);
  // On a globe the vertices are used without the mesh position; elsewhere it is added to them.
  const double O[3] = {globe ? 0 : m_dPosition[0], globe ? 0 : m_dPosition[1], globe ? 0 : m_dPosition[2]};
  for (stMeshFace* f : m_Faces) {
    if (f->state == kFaceSkipped || f->levels.empty() || !f->levels[0] || f->levels[0]->firstIndex < 0) continue;
    const double* Q = m_pVertices + 3 * m_pTriangles[f->levels[0]->firstIndex];
    double w[3] = {gm->m_CamPos[0] - (O[0] + Q[0]), gm->m_CamPos[1] - (O[1] + Q[1]),
                   gm->m_CamPos[2] - (O[2] + Q[2])};
    const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (len > 0)
      for (double& x : w) x /= len;
    // w points from the face's first vertex to the camera. A negative product with the normal
    // means that the camera is behind the face.
    if (-(w[0] * f->normal[0] + w[1] * f->normal[1] + w[2] * f->normal[2]) > 0) {
      f->level = -1;
    } else if (far || f->state == kFaceColour) {
      f->level = 0;
    } else {
      const double D = std::log(d * 256 / L / k) / 0.3010299956639812;
      int level = m_nLevelsUsed - LevelsOff(D);
      if (m_nLevelsUsed != 0) level = std::min(level, m_nLevelsUsed - 1);
      // Level 0 is kept for the cases above, so a level that falls to 0 or below is raised to 1.
      f->level = std::max(level, 1);
    }
  }
}

// Steps down from the wanted level to the nearest one that has polygons: with lists at 0 and 2
// only, a wish for 3 gives 2 and a wish for 1 gives 0. The result is -1 for a hidden face or one
// without polygons.
int CMeshTerrain::CheckDeep(stMeshFace* face) {
  int level = face->level;
  if (level == -1) return -1;
  if (m_nLevelsUsed != 0) level = std::min(level, m_nLevelsUsed - 1);
  while (level > 0 && (size_t(level) >= face->levels.size() || !face->levels[size_t(level)])) --level;
  // The settled level is written back because DrawPrimitive compares it when another face shares a
  // block with this one.
  face->level = level;
  if (face->levels.empty() || size_t(level) >= face->levels.size() || !face->levels[size_t(level)]) return -1;
  return level;
}

// Each climb halves the block position and goes up one level: block (5,3) on level 0 is followed
// by (2,1) on level 1 and (1,0) on level 2. The arguments change only when a texture is found, and
// then name the block it belongs to. A lookup error ends the search at once with -1.
int CMeshTerrain::FindBlockTexture(int* x, int* y, int* level) {
  if (!g_BlockIndexLookup) return -1;
  int bx = *x, by = *y, l = *level;
  // The polygon's own block is asked for whatever its level; the search
  // climbs only while the level stays below the terrain's level count.
  do {
    // The last-level mode is used only after climbing; a polygon whose own block lies on the last
    // level is still asked for in the climbing mode.
    const int mode = l == m_nTerrainLevels - 1 && l != *level ? kModeLastLevel : kModeClimbing;
    int index = -1;
    if (g_BlockIndexLookup(unsigned(bx) * 64, unsigned(by) * 64, l, mode, nullptr, &index) != 0) return -1;
    if (index != -1) {
      *x = bx, *y = by, *level = l;
      return index;
    }
    bx /= 2, by /= 2, ++l;
  } while (l < m_nTerrainLevels);
  return -1;
}

int CMeshTerrain::CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* rect) {
  const int visible = CPrimitive::CalculateScreenBox(frame, nearD, farD, rect);
  if (visible) CalcSideVisible(frame.graphics, m_dDistFromCamera);
  return visible;
}

// The base method works on m_nVertices, so the count is raised for the call to take in all stored
// vertices and put back afterwards.
int CMeshTerrain::SetHeights(const CGraphicsManager* gm, int level) {
  const int saved = m_nVertices;
  m_nVertices = std::max(m_nTotalVertices, saved);
  const int result = CPrimitive::SetHeights(gm, level);
  m_nVertices = saved;
  return result;
}

// The requested mode is ignored: this mesh is always filled solid.
int CMeshTerrain::SetFillMode(int) {
  m_nFillMode = kFillSolid;
  return 0;
}

// Gives the first face texture still queued, or null when none is waiting.
CLomixLoadable* CMeshTerrain::GetLoadable() {
  for (stMeshFace* f : m_Faces)
    if (f->texture && f->texture->GetLoadState() == LOAD_STATE_QUEUED) return f->texture;
  return nullptr;
}

// Adapts the texture coordinates when a composite's image turns out to fill a different part of
// its texture than the faces were laid out for. Going from a scale of 0.5 to 0.75 multiplies the
// stored coordinates by 1.5. Without a texture the new scales are 1.
int CMeshTerrain::Refresh(CLomixLoadable* loadable) {
  if (!loadable || loadable->GetKind() != LOADABLE_COMPOSITE) return 0;
  auto* composite = static_cast<Anim3DType*>(loadable);
  double u0 = 0, su = 1, v0 = 0, sv = 1, w = 0, h = 0;
  if (CLomixTexture* t = composite->Texture(0)) t->GetUV(0, 0, &u0, &su, &v0, &sv, &w, &h);
  std::vector<bool> done;
  for (stMeshFace* f : m_Faces) {
    if (f->texture != loadable || (su == f->uScale && sv == f->vScale)) continue;
    // The old scales are divisors below, so a face whose scale is zero, negative or NaN is passed
    // over.
    if (!(f->uScale > 0 && f->vScale > 0)) continue;
    done.assign(m_Uvs.size() / 2, false);
    for (int level = 1; level < m_nLevelsUsed && size_t(level) < f->levels.size(); ++level)
      for (stPoly* p = f->levels[size_t(level)]; p; p = p->next) {
        if (p->uvOffset < 0) continue;
        for (int i = 0; i < p->indexCount; ++i) {
          const size_t at = size_t(p->uvOffset) + size_t(i);
          if (at >= m_UvIndices.size()) continue;
          const size_t pair = m_UvIndices[at];
          // A pair that several corners name is rescaled once, and by the
          // change from the scale it was laid with: scaling it again for
          // every corner, or by the whole new scale on top of the old one,
          // would shrink the image on the face.
          if (pair >= done.size() || done[pair]) continue;
          done[pair] = true;
          m_Uvs[2 * pair] *= su / f->uScale;
          m_Uvs[2 * pair + 1] *= sv / f->vScale;
        }
      }
    // Storing the new scale makes a second call with the same texture do nothing.
    f->uScale = su, f->vScale = sv;
  }
  return 0;
}

// Brings one vertex of the shared m_p3DObject up to date, at most once per draw thanks to its
// mark. In camera-relative mode the plain coordinates are stored; otherwise the vertex is moved by
// the pivot where needed and projected to the screen.
void CMeshTerrain::UpdateVertex(CGraphicsManager* gm, int i) {
  if (i < 0 || i >= m_nTotalVertices || !gm || !m_p3DObject || m_VertexMarks[size_t(i)]) return;
  const double* V = m_pVertices + 3 * i;
  if (m_bCameraRelative) {
    m_p3DObject->SetCoord(i, float(V[0]), float(V[1]), float(V[2]));
  } else {
    const bool offset = m_nPivotMode == 1 && !(gm->m_PolygonalEngine && IsLatLongWorld(gm));
    const double x = V[0] + (offset ? m_dPosition[0] : 0), y = V[1] + (offset ? m_dPosition[1] : 0),
                 z = V[2] + (offset ? m_dPosition[2] : 0);
    double sx = 0, sy = 0, depth = 0;
    gm->TransformVertex(x, y, gm->m_LeftHanded ? z : -z, &sx, &sy, &depth, nullptr);
    // A vertex that is not in front of the camera keeps its earlier coordinates and stays
    // unmarked.
    if (!(depth > 0)) return;
    m_p3DObject->SetCoord(i, float(sx), float(sy), float(depth));
  }
  // The depth stored by SetCoord is read back and replaced by its z-buffer value, so SetCoord has
  // to come first.
  m_p3DObject->SetZ(i, float(gm->GetZBufferVal(m_p3DObject->GetZ(i))));
  m_p3DObject->SetRHW(i);
  m_VertexMarks[size_t(i)] = 1;
}

// Copies the polygon's corners from the shared m_p3DObject into the face's own object and draws
// them with the texture already bound. poly->number must lie within m_PolyMarks, which
// DrawPrimitive tests beforehand. An answer of 1 also covers a polygon with nothing to draw; 0
// means the draw was refused, and the polygon then stays unmarked.
int CMeshTerrain::DrawTexturedPoly(CGraphicsManager* gm, stPoly* poly, int bx, int by, int level) {
  stMeshFace* face = poly->face;
  if (!gm || m_PolyMarks[poly->number] || !face || !face->object || poly->firstIndex < 0) return 1;
  C3DObject* o = face->object;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  const bool offset = m_nPivotMode == 1 && !IsLatLongWorld(gm);
  // Over see-through terrain the faces are drawn white.
  const bool blackAndWhite = IsBlackAndWhiteObject(gm) != 0;
  const uint32_t faceColour = face->colour | 0xFF000000u;
  // The colour of vertex 0 stands for the whole polygon when the colours are put back after a
  // white draw.
  const uint32_t ownColour = o->GetColor(0);
  if (m_bCameraRelative) {
    o->AllocateLVertices(poly->indexCount);
    o->SetLVertexType();
  } else {
    o->SetTLVertexType();
  }
  for (int i = 0; i < poly->indexCount; ++i) {
    const int v = m_pTriangles[poly->firstIndex + i];
    UpdateVertex(gm, v);
    o->CopyTLVertexXYZRHW(m_p3DObject, v, i);
    float u = 0, w = 0;
    if (poly->uvOffset >= 0 && size_t(poly->uvOffset + i) < m_UvIndices.size()) {
      const size_t pair = m_UvIndices[size_t(poly->uvOffset + i)];
      double pu = pair * 2 + 1 < m_Uvs.size() ? m_Uvs[2 * pair] : 0;
      double pv = pair * 2 + 1 < m_Uvs.size() ? m_Uvs[2 * pair + 1] : 0;
      if (poly->block) {
        // A block spans 2^(level + 6) units, 64 on level 0. The position inside it is mapped to
        // 1/128 up to 127/128, which keeps it off the texture's edges: 80 in block 1 on level 0 is
        // a quarter of the way and becomes 0.2539. bx, by and level must be those of the block
        // FindBlockTexture found, not the polygon's own.
        const double s = std::ldexp(1.0, level + 6);
        pu = (pu - bx * s) / s * 63 / 64 + 1.0 / 128;
        pv = (pv - by * s) / s * 63 / 64 + 1.0 / 128;
      }
      u = float(pu), w = float(pv);
      if (m_bCameraRelative) o->SetLVertexUV(i, u, w);
      else o->SetUV(i, u, w);
    }
    if (m_bCameraRelative) {
      const double* V = m_pVertices + 3 * v;
      const double x = V[0] + (offset ? m_dPosition[0] : 0), y = V[1] + (offset ? m_dPosition[1] : 0),
                   z = V[2] + (offset ? m_dPosition[2] : 0);
      o->SetLVertexColor(i, blackAndWhite ? FixColor(faceColour) : faceColour);
      // The camera's z is in the device's frame, already flipped: only the
      // vertex's z is flipped (flipping the difference would move the mesh
      // by twice the camera's z on a flat world without the z-flip flag).
      o->SetLVertexCoord(i, float(x - gm->m_CamPos[0]), float(y - gm->m_CamPos[1]),
                         float(zSign * z - gm->m_CamPos[2]));
    }
  }
  // Over see-through terrain the face is white whichever vertices the
  // screen-box pass chose: the screen vertices are whitened for the draw
  // too, or the same building would change colour as the camera nears it.
  if (blackAndWhite && !m_bCameraRelative) o->SetColorAll(poly->indexCount, FixColor(faceColour));
  const int code = o->DrawPrimitive(kTriangleList, 0, poly->indexCount);
  if (blackAndWhite && !m_bCameraRelative) o->SetColorAll(poly->indexCount, ownColour);
  // The temporary vertices are given back before the result is looked at, so a refused draw does
  // not keep them.
  if (m_bCameraRelative) {
    o->FreeLVertices();
    o->SetTLVertexType();
  }
  if (code != 0) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshSource, kLineDrawPoly, " Could not DrawPrimitive");
    return 0;
  }
  m_PolyMarks[poly->number] = 1;
  return 1;
}

// Walks the faces and draws the polygons of their settled level, grouped by block texture to save
// bindings. Refused states and draws are only recorded: the answer is 1 in any case.
int CMeshTerrain::DrawPrimitive(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* device = frame.device;
  if (!m_bVisible || !device || !gm) return 1;
  // Marking the first m_nVertices vertices makes UpdateVertex leave them as they are, so it
  // transforms only those above that count. In camera-relative mode nothing is marked ahead.
  if (!m_bCameraRelative)
    for (int i = 0; i < m_nVertices && size_t(i) < m_VertexMarks.size(); ++i) m_VertexMarks[size_t(i)] = 1;
  if (m_Faces.empty() || !SetVerticesColorAndZ(gm)) return 1;
  // The faces' levels for this frame's camera distance, chosen again here:
  // a draw may come without the screen-box pass before it.
  CalcSideVisible(gm, m_dDistFromCamera);
  m_PolyMarks.resize(size_t(std::max(m_nPolygons, 0)), 0);
  // A state the device refuses is recorded as the last model error; every
  // state is still set and the faces are drawn all the same.
  auto record = [](int refused) {
    if (refused != 0)
      SetLomixD3DErrorFormat(LOMIX_ERR_MODEL_NOT_LOADED, kMeshSource, kLineTerrainState, " Could not SetRenderState");
  };
  int refused = device->DisableColorKey();
  refused |= device->SetTexBlendModulate();
  refused |= device->SetTexAddressUVWrap();
  refused |= device->SetNoTexture();
  record(refused);
  CTextureManager* textures = device->GetTextureManager();
  // Over see-through terrain no texture is bound and no block is looked up; the faces are drawn
  // plain.
  const bool colour = !IsBlackAndWhiteObject(gm);
  for (stMeshFace* f : m_Faces) {
    if (f->state == kFaceSkipped) continue;
    const int level = CheckDeep(f);
    if (level < 0) continue;
    for (stPoly* p = f->levels[size_t(level)]; p; p = p->next) {
      if (p->number >= m_PolyMarks.size() || m_PolyMarks[p->number]) continue;
      int bx = 0, by = 0, bl = 0;
      if (colour && p->block) {
        bx = p->block->x, by = p->block->y, bl = p->block->level;
        const int texture = FindBlockTexture(&bx, &by, &bl);
        // No texture was found for this block, so the polygon is left out of this draw.
        if (texture == -1) continue;
        if (textures) textures->BindTexture(1, texture);
      } else if (colour && f->texture && f->texture->GetLoadState() != LOAD_STATE_QUEUED &&
                 f->texture->GetKind() == LOADABLE_COMPOSITE) {
        if (CLomixTexture* t = static_cast<Anim3DType*>(f->texture)->Texture(0)) t->SetTexture(0);
      } else {
        // Also reached while a face's texture is still queued: the face shows its colour until the
        // image is there.
        device->SetNoTexture();
      }
      // The polygons sharing this block texture follow while it is bound.
      for (stPoly* q = p; q; q = q->nextSameBlock) {
        if (q->number >= m_PolyMarks.size() || m_PolyMarks[q->number]) continue;
        // Another face's polygon joins this group only when that face is at the same level;
        // otherwise it is left for its own face's turn.
        if (q != p && (!q->face || q->face->level != level || q->face->level < 0)) continue;
        // Once the parent has been drawn in this pass, the child is left out.
        if (q->parent && q->parent->number < m_PolyMarks.size() && m_PolyMarks[q->parent->number]) continue;
        DrawTexturedPoly(gm, q, bx, by, bl);
      }
    }
  }
  refused = device->EnableColorKey();
  refused |= device->SetTexBlendDecal();
  refused |= device->SetNoTexture();
  record(refused);
  // The marks hold for one draw only; left standing, they would make the next draw skip these
  // polygons and keep old vertex positions.
  std::fill(m_VertexMarks.begin(), m_VertexMarks.end(), 0);
  std::fill(m_PolyMarks.begin(), m_PolyMarks.end(), 0);
  return 1;
}

// Frees the blocks, the faces and what the faces own. The arrays end up empty, so the destructor
// can call this again after an earlier call.
void CMeshTerrain::DestroyMeshTerrain() {
  for (stCoord* c : m_Blocks) delete c;
  m_Blocks.clear();
  m_Uvs.clear();
  m_UvIndices.clear();
  CRenderDevice* device = g_pGraphicsManager ? g_pGraphicsManager->m_pRenderDevice : nullptr;
  for (auto it = m_Faces.rbegin(); it != m_Faces.rend(); ++it) {
    stMeshFace* f = *it;
    // The texture is shared through the registry, so it is released, not deleted, and only if the
    // registry still knows it.
    if (f->texture && m_pTextureTypes && m_pTextureTypes->Find(f->texture)) m_pTextureTypes->Release(f->texture);
    f->texture = nullptr;
    if (f->object) {
      f->object->FreeLVertices();
      // With a device the object is handed to it for removal; it is deleted directly only when
      // there is none.
      if (device) device->Remove3DObject(f->object);
      else delete f->object;
    }
    // Polygons are owned through the next links of their level's list. The nextSameBlock and
    // parent links only refer to them and must not be followed here, or a polygon could be deleted
    // twice.
    for (stPoly* list : f->levels)
      for (stPoly* p = list; p;) {
        stPoly* next = p->next;
        delete p;
        p = next;
      }
    delete f;
  }
  m_Faces.clear();
  m_PolyMarks.clear();
  m_VertexMarks.clear();
}
