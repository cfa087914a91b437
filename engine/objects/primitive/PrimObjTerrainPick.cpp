// Picking terrain-drawn primitives: the ground point and the outlines are
// taken into the pixels of one terrain block as the terrain painter maps
// them, and the common hit test runs there.
#include <algorithm>
#include <cmath>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/DateLineShift.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/raster/BlockRaster.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "wximpl/containers/TemplateArray.h"

namespace {

constexpr uint8_t kLevelSkipped = 0;
constexpr uint8_t kLevelTouchedOnly = 9;
constexpr uint32_t kParamNotPickedOnTerrain = 0x200;

// The work data of the terrain pick (one pick at a time): the primitives
// hit, and the outline in block pixels with the ground point after it.
CTemplateArray<CPrimitive*, 1000> g_pPrim2Pick;
CTemplateArray<stVertex, 100> g_vec;

// The block's rectangle in the primitives' horizontal units (north and south
// as the painter keeps them) and its pixel mapping.
struct tBlockFrame {
  double west, east, north, south, width;
  bool latLong;
  double scale;  // 2^level: finest pixels a block pixel (flat world)
  int originX, originY;
  tExtraDataMapping mapping;

  // Block pixels of a point: x, z as longitude and latitude on a lat-long
  // world.
  stVertex Pixel(double x, double z) const {
    if (latLong)
      return {static_cast<float>((x - west) * kBlockSide / width),
              static_cast<float>((-z - north) * kBlockSide / width), 1};
    return {static_cast<float>((x * mapping.xScale + mapping.xOffset) / scale - originX),
            static_cast<float>((z * mapping.zScale + mapping.zOffset) / scale - originY), 1};
  }
};

tBlockFrame FrameOf(const tExtraDataMapping& m, const tJPEGCacheBlock& block, int drawingLevel, double* margin) {
  tBlockFrame f{};
  f.mapping = m;
  f.latLong = CPrimitive::IsLatLongWorld();
  f.scale = std::ldexp(1.0, block.level);
  f.originX = block.x * kBlockSide;
  f.originY = block.y * kBlockSide;
  *margin = 0;
  if (f.latLong) {
    f.width = 360.0 / std::ldexp(1.0, m.levels - block.level + 1);
    f.west = block.x * f.width - 180;
    f.east = (block.x + 1) * f.width - 180;
    if (f.west > 180) f.west -= 360;
    if (f.east > 180) f.east -= 360;
    f.north = block.y * f.width - 90;
    f.south = (block.y + 1) * f.width - 90;
    return f;
  }
  const double p0x = block.x * kBlockSide * f.scale, p1x = (block.x + 1) * kBlockSide * f.scale;
  const double p0z = block.y * kBlockSide * f.scale, p1z = (block.y + 1) * kBlockSide * f.scale;
  const double x0 = (p0x - m.xOffset) / m.xScale, x1 = (p1x - m.xOffset) / m.xScale;
  const double z0 = (p0z - m.zOffset) / m.zScale, z1 = (p1z - m.zOffset) / m.zScale;
  f.west = std::min(x0, x1), f.east = std::max(x0, x1);
  f.north = std::min(z0, z1), f.south = std::max(z0, z1);
  f.width = f.east - f.west;
  // Blocks painted from a finer level are widened so that neighbours meet.
  *margin = (std::ldexp(1.0, drawingLevel - block.level) - 1) * 1.5;
  f.west -= 4 * *margin, f.east += 4 * *margin, f.north -= 4 * *margin, f.south += 4 * *margin;
  return f;
}


}  // namespace

CPrimitive* PrimObj::PointOnPrimitiveOnTerrain(tJPEGCacheBlock* block, int drawingLevel, double x, double z,
                                              double* distance, stVertex* hit) {
  CMPTEngine* engine = CMPTEngine::Current();
  tExtraDataMapping m;
  if (!block || !engine ||
      engine->GetExtraDataParams(&m.xOffset, &m.xScale, &m.zOffset, &m.zScale, nullptr, nullptr, nullptr) != 0)
    return nullptr;
  double pixelSize = 0;
  PrimitiveExtraDataLevels(&pixelSize, &m.levels);
  return PointOnPrimitiveOnTerrain(m, *block, drawingLevel, x, z, distance, hit);
}

CPrimitive* PrimObj::PointOnPrimitiveOnTerrain(const tExtraDataMapping& mapping, const tJPEGCacheBlock& block,
                                              int drawingLevel, double x, double z, double* distance,
                                              stVertex* hit) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm || mapping.xScale == 0 || mapping.zScale == 0) return nullptr;
  double margin = 0;
  const tBlockFrame f = FrameOf(mapping, block, drawingLevel, &margin);
  if (!(f.width > 0)) return nullptr;
  const bool wantPoint = hit && hit->z == -1;
  g_pPrim2Pick.RemoveAll();
  bool sort = false;
  float running = 0;
  double scratch = 0;
  double* out = distance ? distance : &scratch;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    // From the last to the first: the order in which they lie on top of each
    // other once painted.
    for (CWorldObject* o = l->last; o; o = o->m_pPrev) {
      CPrimitive* p = static_cast<CPrimitive*>(o);
      if (p->m_pLevelTable && block.level >= 0 && block.level < p->m_nLevelTableSize) {
        const uint8_t entry = p->m_pLevelTable[block.level];
        if (entry == kLevelSkipped || entry == kLevelTouchedOnly) continue;
      }
      if (!p->m_bShow || (p->GetParam() & kParamNotPickedOnTerrain) || p->m_nVertices <= 0) continue;
      const double* e = p->m_dExtent;  // min x, min z, max x, max z
      if (e[1] > f.south || f.north > e[3]) continue;
      // A primitive across the date line is taken to the block's side of it
      // for the test instead of being judged by its extent in x.
      const bool globe = f.latLong && gm->m_PolygonalEngine;
      if (!(globe && CDateLineShift::Spans(p)) && (e[0] > f.east || f.west > e[2])) continue;
      const CDateLineShift dateLine(globe, f.west, p);
      const int n = p->m_nVertices;
      // Grown to n + 1 points: the ground point goes last.
      g_vec.Set(n, f.Pixel(x, z));
      stVertex* points = g_vec.GetData();
      const bool offset = p->m_nPivotMode == 1;
      for (int i = 0; i < n; ++i) {
        double vx, vz;
        if (f.latLong && gm->m_PolygonalEngine && p->m_pGeoVertices) {
          const bool abs = offset && p->m_pGeoAbsVertices;
          vx = abs ? p->m_pGeoAbsVertices[2 * i] : p->m_pGeoVertices[3 * i];
          vz = abs ? p->m_pGeoAbsVertices[2 * i + 1] : p->m_pGeoVertices[3 * i + 2];
        } else {
          vx = p->m_pVertices[3 * i] + (offset ? p->m_dPosition[0] : 0);
          vz = p->m_pVertices[3 * i + 2] + (offset ? p->m_dPosition[2] : 0);
        }
        points[i] = f.Pixel(vx, vz);
      }
      const double tolerance = margin + 1 + std::fabs(p->m_dLineWidth) / (f.width / kBlockSide) / 2;
      // A filled primitive is tested by its triangles, which drawing it in
      // 3D makes; one only ever painted into the terrain has none yet.
      if (p->m_nFillMode > 0 && p->m_nTriangles < 0) p->CheckConvex(0);
      stVertex h = {0, 0, wantPoint ? -1.0f : 0.0f};
      if (!p->PointOnPrimitive(points, out, n, tolerance, hit ? &h : nullptr)) continue;
      if (hit) *hit = h;
      if ((p->m_fOrder != running && g_pPrim2Pick.GetCount() > 0) || running > p->m_fOrder) sort = true;
      running = p->m_fOrder;
      g_pPrim2Pick.Add(p);
    }
  }
  const int hits = g_pPrim2Pick.GetCount();
  if (hits == 0) return nullptr;
  CPrimitive** picked = g_pPrim2Pick.GetData();
  if (!sort) return picked[0];
  // Hits of orders less than 1 apart keep the order they were found in.
  std::stable_sort(picked, picked + hits, [](CPrimitive* a, CPrimitive* b) { return OrderCompare(&a, &b) < 0; });
  return picked[hits - 1];
}
