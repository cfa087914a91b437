// CRectMesh: the triangle mesh of one terrain box, a square grid in the box's
// own texture space. Vertex positions are relative to the box centre and
// morph between the parent's surface (morph 0) and the box's own heights
// (morph 1). The mesh keeps its interior apart from its four sides so that,
// once the frame's boxes are known, the sides of neighbouring boxes of other
// levels or grid densities can be welded and snapped together (Connect)
// without cracks.
//
// Layout after SetData: interior vertices first, then the apexes (interior
// vertices that close a side triangle), then every side vertex at the tail of
// the vertex buffer; interior triangles first in the index buffer, then the
// side triangles of sides 0 to 3. Stitching therefore touches only the tail.
//
// Sides: 0 top (v = 0), 1 right (u = 1), 2 bottom (v = 1), 3 left (u = 0).
// Each side list runs in increasing coordinate along its side (u on top and
// bottom, v on right and left) and holds count + 1 entries: entry j's apex
// closes the segment from side vertex j to side vertex j + 1.
//
// The drawable buffer is written through the vertex device (m_Device). The
// mesh records the vertex size and texture offset it was built with and
// reads its own buffer with them, so a query made after the device changed
// still reads the buffer as it was laid out.
//
// Sources: building and morphing here, Connect in RectMeshConnect.cpp,
// GetPoint and GetFrontClip in RectMeshQuery.cpp.
//
// Threads: rendering thread only. SetData's scratch arrays and GetPoint's
// result point are shared statics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/terrain/mesh/GlbVertex.h"

class GlbDevice;
struct RectMeshJoin;

constexpr int kRectSideTop = 0;
constexpr int kRectSideRight = 1;
constexpr int kRectSideBottom = 2;
constexpr int kRectSideLeft = 3;

// Connect's answers.
constexpr int kRectConnected = 0;
constexpr int kRectNotTouching = -1;

class CRectMesh {
 public:
  // One entry of a side list.
  struct tSideEntry {
    int32_t vertex;  // index of the side vertex
    int32_t apex;    // interior vertex closing the segment to the next side vertex
    float coord;     // the side vertex's coordinate along the side
  };

  CRectMesh();
  CRectMesh(const CRectMesh&) = delete;
  CRectMesh& operator=(const CRectMesh&) = delete;
  virtual ~CRectMesh();

  // Releases every buffer and zeroes the counts and capacities.
  void Free();

  // Rebuilds the mesh from count target vertices (morph 1), count source
  // vertices (morph 0) and triangles index triples. Returns 0; -1 (mesh left
  // empty) when there is no device or count does not fit 16-bit indices.
  int SetData(GlbFullVertex* target, GlbFullVertex* source, int count, unsigned short* indices, int triangles);

  // Applies m_Morph to the drawable positions when it differs from the
  // applied value, and to the side vertices (the ones stitching moves) on
  // every call, so that each frame stitches from the unstitched sides. The
  // argument is not used. Returns 0.
  int Morph(float unused);

  // Joins the side of this mesh that touches other with other's side: corner
  // welding without snap, side snapping with it. Returns kRectConnected, or
  // kRectNotTouching (nothing changed) when the boxes do not touch.
  int Connect(void* unused, CRectMesh* other, int snap);
  // True when Connect with other would move this mesh's side (this side is
  // the finer or denser one); false when other's moves or their sides are
  // not on one line.
  bool MovesWhenConnected(CRectMesh* other);

  // The surface point at (u, v) of the first triangle containing it
  // (interior triangles first): kind 1 from the morph source, kind 2 from the
  // morph target, kind 0 or less from the drawable buffer. Three floats
  // relative to the centre, valid until the next call; null when no triangle
  // contains (u, v).
  float* GetPoint(float u, float v, int kind);
  // GetPoint at count texture positions (uv: u and v of each): found[i]
  // says whether a triangle contains the i-th, whose point is then
  // xyz[3 * i] to xyz[3 * i + 2]; each the same as GetPoint gives. For many
  // positions against one mesh (a box's vertices against its parent's
  // mesh): the triangles are sorted into cells of a grid once, and each
  // position tries only those of its cell, in the order GetPoint tries them.
  void GetPoints(const float* uv, int count, int kind, float* xyz, bool* found);

  // The smallest distance from (x, y, z), in the model's frame, to a vertex
  // of the drawable buffer.
  double GetFrontClip(double x, double y, double z);

  // The skirt: a narrow strip hanging from every side, offset by `down` (in
  // the model's frame: the way into the ground, as long as the skirt is
  // deep) from the side's vertices. Neighbouring meshes share their side
  // vertices only up to the rounding of positions kept relative to each
  // box's own centre and drawn through each box's own matrix, so their
  // joined sides can leave gaps narrower than a pixel that let single
  // pixels of the clear colour through; the skirt fills them with the
  // side's own texels. Kept until the next SetData.
  void SetSkirt(const double down[3]);
  // Places the skirt under the sides as stitching left them; run after the
  // frame's joins.
  void HangSkirt();
  // Triangles the device draws: interior, side and skirt.
  int DrawnTriangles() const { return m_InnerTriangles + m_SideTriangleCount + m_SkirtTriangles; }

  // Drawing goes through the vertex device; these only walk their lists.
  void DrawIn(void*);
  void DrawOut(void*);
  void DrawRectEdge(void*, int side);
  void DrawTriangle(void*, int, int, int);

  // Barycentric containment of (px, py) in triangle a, b, c; s and t are the
  // weights of b and c. A degenerate triangle contains nothing.
  static bool insidetri(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float& s,
                        float& t);

  // Side-list orderings: top by u ascending, right by v ascending, bottom by
  // u descending, left by v descending (clockwise around the box).
  static int CompareE0(const void* a, const void* b);
  static int CompareE1(const void* a, const void* b);
  static int CompareE2(const void* a, const void* b);
  static int CompareE3(const void* a, const void* b);

  // The process-wide vertex device meshes are built through.
  static GlbDevice* m_Device;

  // Reading the buffers.
  float* VertexPosition(int i) { return reinterpret_cast<float*>(&m_Vertices[static_cast<size_t>(i) * m_VertexSize]); }
  const float* VertexPosition(int i) const {
    return reinterpret_cast<const float*>(&m_Vertices[static_cast<size_t>(i) * m_VertexSize]);
  }
  const float* VertexUV(int i) const {
    return reinterpret_cast<const float*>(&m_Vertices[static_cast<size_t>(i) * m_VertexSize + m_UVOffset]);
  }
  const unsigned char* VertexBuffer() const { return m_Vertices.data(); }
  const unsigned short* Indices() const { return m_Indices.data(); }
  const unsigned short* SideTriangles() const { return m_Indices.data() + 3 * static_cast<size_t>(m_InnerTriangles); }
  const tSideEntry* Side(int side) const { return m_Side[side].data(); }
  const GlbSmallVertex* MorphSource() const { return m_MorphSource.data(); }
  const GlbSmallVertex* MorphTarget() const { return m_MorphTarget.data(); }

  int32_t m_Column = 0, m_Row = 0, m_Level = 0;
  // Columns round the whole grid at this mesh's level (a globe), 0 when
  // columns do not wrap: the last column then touches column 0.
  int64_t m_ColumnPeriod = 0;
  double m_Centre[3] = {0, 0, 0};
  float m_Morph = 0;
  float m_AppliedMorph = 0;
  float m_GridExponent = 5.0f;
  float m_Fade = 0;
  int32_t m_SideCount[4] = {0, 0, 0, 0};
  int32_t m_SideState[4] = {-1, -1, -1, -1};
  int32_t m_ExtraVertices = 0;
  std::vector<float> m_VideoCoords;  // two floats a vertex, made on demand
  int32_t m_VideoId = -1;
  int32_t m_InnerTriangles = 0;
  int32_t m_InnerVertices = 0;
  int32_t m_FirstApex = 0;
  int32_t m_SideTriangleCount = 0;
  int32_t m_VertexCount = 0;
  int32_t m_SkirtTriangles = 0;  // after the side triangles in the index buffer
  float m_SkirtDown[3] = {0, 0, 0};
  int32_t m_VertexSize = 0;  // layout the drawable buffer was built with
  int32_t m_UVOffset = 0;

 private:
  friend struct RectMeshBuild;
  friend struct RectMeshJoin;
  void Clear();
  void MorphVertices(int first, float m);
  bool PlanJoin(CRectMesh* other, RectMeshJoin& join, int& k);
  unsigned short* FillSide(int side, const void* scratch, unsigned short* out);
  void WriteVertices(GlbDevice* device, const GlbFullVertex* target, const GlbFullVertex* source, int count,
                     const int* renumber);
  const float* TriangleUV(int kind, int i) const;
  const float* TrianglePosition(int kind, int i) const;
  float* FindPoint(float u, float v, int kind, const unsigned short* tri, int count);

  std::vector<tSideEntry> m_Side[4];
  std::vector<unsigned char> m_Vertices;
  std::vector<GlbSmallVertex> m_MorphSource;
  std::vector<GlbSmallVertex> m_MorphTarget;
  std::vector<unsigned short> m_Indices;
};
