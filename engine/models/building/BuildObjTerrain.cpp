// Buildings in a terrain drawing mode: painted into each decoded terrain
// block (roof outline in the roof colour, and the roof height when asked),
// and picked on a block by their outline.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/models/building/BuildObj.h"
#include "engine/models/building/Building.h"
#include "engine/objects/primitive/DateLineShift.h"
#include "engine/objects/raster/Enlarge.h"
#include "engine/objects/raster/PolyFill.h"
#include "engine/objects/raster/Winding.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"

namespace {

constexpr uint32_t kParamPaintHeights = 0x04;
constexpr uint32_t kParamHeightVariant = 0x08;
constexpr int32_t kBlockElevationFill = 0x20000;
constexpr double kUncomputedHeight = -8000000.0;
// A building whose roof covers more than this many blocks keeps the roof
// height it is first painted with.
constexpr double kLargeBuildingBlocks = 1.5;

// The heights of the block being painted, as they were before painting.
uint16_t g_heightsBefore[kBlockPixels];
uint16_t g_noHeights[kBlockPixels];

// One block's place: its bounds in world x and z, and the mapping of world
// points into its pixels.
struct tBuildingBlock {
  bool latLong = false;
  bool globe = false;  // lat-long with the polygonal engine
  double e = 0, west = 0, south = 0;  // lat-long: span and edges in degrees
  double s = 1;                        // flat: 2^level
  unsigned bx = 0, by = 0;
  double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  double margin = 0;
  tTerrainPaintParams params;

  void Pixel(double x, double z, double* u, double* v) const {
    if (latLong) {
      *u = (x - west) * 64.0 / e;
      *v = (-z - south) * 64.0 / e;
    } else {
      *u = (params.xOffset + params.xScale * x) / s - 64.0 * bx;
      *v = (params.zOffset + params.zScale * z) / s - 64.0 * by;
    }
  }
  // The primitive's extent lies inside the block.
  bool Contains(const CPrimitive* p) const {
    const double* x = p->m_dExtent;
    return x[0] >= minX && x[2] <= maxX && x[1] >= minZ && x[3] <= maxZ;
  }
  bool Misses(const CPrimitive* p) const {
    const double* x = p->m_dExtent;  // min x, min z, max x, max z
    return x[1] > maxZ || x[3] < minZ || x[0] > maxX || x[2] < minX;
  }
};

tBuildingBlock BlockOf(const tTerrainPaintParams& params, const tJPEGCacheBlock& block, int drawingLevel) {
  tBuildingBlock f;
  f.params = params;
  f.latLong = params.latLong;
  f.globe = params.latLong && params.floatHeights;
  f.bx = unsigned(block.x), f.by = unsigned(block.y);
  if (f.latLong) {
    f.e = 360.0 / std::ldexp(1.0, params.levels - block.level + 1);
    f.west = f.bx * f.e - 180;
    f.south = f.by * f.e - 90;
    f.minX = f.west, f.maxX = f.west + f.e;
    // Latitudes run the other way: the block's rows go south, and a
    // building's extent holds its latitudes negated (the primitives' terrain
    // frame, on the surface world and on the globe alike).
    f.minZ = f.south, f.maxZ = f.south + f.e;
    return f;
  }
  f.s = std::ldexp(1.0, block.level);
  f.margin = 1.5 * (std::ldexp(1.0, drawingLevel - block.level) - 1);
  auto world = [&](double pixel, double offset, double scale) { return (pixel * f.s - offset) / scale; };
  const double x0 = world(64.0 * f.bx - 4 * f.margin, params.xOffset, params.xScale);
  const double x1 = world(64.0 * f.bx + 64 + 4 * f.margin, params.xOffset, params.xScale);
  const double z0 = world(64.0 * f.by - 4 * f.margin, params.zOffset, params.zScale);
  const double z1 = world(64.0 * f.by + 64 + 4 * f.margin, params.zOffset, params.zScale);
  f.minX = std::min(x0, x1), f.maxX = std::max(x0, x1), f.minZ = std::min(z0, z1), f.maxZ = std::max(z0, z1);
  return f;
}

// Point i of a building where the block reads it: on the globe its
// geographic vertex (its absolute geographic pair with pivot mode 1, whose
// geographic vertices are metre offsets about the pivot); elsewhere the
// vertex, plus the position with pivot mode 1; a longitude taken across the
// date line by shift.
void PointOf(const tBuildingBlock& f, const CBuilding* b, int i, double shift, double* x, double* z) {
  const bool pivot = b->m_nPivotMode == 1;
  if (f.latLong && f.globe && b->m_pGeoVertices != nullptr) {
    if (pivot && b->m_pGeoAbsVertices != nullptr) {
      *x = b->m_pGeoAbsVertices[2 * i], *z = b->m_pGeoAbsVertices[2 * i + 1];
    } else {
      *x = b->m_pGeoVertices[3 * i], *z = b->m_pGeoVertices[3 * i + 2];
    }
  } else {
    *x = b->m_pVertices[3 * i], *z = b->m_pVertices[3 * i + 2];
    if (pivot) *x += b->m_dPosition[0], *z += b->m_dPosition[2];
  }
  if (shift != 0) *x = CDateLineShift::Moved(*x, shift);
}

// A building whose extent spans more than 180 degrees of longitude crosses
// the date line: for this block its longitudes are taken to the block's side
// (the building itself is left as it is). 0 for the others.
double DateLineShiftOf(const tBuildingBlock& f, const CBuilding* b) {
  return f.latLong && CDateLineShift::Spans(b) ? CDateLineShift::ShiftFor(f.west) : 0.0;
}

// The building misses the block: by its extent, or across the date line by
// the range of its shifted longitudes.
bool MissesBlock(const tBuildingBlock& f, const CBuilding* b, double shift) {
  if (shift == 0) return f.Misses(b);
  const double* e = b->m_dExtent;
  if (e[1] > f.maxZ || e[3] < f.minZ) return true;
  double low = 1e300, high = -1e300;
  for (int i = 0; i < b->m_nVertices; ++i) {
    double x, z;
    PointOf(f, b, i, shift, &x, &z);
    low = std::min(low, x), high = std::max(high, x);
  }
  return low > f.maxX || high < f.minX;
}

// The roof corners of a building in block pixels, in an exactly sized
// polygon (the rasteriser takes its size as the point count).
void RoofInPixels(const tBuildingBlock& f, const CBuilding* b, int count, double shift, PolyLine2D* out) {
  out->SetData(count, 0);
  out->m_nCount = 0;
  for (int i = 0; i < count; ++i) {
    double x, z;
    PointOf(f, b, i, shift, &x, &z);
    double u, v;
    f.Pixel(x, z, &u, &v);
    out->m_pPoints[out->m_nCount++] = {u, v};
  }
  out->m_nSize = count;
}

// The roof height a relative fill wrote, in height units: the ground before
// painting under the first roof corner (taken to the nearest pixel of the
// block) plus the height above it, as the painter clamps it.
double RelativeRoofHeight(const PolyLine2D& roof, int above, bool floats) {
  const int side = floats ? kFloatBlockSide : kBlockSide;
  const double scale = double(side) / kBlockSide;
  auto cell = [&](double p) { return std::clamp(int(std::floor(p * scale)), 0, side - 1); };
  const size_t at = size_t(cell(roof.m_pPoints[0].y) * side + cell(roof.m_pPoints[0].x));
  if (floats) {
    float ground = 0;
    std::memcpy(&ground, reinterpret_cast<const unsigned char*>(g_heightsBefore) + at * sizeof(float), sizeof ground);
    return double(ground) + above;
  }
  return std::clamp(double(g_heightsBefore[at]) + above, 0.0, 65535.0);
}

}  // namespace

int BuildObj::DrawBuildingsOnTerrain(tJPEGCacheBlock* block, int drawingLevel, int, void*, void*, void* colours) {
  return DrawBuildingsOnTerrain(GetTerrainPaintParams(), block, drawingLevel, colours);
}

int BuildObj::DrawBuildingsOnTerrain(const tTerrainPaintParams& params, tJPEGCacheBlock* block, int drawingLevel,
                                     void* colourBlock) {
  if (block == nullptr) return 0;
  const bool floats = params.floatHeights;
  const tBuildingBlock f = BlockOf(params, *block, drawingLevel);
  const double heightScale = floats ? 1.0 : params.heightScale, heightOffset = floats ? 0.0 : params.heightOffset;
  auto* colours = static_cast<uint32_t*>(colourBlock);
  auto* heights = block->heights != nullptr ? reinterpret_cast<uint16_t*>(block->heights) : g_noHeights;
  // 64 x 64 16-bit heights, or 32 x 32 floats with the polygonal engine.
  const size_t heightBytes = floats ? kFloatBlockSide * kFloatBlockSide * sizeof(float) : sizeof g_heightsBefore;
  std::memcpy(g_heightsBefore, heights, heightBytes);
  // An unfiled list takes the object tiles' root, as adding a building does.
  if (m_pObjList && !m_pObjList->tile && g_pGraphicsManager) m_pObjList->tile = g_pGraphicsManager->m_pTileRoot;
  PolyLine2D roof;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CBuilding* b = dynamic_cast<CBuilding*>(o);
      if (!b || !b->m_bShow || b->Corners() < 3) continue;
      const double shift = DateLineShiftOf(f, b);
      if (MissesBlock(f, b, shift)) continue;
      const int corners = b->Corners();
      RoofInPixels(f, b, corners, shift, &roof);
      if (drawingLevel > block->level) {
        const int winding = TriPoly(&roof);
        PolyLine2D offsets(corners, 0);
        offsets.m_nCount = corners;
        for (int i = 0; i < corners; ++i) {
          offsets.m_pPoints[i] = {0, 0};
          EnlargePolygonPoint(i, f.margin, winding, &roof, corners, &offsets);
        }
        for (int i = 0; i < corners; ++i) {
          roof.m_pPoints[i].x += offsets.m_pPoints[i].x;
          roof.m_pPoints[i].y += offsets.m_pPoints[i].y;
        }
      }
      // The height: above the ground for a ground-relative roof, else the
      // roof's absolute height, in the block's height units.
      int mode = kFillHeight, value = 0;
      const bool uncomputed = b->m_dModifyHeight == kUncomputedHeight;
      if (uncomputed && b->m_pGroundOffsets != nullptr && b->m_pGroundOffsets[0] != kAbsoluteHeight) {
        mode = kFillRelative;
        value = static_cast<int>(b->m_pGroundOffsets[0] / heightScale);
      } else {
        if (uncomputed) b->m_dModifyHeight = b->m_pVertices[1];
        value = static_cast<int>((b->m_dModifyHeight - heightOffset) / heightScale);
      }
      const uint32_t param = static_cast<uint32_t>(b->GetParam());
      const bool paintHeights = (param & kParamPaintHeights) || b->m_nDrawingMode == kDrawBuildingPainted;
      const int variant = b->m_nDrawingMode == kDrawBuildingPainted ? kHeightMin
                          : (param & kParamHeightVariant)          ? kHeightMax
                                                                   : kHeightWrite;
      // The roof colour: a building keeps its colours per wall and roof, and
      // its colour setters leave the primitive's fill colour as it was.
      const uint32_t colour = b->m_pBaseColors != nullptr ? b->m_pBaseColors[corners] : b->m_dwFillColor;
      int format = floats ? kHeightFormatFloat : kHeightFormat16;
      // The roof colour is painted also when heights are: the height painter
      // writes heights only, and a building in drawing mode 3 (heights
      // forced) would otherwise never show its colour at all.
      if (colours != nullptr) {
        int none = 0, colourFormat = format;
        DrawClippedPoly(colours, heights, &roof, colour, kFillColour, &none, &colourFormat);
      }
      // A height above the ground is painted only into blocks at their own
      // level: a coarser block's ground under the building is another one.
      // The roof colour above is painted into every level all the same:
      // left out, the building would vanish from the coarser blocks that
      // show it from afar.
      const bool ownLevel = mode != kFillRelative || drawingLevel == block->level;
      if (paintHeights && ownLevel && block->heights != nullptr) {
        const int wrote =
            DrawClippedPoly2(colours, heights, &roof, colour, mode, &value, &format, g_heightsBefore, variant);
        if (format & 2) block->state |= kBlockElevationFill;
        // A building much larger than the block, painted above the ground
        // here, keeps the roof height it got: the blocks painted after this
        // one give it the same flat roof instead of following their ground.
        if (wrote && uncomputed && !f.Contains(b) && std::fabs(roof.Area()) > kLargeBuildingBlocks * kBlockPixels) {
          const double written = mode == kFillRelative ? RelativeRoofHeight(roof, value, floats) : value;
          b->m_dModifyHeight = written * heightScale + heightOffset;
        }
      }
    }
  }
  return 0;
}

CPrimitive* BuildObj::PointOnBuildingOnTerrain(tJPEGCacheBlock* block, int drawingLevel, double x, double z,
                                               void** out) {
  if (block == nullptr) return nullptr;
  return PointOnBuildingOnTerrain(GetTerrainPaintParams(), *block, drawingLevel, x, z, out);
}

CPrimitive* BuildObj::PointOnBuildingOnTerrain(const tTerrainPaintParams& params, const tJPEGCacheBlock& block,
                                               int drawingLevel, double x, double z, void** out) {
  if (out) *out = nullptr;
  CGraphicsManager* gm = g_pGraphicsManager;
  if (m_pObjList && !m_pObjList->tile && gm) m_pObjList->tile = gm->m_pTileRoot;
  const tBuildingBlock f = BlockOf(params, block, drawingLevel);
  double qx, qy;
  f.Pixel(x, z, &qx, &qy);
  const double levelScale = std::ldexp(1.0, drawingLevel - block.level);
  std::vector<stVertex> points;
  PolyLine2D roof;
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (gm && !gm->IsTileVisible(l->tile)) continue;
    CWorldObject* last = l->last;
    for (CWorldObject* o = last; o; o = o->m_pPrev) {
      CBuilding* b = dynamic_cast<CBuilding*>(o);
      if (!b || !b->m_bShow || b->Corners() < 3) continue;
      const double shift = DateLineShiftOf(f, b);
      if (MissesBlock(f, b, shift)) continue;
      const int corners = b->Corners();
      RoofInPixels(f, b, corners, shift, &roof);
      points.resize(size_t(corners) + 1);
      for (int i = 0; i < corners; ++i) points[size_t(i)] = {float(roof.m_pPoints[i].x), float(roof.m_pPoints[i].y), 1};
      points[size_t(corners)] = {float(qx), float(qy), 1};
      const int kept = b->m_nVertices, fill = b->m_nFillMode;
      b->m_nVertices = corners;
      b->m_nFillMode = kFillSolid;
      const double tolerance = f.margin + 1 + std::fabs(b->m_dLineWidth / 2) * levelScale;
      double depth = 0;
      const int hit = b->PointOnPrimitive(points.data(), &depth, corners, tolerance, nullptr);
      b->m_nVertices = kept;
      b->m_nFillMode = fill;
      if (hit) {
        if (out) *out = b;
        return b;
      }
    }
  }
  return nullptr;
}
