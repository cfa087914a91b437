// CLomixObjectsManager: owns the visual-object managers, at most one per
// visual type, creates them on first use, and runs the engine's frame:
// RenderScene is the whole of one rendered frame inside the engine (sky
// colour, frame start, tile visibility, terrain, near and far planes from the
// managers' distances, drawing in visual-type order, lens flare, frame end).
// It answers the questions that cut across kinds (the object under a screen
// point, the highest object under a ground point, the closest loadable still
// to download, the objects of the tiles out of view longest), moves primitives
// between the managers that draw in 3D and those that paint into terrain
// blocks, and passes reloaded loadables on to the managers that draw them.
// One instance belongs to the world manager. While it lives it is the block
// tree's handler of the objects attached to terrain blocks (CBlockObjects:
// those are primitives, CPrimitive*, and labels, CLabel*) and, when given the
// types registry, the registry's sink for reloads.
//
// The graphics manager is the process's (g_pGraphicsManager). Each frame the
// objects manager makes the frame record (tFrameContext: graphics manager,
// render device, pass, viewport, terrain engine) once and hands it to the
// managers' visibility and drawing passes and to the terrain. The sky and
// terrain managers live above this library: their owners install makers for
// visual types 1 and 2 (SetVisualMaker); until then those types make nothing.
//
// Sources by role: LomixObjectsManager.cpp (managers, objects, drawing
// modes), LomixObjectsManagerFrame.cpp (the frame), LomixObjectsManagerQuery.cpp
// (picking, heights, closest loadable, objects of a tile).
//
// Threads: the browser's thread only; no locks.
#pragma once

#include <functional>
#include <memory>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/render/visual/UvisObj.h"
#include "engine/render/terrain/blocks/BlockObjects.h"

class BuildObj;
class ISkyVisual;
class ITerrainVisual;
class CGraphicsManager;
class CLabel;
class CPrimitive;
class LabelObj;
class PrimObj;

// Results.
constexpr int kObjNoGraphicsManager = -1;  // a frame step without a graphics manager

// Kinds of GetObjectAtScreenCoord's mask and answer, and of GetHeight.
constexpr int kPickModels = 0x1;
constexpr int kPickLabels = 0x2;
constexpr int kPickPrimitives = 0x4;
constexpr int kPickBuildings = 0x10;
constexpr int kPickModelMesh = 256;
constexpr int kPickWantVertex = 1 << 30;

// What the graphics manager's PickObjects fills for a model hit.
struct tPickResult {
  void* object;
  double distance;
};

class CLomixObjectsManager : public ILoadableRefreshSink, public IFrameScene {
 public:
  using tVisualMaker = std::function<UvisObj*()>;

  // types: the registry that label pictures are released through and whose
  // reloads this manager passes on (may be null; must outlive this manager).
  explicit CLomixObjectsManager(CLomixTypesManager* types = nullptr);
  // ClearTiles, then deletes every manager; withdraws as handler and sink.
  ~CLomixObjectsManager() override;
  // Drops the types registry (which is about to go) and its link back here.
  void ForgetTypes();
  CLomixObjectsManager(const CLomixObjectsManager&) = delete;
  CLomixObjectsManager& operator=(const CLomixObjectsManager&) = delete;

  // Replaces what CreateVisualObject makes for a type that has a manager
  // class (1 to 11 and 14); an empty maker restores the built-in one. The
  // makers are process-wide: the sky's and terrain's owners install theirs.
  static void SetVisualMaker(tVisualType type, tVisualMaker maker);
  // For tests: every type back to its built-in maker.
  static void ResetVisualMakers();

  // --- Managers ---
  // The manager of the type, made when its slot is empty (each such attempt
  // counted); null for types 0, 12 and 13. Types outside 0 to 14 are refused:
  // null, nothing counted.
  UvisObj* CreateVisualObject(tVisualType type);
  // CreateVisualObject with create set, else the slot's manager (may be null).
  UvisObj* GetObject(tVisualType type, int create) override;
  int CreationAttempts() const { return m_nCreateAttempts; }
  void OptimizeObjects();
  void ClearTiles();
  int ReleaseObjects();
  int RestoreHeights();
  void ResetExposureTime();
  // Passes a reloaded loadable to the managers that draw its kind, then to
  // the graphics manager, whose result it returns.
  int Refresh(CLomixLoadable* loadable) override;

  // --- Objects ---
  int PrimitiveAdd(CWorldObject* object);
  // Removes the object from its manager and deletes it; 40068 (kept) when it
  // may not be unloaded.
  int PrimitiveRemove(CWorldObject* object);
  // Removes and deletes the label, then releases its picture when due; 40046
  // when a due release finds no picture.
  int LabelRemove(CLabel* label, int release);
  // Moves a primitive between the 3D and painting managers when its drawing
  // mode changes between 3D (0) and painted; 0.
  int PrimitiveSetDrawingMode(CPrimitive* primitive, int mode);

  // --- Queries ---
  CLomixLoadable* GetClosestObj(double* distance);
  int GetHeight(double x, double cameraHeight, double y, double terrainHeight, int flags, double* height,
                int* kind, void** object);
  // The objects of the tiles out of view longest; *count in (the limit, 20
  // unless 1 to 100) and out. 1, or 0 when no tile is out of view.
  int GetObjectsInTile(tTile* tile, void* filter, int flags, CWorldObject*** objects, int* count);
  int GetObjectAtScreenCoord(int x, int y, double* point, int* kindMask, void** object, double* distance,
                             int flags);

  // --- The frame ---
  // The record of the frame about to be drawn: the process's graphics
  // manager as it stands (its device, pass and viewport) and the terrain
  // engine of the open database.
  static tFrameContext CurrentFrame();
  // The visibility pass with the frame record of the moment (CurrentFrame).
  int CheckAllVisible();
  int CheckAllVisible(const tFrameContext& frame);
  int CopyAllZBuffer(const tFrameContext& frame);
  int RenderObjects(tFrameContext frame);
  int RenderScene(void* context);

 private:
  PrimObj* Prims(tVisualType type, int create);
  BuildObj* Buildings(tVisualType type, int create);
  LabelObj* Labels(int create);
  int MoveToPainted(CPrimitive* primitive);
  int MoveTo3D(CPrimitive* primitive);
  void RenderInOrder(const tFrameContext& frame, const tVisualType* types, int count);
  void DrawLensFlare();
  void CollectTile(tTile* tile, void* filter, int flags, int* limit);
  void Pick(int x, int y, int mask, int flag, stVertex* vertex, double* best, int* kind, void** object);

  // Shows, hides and removes the objects of the block tree's blocks.
  class CBlockHandler : public CBlockObjects {
   public:
    explicit CBlockHandler(CLomixObjectsManager* objects) : m_pObjects(objects) {}
    void Show(void* primitive, int show) override;
    void PrimitiveRemove(void* primitive) override;
    void LabelRemove(void* label) override;

   private:
    CLomixObjectsManager* m_pObjects;
  };

  UvisObj* m_pObjects[kVisualSlots] = {};
  // The sky's and terrain's own operations, found once when they are made.
  ISkyVisual* m_pSky = nullptr;
  ITerrainVisual* m_pTerrain = nullptr;
  int m_nCreateAttempts = 0;
  std::unique_ptr<tWorldObjectArray> m_pResult;
  CLomixTypesManager* m_pTypes;
  CBlockHandler m_BlockHandler{this};
};
