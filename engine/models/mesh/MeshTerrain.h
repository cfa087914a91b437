// CMeshTerrain: the mesh of a building whose faces are drawn in plain
// colour, with a texture image, or with the imagery of the terrain blocks
// under it, choosing per face a level of detail from its distance and
// facing. Its geometry and polygons are built by the terrain-textured
// building builder; this class chooses levels, finds block textures and
// draws.
//
// The terrain's block textures are asked for through a lookup the engine's
// programming interface installs (the terrain engine lies above the models).
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/primitive/Primitive.h"

class CLomixTypesManager;

// A terrain block (x, y on its level) whose texture a polygon shows.
struct stCoord {
  int32_t x = 0, y = 0, level = 0;
};

struct stMeshFace;

// A polygon of a face at one level of detail.
struct stPoly {
  // Unsigned 16 bits, as number below: a whole-face polygon counts every
  // plain triangle of its face, past 32767 entries for a large face.
  uint16_t indexCount = 0;
  // Where its triangles start in the mesh's index list, -1 until they are
  // placed. 32 bits: the list runs to 65535 entries, past a 16-bit field.
  int32_t firstIndex = -1;
  int16_t uvOffset = -1;  // first texture-coordinate index, -1 none
  int16_t pointCount = 0;  // corners of the outline piece it was made from
  uint16_t number = 0;    // index into the polygon marks (a build may make more than 32767)
  stCoord* block = nullptr;
  stPoly* next = nullptr;
  stPoly* nextSameBlock = nullptr;
  stPoly* parent = nullptr;
  stPoly* firstChild = nullptr;
  stMeshFace* face = nullptr;
};

// Face states.
constexpr int kFaceTerrain = 0;
constexpr int kFaceImage = 2;
constexpr int kFaceColour = 3;
constexpr int kFaceSkipped = -1;

struct stMeshFace {
  int32_t state = kFaceColour;
  uint32_t colour = 0;
  int32_t level = 0;  // this frame's level; -1 facing away
  double normal[3] = {};
  std::vector<stPoly*> levels;  // one polygon list per level used
  C3DObject* object = nullptr;
  // A texture-image face's composite (one reference, given back through the
  // mesh's registry), and the right and bottom texture coordinates of the
  // texture its coordinates were scaled for.
  CLomixLoadable* texture = nullptr;
  double uScale = 1, vScale = 1;
};

// The terrain engine's block-texture lookup: (pixel x, pixel y, level,
// mode, channels, *index); 0 on success with -1 in *index for none.
using tBlockIndexLookup = int (*)(unsigned x, unsigned y, int level, int mode, char* channels, int* index);

class CMeshTerrain : public CPrimitive {
 public:
  CMeshTerrain() { InitZero(); }
  ~CMeshTerrain() override;

  // Installs the terrain engine's lookup (null: no block textures).
  static void SetBlockIndexLookup(tBlockIndexLookup lookup);

  void InitZero();
  using CPrimitive::SetVertices;
  int SetVertices(const double* vertices, int count);
  int SetIndices(const uint16_t* indices, int count);
  // The face's unit normal from the triangle at firstIndex.
  void CalcNormals(stMeshFace* face, int firstIndex);
  // The levels a face towards the camera drops below the finest for the
  // distance measure D (the larger, the farther the mesh stands for its size
  // on the screen): 1 to 4 by bands, then D's whole part; 1 for a NaN
  // measure, INT_MAX for one past the integers.
  static int LevelsOff(double D);
  // Each face's level in the frame of gm for a camera at distance d.
  void CalcSideVisible(const CGraphicsManager* gm, double d);
  // The level a face uses (lowered to one that has polygons), or -1.
  int CheckDeep(stMeshFace* face);
  // The texture of the block (x, y) on level, or of the blocks holding it on
  // the coarser levels below the terrain's level count: its number (x, y and
  // level written back), or -1.
  int FindBlockTexture(int* x, int* y, int* level);
  int CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* rect) override;
  int DrawPrimitive(const tFrameContext& frame) override;
  using CPrimitive::SetHeights;
  int SetHeights(const CGraphicsManager* gm, int level) override;
  int SetFillMode(int) override;
  CLomixLoadable* GetLoadable() override;
  // A face texture's composite changed: the face's texture coordinates
  // follow the right and bottom coordinates of its new texture (each pair
  // rescaled once, from the scale it was made for).
  int Refresh(CLomixLoadable* loadable) override;

  int32_t m_nFaces = 0;
  std::vector<stCoord*> m_Blocks;
  std::vector<double> m_Uvs;         // (u, v) pairs
  std::vector<uint16_t> m_UvIndices;
  int32_t m_nLevelsUsed = 0;
  int32_t m_nTotalVertices = 0;
  int32_t m_nIndexCount = 0;
  std::vector<uint8_t> m_PolyMarks, m_VertexMarks;
  std::vector<stMeshFace*> m_Faces;  // owned, with their polygons
  int32_t m_nPolygons = 0;
  int32_t m_nTerrainLevels = 0;
  // The registry the face textures are given back to (null: not given back).
  CLomixTypesManager* m_pTextureTypes = nullptr;

 private:
  void DestroyMeshTerrain();
  void UpdateVertex(CGraphicsManager* gm, int i);
  int DrawTexturedPoly(CGraphicsManager* gm, stPoly* poly, int bx, int by, int level);
};
