// CExtraDataManager: the link between the terrain engine's decoded blocks and
// the primitives painted into them. For every block the terrain engine
// decodes it files the block in the extra-data block tree (which answers the
// level the block is drawn at) and has the terrain-drawn primitive object
// paint its primitives into the block. It also keeps the open database's
// block-to-world parameters: a world point (x, z) lies at the finest-level
// pixel (x · x scale + x offset, z · z scale + z offset), a stored height h
// means h · height scale + height offset metres, and the pixel size is one
// finest-level pixel in world units.
//
// The terrain-drawn primitive object belongs to the objects manager, which
// lives above this layer: its owner hands in a lookup that finds it without
// creating it.
//
// Threads: the browser's thread only (block decoding runs inside the frame).
#pragma once

#include <cstdint>
#include <functional>

struct _ExtraDataCBStruct;
struct _LomixLabel;
class CExtraDataLayer;
class CExtraDataLayerManager;
class PrimObj;
class CPrimitive;
struct tJPEGCacheBlock;

// A font as the label style of a layer chooses it: its height (the text
// scale divides by it) and its face name.
struct tLabelFont {
  int32_t height = 0;
  char faceName[32] = {};
};

class CExtraDataManager {
 public:
  using tPainterLookup = std::function<PrimObj*()>;

  CExtraDataManager() = default;
  // ClearExtraData.
  virtual ~CExtraDataManager();
  CExtraDataManager(const CExtraDataManager&) = delete;
  CExtraDataManager& operator=(const CExtraDataManager&) = delete;

  // Deletes the layer manager, empties the block tree and files blocks again.
  virtual void ClearExtraData();
  // Empties the block tree.
  virtual void RefreshExtraData();
  // The per-block callback of the terrain engine (record: an
  // _ExtraDataCBStruct): files the block and paints the primitives into it.
  // 0, or the raster pool check's answer.
  virtual int AddExtraDataCB(void* record);
  // A block leaves the decoded-block cache (block: its tJPEGCacheBlock).
  virtual void RemoveExtraDataCB(void* block);
  // Stores the value; nothing else.
  virtual void RefreshCache(int value) { m_nRefreshCache = value; }

  // Stores the parameters, and the world's kind for the painting (latLong:
  // x and z are longitude and latitude; floatHeights: the blocks keep float
  // heights); with create set, a new layer manager that owns its layers
  // replaces the old one.
  void SetExtraDataParams(int create, double xOffset, double xScale, double zOffset, double zScale,
                          double heightScale, double heightOffset, double pixelSize, int deepestLevel, bool latLong,
                          bool floatHeights);
  // The same for the world of the process's graphics manager (latLong: its
  // lat-long flag; floatHeights: its polygonal engine); none: a flat world
  // with stored heights.
  void SetExtraDataParams(int create, double xOffset, double xScale, double zOffset, double zScale,
                          double heightScale, double heightOffset, double pixelSize, int deepestLevel);
  // Any output may be null.
  void GetExtraDataParams(double* xOffset, double* xScale, double* zOffset, double* zScale, double* heightScale,
                          double* heightOffset, double* pixelSize, int* deepestLevel) const;
  // The terrain-drawn primitive under the world point (point: x, y, z) when
  // kinds (optional) has bit 4, else, with bit 0x10, the terrain-mode
  // building there. kinds gets 4 or 16 for a hit, else 0; object the
  // primitive; distance its depth. 0.
  int GetObjectAtScreenCoord(int x, int y, const double* point, int* kinds, void** object, double* distance);

  // How the terrain-drawn primitive object is found (none: nothing painted).
  void SetPainterLookup(tPainterLookup lookup) { m_painter = std::move(lookup); }
  PrimObj* Painter() const { return m_painter ? m_painter() : nullptr; }

  // The buildings in a terrain drawing mode: painted into every decoded
  // block after its primitives, and picked there when no primitive is. Their
  // layer lives above this library; its owner hands in the two operations.
  struct tTerrainBuildings {
    std::function<void(tJPEGCacheBlock* block, int drawingLevel, int slot, void* colours)> paint;
    std::function<CPrimitive*(const tJPEGCacheBlock& block, int drawingLevel, double x, double z)> pick;
  };
  void SetTerrainBuildings(tTerrainBuildings buildings) { m_buildings = std::move(buildings); }

  CExtraDataLayerManager* GetLayerManager() const { return m_pLayerManager; }
  int UsesBlockTree() const { return m_bBlockTree; }
  void SetUsesBlockTree(int use) { m_bBlockTree = use; }
  int GetRefreshCache() const { return m_nRefreshCache; }

 private:
  CExtraDataLayerManager* m_pLayerManager = nullptr;
  int32_t m_bBlockTree = 1;
  double m_dXOffset = 0, m_dZOffset = 0, m_dXScale = 1, m_dZScale = 1;
  double m_dHeightScale = 1, m_dHeightOffset = 0, m_dPixelSize = 0;
  int32_t m_nDeepestLevel = 0;
  bool m_bLatLong = false;  // the world's x and z are longitude and latitude
  int32_t m_nRefreshCache = 0;
  tPainterLookup m_painter;
  tTerrainBuildings m_buildings;
};

// The raster tile pool's check of a callback record: 0 for a normal call;
// for the cache's question about a pending block (status 1, the pending id
// the painter left, a raster tile request) the pool's answer in the maximum
// field (3 still pending, 1 paint again) and 1.
int CheckPlugPool(_ExtraDataCBStruct* record);

// Fills a label description from a layer's text style (text colour, its
// background, the font chosen among count fonts by the layer's face name);
// the text scale: the layer's text size over the chosen font's height, 1 over
// it without a size (0 when no font is given or its height is 0). The fonts
// are label font records: this platform has no logical-font structure.
double InitLabel(_LomixLabel* label, const CExtraDataLayer* layer, tLabelFont** fonts, int count);

// The process's extra-data manager (the world manager's), or null.
CExtraDataManager* GetExtraDataManager();
void SetExtraDataManager(CExtraDataManager* manager);
