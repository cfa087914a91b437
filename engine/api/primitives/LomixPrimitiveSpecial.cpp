/*
 * Adds primitives that cut, reshape or colour the terrain, and manages the colour tables of the
 * gradients. The adding calls follow one path: clear the handle, check counts and coordinates, let
 * a visual object make the primitive, fill in its fields and pass it to LomixPrimitiveFinishAdd.
 * The gradient adder sets its starting values through the same two setters that callers use later.
 * Those setters write only to a primitive that really is a CTerrainGrad.
 */
#include "engine/api/primitives/LomixPrimitiveSpecial.h"

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/terrainmod/TerrainGrad.h"

namespace {

constexpr int kPaintedMode = 1;
constexpr float kHoleOrder = 999;
// Keeps the upper seven bits of the fill colour's alpha.
constexpr uint32_t kGradientAlphaMask = 0xFE000000u;

}  // namespace

int LomixPrimitiveAddTerrainHole(void** handle, int n, double* points, float) {
  LomixPrimitiveClearHandle(handle);
  // Testing the count first also keeps a zero or negative n from reaching the coordinate check.
  if (n < 3) return LOMIX_ERR_POLYGON_TOO_SHORT;
  if (!AllFinite(points, 3LL * n)) return LOMIX_OUT_OF_RANGE;
  PrimObj* painted = LomixPrimitiveVisual(kVisualPaintedPrimitives);
  CPrimitive* made = nullptr;
  if (painted) painted->AddTerrainHole(&made, n, points);
  if (made) {
    made->m_nKind = kPrimTerrainHole;
    // Kind, mode and order are all set before ClipRefresh, so that blocks drawn again find the
    // hole complete.
    made->SetDrawingMode(kPaintedMode);
    made->m_fOrder = kHoleOrder;
    // Terrain already drawn under it is cut only once its blocks are drawn
    // again.
    made->ClipRefresh(kRefreshAfterChange);
  }
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixPrimitiveAddTerrainModification(void** handle, int n, double* vertices, int indexCount,
                                         unsigned short* indices, int mode, int borderCount) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckIndices(n, indexCount, indices, 0, nullptr)) return rc;
  if (!AllFinite(vertices, 3LL * n)) return LOMIX_OUT_OF_RANGE;
  PrimObj* painted = LomixPrimitiveVisual(kVisualPaintedPrimitives);
  CPrimitive* made = nullptr;
  if (painted) painted->AddIndexedVector(&made, n, vertices, indexCount, indices, 0, nullptr);
  // Tested here, not left to LomixPrimitiveFinishAdd, because the lines below write through the
  // pointer.
  if (!made) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  made->m_nKind = kPrimTerrainModification;
  // The record says how the heights are written: an elevation source of the
  // given mode whose leading border vertices follow the terrain.
  auto* record = new CMyDualTexture;
  record->m_pPlug = new CMyPlug;
  record->m_nSourceMode = kGeoSourceElevation;
  record->m_nBlendMode = mode;
  // The caller has to list the border vertices first: with n = 10 and borderCount = 4, vertices 0
  // to 3 follow the terrain and 4 to 9 do not.
  record->m_nGroundVertices = borderCount;
  made->m_pGeoTexture = record;
  made->SetDrawingMode(kPaintedMode);
  made->SetFillMode(kFillSolid);
  // Asked for last, since the redraw depends on the record, the drawing mode and the fill set
  // above.
  made->ClipRefresh(kRefreshAfterChange);
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixPrimitiveAddTerrainVectorGradient(void** handle, int n, double* points, int closed) {
  LomixPrimitiveClearHandle(handle);
  if (const int rc = LomixPrimitiveCheckLine(n, closed)) return rc;
  if (!AllFinite(points, 3LL * n)) return LOMIX_OUT_OF_RANGE;
  PrimObj* prims = LomixPrimitiveVisual(kVisualPrimitives);
  CPrimitive* made = nullptr;
  if (prims) prims->AddVectorTerrainGrad(&made, n, points, closed);
  if (made) {
    // The new primitive is passed as a handle, so both setters look it up and check its class as
    // they would for a caller.
    LomixPrimitiveSetContureInfo(made, 50, 0, 1);
    LomixPrimitiveSetGradient(made, nullptr, 255);
  }
  return LomixPrimitiveFinishAdd(handle, made);
}

int LomixGradientCreate(void** table, const char* text) {
  CPesadu* made = CTerrainGrad::CreatePesadu(text);
  if (table) *table = made;
  return made ? 0 : LOMIX_INSTANCE_IS_NULL;
}

int LomixGradientRelease(void* table) {
  // The cast checks nothing: the pointer must be null or a table from LomixGradientCreate whose
  // reference the caller still holds.
  CTerrainGrad::ReleasePesadu(static_cast<CPesadu*>(table));
  return 0;
}

namespace {

// The terrain gradient behind a handle, or null for any other primitive,
// whose object has no gradient fields to write.
CTerrainGrad* AsGradient(void* handle) { return dynamic_cast<CTerrainGrad*>(LomixPrimitiveFromHandle(handle)); }

}  // namespace

int LomixPrimitiveSetGradient(void* gradient, void* table, unsigned char opacity) {
  if (gradient == nullptr) return LOMIX_INSTANCE_IS_NULL;
  CTerrainGrad* grad = AsGradient(gradient);
  // Null was answered above, so this is a handle that names no live primitive or one of another
  // class.
  if (grad == nullptr) return LOMIX_OUT_OF_RANGE;
  grad->SetPesadu(static_cast<CPesadu*>(table));
  // A fill colour of 0x81336699 becomes 0x80000000. The cleared bits are not kept anywhere here,
  // so a later call with opacity 255 does not bring the colour back; 0 and 255 leave it as it is.
  if (opacity >= 1 && opacity <= 254) grad->m_dwFillColor &= kGradientAlphaMask;
  grad->m_nOpacity = opacity;
  return 0;
}

int LomixPrimitiveSetContureInfo(void* gradient, double interval, double base, int contours) {
  if (gradient == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // Both numbers are tested before the first field is written, so a refused call leaves the
  // gradient's three settings unchanged.
  if (!AllFinite({interval, base})) return LOMIX_OUT_OF_RANGE;
  CTerrainGrad* grad = AsGradient(gradient);
  if (grad == nullptr) return LOMIX_OUT_OF_RANGE;
  grad->m_fIntervalMetres = float(interval);
  grad->m_fOffsetMetres = float(base);
  grad->m_bContours = contours;
  return 0;
}
