// CBuilding: the engine's extruded building, a primitive of kind 4 made from
// two outlines of equal length: n points, the first B = n / 2 the roof
// corners and the next B the base corners, base corner k directly under roof
// corner k. A wall quad joins every pair of neighbouring corners (wall k:
// corners k and k + 1, modulo B) and a flat cap covers the roof. Each wall
// and the roof has its own colour; walls can be shaded by their orientation
// to the light, colours are blended with the fog, and an outline (roof edges
// and wall corners, never the base) can be drawn over it.
//
// The device object holds 5B vertices: 0 .. B - 1 the roof corners (the
// cap), then per wall k four vertices from B + 4k: roof k, roof k + 1,
// base k + 1, base k. The caller's points are kept as the primitive's
// vertices; a roof given clockwise (x right, z up) is reversed in place so
// that wall normals point outward and the roof normal upward, the wall flags
// following their walls.
//
// The building layer (BuildObj) creates, files, draws and picks buildings.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/visual/FrameContext.h"

class CBuilding : public CPrimitive {
 public:
  // n points (x, y, z), B wall flags or null (every wall present). With n not
  // positive or odd, an empty primitive.
  CBuilding(int n, const double* points, const int* wallFlags);
  ~CBuilding() override;

  int GetSizeOf() override;
  // Every existing wall and then the roof take the colour; m_dwFillColor is
  // left as it is.
  int SetFillColor(double r, double g, double b, double a) override;
  // Builds the outline segments on the first call, then stores the colour.
  int SetOutlineColor(double r, double g, double b, double a) override;

  // Stores the flag and recomputes the walls' render colours; B.
  virtual int SetShadedWalls(int shaded);
  // Wall i (0 .. B - 1) or the roof (B); another index is ignored.
  virtual int SetWallColor(int i, double r, double g, double b, double a);
  // Walls carry no textures: nothing done.
  virtual int SetWallTexture(int, void*) { return 0; }

  // Multiplies r, g and b by the shade factor of wall i (B: the roof):
  // 0.6 + 0.4 cos(angle to the light), 0.6 for a degenerate face.
  void ShadeWall(int i, double& r, double& g, double& b) const;
  double ShadeFactor(int i) const;
  // The device vertex colours of this frame (drawn by gm); 0 when the
  // building is beyond the fog end or nearer than its minimum visible
  // distance.
  int SetRenderColors(const CGraphicsManager* gm);
  // The outline colour on every device vertex; 0 when no outline is drawn.
  int SetRenderOutlineColor(const CGraphicsManager* gm);
  // Projects the points into object (the device vertex layout) with the
  // frame's graphics manager and widens near and far by the visible depths;
  // 0 when the ground-relative heights cannot be resolved after a change,
  // else 1.
  int CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, C3DObject* object);
  using CPrimitive::CalculateScreenBox;
  // 1 and the nearest depth when the screen point lies on the roof or a
  // wall, else 0.
  int PointOnBuilding(double x, double y, double* depth);

  // The roof cap's triangles (its triangulation, or a fan over the roof
  // corners) followed by the wall triangles: the building's filled surface,
  // as the layer's cap and wall draws cover it, in one indexed triangle list
  // over device vertices 0 .. MaxSurfaceIndex().
  const std::vector<uint16_t>& SurfaceTriangles() const { return m_SurfaceTriangles; }
  int MaxSurfaceIndex() const { return m_nMaxSurfaceIndex; }

  int Corners() const { return m_nVertices / 2; }
  int WallCount() const { return m_nWalls; }
  bool Reversed() const { return m_bReversed; }

  // The record after the primitive's.
  uint16_t* m_pWallTriangles = nullptr;  // 6 indices per existing wall, owned
  int32_t* m_pWallFlags = nullptr;       // B, owned
  int32_t m_nWalls = 0;
  int32_t m_bShadedWalls = 1;
  uint32_t* m_pRenderColors = nullptr;  // B + 1: walls, then the roof; after shading
  uint32_t* m_pBaseColors = nullptr;    // B + 1: as last set
  int32_t m_nMinWallIndex = 0;
  int32_t m_nMaxWallIndex = 0;

 private:
  // The box of the vertices as they stand, without the globe's turn into
  // metres.
  void PointBox();
  // Whether the roof, seen from above, turns the other way than on a flat
  // world, so that the walls' normals as taken point inward (a globe's
  // mirrored metric frame).
  bool RoofTurnsAgainstWalls() const;
  void BuildOutline();
  void BuildSurface();
  bool m_bReversed = false;
  std::vector<uint16_t> m_SurfaceTriangles;
  int m_nMaxSurfaceIndex = 0;
};
