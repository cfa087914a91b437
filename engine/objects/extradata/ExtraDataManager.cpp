/*
 * Links the streamed terrain blocks with what is drawn on them. Each decoded block that arrives is
 * filed in the block tree, then painted with primitives, then handed to the buildings. A pick goes
 * the other way: from a point to the tree node under it, then to the painter, and to the buildings
 * if no primitive is hit. Both directions depend on the mapping numbers from SetExtraDataParams.
 * InitLabel stands apart and turns a layer's text style into a label description.
 */
#include "engine/objects/extradata/ExtraDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/lomix/Lomix.h"
#include "engine/objects/extradata/ExtraDataTextStyle.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/streaming/extradata/ExtraDataLayer.h"
#include "engine/streaming/extradata/ExtraDataLayerManager.h"
#include "wximpl/util/Win32Util.h"

namespace {
// Only a pointer is kept: setting another manager does not delete the former one.
CExtraDataManager* g_pExtraDataManager = nullptr;
}  // namespace

CExtraDataManager* GetExtraDataManager() { return g_pExtraDataManager; }
void SetExtraDataManager(CExtraDataManager* manager) { g_pExtraDataManager = manager; }

CExtraDataManager::~CExtraDataManager() { CExtraDataManager::ClearExtraData(); }

void CExtraDataManager::ClearExtraData() {
  delete m_pLayerManager;
  // Cleared so that a second call, such as the one from the destructor, finds nothing left to
  // delete.
  m_pLayerManager = nullptr;
  ClearBlocks();
  // Filing blocks in the tree is switched on again, whatever it was before.
  m_bBlockTree = 1;
}

void CExtraDataManager::RefreshExtraData() { ClearBlocks(); }

int CheckPlugPool(_ExtraDataCBStruct* record) {
  // A normal call passes. The cache's question about a block left pending
  // names the raster tile request the painter recorded for it (the block's
  // pending id): the tile pool answers it (3 still pending, 1 paint again).
  if (record == nullptr || record->status != 1 || record->min256 == 0) return 0;
  // The record's fields serve a second use here: min256 brings the request's id in and max256
  // takes the answer out. The 1 returned below only tells AddExtraDataCB to stop.
  record->max256 = gPLUGS_pool.AnswerPendingTile(record->min256);
  return 1;
}

int CExtraDataManager::AddExtraDataCB(void* record) {
  auto* r = static_cast<_ExtraDataCBStruct*>(record);
  if (r == nullptr || r->block == nullptr) return 0;
  // Runs before the status test below, which would otherwise return 0 for a pending block without
  // an answer.
  if (const int rc = CheckPlugPool(r)) return rc;
  // A status of 0 or more is the cache's question about a pending block, not
  // a decoded block: nothing to file or paint.
  if (r->status >= 0) return 0;
  tJPEGCacheBlock* block = r->block;
  // The block's own level holds unless the tree files it; then the node's data level is used, the
  // same one a later pick passes on.
  int level = block->level;
  if (m_bBlockTree) {
    if (CBlocksTree* node = AddBlock(block, reinterpret_cast<unsigned char*>(r->colour),
                                     reinterpret_cast<unsigned char*>(block->heights), r->hasData))
      level = node->m_nDataLevel;
  }
  PrimObj* painter = Painter();
  const int rc = painter != nullptr ? painter->DrawPrimitivesOnTerrain(block, level, r->index, r->colour, r->context) : 0;
  // Buildings stand on the primitives painted under them.
  if (m_buildings.paint) m_buildings.paint(block, level, r->index, r->colour);
  // The painter's result is returned, or 0 without a painter; the buildings have no say in it.
  return rc;
}

void CExtraDataManager::RemoveExtraDataCB(void* block) { RemoveBlock(static_cast<tJPEGCacheBlock*>(block)); }

void CExtraDataManager::SetExtraDataParams(int create, double xOffset, double xScale, double zOffset,
                                           double zScale, double heightScale, double heightOffset,
                                           double pixelSize, int deepestLevel, bool latLong, bool floatHeights) {
  // The mapping is kept twice: in the members for picking and reading back, and in the paint
  // parameters for drawing. Both must be set from the same values, or a pick would look in another
  // place than the one painted.
  m_dXOffset = xOffset, m_dXScale = xScale, m_dZOffset = zOffset, m_dZScale = zScale;
  m_dHeightScale = heightScale, m_dHeightOffset = heightOffset, m_dPixelSize = pixelSize;
  m_nDeepestLevel = deepestLevel;
  m_bLatLong = latLong;
  tTerrainPaintParams paint;
  paint.xOffset = xOffset, paint.xScale = xScale, paint.zOffset = zOffset, paint.zScale = zScale;
  paint.heightScale = heightScale, paint.heightOffset = heightOffset;
  paint.levels = deepestLevel;
  paint.latLong = latLong;
  paint.floatHeights = floatHeights;
  SetTerrainPaintParams(paint);
  if (create) {
    // A non-zero create drops the present layer manager and starts with a new one; with 0 it stays
    // as it is.
    delete m_pLayerManager;
    m_pLayerManager = new CExtraDataLayerManager(1);
  }
}

void CExtraDataManager::SetExtraDataParams(int create, double xOffset, double xScale, double zOffset,
                                           double zScale, double heightScale, double heightOffset,
                                           double pixelSize, int deepestLevel) {
  const CGraphicsManager* gm = g_pGraphicsManager;
  // The two flags come from the graphics manager as it is at this moment, and both are false
  // without one.
  SetExtraDataParams(create, xOffset, xScale, zOffset, zScale, heightScale, heightOffset, pixelSize, deepestLevel,
                     gm != nullptr && gm->m_LatLongEngine, gm != nullptr && gm->m_PolygonalEngine);
}

void CExtraDataManager::GetExtraDataParams(double* xOffset, double* xScale, double* zOffset, double* zScale,
                                           double* heightScale, double* heightOffset, double* pixelSize,
                                           int* deepestLevel) const {
  if (xOffset) *xOffset = m_dXOffset;
  if (xScale) *xScale = m_dXScale;
  if (zOffset) *zOffset = m_dZOffset;
  if (zScale) *zScale = m_dZScale;
  if (heightScale) *heightScale = m_dHeightScale;
  if (heightOffset) *heightOffset = m_dHeightOffset;
  if (pixelSize) *pixelSize = m_dPixelSize;
  if (deepestLevel) *deepestLevel = m_nDeepestLevel;
}

int CExtraDataManager::GetObjectAtScreenCoord(int, int, const double* point, int* kinds, void** object,
                                              double* distance) {
  // Cleared first, so the caller reads null on each path that finds nothing.
  if (object != nullptr) *object = nullptr;
  stVertex hit{0, 0, 0};
  stVertex* hitOut = nullptr;
  if (kinds != nullptr && (*kinds & 0x40000000)) {
    hit.z = -1;
    hitOut = &hit;
  }
  int found = 0;
  PrimObj* painter = Painter();
  CBlocksTree* head = CBlocksTree::m_Head;
  // The wanted kinds are bits, 4 for primitives and 0x10 for buildings, and a null kinds asks for
  // both. The same numbers are written back as the answer.
  const bool primitives = (kinds == nullptr || (*kinds & 4)) && painter != nullptr;
  const bool buildings = (kinds == nullptr || (*kinds & 0x10)) && m_buildings.pick;
  if (point != nullptr && (primitives || buildings) && head != nullptr) {
    // The head node's rectangle, then the decoded block under the point.
    double west, east, north, south;
    const int level = head->Level();
    if (m_bLatLong) {
      // A block's width in degrees doubles with each level. With a deepest level of 20, level 18
      // gives 360 / 2^3 = 45, so column 4 spans 0 to 45. The value called north is the smaller
      // one.
      const double w = 360.0 / std::ldexp(1.0, m_nDeepestLevel - level + 1);
      west = head->X() * w - 180, east = (head->X() + 1) * w - 180;
      north = head->Y() * w - 90, south = (head->Y() + 1) * w - 90;
    } else {
      // A block covers 64 units at level 0 and twice as many at each further level. At level 2,
      // with offset 0 and scale 1, column 3 spans 768 to 1024; with scale -1 it spans -768 to
      // -1024.
      const double p = std::ldexp(64.0, level);
      const double x0 = (head->X() * p - m_dXOffset) / m_dXScale, x1 = ((head->X() + 1) * p - m_dXOffset) / m_dXScale;
      const double z0 = (head->Y() * p - m_dZOffset) / m_dZScale, z1 = ((head->Y() + 1) * p - m_dZOffset) / m_dZScale;
      // In the blocks' own order: the descent halves towards the block's
      // first column and row, which a negative scale puts at the larger
      // value (a map whose y runs north to south).
      west = x0, east = x1, north = z0, south = z1;
    }
    CBlocksTree* node = GetClosestBlockToPoint(west, north, east, south, point[0], point[2]);
    if (node != nullptr) {
      // The node's own position: its record may be moving with the cache.
      tJPEGCacheBlock block{};
      // Only position and level are filled in; the rest of this stand-alone block stays zero.
      block.x = node->X(), block.y = node->Y(), block.level = node->Level();
      tExtraDataMapping mapping;
      mapping.xOffset = m_dXOffset, mapping.xScale = m_dXScale, mapping.zOffset = m_dZOffset;
      mapping.zScale = m_dZScale, mapping.levels = m_nDeepestLevel;
      double depth = 0;
      CPrimitive* p = primitives ? painter->PointOnPrimitiveOnTerrain(mapping, block, node->m_nDataLevel, point[0],
                                                                      point[2], &depth, hitOut)
                                 : nullptr;
      if (p != nullptr) {
        found = 4;
        if (object != nullptr) *object = p;
        // The distance is written for a primitive only. For a building or no hit the caller's
        // value stays, so it should be read only when kinds comes back as 4.
        if (distance != nullptr) *distance = depth;
      } else if (buildings) {
        if (CPrimitive* b = m_buildings.pick(block, node->m_nDataLevel, point[0], point[2])) {
          found = 16;
          if (object != nullptr) *object = b;
        }
      }
    }
  }
  // The request mask is overwritten with the answer, so a caller has to set it again before the
  // next call.
  if (kinds != nullptr) *kinds = found;
  return 0;
}

double InitLabel(_LomixLabel* label, const CExtraDataLayer* layer, tLabelFont** fonts, int count) {
  if (label == nullptr) return 0;
  *label = _LomixLabel{};
  // White text is the default that remains when there is no layer or the layer names no colour.
  label->textRed = label->textGreen = label->textBlue = 1.0;
  if (layer == nullptr) return 0;
  tExtraDataTextStyle style;
  GetExtraDataTextStyle(*layer, &style);
  // The colours in double from the layer's own words: the style's floats
  // are up to 3e-8 off c / 255.
  auto channel = [](uint32_t colour, int shift) { return double((colour >> shift) & 0xFF) / 255.0; };
  int32_t text = 0;
  // The text's own colour is preferred, and the layer's general colour is read only if that one is
  // absent.
  if (layer->GetInt(EDL_TAG_TEXT_COLOR, &text) || layer->GetInt(EDL_TAG_COLOR, &text)) {
    const uint32_t c = uint32_t(text);
    // Pure black is lifted to 15 of 255. CTextType fills a background that is not opaque with 0,
    // where black text could not be told from the ground. At five bits per channel 15 still leaves
    // 1, not 0.
    const bool black = (c & 0xFFFFFF) == 0;
    label->textRed = black ? 15.0 / 255.0 : channel(c, 16);
    label->textGreen = black ? 15.0 / 255.0 : channel(c, 8);
    label->textBlue = black ? 15.0 / 255.0 : channel(c, 0);
  }
  unsigned long background = 0;
  if (layer->GetTextBGColor(&background)) {
    const uint32_t c = uint32_t(background);
    label->backRed = channel(c, 16);
    label->backGreen = channel(c, 8);
    label->backBlue = channel(c, 0);
    // The top byte is the opacity: 0x80FF0000 gives full red at 128 / 255, about 0.5.
    label->backOpacity = channel(c, 24);
  }
  // From here on a return of 0 means no usable font, though the colours set above remain valid.
  if (fonts == nullptr || count <= 0) return 0;
  // The first font is the fallback if the layer names no face or none in the list matches.
  tLabelFont* font = fonts[0];
  if (style.bHasFontFace) {
    for (int i = 0; i < count; ++i)
      if (fonts[i] != nullptr && std::strncmp(fonts[i]->faceName, style.szFontFace, sizeof fonts[i]->faceName) == 0) {
        font = fonts[i];
        break;
      }
  }
  if (font == nullptr) return 0;
  label->font = reinterpret_cast<unsigned long>(CreateFontIndirect(font));
  // The result is the factor from the font's height to the wanted text size: 24 over a height of
  // 12 gives 2. A height of 0 gives 0 instead of a division by zero.
  return font->height != 0 ? style.dTextSize / font->height : 0;
}
