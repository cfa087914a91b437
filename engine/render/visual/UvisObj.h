// UvisObj: the base of the visual-object managers, one per kind of thing the
// engine draws (sky, terrain, models, meshes, primitives, buildings, labels,
// shadow). The objects manager (CLomixObjectsManager) owns them, one per
// visual type, and calls them every frame: CalculateScreenBox in the
// visibility pass (a manager then reports the nearest and farthest distance of
// its objects, from which the near and far planes are set), Render in the
// drawing pass. Both get the frame record (tFrameContext): the graphics
// manager, render device, pass, viewport and terrain engine of the frame.
//
// A registered manager (constructor flag on) announces itself to the graphics
// manager as a user visual and takes the graphics manager's render device;
// the managers that only paint into terrain blocks are made unregistered and
// never report distances.
//
// Managers that file objects per object tile keep a chain of tile lists
// (tTileList) from m_pObjList; the objects are linked through their own
// m_pNext and m_pPrev.
//
// A derived manager overrides what it draws and reports; the sky and terrain
// managers also implement ISkyVisual and ITerrainVisual (VisualRoles.h), the
// frame operations that the objects manager asks of them alone.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/render/gfx/Tile.h"
#include "engine/render/visual/FrameContext.h"

class CGraphicsManager;
class CRenderDevice;
class CLomixLoadable;
class CWorldObject;

// Visual types: the slot of a manager in the objects manager.
typedef int tVisualType;
constexpr tVisualType kVisualSky = 1;
constexpr tVisualType kVisualTerrain = 2;
constexpr tVisualType kVisualFirst = 3;  // depth-buffer copy
constexpr tVisualType kVisualModels = 4;
constexpr tVisualType kVisualMeshes = 5;
constexpr tVisualType kVisualPrimitives = 6;  // drawn in 3D
constexpr tVisualType kVisualPaintedPrimitives = 7;
constexpr tVisualType kVisualBuildings = 8;  // drawn in 3D
constexpr tVisualType kVisualBuildingMeshes = 9;
constexpr tVisualType kVisualPaintedBuildings = 10;
constexpr tVisualType kVisualLabels = 11;
constexpr tVisualType kVisualShadow = 14;
constexpr int kVisualSlots = 15;  // slot 0 and slots 12, 13 stay empty

// The nearest and farthest distance a registered manager starts with.
constexpr double kNoNearestDistance = 1e300;

// One list of a manager's objects filed in one object tile.
struct tTileList {
  CWorldObject* first;
  CWorldObject* last;
  tTileList* next;
  tTile* tile;          // null: the object tiles were not set up
  float maxVisibleDist;  // largest maximum visibility distance filed by box; 0 none
};

// What LoadIntersectBBox hands back; its first field says it was loaded.
struct tBBoxReturn {
  int32_t loaded;
};

// The operations on per-tile object lists.
class ITileManagerObj {
 public:
  virtual ~ITileManagerObj() = default;
  // Re-files objects into finer tiles.
  virtual void OptimizeObjects() {}
  // Drops every object (project close).
  virtual void ClearTiles() {}
  // Releases device resources before the render surface is resized.
  virtual void ReleaseObjects() {}
};

class UvisObj : public ITileManagerObj {
 public:
  // With registered set: announces the manager to g_pGraphicsManager
  // (CreateUserVisual), takes its render device and starts the distances at
  // 1e300 and 0.
  explicit UvisObj(int registered);
  // A registered manager withdraws from its graphics manager.
  ~UvisObj() override;
  UvisObj(const UvisObj&) = delete;
  UvisObj& operator=(const UvisObj&) = delete;

  // Sets the visible flag; 0.
  virtual int CheckVisible();
  virtual void DrawPrimitives(const tFrameContext& /*frame*/) {}
  // Draws (DrawPrimitives); 1.
  virtual int Render(const tFrameContext& frame);
  // The visibility pass: updates the distances; negative fails the frame,
  // positive is a warning. 0 in the base.
  virtual int CalculateScreenBox(const tFrameContext& /*frame*/) { return 0; }
  virtual int SendToBack(void* /*object*/, int /*flag*/) { return 0; }
  // A loadable of a kind the manager draws was reloaded; non-zero ends the
  // objects manager's search.
  virtual int Refresh(CLomixLoadable* /*loadable*/) { return 0; }
  // The nearest loadable still waiting for its download, closer than
  // *distance (which it then lowers); null when none.
  virtual CLomixLoadable* GetClosestObj(double* /*distance*/) { return nullptr; }
  virtual void RemoveObject(CWorldObject* /*object*/) {}
  virtual void AddObject(CWorldObject* /*object*/) {}
  // The intersect pair of the sky, terrain, primitive, building and label
  // managers; nothing in the base.
  virtual int SaveIntersect() { return 0; }
  virtual int LoadIntersectBBox(int /*index*/, tBBoxReturn* /*box*/) { return 0; }

  tTileList* m_pObjList = nullptr;
  CGraphicsManager* m_pGraphicsManager = nullptr;  // when registered
  int32_t m_bIntersectLoaded = 0;
  int32_t m_bChanged = 0;
  int32_t m_bRegistered;
  CRenderDevice* m_pRenderDevice = nullptr;  // when registered
  tVisualType m_nVisualType = 0;             // set by the objects manager
  int32_t m_rcScreen[4] = {};                // left, top, right, bottom
  double m_dNearest = 0;
  double m_dFarthest = 0;
  int32_t m_bVisible = 0;
};
