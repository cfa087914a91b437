// CTerrainBuildingParser: builds the terrain mesh (CMeshTerrain) of a
// building given as faces with materials. A face is drawn in a plain colour,
// with a texture image, or with the terrain's own imagery: its ground outline
// is cut along the terrain's block grid at up to three levels of detail, each
// piece showing one block's texture, and the points the cutting adds get
// positions on the face's plane.
//
// The terrain's parameters (extra-data conversion, depth, metres per pixel)
// come through a source the engine's programming interface installs; the
// terrain engine itself lies below the models.
//
// Threads: the browser's thread only; the work arrays are file-wide, so one
// build (with its nested retries) runs at a time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry/Geometry2D.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/mesh/MeshTerrain.h"
#include "engine/models/mesh/ParserServices.h"
#include "engine/streaming/loadable/LomixLoadable.h"

class PolyLine2D;
class CLomixTypesManager;

// The terrain's parameters a build needs.
struct TerrainBuildingParams {
  double basex = 0, basey = 0, flipx = 1, flipy = 1;  // extra-data conversion
  int levelShift = 0;            // s: a terrain pixel is 2^s units
  int depth = 0;                 // the terrain's depth parameter
  double metresPerPixel = 1;     // the terrain's metres per pixel
};
// Fills the parameters; 0 on success.
using tTerrainParamsSource = int (*)(TerrainBuildingParams* out);
// Whether terrain textures are drawn (the texture manager's switch).
using tTerrainTexturesEnabled = int (*)();

// A point of a face's cut: its 3D vertex number, its 2D coordinate number
// and its face, -1 for none. Held in 32 bits: vertex numbers reach 65535,
// past a signed 16-bit field.
struct stPnt {
  int32_t vertex = -1, coord = -1, face = -1;
};

// The outline points of a face: the point records of its corners, then of
// the points the cut adds to it. Their pixel positions and edge numbers are
// the side's cornerPixels, addedPixels and addedEdge.
struct stPIP {
  std::vector<stPnt> points;
};

// A face of a build (one per input face).
struct stMeshSide {
  int32_t materialRef = -1;
  int32_t triangles = 0;
  int32_t level = 0;
  double resolution = 0;
  int32_t corners = 0, firstIndex = 0, uvOffset = -1;
  int32_t firstPlain = 0;
  double* groundOutline = nullptr;     // the face's pairs in the working copy
  bool prepared = false;               // block polygons made
  std::vector<double> newVertices;     // 3 doubles per added point, relative
  std::vector<dPoint2D> cornerPixels;  // pixel positions of the outline's corners
  std::vector<dPoint2D> addedPixels;   // pixel positions of the added points
  std::vector<int> addedEdge;          // outline edge of each added point, -1 inside
  std::vector<int> addedCoord;         // 2D coordinate number of each added point
  int32_t firstNewVertex = 0;          // vertex number of the first added point
  int32_t cornerCoord = 0;             // 2D coordinate number of corner 0
  stPIP outlinePoints;                 // made when the face is first prepared
  stMeshFace* meshFace = nullptr;
  int32_t largestPolygon = 0;
};

class CTerrainBuildingParser : public CLomixLoadable {
 public:
  // The services give the light the faces are shaded by, the device their
  // drawing objects are made on, and the world's kind (degrees or metres);
  // none: no light, no device, metres.
  explicit CTerrainBuildingParser(tParserServicesSource services = {});
  ~CTerrainBuildingParser() override;

  static void SetTerrainParamsSource(tTerrainParamsSource source);
  // The registry that texture-image faces load their images through (null:
  // image faces are drawn in their colour).
  static void SetTextureTypes(CLomixTypesManager* registry);
  // One texture image as a composite through that registry, or null; every
  // name is split into folder and file.
  static CLomixLoadable* LoadBmp(const char* name);
  static void SetTerrainTexturesEnabled(tTerrainTexturesEnabled enabled);
  // A check the plane step runs before placing a face's added points, given
  // the pivot of the attempt: 1 makes the step fail (test faults only).
  using tPlaneFault = int (*)(const double* pivot);
  static void SetPlaneFaultForTesting(tPlaneFault fault);

  int LoadBuildingMesh2(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                        int indexCount, unsigned short* indices, int U, double* uvs, double* pivot);
  int MoveATinyBitAndDoItAgain(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                               int indexCount, unsigned short* indices, int U, double* uvs, double* pivot);
  int ChangeMaterialAndDoItAgain(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                                 int indexCount, unsigned short* indices, int U, double* uvs, double* pivot,
                                 int face);
  // Texture coordinates (count (u, v) pairs) of the face whose corners are
  // vertices[indices[i]]: 0, 40055 (no plane) or 40056 (a zero scale). In a
  // world of degrees a scale given as a count of repeats (negative) is
  // measured in metres.
  static int GetFaceUV(double su, double sv, double angle, int count, double* vertices, unsigned short* indices,
                       double* uv, const tParserServices& world);
  void ShadeFace(int first, int count, double* vertices, unsigned short* indices, unsigned char& r,
                 unsigned char& g, unsigned char& b);
  // The pivot as the mean of the last build's input vertices (the build
  // itself takes the caller's pivot).
  void PreparePivot(const double* vertices);
  void DestroyBuildingParser();
  void InitZero();
  // Resets every work array's count and the warning, as a build starts.
  void InitZeroGlobals();
  int Refresh() override { return 0; }

  // The state of the last build, for callers and tests.
  const std::vector<stMeshSide>& Sides() const { return m_Sides; }
  int BaseLevel() const { return m_nBaseLevel; }
  int LevelsUsed() const { return m_nLevelsUsed; }
  int VertexCount() const { return m_nVertexCount; }
  int RetriesLeft() const { return m_nRetriesLeft; }
  const double* Pivot() const { return m_Pivot; }
  // The ground box in pixels (x0, y0, x1, y1).
  const int* GroundBox() const { return m_Box; }

  // Pixel box, base level, levels and the conversion values over the
  // terrain faces' ground outlines; the levels count.
  int PrepareStates(int U, double* pairs);
  // The base-level grid corners over the ground box, each with an unused
  // point record.
  void BuildCornerPoints();
  // The grid corner at the truncated pixel position: its number, -1 when
  // the position is not a corner, -2 when past the grid.
  int FindNewCornerPoint(double px, double py) const;
  // The grid slot of a block (*out): 1, or 0 when it lies outside the table.
  int GetBlockIndex(unsigned bx, unsigned by, int level, int* out) const;
  // The block's record number from the table (-1 none) in *out: 1, or 0 for
  // a slot outside the table.
  int FindBlock(unsigned bx, unsigned by, int level, int* out) const;
  // The block's record, made and entered in the table when it has none: 1,
  // or 0 on failure.
  int InsertNewBlock(unsigned bx, unsigned by, int level, stCoord** out);
  // Appends a polygon to the texture list of a block record's head: 1 or 0.
  int InsertTexPoly(int head, stPoly* poly);
  // The added point of a face at a pixel position (each coordinate within
  // 0.001 / tolerance scale): its number, or -1.
  int FindNewPoint(double px, double py, const stMeshSide* face) const;
  // Keeps point i of a piece: its ground position for triangulation (from
  // the pixel position x, z) and its vertex and coordinate numbers; 1.
  int AddPolygonPoint(int i, double x, double z, unsigned short vertex, unsigned short coord);
  // Numbers the piece's points (corners keep theirs, made points are found
  // again or added) and keeps them for triangulation: 1 or 0.
  int InsertNewPoints(PolyLine2D* piece, stMeshSide* face);
  // Triangles of n points (x, y, z each) into out (room for n - 2) as point
  // numbers: the polygon's ear-clipping list in its own plane, reversed, or
  // a fan when it is convex; every triangle that is not upright turned one
  // way across x and z. The triangle count.
  int InitPolyIndexes(int n, double* points, unsigned short* out);
  // Appends the kept piece's triangles to the 3D index list (and to the 2D
  // one when textured) and records them in the polygon: 1 or 0.
  int InsertPolyIndexes(stPoly* poly, int textured);
  // A new polygon of a face with its point count and block.
  stPoly* CreatePoly(stMeshFace* face, int points, stCoord* block);
  // A polygon for a piece in a block: 1 with it in *out, or 0.
  int AddNewPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, stMeshSide* face, stPoly** out);
  // Plane coordinates of added point `point` on the outline edge a-b (of n
  // ground outline pairs), dividing the edge as its pixel position (px, py)
  // divides it in pixels: 1 or 0.
  int CalculatePointOnLine(int point, double px, double py, int a, int b, int n, double* outline);
  // The first point after from whose x (byX) or y equals value within the
  // tolerance and whose edge number is not negative; -1 when none.
  int GetIndex3D(dPoint2D* points, int* edges, int n, int from, double value, int byX);
  // Copies to face the reference face's polygons of slot depth whose parent
  // is parent (null: the top of the cut), each under copyParent and followed
  // by its own children: an input vertex maps through the n point records
  // (the reference's vertex in coord, the face's in vertex), an added one
  // moves by offset. 1, or 0 for a vertex with no mapping.
  int BuildSameTexPoly(int depth, stPoly* parent, stPoly* copyParent, stMeshSide* reference, stMeshSide* face,
                       stPnt** points, int n, int offset);
  // The block polygons of a face cut from its reference face's ground
  // outline (the reference prepared first): 1, or 0 when nothing was cut.
  int PrepareSideWithTerrainTexture(int face, int reference, double* outline, unsigned short* indices);
  // 3D positions of the face's added points on its plane: 1, or 0 when the
  // face has no plane or a point cannot be placed.
  int CalcSide3DFrom2D(int face, int reference, unsigned short* indices);
  // The piece (n points) clipped to block (bx, by) of the level, each result a
  // polygon under parent, cut on into the finer levels; the chain in *out.
  int BuildPoly(unsigned bx, unsigned by, int level, int n, PolyLine2D* piece, stMeshSide* face, stPoly* parent,
                stPoly** out);
  // Moves 2D point i of n by 0.03 x ((next - point) - (point - previous)).
  static void ChangeVeretexes(double* points, int n, int i);
  // Does nothing.
  static void DrawTri(...) {}
  // Pixels around the ground box; twice the widening of a line-shaped
  // outline.
  static constexpr int m_snTol = 6;
  // The grid corners' point records and the blocks each level cut touches.
  const std::vector<stPnt>& GridCorners() const { return m_GridCorners; }
  const std::vector<int>& BlocksPerLevel() const { return m_BlocksPerLevel; }
  // The block records of the last build (until a build starts or the
  // builder that made them is cleared).
  static const std::vector<stCoord*>& BlockList();

 private:
  int Build(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V, double* vertices, int indexCount,
            unsigned short* indices, int U, double* uvs, double* pivot);
  int CheckInput(int F, LomixFaceMaterial2** faces, int V, const double* vertices, int indexCount,
                 const unsigned short* indices, int U, const double* uvs);
  void PrepareMaterials(LomixFaceMaterial2** faces);
  bool CheckFaces(LomixFaceMaterial2** faces, const double* vertices, unsigned short* indices, int U,
                  double* uvs);
  void FindDoubledEdges(int face, unsigned short* indices);
  void PrepareRelativeVertices(const double* vertices, int n, double* out) const;
  void PrepareSidesWithoutTerrain(unsigned short* indices);
  // The face's plain triangulation; corners (when given) receives the
  // face corner of every index entry appended.
  void InsertSideIdxs(int face, unsigned short* indices, std::vector<int>* corners = nullptr);
  // A texture-image face's image and its two polygons over the plain
  // triangulation: slot 0 at the image's middle, slot 1 with the face's
  // texture coordinates.
  void PrepareImageSide(int face, stPoly* plain, const std::vector<int>& corners);
  int CalculateClipPolyWithBlocks(int face, int n, PolyLine2D* outline, unsigned bx0, unsigned by0, unsigned bx1,
                                  unsigned by1, int top);
  int BuildPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, int face, stPoly* parent,
                stPoly** chain);
  stPoly* AddNewPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, int face);
  int BuildSameTexPoly(int face, int reference, unsigned short* indices);
  int CopySameTexPoly(int depth, const stPoly* parent, stPoly* copyParent, const stMeshSide& reference,
                      stMeshSide& face, const std::unordered_map<int, int>& vertices, int offset);
  int CreateOnePixelPoly(int face, unsigned bx, unsigned by, int level);
  int CorrectPolyIfLine(PolyLine2D* outline, int face);
  int PointNumbers(const PolyLine2D* piece, int face, std::vector<int>& vertex, std::vector<int>& coord);

  // A record appended to the block list with its texture head, not entered
  // in the table; null when the list is full or out of step with the heads.
  stCoord* NewBlock(unsigned bx, unsigned by, int level);
  int LinkToBlock(stPoly* poly);
  // Appends a whole-face or plain polygon to a material and slot's list.
  int InsertFaceTexPoly(int head, stPoly* poly);
  int InitMeshTerrain();
  void ToPixels(double x, double z, double* px, double* py) const;
  void ToGround(double px, double py, double* x, double* z) const;
  tParserServices World() const { return AskParserServices(m_services); }

  std::vector<_LomixMaterial> m_Materials;
  std::vector<std::vector<char>> m_MaterialNames;
  double m_Pivot[3] = {};
  int32_t m_nShading = 1;
  std::vector<stMeshSide> m_Sides;
  unsigned short* m_pIndices = nullptr;
  int32_t m_nBaseLevel = 0;
  int32_t m_nLevelCount = 0;
  int32_t m_nFaces = 0;
  int32_t m_nVertexCount = 0;
  int32_t m_Box[4] = {};
  int32_t m_nLevelsUsed = 2;
  int32_t m_nPlainIndexCount = 0;
  int32_t m_nIndexCount = 0;
  int32_t m_nFinalVertexCount = 0;
  int32_t m_nInputVertices = 0;
  int32_t m_nPolygons = 0;
  double m_dTolScale = 1;
  // Conversion between ground positions and terrain pixels, set by every
  // build that has a terrain-textured face.
  double m_basex = 0, m_basey = 0, m_flipx = 1, m_flipy = 1, m_mppv = 1;
  CMeshTerrain* m_pMesh = nullptr;
  int32_t m_nRetriesLeft = 4;
  int32_t m_nWarning = 0;
  // Frees the block records and empties the block list.
  static void FreeBlocks();
  // The last polygon shown by each block of the build, for the same-block
  // chains, and each record's number in the block list.
  std::vector<stPoly*> m_BlockTail;
  std::unordered_map<const stCoord*, int> m_BlockNumber;
  std::vector<int> m_BlocksPerLevel;
  int32_t m_nGridSlots = 0;
  std::vector<stPnt> m_GridCorners;
  tParserServicesSource m_services;
};

// The point where the lines through (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4)
// meet: 1, or 0 for parallel lines.
int Line2DLine2DIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double* x, double* y);
