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
class CMeshParser;
class PolyLine2D;

// The open database's block-to-world parameters as the terrain painter reads
// them: a world point (x, z) lies at finest-level pixel (x · xScale + xOffset,
// z · zScale + zOffset); a stored height h means h · heightScale +
// heightOffset metres; levels is the deepest level. latLong: the world's x
// and z are longitude and latitude; floatHeights: the blocks keep their
// heights as floats in metres (the polygonal engine), not as stored values.
// The extra-data manager keeps them current (SetTerrainPaintParams), so that
// the painting, which the terrain's block cache calls outside any frame,
// needs no graphics manager.
struct tTerrainPaintParams {
  double xOffset = 0, xScale = 1, zOffset = 0, zScale = 1;
  double heightScale = 1, heightOffset = 0;
  int levels = 0;
  bool latLong = false;
  bool floatHeights = false;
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
  // The download waited for by the primitive nearest the camera among those
  // nearer than *distance whose loadable is queued (a negative camera
  // distance counts ten times over); *distance becomes that primitive's
  // distance. Null, *distance unchanged, when there is none.
  CLomixLoadable* GetClosestObj(double* distance) override;
  // Re-files primitives into the tiles that hold their boxes while more
  // objects are visible than the graphics manager's threshold; at most
  // kMaxRefilings a call.
  void OptimizeObjects() override;
  // Every listed primitive's screen box and visibility; sets the visible
  // flag; 0.
  int CalculateScreenBox(const tFrameContext& frame) override;
  // Draws the primitives of visible tiles in the frame's pass with the
  // frame's device: the terrain's layer the opaque ones, the objects' layer
  // the rest, the one-pass frame all of them.
  void DrawPrimitives(const tFrameContext& frame) override;
  // Files the primitive again at the head of the global tile's list when flag
  // is not negative; 1.
  int SendToBack(void* primitive, int flag) override;
  void RemoveObject(CWorldObject* object) override;
  void AddObject(CWorldObject* object) override;
  int LoadIntersectBBox(int index, tBBoxReturn* box) override;

  // Files a primitive: into the global tile with global set, else into the
  // tile that holds its box.
  void AddPrimitive(CPrimitive* primitive, int global);
  // Unlinks a primitive from its list and its object tile; not deleted. The
  // graphics manager's answer for the tile (null when it freed the tile, or
  // when the primitive was not filed here).
  tTile* RemovePrimitive(CPrimitive* primitive);
  // Deletes every primitive and frees every list.
  void RemoveAllPrimitives();
  // Resolves every primitive's ground-relative heights again (SetHeights
  // with level 1), list by list.
  void RestoreHeights();
  // Deletes count primitives of one list from first on (fewer where the list
  // ends) and joins the list around them; an emptied list is kept.
  void RemoveLayer(CPrimitive* first, int count);

  // ---- Adding primitives (PrimObjAdd.cpp) ----
  // Each makes its primitive from the caller's points shifted by the world
  // offset (the caller's array comes back as it was), hands it back through
  // out and files it into the global tile.
  // A polyline (closed 0) or polygon of n x, y, z triples: 0, or
  // LOMIX_ERR_TOO_FEW_VERTICES (nothing made, out null) for fewer than 2
  // points, or fewer than 3 closed.
  int AddVector(CPrimitive** out, int n, double* xyz, int closed);
  // An indexed triangle set (edges: pairs of vertex indices, or null): 0, or
  // LOMIX_ERR_TOO_FEW_VERTICES when there are fewer than 3 vertices or
  // indices or the index count is not a multiple of 3.
  int AddIndexedVector(CPrimitive** out, int n, double* xyz, int nIndices, unsigned short* indices, int nEdges,
                       unsigned short* edges);
  // A circle about centre; 1.
  int AddCircle(CPrimitive** out, double* centre, double radius, int segments);
  // An elliptic arc (angles in radians); 1.
  int AddArc(CPrimitive** out, double* centre, double radiusX, double radiusY, double start, double end,
             double rotation, int segments);
  // A point, or a small cross when cross is 1; 1.
  int AddPoint(CPrimitive** out, double* xyz, int cross);
  // Replaces a primitive's vertices (SetVertices) from shifted points; its
  // result.
  int SetVector(CPrimitive* primitive, int n, double* xyz, int closed);
  static int FreeObjects(int) { return 0; }
  // A terrain hole from a polygon (the terrain-modification library,
  // PrimObjTerrainMods.cpp): 0, or LOMIX_ERR_TOO_FEW_VERTICES for fewer than
  // 3 points.
  int AddTerrainHole(CPrimitive** out, int n, double* xyz);
  // A height-coloured gradient (PrimObjTerrainMods.cpp), with AddVector's
  // point rules and results.
  int AddVectorTerrainGrad(CPrimitive** out, int n, double* xyz, int closed);
  // A mesh made by a loaded model reader (the mesh library, PrimObjMesh.cpp):
  // its InitMesh result; a mesh that fails is deleted and out is null,
  // else it is filed and placed at the parser's position (no world offset).
  int AddMesh(CPrimitive** out, CMeshParser* parser);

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
  int DrawTerrainModification(CPrimitive* primitive, PolyLine2D& outline, void* heights, int* touched, bool globe);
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
  // The ground square of a tile: its west edge, its low edge along the
  // second axis (the southern one on a lat-long world) and its side, in
  // degrees on a lat-long world, else in the grid's units from its base.
  static void TileSquare(const tTile* tile, double* west, double* low, double* span);

  // Hands a new primitive out and files it into the global tile.
  CPrimitive* Adopt(CPrimitive** out, CPrimitive* primitive);

  static constexpr int kMaxRefilings = 52;
  // Tile filing states of a primitive (m_nTileFiling): 0 unfiled or global.
  static constexpr int kFiledByBox = 1;
  static constexpr int kSentToBack = 2;
  static constexpr int kFiledByBoxStays = 3;  // its box fits no finer tile
  static constexpr int kListSettled = 4;      // on a list's first primitive: nothing in it needs re-filing

  int Count() const { return m_nPrimitives; }
  // Walks every list both ways: the ends, the links, each primitive's record
  // of its list, the count. True when sound.
  bool CheckLists() const;

 protected:
  // Links a primitive at its list's end (the head when sent to back) in the
  // list of the tile, counts it; the list.
  tTileList* FileInTile(CPrimitive* primitive, tTile* tile);
  // Files a primitive again by its box, as the re-filing of crowded tiles
  // does; objects with a box of their own override it.
  virtual void Refile(CPrimitive* primitive) { AddPrimitive(primitive, 0); }

  // The objects filed in the manager's lists.
  int m_nPrimitives = 0;

 private:
  tTileList* ListOf(tTile* tile);
  // The list of this manager that holds the primitive, or null.
  tTileList* ListHolding(CPrimitive* primitive);
  void Unlink(tTileList* list, CPrimitive* primitive);
  void FreeList(tTileList* list);
};
