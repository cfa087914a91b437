// Painting the terrain-drawn primitives into one decoded terrain block: which
// primitives touch the block and in what order, their outlines in block
// pixels, the fill with each primitive's pixel filler, the widened and dashed
// outlines, terrain modifications, and the flags left on the block for the
// terrain engine.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/geotexture/GeoTexture.h"
#include "engine/objects/geotexture/RasterFillers.h"
#include "engine/objects/primitive/GlobeRing.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/raster/Enlarge.h"
#include "engine/objects/raster/LineDraw.h"
#include "engine/objects/raster/PolyFill.h"
#include "engine/objects/raster/TriangleFill.h"
#include "engine/objects/raster/Winding.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/Tile.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "wximpl/containers/TemplateArray.h"

namespace {

// Level-table entries.
constexpr uint8_t kEntryHidden = 0;
constexpr uint8_t kEntryDrawn = 8;
constexpr uint8_t kEntryTouched = 9;

// Flags the painter leaves in the block's state word.
constexpr int32_t kBlockTouched = 0x10000;
constexpr int32_t kBlockElevationFill = 0x20000;
constexpr int32_t kBlockTilePending = 0x40000;
constexpr int32_t kBlockRasterFill = 0x100000;
constexpr int32_t kBlockRasterFinal = 0x200000;
constexpr int32_t kBlockRasterNotSolid = 0x400000;
constexpr int32_t kBlockHoles = 0x1000000;

constexpr uint32_t kSolidPattern = 0xFFFFFFFFu;

tTerrainPaintParams g_params;

// The work data of the painter (one block at a time).
PolyLine2D inPoly;
int g_inPolySize = 0;
CTemplateArray<CPrimitive*, 1000> g_pPrim2Render;
float g_heightCopy[kFloatBlockSide * kFloatBlockSide];
// Heights for a block that has none: scratch the fillers may write.
uint16_t g_noHeights[kBlockPixels];

// The block being painted.
struct tBlockFrame {
  bool latLong = false;    // the graphics manager's lat-long flag
  bool globe = false;      // lat-long with the polygonal engine
  bool floatHeights = false;
  double west = 0, east = 0, north = 0, south = 0;  // north and south as north' and south'
  double w = 0;          // block width in the primitives' units
  double P = 1;          // 2^level
  double originX = 0, originY = 0;  // finest-level pixels
  int level = 0, drawingLevel = 0;
  unsigned bx = 0, by = 0;
};

int LevelEntry(const CPrimitive* p, int level) {
  if (p->m_pLevelTable == nullptr) return kEntryDrawn;  // no fade: drawn at every level
  if (level < 0 || level >= p->m_nLevelTableSize) return kEntryHidden;
  return p->m_pLevelTable[level];
}

uint32_t PatternOf(const CPrimitive* p) {
  return p->m_pLinePattern != nullptr ? p->m_pLinePattern->pattern : kSolidPattern;
}

// A vertex's own longitude and latitude on a globe.
const double* GeoVertex(const CPrimitive* p, int i, int* stride) {
  if (p->m_nPivotMode == 1 && p->m_pGeoAbsVertices != nullptr) return *stride = 1, p->m_pGeoAbsVertices + 2 * i;
  *stride = 2;
  return (p->m_pGeoVertices != nullptr ? p->m_pGeoVertices : p->m_pVertices) + 3 * i;
}
double GeoLongitude(const CPrimitive* p, int i) {
  int stride = 0;
  return GeoVertex(p, i, &stride)[0];
}
double GeoLatitude(const CPrimitive* p, int i) {
  int stride = 0;
  return GeoVertex(p, i, &stride)[stride];
}

// A shape on a globe as the painter draws it: its longitudes as one
// continuous run (GlobeRing.h), the pole its ring encloses, and the copies
// of it, whole turns apart, that reach the block being painted (a shape
// across the date line reaches blocks on both sides of it through different
// copies). Longitudes wrapped vertex by vertex, or one shift of a whole turn
// per block, would paint a polygon from 175 E to 175 W as its complement and
// give a ring around a pole no fill.
struct tGlobeShape {
  std::vector<double> lon;
  double west = 0, east = 0;   // of the continuous run, widened by half the line width
  double south = 0, north = 0; // latitudes, the enclosed pole's cap included
  int pole = 0;                // +1 north, -1 south, 0 none
  double shift = 0;            // the copy being painted: degrees added to lon
  int copies = 0;
  double shifts[4] = {0, 0, 0, 0};
};
tGlobeShape g_globe;

bool FillsRing(const CPrimitive* p) {
  return p->m_nFillMode >= kFillSolid && p->m_nKind != kPrimArc && p->m_nVertices >= 4;
}

// Reads the shape into g_globe and finds the copies that reach the block
// (west .. east in longitude, north' .. south' the negated latitudes).
void GlobeShape(const tBlockFrame& f, const CPrimitive* p) {
  tGlobeShape& g = g_globe;
  const int n = p->m_nVertices;
  if (g.lon.size() < size_t(n)) g.lon.resize(size_t(n));
  globering::Unwrap(n, [p](int i) { return GeoLongitude(p, i); }, g.lon.data());
  g.pole = FillsRing(p) ? globering::EnclosedPole(n, g.lon.data(), [p](int i) { return GeoLatitude(p, i); },
                                                  GeoLongitude(p, 0), GeoLongitude(p, n - 1))
                        : 0;
  const double half = std::fabs(0.5 * p->m_dLineWidth);
  g.west = g.east = g.lon[0];
  g.south = g.north = GeoLatitude(p, 0);
  for (int i = 1; i < n; ++i) {
    g.west = std::min(g.west, g.lon[size_t(i)]), g.east = std::max(g.east, g.lon[size_t(i)]);
    const double lat = GeoLatitude(p, i);
    g.south = std::min(g.south, lat), g.north = std::max(g.north, lat);
  }
  if (g.pole > 0) g.north = 90;
  if (g.pole < 0) g.south = -90;
  g.west -= half, g.east += half, g.south -= half, g.north += half;
  g.copies = 0;
  g.shift = 0;
  if (-g.north > f.south || f.north > -g.south) return;
  // The run lies within a turn and a half of longitude 0: copies from two
  // turns west to two turns east cover every block.
  for (int k = -2; k <= 2 && g.copies < 4; ++k) {
    const double s = 360.0 * k;
    if (g.west + s <= f.east && g.east + s >= f.west) g.shifts[g.copies++] = s;
  }
}

// The block pixel of a world point.
void ToPixel(const tBlockFrame& f, const CPrimitive* p, int i, double* u, double* v) {
  const bool pivot = p->m_nPivotMode == 1;
  if (f.globe) {
    // The shape's continuous longitudes, moved by the copy's whole turns.
    *u = (g_globe.lon[size_t(i)] + g_globe.shift - f.west) * 64.0 / f.w;
    *v = (-GeoLatitude(p, i) - f.north) * 64.0 / f.w;
    return;
  }
  double x = p->m_pVertices[3 * i], z = p->m_pVertices[3 * i + 2];
  if (pivot) x += p->m_dPosition[0], z += p->m_dPosition[2];
  if (f.latLong) {
    *u = (CutLongitude(x) - f.west) * 64.0 / f.w;
    *v = (-z - f.north) * 64.0 / f.w;
    return;
  }
  *u = (x * g_params.xScale + g_params.xOffset) / f.P - double(f.bx) * 64.0;
  *v = (z * g_params.zScale + g_params.zOffset) / f.P - double(f.by) * 64.0;
}

// The tile list can hold primitives for the block.
bool ListQualifies(const tBlockFrame& f, const tTile* tile) {
  if (tile == nullptr) return true;
  if (f.latLong) {
    const int k = f.level - g_params.levels + tile->depth - 1;
    if (k > 0) return k < 31 && (tile->x >> k) == int(f.bx) && (tile->y >> k) == int(f.by);
    const int s = -k;
    if (s >= 32) return tile->x == 0 && tile->y == 0;
    return unsigned(tile->x) == (f.bx >> s) && unsigned(tile->y) == (f.by >> s);
  }
  if (tile->depth == 0) return true;
  const double minX = tile->corner[0][0], maxX = tile->corner[1][0];
  const double minZ = tile->corner[0][2], maxZ = tile->corner[4][2];
  return !(minZ > f.south || maxZ < f.north || minX > f.east || maxX < f.west);
}

bool ExtentBeyond(const tBlockFrame& f, const CPrimitive* p) {
  const double* e = p->m_dExtent;  // min x, min z, max x, max z
  return e[1] > f.south || f.north > e[3] || e[0] > f.east || f.west > e[2];
}

// On a globe: no copy of the shape reaches the block. Only a shape whose
// extent spans more than half the globe in longitude (one across the date
// line or around a pole) is measured again; the others' extent stands.
bool GlobeBeyond(const tBlockFrame& f, const CPrimitive* p) {
  if (p->m_dExtent[2] - p->m_dExtent[0] <= 180.0) return ExtentBeyond(f, p);
  GlobeShape(f, p);
  return g_globe.copies == 0;
}

bool ExtentStrictlyInside(const tBlockFrame& f, const CPrimitive* p) {
  const double* e = p->m_dExtent;
  return e[0] > f.west && e[2] < f.east && e[1] > f.north && e[3] < f.south;
}

// A point of the block, in block pixels, in the primitives' horizontal
// units: on a lat-long world by the block's longitude and latitude span, on a
// flat world through the extra-data mapping back from finest-level pixels.
void PixelToWorld(const tBlockFrame& f, double col, double row, double* x, double* z) {
  if (f.latLong) {
    *x = col * f.w / 64.0 + f.west;
    *z = -(row * f.w / 64.0 + f.north);
    return;
  }
  *x = ((col + double(f.bx) * 64.0) * f.P - g_params.xOffset) / g_params.xScale;
  *z = ((row + double(f.by) * 64.0) * f.P - g_params.zOffset) / g_params.zScale;
}

// A primitive's line label that waits off screen moves to the middle of the
// segment just drawn (its ends clipped to the block), one metre above the
// ground, turned along the segment; the last segment drawn wins.
void MoveLineLabel(const tBlockFrame& f, CPrimitive* p, double colA, double rowA, double colB, double rowB) {
  CPrimitive* label = p->m_pLabel;
  if (label == nullptr || label->GetVisible() != 0 || !label->m_bShow) return;
  double xA, zA, xB, zB, x, z;
  PixelToWorld(f, colA, rowA, &xA, &zA);
  PixelToWorld(f, colB, rowB, &xB, &zB);
  PixelToWorld(f, (colA + colB) / 2, (rowA + rowB) / 2, &x, &z);
  // Degrees of longitude shrink with the cosine of the latitude.
  const double across = f.latLong ? std::cos(z * M_PI / 180.0) : 1.0;
  const double heading = std::atan2((xA - xB) * across, zB - zA) * 180.0 / M_PI + 90.0;
  label->SetPosition(x, 1.0 - kGroundBase, z);  // ground-relative: 1 m above the ground
  label->SetOrientation(0, heading, 0);
  label->MovedAlongLine();
}

// Grows the outline's storage to n points.
void ReserveOutline(int n) {
  if (n > g_inPolySize) {
    inPoly.SetData(n, 0);
    g_inPolySize = n;
  }
  inPoly.m_nCount = inPoly.m_nSize = n;
}

// The outline's points in use, moved by d pixels along both axes (d 0: as
// they were before the last move, restored exactly).
std::vector<dPoint2D> g_unshifted;
void ShiftOutline(double d) {
  const size_t n = size_t(std::max(inPoly.m_nSize, 0));
  if (d == 0) {
    if (g_unshifted.size() == n) std::copy(g_unshifted.begin(), g_unshifted.end(), inPoly.m_pPoints);
    g_unshifted.clear();
    return;
  }
  g_unshifted.assign(inPoly.m_pPoints, inPoly.m_pPoints + n);
  for (size_t i = 0; i < n; ++i) inPoly.m_pPoints[i].x += d, inPoly.m_pPoints[i].y += d;
}

// One block pixel from the outline (0 when outside the points).
dPoint2D OutlinePoint(int i) { return i >= 0 && i < g_inPolySize ? inPoly.m_pPoints[i] : dPoint2D{0, 0}; }

// Block pixel coordinates put pixel (c, k) at the square c .. c + 1,
// k .. k + 1: the terrain shows the block's pixels so, and the polygon filler
// paints the pixels whose centres lie inside. Lines are drawn through the
// pixels that hold their points, and every test of "near the block" is taken
// around the block's square 0 .. 64, the same margin on every side.
constexpr double kBlockEdge = 64.0;

// A coordinate where the colour fill's scan takes it (see above).
double FillGridPoint(double v) { return std::trunc(2 * (v - 0.5)) / 2 + 0.5; }

// The segment passes through the square lo .. hi in both axes.
bool SegmentCrosses(dPoint2D a, dPoint2D b, double lo, double hi) {
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  return LineIntersect(x0, y0, 0, x1, y1, 0, lo, lo, hi, hi) != 0;
}

}  // namespace

void SetTerrainPaintParams(const tTerrainPaintParams& params) { g_params = params; }
const tTerrainPaintParams& GetTerrainPaintParams() { return g_params; }

int OrderCompare(const void* a, const void* b) {
  const CPrimitive* p = *static_cast<CPrimitive* const*>(a);
  const CPrimitive* q = *static_cast<CPrimitive* const*>(b);
  // The single-precision difference, truncated; an order of 1e300 is an
  // infinite float, and infinite or NaN differences saturate (NaN: equal).
  const float difference = p->m_fOrder - q->m_fOrder;
  return SaturateCast<int>(difference);
}

// ---- The filler of a plain primitive ----

namespace {

// Two records of each kind (which 1 the first, anything else the second), so
// that two primitives' records can be held at once: the colour record, and
// the textured record in its image and raster forms.
tColorDrawParam g_colourRecords[2];
tTextureDrawParam g_imageRecords[2];
tGeoTextureDrawParam g_rasterRecords[2];

int RecordIndex(int which) { return which == 1 ? 0 : 1; }

// The height scale and offset of the block in a cache slot, as the engine
// interface's MPTGetBlockScaleAndOffsetAsDouble gives them: every block keeps
// the database's own heights (scale 1, offset 0). False without a render
// instance.
bool BlockScaleAndOffset(int /*slot*/, double* scale, double* offset) {
  if (g_pMPTRender == nullptr) return false;
  *scale = 1.0;
  *offset = 0.0;
  return true;
}

}  // namespace

tPixelFiller CPrimitive::GetDrawFunc(bool) {
  if (m_pGeoTexture != nullptr && m_pGeoTexture->m_pGetFiller != nullptr)
    if (const tPixelFiller filler = m_pGeoTexture->m_pGetFiller(m_pGeoTexture)) return filler;
  return FillPixel_Color;
}

void* CPrimitive::GetDrawParam(int which) {
  CheckDualTexturePixelSize();
  const int k = RecordIndex(which);
  // A texture record with a filler of its own paints through the textured
  // record: the record, its image's texture and the fill colour. The record
  // follows the filler GetDrawFunc chose: a textured record handed to the
  // colour filler (a record whose source is not ready, or not placed) would
  // be painted with a pointer's bits as its colour.
  CMyDualTexture* record = m_pGeoTexture != nullptr && m_pGeoTexture->m_pRelease != nullptr
                               ? static_cast<CMyDualTexture*>(m_pGeoTexture)
                               : nullptr;
  const tPixelFiller filler = record != nullptr ? record->GetFiller() : nullptr;
  ITexelSurfaces* texture = filler != nullptr ? record->m_pLoadable->GetTexture() : nullptr;
  if (filler == FillPixel_Texture2 || filler == FillPixel_Height2) {
    g_rasterRecords[k] = tGeoTextureDrawParam{nullptr, record, texture, m_dwFillColor};
    return &g_rasterRecords[k];
  }
  if (filler != nullptr) {
    g_imageRecords[k] = tTextureDrawParam{nullptr, record, texture, m_dwFillColor};
    return &g_imageRecords[k];
  }
  g_colourRecords[k] = tColorDrawParam{};
  g_colourRecords[k].colour = m_dwFillColor;
  return &g_colourRecords[k];
}

void* CPrimitive::SetDrawParam(tdTodaySetting* setting, int which) {
  void* r = GetDrawParam(which);
  const int k = RecordIndex(which);
  if (r == &g_rasterRecords[k]) {
    g_rasterRecords[k].setting = setting;
  } else if (r == &g_imageRecords[k]) {
    g_imageRecords[k].setting = setting;
  } else if (r == &g_colourRecords[k] && setting != nullptr) {
    g_colourRecords[k].heightMode = setting->m_nHeightMode;
    g_colourRecords[k].heightValue = setting->m_pHeightValue;
  }
  return r;
}

// ---- Outline tracking ----

int PrimObj::ClipPoints(CPrimitive*, PolyLine2D* outline, double h, int c, int& inside, int& state, int& first,
                        int& last) {
  if (c < 0 || inside < 0 || outline == nullptr) return 1;
  const dPoint2D p = outline->m_pPoints[c], q = outline->m_pPoints[c + 1];
  if (std::trunc(p.x) == std::trunc(q.x) && std::trunc(p.y) == std::trunc(q.y)) {
    if (inside == 0) return 1;
    if (state == 0) --last;
    return 0;
  }
  // Within h of the block's pixel centres (0.5 .. 63.5): a thin line's
  // margin of half a pixel is the block's square itself.
  if (SegmentCrosses(p, q, 0.5 - h, kBlockEdge - 0.5 + h)) {
    if (inside == 0) {
      first = c;
      inside = 1;
    } else if (state != 0) {
      last = c + 1;
      state = 2;
    }
  } else if (inside != 0 && (state == 0 || state == 2)) {
    last = c + 1;
    state = 1;
  }
  return 1;
}

int PrimObj::CheckClipPrimAndBlock(CPrimitive* primitive, PolyLine2D* outline, double h) {
  if (primitive == nullptr || outline == nullptr) return 0;
  const int n = std::min(primitive->m_nVertices, outline->m_nCount);
  for (int i = 0; i + 1 < n; ++i)
    if (SegmentCrosses(outline->m_pPoints[i], outline->m_pPoints[i + 1], -h, kBlockEdge + h)) return 1;
  if (primitive->m_nFillMode >= kFillSolid) {
    // The centres of the block's corner pixels, moved out by the margin.
    const double lo = 0.5 - h, hi = kBlockEdge - 0.5 + h;
    const double corners[4][2] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    for (const auto& c : corners)
      if (outline->IsPointInsidePolygon(c[0], c[1], 1e-10) != 0) return 1;
  }
  return 0;
}

// ---- Terrain modifications ----

int PrimObj::DrawTerrainModification(CPrimitive* p, PolyLine2D& outline, void* heights, int* touched, bool globe) {
  if (p == nullptr || heights == nullptr) return 0;
  auto* destination = static_cast<float*>(heights);
  std::memcpy(g_heightCopy, destination, sizeof g_heightCopy);
  const int mode = p->m_pGeoTexture != nullptr ? p->m_pGeoTexture->m_nBlendMode : 0;
  const int ground = p->m_pGeoTexture != nullptr ? p->m_pGeoTexture->m_nGroundVertices : 0;
  auto corner = [&](PolyLine3D& tri, int i, bool terrain) {
    const dPoint2D pt = i < outline.m_nCount ? outline.m_pPoints[i] : dPoint2D{0, 0};
    double z = 0;
    if (terrain) {
      if (pt.x >= 0 && pt.x <= 63 && pt.y >= 0 && pt.y <= 63) {
        z = g_heightCopy[int(pt.y / 2) * kFloatBlockSide + int(pt.x / 2)];
      } else if (CMPTEngine* engine = CMPTEngine::Current()) {
        _MPTVIEWPOINT at{};
        at.x = globe && p->m_pGeoVertices ? CutLongitude(p->m_pGeoVertices[3 * i]) : p->m_pVertices[3 * i];
        at.y = globe && p->m_pGeoVertices ? p->m_pGeoVertices[3 * i + 2] : p->m_pVertices[3 * i + 2];
        engine->GetHeight(&at, &z, 0, 0, nullptr);
      }
    } else {
      z = globe && p->m_pGeoVertices ? p->m_pGeoVertices[3 * i + 1] : p->m_pVertices[3 * i + 1];
    }
    tri.AddPoint(pt.x, pt.y, z, terrain ? 0 : 1);
  };
  PolyLine3D tri(3, 1);
  auto blend = [&](int a, int b, int c, bool fan) {
    tri.m_nCount = 0;
    corner(tri, a, !fan && a < ground);
    corner(tri, b, !fan && b < ground);
    corner(tri, c, !fan && c < ground);
    DrawClippedTriangle2(g_heightCopy, destination, &tri, mode, touched);
  };
  if (p->m_nTriangles > 0 && p->m_pTriangles != nullptr) {
    for (int t = 0; t < p->m_nTriangles; ++t) {
      const int a = p->m_pTriangles[3 * t], b = p->m_pTriangles[3 * t + 1], c = p->m_pTriangles[3 * t + 2];
      if (a >= p->m_nVertices || b >= p->m_nVertices || c >= p->m_nVertices) continue;
      blend(a, b, c, false);
    }
  } else {
    // The fan's first corner takes its own height too.
    for (int j = 1; j + 1 < outline.m_nCount; ++j) blend(0, j, j + 1, true);
  }
  return 0;
}

// ---- The painter ----

int PrimObj::DrawPrimitivesOnTerrain(tJPEGCacheBlock* block, int drawingLevel, int slot, void* colours,
                                     void* context) {
  return DrawPrimitivesOnTerrain(g_params, block, drawingLevel, slot, colours, context);
}

int PrimObj::DrawPrimitivesOnTerrain(const tTerrainPaintParams& params, tJPEGCacheBlock* block, int drawingLevel,
                                     int slot, void* colourBlock, void*) {
  if (block == nullptr) return 0;
  g_params = params;
  auto* colours = static_cast<uint32_t*>(colourBlock);
  tBlockFrame f;
  f.latLong = params.latLong;
  f.floatHeights = params.floatHeights;
  f.globe = f.latLong && f.floatHeights;
  f.level = block->level;
  f.drawingLevel = drawingLevel;
  f.bx = unsigned(block->x);
  f.by = unsigned(block->y);
  f.P = std::ldexp(1.0, f.level);
  f.originX = double(f.bx) * 64.0 * f.P;
  f.originY = double(f.by) * 64.0 * f.P;
  double heightScale = params.heightScale, heightOffset = params.heightOffset;
  double blockScale = 1, blockOffset = 0;
  if (BlockScaleAndOffset(slot, &blockScale, &blockOffset)) {
    heightOffset = blockOffset * heightScale + heightOffset;
    heightScale *= blockScale;
  }
  if (f.floatHeights) heightScale = 1, heightOffset = 0;
  double margin = 0;
  if (f.latLong) {
    f.w = 360.0 / std::ldexp(1.0, params.levels - f.level + 1);
    f.west = f.bx * f.w - 180;
    f.east = (f.bx + 1) * f.w - 180;
    if (f.west > 180) f.west -= 360;
    if (f.east > 180) f.east -= 360;
    f.north = f.by * f.w - 90;
    f.south = (f.by + 1) * f.w - 90;
  } else {
    const double x0 = (f.originX - params.xOffset) / params.xScale;
    const double x1 = (f.originX + 64 * f.P - params.xOffset) / params.xScale;
    const double z0 = (f.originY - params.zOffset) / params.zScale;
    const double z1 = (f.originY + 64 * f.P - params.zOffset) / params.zScale;
    f.west = std::min(x0, x1), f.east = std::max(x0, x1);
    f.north = std::min(z0, z1), f.south = std::max(z0, z1);
    f.w = f.east - f.west;
    margin = (std::ldexp(1.0, drawingLevel - f.level) - 1) * 1.5 + 0.25;
    f.west -= 4 * margin, f.east += 4 * margin, f.north -= 4 * margin, f.south += 4 * margin;
  }
  if (!(f.w > 0)) return 0;

  // Collection.
  g_pPrim2Render.RemoveAll();
  float running = 0;
  bool sort = false;
  for (tTileList* list = m_pObjList; list != nullptr; list = list->next) {
    if (!ListQualifies(f, list->tile)) continue;
    for (CWorldObject* o = list->first; o != nullptr; o = o->m_pNext) {
      auto* p = static_cast<CPrimitive*>(o);
      const bool elevation = p->IsElevationSourced() != 0;
      if ((colours == nullptr) != elevation) continue;
      p->m_bChanged = 0;
      if (!p->m_bShow || p->m_nVertices <= 0 || p->m_pVertices == nullptr) continue;
      if (LevelEntry(p, f.level) == kEntryHidden) continue;
      if (f.globe ? GlobeBeyond(f, p) : ExtentBeyond(f, p)) continue;
      if ((p->m_fOrder != running && g_pPrim2Render.GetCount() > 0) || running > p->m_fOrder) sort = true;
      running = p->m_fOrder;
      g_pPrim2Render.Add(p);
    }
  }
  const int collected = g_pPrim2Render.GetCount();
  if (collected == 0) return 0;
  if (collected >= 2 && sort)
    std::qsort(g_pPrim2Render.GetData(), size_t(collected), sizeof(CPrimitive*), OrderCompare);

  const bool linesAllowed = f.floatHeights || drawingLevel == f.level;
  bool refined = false;
  int32_t& flags = block->state;
  auto* heights = block->heights != nullptr ? reinterpret_cast<uint16_t*>(block->heights) : g_noHeights;

  for (int k = 0; k < collected; ++k) {
    CPrimitive* p = g_pPrim2Render[k];
    const int entry = LevelEntry(p, f.level);
    if (entry == kEntryTouched && (flags & kBlockTouched)) continue;
    int copies = 1;
    if (f.globe) {
      GlobeShape(f, p);
      copies = g_globe.copies;
    }
    for (int copy = 0; copy < copies; ++copy) {
      if (f.globe) g_globe.shift = g_globe.shifts[copy];
      const int n = p->m_nVertices;
      const double h = p->m_dLineWidth == 0 ? 0.5 : std::max(2.0, std::fabs(p->m_dLineWidth) / (f.w / 64.0));

      // Outline into block pixels, keeping the run that comes near the block.
      const bool cap = f.globe && g_globe.pole != 0;
      ReserveOutline(cap ? n + 2 : n);
      int inside = 0, state = 0, first = 0, last = n - 1;
      if (p->m_nFillMode >= kFillSolid || n <= 2 || PatternOf(p) != kSolidPattern) inside = -1;
      int out = 0;
      for (int i = 0; i < n; ++i) {
        ToPixel(f, p, i, &inPoly.m_pPoints[out].x, &inPoly.m_pPoints[out].y);
        out += ClipPoints(p, &inPoly, h, out - 1, inside, state, first, last);
      }
      if (inside == 0) continue;
      bool colourFill = false;  // the fill painted colour on the half-pixel grid
      if (cap) {
        // A ring around a pole closes over the pole: from its last point to
        // the pole and along the pole back above its first point.
        const double pole = g_globe.pole > 0 ? 90.0 : -90.0;
        const double ends[2] = {g_globe.lon[size_t(n - 1)], g_globe.lon[0]};
        for (int e = 0; e < 2; ++e) {
          inPoly.m_pPoints[n + e].x = (ends[e] + g_globe.shift - f.west) * 64.0 / f.w;
          inPoly.m_pPoints[n + e].y = (-pole - f.north) * 64.0 / f.w;
        }
      }

      if (!(flags & kBlockTouched) && (ExtentStrictlyInside(f, p) || CheckClipPrimAndBlock(p, &inPoly, 0)))
        flags |= kBlockTouched;
      if (entry == kEntryTouched) continue;

      if (p->m_nFillMode >= kFillSolid) {
        if (p->m_nKind == kPrimTerrainModification) {
          if (f.floatHeights) {
            int touched = 0;
            DrawTerrainModification(p, inPoly, block->heights, &touched, f.globe);
            if (touched) flags |= kBlockTouched;
          }
          continue;
        }
        // A ring around a pole keeps its last point (a whole turn from its
        // first) and the two on the pole.
        const int count = cap ? n + 2 : p->m_nKind == kPrimArc ? n : n - 1;
        inPoly.m_nCount = inPoly.m_nSize = std::max(count, 0);
        if (drawingLevel > f.level && !f.floatHeights && count > 0) {
          const int winding = TriPoly(&inPoly);
          PolyLine2D offsets(count, 0);
          offsets.m_nCount = count;
          for (int i = 0; i < count; ++i) {
            offsets.m_pPoints[i] = {0, 0};
            EnlargePolygonPoint(i, margin, winding, &inPoly, count, &offsets);
          }
          for (int i = 0; i < count; ++i) {
            inPoly.m_pPoints[i].x += offsets.m_pPoints[i].x;
            inPoly.m_pPoints[i].y += offsets.m_pPoints[i].y;
          }
          if (p->m_nKind != kPrimArc && n - 1 < g_inPolySize) inPoly.m_pPoints[n - 1] = inPoly.m_pPoints[0];
        }
        tdTodaySetting setting;
        uint16_t heightValue = 0;
        if (p->m_nDrawingMode == 2) {
          double value = 0;
          if (p->m_dModifyHeight != -8000000.0) {
            setting.m_nHeightMode = 1;
          } else if (p->m_pGroundOffsets != nullptr && p->m_pGroundOffsets[0] == kAbsoluteHeight) {
            p->m_dModifyHeight = p->m_pVertices[1] + (p->m_nPivotMode == 1 ? p->m_dPosition[1] : 0);
            setting.m_nHeightMode = 1;
          } else {
            setting.m_nHeightMode = 2;
            value = p->m_pGroundOffsets != nullptr ? p->m_pGroundOffsets[0] / heightScale : 0;
          }
          if (setting.m_nHeightMode == 1) value = (p->m_dModifyHeight - heightOffset) / heightScale;
          // Truncated toward zero to its low 16 bits, taken first by fmod so
          // that a height far outside every integer's range converts safely;
          // a height that is not a number paints 0.
          heightValue = static_cast<uint16_t>(
              static_cast<int64_t>(std::isfinite(value) ? std::fmod(std::trunc(value), 65536.0) : 0.0));
        }
        setting.m_pHeightValue = &heightValue;
        setting.m_dHeightScale = heightScale;
        setting.m_dHeightOffset = heightOffset;
        setting.m_dBlockOriginX = f.originX;
        setting.m_dBlockOriginY = f.originY;
        setting.m_nLevel = f.level;
        if (p->m_pGeoTexture != nullptr && p->IsElevationSourced()) {
          setting.m_dGeoScale = p->m_pGeoTexture->m_dGeoScale;
          setting.m_dGeoOffset = p->m_pGeoTexture->m_dGeoOffset;
        }
        void* param = p->SetDrawParam(&setting, 0);
        const tPixelFiller filler = p->GetDrawFunc(f.floatHeights);
        if (!f.floatHeights) setting.m_dwFlags = kSettingLoadNow;
        if (entry >= kEntryDrawn) setting.m_dwFlags |= kSettingBeyondSource;
        if (p->m_nKind == kPrimTerrainHole && !(flags & kBlockHoles) && colours != nullptr)
          for (int i = 0; i < kBlockPixels; ++i) colours[i] |= 0xFF000000u;
        int filled = 0;
        // The scan fills the pixels whose corner (c, k) lies inside; a colour
        // fill is taken half a pixel up and left so that it covers the
        // pixels whose centres lie inside, as its outline and the terrain's
        // texels do (otherwise the fill reaches half a pixel past its outline
        // to the east and south). Heights stay on the cells' own points.
        const double centre = colours != nullptr && setting.m_nHeightMode == 0 ? 0.5 : 0.0;
        if (filler != nullptr && inPoly.m_nSize >= 3) {
          if (centre != 0) ShiftOutline(-centre);
          DrawClippedPolyParam(colours, heights, &inPoly, param, filler, &filled);
          if (centre != 0) ShiftOutline(0);
          colourFill = centre != 0;
        }
        if (setting.m_nHeightMode == 1) p->m_dModifyHeight = heightValue * heightScale + heightOffset;
        if (setting.m_nHeightMode == 3 && filled) flags |= kBlockHoles;
        if (p->m_pGeoTexture != nullptr && p->m_pGeoTexture->m_pPlug != nullptr &&
            (setting.m_dwFlags & kSettingRasterFill)) {
          filled = 0;
          if (setting.m_dwFlags & kSettingTilePending) {
            // The lock count in the low half stays: the cache still holds it.
            flags = (flags & 0xFFFF) | kBlockTilePending;
            // The pending id the cache asks about: the tile request.
            block->idleFrames = setting.m_nTileRequest;
          }
          if (setting.m_dwFlags & kSettingElevation) flags |= kBlockElevationFill;
          if (!p->IsSolid()) flags |= kBlockRasterNotSolid;
          if (setting.m_dwFlags & kSettingFinal) {
            if (!refined) flags |= kBlockRasterFinal;
          } else {
            flags &= ~kBlockRasterFinal;
          }
          refined = true;
          flags |= kBlockRasterFill;
        }
        if (filled == 1) flags |= kBlockTouched;
      }

      // Outlines.
      if ((p->m_dwOutlineColor >> 24) == 0 || !(p->m_nFillMode == kFillOutline || p->m_nFillMode == kFillWithOutline))
        continue;
      // A block without a colour buffer has nothing to draw lines into.
      if ((PatternOf(p) != kSolidPattern && !linesAllowed) || p->IsElevationSourced() || colours == nullptr) continue;
      uint32_t pattern = PatternOf(p);
      const int points = std::min(n, g_inPolySize);
      for (int e = std::max(first, 0); e < last && e < n - 1; ++e) {
        int a = e, b = e + 1;
        if (p->m_pEdges != nullptr) {
          if (2 * e + 1 >= p->m_nEdgeIndices) break;
          a = p->m_pEdges[2 * e], b = p->m_pEdges[2 * e + 1];
          if (a == b) continue;
        }
        if (a >= points || b >= points) continue;
        dPoint2D pa = OutlinePoint(a), pb = OutlinePoint(b);
        // Over a colour fill the outline runs through the corners where the
        // fill's scan takes them (half pixels, truncated toward zero, of the
        // outline moved half a pixel up and left): the two then share one
        // boundary, and no filled pixel lies outside the outline.
        if (colourFill)
          for (dPoint2D* q : {&pa, &pb}) q->x = FillGridPoint(q->x), q->y = FillGridPoint(q->y);
        // Each end is drawn in the pixel that holds it; clipped to the block's
        // square, an end on its far side (64) falls in the next block and is
        // not drawn here.
        double x0 = pa.x, y0 = pa.y, x1 = pb.x, y1 = pb.y;
        const double sx = x0, sy = y0;
        if (!LineIntersect(x0, y0, 0, x1, y1, 0, 0, 0, kBlockEdge, kBlockEdge)) continue;
        if (p->m_pLinePattern != nullptr) {
          // The dashes keep their phase: the pattern moves on by the pixels
          // clipped off before the start.
          const int s = int(std::max(std::fabs(std::floor(y0) - std::floor(sy)), std::fabs(std::floor(x0) - std::floor(sx)))) % 32;
          if (s != 0) pattern = (pattern << s) | (pattern >> (32 - s));
        }
        if (DrawLineThrough(colours, x0, y0, x1, y1, p->m_dwOutlineColor, pattern))
          flags |= kBlockTouched;
        MoveLineLabel(f, p, x0, y0, x1, y1);
      }
    }
  }
  return 0;
}
