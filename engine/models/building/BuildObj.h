// BuildObj: the visual-object manager of extruded buildings (CBuilding,
// primitives of kind 4). Made registered (flag 1) it draws them in 3D
// (visual type 8) in every render pass; made unregistered (flag 0) it holds
// the buildings switched to a terrain drawing mode (type 10) and paints them
// into decoded terrain blocks. It files its buildings per object tile the
// way the primitive manager does (new buildings stay in the global tile, and
// are never re-filed), and owns them.
//
// The objects manager also moves building meshes (kind 5) into the type-10
// layer; they are filed and listed here but neither drawn, painted nor
// picked as buildings.
//
// Sources by role: BuildObj.cpp (filing, frame, picking, heights, tiles),
// BuildObjTerrain.cpp (painting into terrain blocks and picking there).
//
// Threads: the browser's thread only (the block painting keeps a static
// height copy).
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"

class CBuilding;
struct tJPEGCacheBlock;

class BuildObj : public PrimObj {
 public:
  explicit BuildObj(int registered) : PrimObj(registered) {}

  // A new building of n points (x, y, z; the world offset is applied while
  // it is built and the caller's array ends as given) filed in the global
  // tile: 0, or LOMIX_ERR_TOO_FEW_VERTICES (nothing made, *out unchanged).
  int AddBuilding(CBuilding** out, int n, double* points, const int* wallFlags);
  // Buildings given by indexed outlines are not made on this platform: the
  // extra data is ignored, nothing is created and *out is left as it is; 1.
  int AddBuilding(CBuilding** out, int n, double* points, int count, int* first, int* second, int* third);
  // Files a building: into the global tile with global set, else by its box.
  void AddBuilding(CPrimitive* building, int global);
  // Unlinks a building from its list and its object tile; not deleted. The
  // graphics manager's answer for that tile.
  tTile* RemoveBuilding(CPrimitive* building) { return RemovePrimitive(building); }
  void RemoveAllBuildings() { RemoveAllPrimitives(); }
  // SetHeights(1) on every building.
  void RestoreHeights();

  // Buildings are never re-filed into finer tiles.
  void OptimizeObjects() override {}
  // A building keeps its place in its list; 0.
  int SendToBack(void* object, int flag) override { return UvisObj::SendToBack(object, flag); }
  // No download is waited for on the layer's behalf: null.
  CLomixLoadable* GetClosestObj(double* distance) override { return UvisObj::GetClosestObj(distance); }
  // Every listed object refreshes with the loadable. Kept although buildings
  // hold none: a building mesh parked here in a terrain drawing mode would
  // otherwise miss its image's arrival and, drawn in 3D again, keep the
  // placeholder's texture coordinates.
  int Refresh(CLomixLoadable* loadable) override { return PrimObj::Refresh(loadable); }
  // Every shown building of a visible tile projected into its own device
  // object; 0.
  int CalculateScreenBox(const tFrameContext& frame) override;
  // The 3D pass: roofs, walls and outlines of the buildings of visible
  // tiles in the frame's pass (the terrain's layer the black-and-white ones,
  // the objects' layer the others, the one-pass frame all).
  void DrawPrimitives(const tFrameContext& frame) override;
  void AddObject(CWorldObject* object) override;
  int SaveIntersect() override { return 0; }
  int LoadIntersectBBox(int index, tBBoxReturn* box) override;

  // The nearest shown building of a visible tile under the screen point
  // (all 0: only those with parameter bit 0x10), its depth in *distance;
  // null when none.
  virtual CPrimitive* PointOnBuilding(double x, double y, double* distance, int all);
  // Raises *height to the highest roof under the ground point among shown
  // buildings with parameter bit 0x01 and replaces *hit with that building;
  // 0.
  virtual int GetHeight(double x, double z, double terrain, double* height, void** hit);
  using PrimObj::GetHeight;
  // Appends the buildings of the tile (and, with flag 0x40000000, of the
  // tiles inside it) that have parameter bit 0x100, up to *limit (20 when
  // not given); 1.
  int GetObjectsInTile(tTile* tile, void* filter, int flags, int* limit, tWorldObjectArray* out) override;

  // ---- Terrain drawing mode (BuildObjTerrain.cpp) ----
  // Paints the shown buildings into the decoded block: roof outline in the
  // fill colour and, when asked by the parameter flags or drawing mode 3,
  // the roof height. drawingLevel is the level the block is shown at. 0.
  int DrawBuildingsOnTerrain(tJPEGCacheBlock* block, int drawingLevel, int blockId, void*, void*, void* colours);
  int DrawBuildingsOnTerrain(const tTerrainPaintParams& params, tJPEGCacheBlock* block, int drawingLevel,
                             void* colours);
  // The building whose outline covers the ground point in the block painted
  // from drawingLevel (*out the building too); null when none.
  CPrimitive* PointOnBuildingOnTerrain(tJPEGCacheBlock* block, int drawingLevel, double x, double z, void** out);
  CPrimitive* PointOnBuildingOnTerrain(const tTerrainPaintParams& params, const tJPEGCacheBlock& block,
                                       int drawingLevel, double x, double z, void** out);
};
