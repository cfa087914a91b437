// CPrimitive: the engine's vector primitive (polylines, polygons, circles,
// points, arcs) and the base of buildings, building meshes, model meshes,
// terrain modifications and terrain holes. This holds the fields that the
// objects manager and the shadow pass read: the kind, the drawing mode, the
// visibility, the bounding box by which its manager files it, and the shadow
// mesh with the world matrix it is drawn with. Geometry, drawing and picking
// grow here with the engine objects.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/objects/primitive/WorldObject.h"

// Kinds (m_nKind).
constexpr int kPrimVector = 0;  // polyline, polygon or indexed triangle set
constexpr int kPrimCircle = 1;
constexpr int kPrimPoint = 2;
constexpr int kPrimArc = 3;
constexpr int kPrimBuilding = 4;
constexpr int kPrimBuildingMesh = 5;
constexpr int kPrimModelMesh = 6;
constexpr int kPrimTerrainModification = 7;
constexpr int kPrimTerrainHole = 8;

// Drawing modes (m_nDrawingMode): 0 drawn in 3D, any other value painted into
// the terrain blocks; buildings under the polygonal engine accept only 3.
constexpr int kDrawIn3D = 0;
constexpr int kDrawBuildingPainted = 3;

// Shadow handles 0 and 1 mean no shadow mesh (1: wanted, none built yet).
constexpr uintptr_t kNoShadowMesh = 1;

class CPrimitive : public CWorldObject {
 public:
  CPrimitive() { m_nObjectKind = kObjectPrimitive; }

  int GetVisible() override { return m_bVisible; }
  UvisObj* GetObjManager() override { return m_pObjManager; }
  // Stores the new drawing mode; the ground-relative heights must be
  // resolved again for the new mode.
  virtual int SetDrawingMode(int mode);
  // Stores the show flag.
  virtual int Show(int show);

  double m_dBoxMin[3] = {};
  double m_dBoxMax[3] = {};
  double m_dDistFromCamera = 1e38;
  int32_t m_nKind = kPrimVector;
  int32_t m_bHeightsSet = 0;
  int32_t m_nDrawingMode = kDrawIn3D;
  uintptr_t m_hShadow = 0;
  int32_t m_bCastShadow = 0;
  double m_dWorldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t m_bVisible = 0;  // visible in the current frame
  int32_t m_bShow = 1;     // shown or hidden by the caller
  UvisObj* m_pObjManager = nullptr;  // the manager that lists it
};
