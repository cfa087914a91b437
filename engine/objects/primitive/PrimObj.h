// PrimObj: the visual-object manager of the engine's primitives. Made
// registered (flag 1) it draws its primitives in 3D (visual types 5 model
// meshes, 6 primitives, 9 building meshes); made unregistered (flag 0) it
// paints them into terrain blocks (type 7).
//
// Its primitives are filed in per-tile lists (tTileList): one list per object
// tile of the graphics manager that holds at least one of them, the lists in
// creation order from m_pObjList, each a doubly linked chain through the
// primitives' m_pNext and m_pPrev. The first list lives as long as the
// manager; the others are freed with their last primitive. The manager owns
// its primitives: clearing or deleting it deletes them; RemovePrimitive only
// unlinks.
//
// Each frame it computes its primitives' screen boxes, draws them in the
// render passes and answers picks and heights from the primitives of visible
// tiles. Picking and heights are virtual so that the objects manager's tests
// can stand in managers with objects at set distances.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/visual/UvisObj.h"

struct tJPEGCacheBlock;
class PolyLine2D;
class CMeshParser;

// The open database's block-to-world parameters as the terrain painter reads
// them: a world point (x, z) lies at finest-level pixel (x · xScale + xOffset,
// z · zScale + zOffset); a stored height h means h · heightScale +
// heightOffset metres; levels is the deepest level. The extra-data manager
// keeps them current (SetTerrainPaintParams).
struct tTerrainPaintParams {
  double xOffset = 0, xScale = 1, zOffset = 0, zScale = 1;
  double heightScale = 1, heightOffset = 0;
  int levels = 0;
};
void SetTerrainPaintParams(const tTerrainPaintParams& params);
const tTerrainPaintParams& GetTerrainPaintParams();

// The sort comparison of the primitives painted into one block: the
// difference of their orders in single precision, truncated (orders less
// than 1 apart compare equal).
int OrderCompare(const void* a, const void* b);

// How the terrain's extra data maps the primitives' horizontal coordinates
// to the database's finest pixels (pixel = coordinate x scale + offset), and
// the deepest level of the database.
struct tExtraDataMapping {
  double xOffset = 0, xScale = 1, zOffset = 0, zScale = 1;
  int levels = 0;
};

class PrimObj : public UvisObj {
 public:
  explicit PrimObj(int registered);
  // Deletes every primitive (RemoveAllPrimitives).
  ~PrimObj() override;

  void ClearTiles() override { RemoveAllPrimitives(); }
  // Every listed primitive refreshes with the loadable, and the graphics
  // manager's change callback (when set) hears of each. 0.
  int Refresh(CLomixLoadable* loadable) override;
  // Re-files primitives into the tiles that hold their boxes while more
  // objects are visible than the graphics manager's threshold; at most
  // kMaxRefilings a call.
  void OptimizeObjects() override;
  // Every listed primitive's screen box and visibility; sets the visible
  // flag; 0.
  int CalculateScreenBox() override;
  // Draws the primitives of visible tiles in the graphics manager's render
  // pass: 1 the opaque ones, 2 the rest, any other value all of them.
  void DrawPrimitives() override;
  // Files the primitive again at the head of the global tile's list when flag
  // is not negative; 1.
  int SendToBack(void* primitive, int flag) override;
  void RemoveObject(CWorldObject* object) override;
  void AddObject(CWorldObject* object) override;
  int LoadIntersectBBox(int index, tBBoxReturn* box) override;

  // Files a primitive: into the global tile with global set, else into the
  // tile that holds its box.
  void AddPrimitive(CPrimitive* primitive, int global);
  // A new mesh made by the model reader (through *out), filled, filed into
  // the global tile and placed at the reader's position: 0. When the mesh
  // cannot be filled it is deleted, *out becomes null and the fill's error
  // is returned. Defined with the meshes (engine/models/mesh/), the layer of
  // the readers, which lies above this one.
  int AddMesh(CPrimitive** out, CMeshParser* parser);
  // Unlinks a primitive from its list and its object tile; not deleted.
  void RemovePrimitive(CPrimitive* primitive);
  // Deletes every primitive and frees every list.
  void RemoveAllPrimitives();
  // Resolves the ground-relative heights again; nothing to resolve yet.
  void RestoreHeights() {}

  // The nearest pickable primitive under the screen point among visible
  // tiles, its depth in *distance; null when none.
  virtual CPrimitive* PointOnPrimitive(double x, double y, double* distance, int all, stVertex* hit);
  // The same, restricted by a mask of parameter flags.
  virtual CPrimitive* PointOnPrimitive2(double x, double y, double* distance, int all, int mask,
                                        stVertex* hit);
  // Raises *height to the highest primitive surface under the ground point
  // and replaces *hit with that primitive; 0.
  virtual int GetHeight(double x, double top, double z, double terrain, unsigned long flags,
                        double* height, void** hit);
  // Appends the tile's primitives to out, never beyond *limit (20 without a
  // limit); 1.
  virtual int GetObjectsInTile(tTile* tile, void* filter, int flags, int* limit, tWorldObjectArray* out);

  // ---- Painting into terrain blocks (PrimObjTerrain.cpp) ----
  // Paints every primitive of this object that touches the decoded block into
  // its colours (null: elevation-sourced primitives into its heights), in
  // drawing order, and leaves its flags in the block's state word (bits
  // 0x10000 touched or drawn, 0x1000000 type bytes set for holes; the raster
  // bits of tdTodaySetting). drawingLevel is the level the block is shown at.
  // 0.
  int DrawPrimitivesOnTerrain(tJPEGCacheBlock* block, int drawingLevel, int slot, void* colours, void* context);
  int DrawPrimitivesOnTerrain(const tTerrainPaintParams& params, tJPEGCacheBlock* block, int drawingLevel,
                              int slot, void* colours, void* context);
  // Blends a terrain modification's triangles into the float heights; 0.
  int DrawTerrainModification(CPrimitive* primitive, PolyLine2D& outline, void* heights, int* touched);
  // The run tracker of the outline conversion: 1 keeps the newest point, 0
  // drops it (it falls into the pixel of the one before).
  static int ClipPoints(CPrimitive* primitive, PolyLine2D* outline, double halfWidth, int index, int& inside,
                        int& state, int& first, int& last);
  // 1 when the outline touches the block (margin in pixels), else 0.
  static int CheckClipPrimAndBlock(CPrimitive* primitive, PolyLine2D* outline, double margin);

  // The terrain-drawn primitive under the ground point (x, z) in one terrain
  // block painted from drawingLevel, picked in the block's pixels as the
  // painter maps them: of several hits the one painted last (the highest
  // order); null when none. *distance takes the last hit's depth, *hit the
  // nearest outline point when its z is -1 on entry. The mapping comes from
  // the current terrain engine (none: null).
  CPrimitive* PointOnPrimitiveOnTerrain(tJPEGCacheBlock* block, int drawingLevel, double x, double z,
                                        double* distance, stVertex* hit);
  // The same with the mapping given.
  CPrimitive* PointOnPrimitiveOnTerrain(const tExtraDataMapping& mapping, const tJPEGCacheBlock& block,
                                        int drawingLevel, double x, double z, double* distance, stVertex* hit);

  // 1 when (x, z) lies in the tile's rectangle (edges included).
  int ZXInTile(double x, double z, const tTile* tile) const;

  static constexpr int kMaxRefilings = 52;

  int Count() const { return m_nPrimitives; }
  // Walks every list both ways: the ends, the links, the count. True when sound.
  bool CheckLists() const;

 private:
  tTileList* ListOf(tTile* tile);
  tTileList* ListHolding(CPrimitive* primitive);
  void Unlink(tTileList* list, CPrimitive* primitive);
  void FreeList(tTileList* list);

  int m_nPrimitives = 0;
};
