#include "engine/models/building/terrain/TerrainBuildingParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/clip/ClipPoly.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/geometry/EarClip.h"
#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/gfx/TextureManager.h"

namespace {

constexpr int kMaxFaces = kLomixMeshMaxFaces, kMaxVertices = kLomixMeshMaxVertices, kMaxPairs = kLomixMeshMaxPairs;
constexpr int kSnTol = CTerrainBuildingParser::m_snTol;
// The coarsest block level the pixel grid holds: a block of level L spans
// 2^(L + 6) pixels, and pixel positions are 32-bit.
constexpr int kMaxGridLevel = 25;
constexpr const char* kParserSource = "MeshParser";
constexpr int kLineVertices = 3231, kLineIndices = 3239;
constexpr double kDegreesPerMetre = 1.0 / kShortMetresPerDegree;

tTerrainParamsSource g_ParamsSource = nullptr;
CLomixTypesManager* g_TextureTypes = nullptr;
tTerrainTexturesEnabled g_TexturesEnabled = nullptr;
CTerrainBuildingParser::tPlaneFault g_PlaneFault = nullptr;

// Work arrays shared by every build: they keep their storage between builds.
// Vectors, not fixed-step arrays: growing by a fixed step copies a large
// building's lists once a step, a cost that grows with the square of its size.
std::vector<double> g_pCoord2D;        // 2D coordinates, pairs
std::vector<uint16_t> g_pIndexes2D;    // 2D coordinate number per 3D index entry
std::vector<uint16_t> g_pIndexes3D;    // plain triangulations, then block polygons
std::vector<dPoint2D> g_new_corner_points;
std::vector<double> g_pVertices;       // input vertices
std::vector<double> g_pVertices2D;     // the (possibly moved) texture-coordinate pairs
std::vector<double> g_pVers;           // input vertices relative to the pivot
// The block list: the records of the last build, which owns them until a
// build starts or it is cleared.
std::vector<stCoord*> g_pBlocks;
const CTerrainBuildingParser* g_pBlocksOwner = nullptr;
std::vector<dPoint2D> g_pUVs_3D;       // plane coordinates of a face's corners in GetFaceUV
// Texture list heads of the block records, in step with the block list.
// The whole-face and plain polygons' heads (one per material and level slot)
// are kept apart in g_pFaceHeads: the whole-face records, which no grid slot
// counts, would otherwise run the block heads into them.
std::vector<stPoly*> g_pHeads;
std::vector<stPoly*> g_pFaceHeads;
std::vector<stPoly*> g_pFaceTails;
std::vector<int16_t> g_pnBlockIndex;   // block index table: a record number per grid slot, -1 none
std::vector<double> g_pVertexPoly;     // ground positions (x, 0, z) of a piece's points
std::vector<uint16_t> g_pVertexInd3D;  // their vertex numbers
std::vector<uint16_t> g_pVertexInd2D;  // their 2D coordinate numbers
std::vector<uint16_t> g_pListIndices;  // the piece's triangles as point numbers
std::vector<dPoint2D> g_new_points2D_UVs;  // plane coordinates of a face's added points and corners
std::vector<int> g_inside_points;      // added points inside an outline
std::vector<double> g_inside_points_double;  // their plane coordinates, pairs

// Whether terrain textures are drawn: the installed switch, else the
// device's texture manager; drawn without a device.
int TexturesEnabled(CRenderDevice* device) {
  if (g_TexturesEnabled) return g_TexturesEnabled();
  CTextureManager* textures = device ? device->GetTextureManager() : nullptr;
  return textures ? textures->IsTerrainTexturesEnabled() : 1;
}

double Cross(const dPoint2D& o, const dPoint2D& a, const dPoint2D& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the pairs of a face (offset counted in doubles, one pair per
// corner) all lie among the U pairs of the array.
bool PairsInside(int offset, int corners, int U) { return offset >= 0 && long(offset / 2) + corners <= long(U); }

stPoly* NewPoly(stMeshFace* face, int& counter) {
  auto* p = new stPoly;
  p->face = face;
  p->number = uint16_t(counter++);
  return p;
}

}  // namespace

int Line2DLine2DIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double* x, double* y) {
  const double d = (x4 - x3) * (y2 - y1) - (x2 - x1) * (y4 - y3);
  if (std::fabs(d) < 1e-10) return 0;
  *x = (x4 * x2 * (y3 - y1) + x3 * x1 * (y4 - y2) + x3 * x2 * (y1 - y4) + x4 * x1 * (y2 - y3)) / d;
  // y from the less steep line: a line a rounding error off the vertical
  // passes a fixed 1e-10 test and its slope would scale that error up.
  const bool first = std::fabs(x2 - x1) >= std::fabs(x4 - x3);
  if (first && std::fabs(x2 - x1) > 1e-10) *y = y1 + (*x - x1) * (y2 - y1) / (x2 - x1);
  else if (std::fabs(x4 - x3) > 1e-10) *y = y3 + (*x - x3) * (y4 - y3) / (x4 - x3);
  else *y = 0;
  return 1;
}

void CTerrainBuildingParser::SetTerrainParamsSource(tTerrainParamsSource source) { g_ParamsSource = source; }
void CTerrainBuildingParser::SetTerrainTexturesEnabled(tTerrainTexturesEnabled enabled) { g_TexturesEnabled = enabled; }
void CTerrainBuildingParser::SetPlaneFaultForTesting(tPlaneFault fault) { g_PlaneFault = fault; }

CTerrainBuildingParser::CTerrainBuildingParser(tParserServicesSource services)
    : CLomixLoadable(LOADABLE_MODEL), m_services(std::move(services)) {}

CTerrainBuildingParser::~CTerrainBuildingParser() { DestroyBuildingParser(); }

void CTerrainBuildingParser::DestroyBuildingParser() {
  m_Sides.clear();
  m_Materials.clear();
  m_MaterialNames.clear();
  if (g_pBlocksOwner == this) FreeBlocks();
  m_BlockTail.clear();
  m_BlockNumber.clear();
  delete m_pMesh;  // with its faces and polygons
  m_pMesh = nullptr;
}

void CTerrainBuildingParser::PreparePivot(const double* vertices) {
  const int n = m_nInputVertices;
  if (!vertices || n <= 0) return;
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) sum[k] += vertices[3 * i + k];
  for (int k = 0; k < 3; ++k) m_Pivot[k] = sum[k] / n;
}

void CTerrainBuildingParser::SetTextureTypes(CLomixTypesManager* registry) { g_TextureTypes = registry; }

CLomixLoadable* CTerrainBuildingParser::LoadBmp(const char* name) {
  return CMeshParser::LoadBmp(g_TextureTypes, name, false);
}

void CTerrainBuildingParser::InitZero() {
  DestroyBuildingParser();
  m_nShading = 1;
  m_pIndices = nullptr;
  m_nBaseLevel = m_nLevelCount = m_nFaces = m_nVertexCount = 0;
  std::fill(std::begin(m_Box), std::end(m_Box), 0);
  m_nLevelsUsed = 2;
  m_nPlainIndexCount = m_nIndexCount = m_nFinalVertexCount = m_nInputVertices = m_nPolygons = 0;
  m_dTolScale = 1;
  m_nWarning = 0;
}

const std::vector<stCoord*>& CTerrainBuildingParser::BlockList() { return g_pBlocks; }

void CTerrainBuildingParser::FreeBlocks() {
  for (stCoord* c : g_pBlocks) delete c;
  g_pBlocks.clear();
  g_pBlocksOwner = nullptr;
}

void CTerrainBuildingParser::InitZeroGlobals() {
  FreeBlocks();
  g_pBlocksOwner = this;
  g_pCoord2D.clear();
  g_pIndexes2D.clear();
  g_pIndexes3D.clear();
  g_new_corner_points.clear();
  g_pVertices.clear();
  g_pVertices2D.clear();
  g_pVers.clear();
  g_pHeads.clear();
  g_pFaceHeads.clear();
  g_pFaceTails.clear();
  g_pnBlockIndex.clear();
  g_pVertexPoly.clear();
  g_pVertexInd3D.clear();
  g_pVertexInd2D.clear();
  g_pListIndices.clear();
  g_new_points2D_UVs.clear();
  g_inside_points.clear();
  g_inside_points_double.clear();
  g_pUVs_3D.clear();
  m_nWarning = 0;
}

int CTerrainBuildingParser::LoadBuildingMesh2(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V,
                                              double* vertices, int indexCount, unsigned short* indices, int U,
                                              double* uvs, double* pivot) {
  if (out) *out = nullptr;
  if (!out || !pivot) return LOMIX_ERR_MISSING_ARGUMENT;
  const int checked = CheckInput(F, faces, V, vertices, indexCount, indices, U, uvs);
  if (checked != 0) return checked;
  return Build(out, F, faces, V, vertices, indexCount, indices, U, uvs, pivot);
}

// The caller's arrays must agree with each other before anything is read
// from them: the corner counts add up to the index count, every vertex
// number is below the vertex count, and the pairs of every face with a
// texture image lie in the array (its texture coordinates would be read from
// beyond it). A terrain-textured face whose ground pairs do not all lie in
// the array is only left out, when the faces are checked.
int CTerrainBuildingParser::CheckInput(int F, LomixFaceMaterial2** faces, int V, const double* vertices,
                                       int indexCount, const unsigned short* indices, int U, const double* uvs) {
  if (F < 0 || V < 0 || U < 0 || indexCount < 0) return LOMIX_ERR_MISSING_ARGUMENT;
  if ((F > 0 && !faces) || (V > 0 && !vertices) || (U > 0 && !uvs)) return LOMIX_ERR_MISSING_ARGUMENT;
  for (int f = 0; f < F; ++f)
    if (!faces[f] || faces[f]->corners < 0) return LOMIX_ERR_MISSING_ARGUMENT;
  if (V > kMaxVertices || F > kMaxFaces || U > kMaxPairs) return 0;  // all skipped with a warning
  long total = 0;
  for (int f = 0; f < F; ++f) {
    const LomixFaceMaterial2* m = faces[f];
    total += m->corners;
    if (m->texCoordOffset == -1) continue;
    const bool named = m->texture && m->texture[0];
    if (m->texCoordOffset % 2 != 0 || (named && !PairsInside(m->texCoordOffset, m->corners, U)))
      return LOMIX_ERR_MISSING_ARGUMENT;
  }
  if (total != indexCount || (total > 0 && !indices)) return LOMIX_ERR_MISSING_ARGUMENT;
  for (long i = 0; i < total; ++i)
    if (indices[i] >= V) return LOMIX_ERR_MISSING_ARGUMENT;
  return 0;
}

int CTerrainBuildingParser::Build(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                                  int indexCount, unsigned short* indices, int U, double* uvs, double* pivot) {
  InitZero();
  InitZeroGlobals();
  *out = nullptr;
  m_nFaces = F;
  m_nInputVertices = m_nVertexCount = V;
  m_pIndices = indices;
  m_Sides.assign(size_t(F), stMeshSide{});
  std::copy(pivot, pivot + 3, m_Pivot);
  g_pVertices.assign(vertices, vertices + 3 * size_t(V));
  g_pVertices2D.assign(uvs ? uvs : nullptr, uvs ? uvs + 2 * size_t(U) : nullptr);
  int first = 0;
  m_pMesh = new CMeshTerrain;
  m_pMesh->m_pTextureTypes = g_TextureTypes;
  for (int f = 0; f < F; ++f) {
    stMeshSide& s = m_Sides[size_t(f)];
    s.firstIndex = first;
    s.corners = faces[f]->corners;
    s.resolution = double(faces[f]->resolution);
    first += s.corners;
    s.meshFace = new stMeshFace;
    m_pMesh->m_Faces.push_back(s.meshFace);
  }
  PrepareMaterials(faces);
  const bool terrain = CheckFaces(faces, vertices, indices, U, g_pVertices2D.data());
  g_pVers.resize(3 * size_t(V));
  PrepareRelativeVertices(vertices, V, g_pVers.data());
  if (terrain) {
    PrepareStates(U, g_pVertices2D.data());
    if (m_Box[0] < 0 || m_Box[1] < 0) return LOMIX_OUT_OF_RANGE;
    BuildCornerPoints();
  } else {
    m_nLevelsUsed = 2;
    m_BlocksPerLevel.clear();
    m_nGridSlots = 0;
  }
  g_pnBlockIndex.assign(size_t(m_nGridSlots), -1);
  g_pFaceHeads.assign(size_t(m_nLevelsUsed) * size_t(F), nullptr);
  g_pFaceTails.assign(g_pFaceHeads.size(), nullptr);
  g_pHeads.clear();
  PrepareSidesWithoutTerrain(indices);
  for (int l = 0; l < F; ++l) {
    if (m_Sides[size_t(l)].meshFace->state != kFaceTerrain) continue;
    const int k = m_Sides[size_t(l)].materialRef;
    if (!PrepareSideWithTerrainTexture(l, k, g_pVertices2D.data() + m_Sides[size_t(k)].uvOffset, indices))
      return ChangeMaterialAndDoItAgain(out, F, faces, V, vertices, indexCount, indices, U, uvs, pivot, l);
    if (!CalcSide3DFrom2D(l, k, indices)) {
      const int result = MoveATinyBitAndDoItAgain(out, F, faces, V, vertices, indexCount, indices, U, uvs, pivot);
      if (result != LOMIX_ERR_MESH_NOT_BUILT) return result;
      return ChangeMaterialAndDoItAgain(out, F, faces, V, vertices, indexCount, indices, U, uvs, pivot, l);
    }
  }
  if (!InitMeshTerrain()) return LOMIX_ERR_MESH_NOT_BUILT;
  *out = m_pMesh;
  m_pMesh = nullptr;
  return m_nWarning;
}

void CTerrainBuildingParser::PrepareMaterials(LomixFaceMaterial2** faces) {
  m_Materials.assign(m_Sides.size(), _LomixMaterial{});
  m_MaterialNames.assign(m_Sides.size(), {});
  for (size_t j = 0; j < m_Sides.size(); ++j) {
    const LomixFaceMaterial2& in = *faces[j];
    _LomixMaterial& m = m_Materials[j];
    m.red = uint8_t(std::clamp(in.red, 0.0, 1.0) * 255);
    m.green = uint8_t(std::clamp(in.green, 0.0, 1.0) * 255);
    m.blue = uint8_t(std::clamp(in.blue, 0.0, 1.0) * 255);
    m.alpha = uint8_t(std::clamp(in.alpha, 0.0, 1.0) * 255);
    const bool named = in.texture && in.texture[0];
    if (named) {
      m_MaterialNames[j].assign(in.texture, in.texture + std::strlen(in.texture) + 1);
      m.textureName = m_MaterialNames[j].data();
    }
    stMeshSide& s = m_Sides[j];
    s.uvOffset = in.texCoordOffset;
    s.materialRef = int(j);
    for (size_t k = 0; k < j; ++k) {
      const LomixFaceMaterial2& o = *faces[k];
      const bool oNamed = o.texture && o.texture[0];
      bool same;
      if (in.texCoordOffset == -1)
        same = !oNamed && m_Materials[k].red == m.red && m_Materials[k].green == m.green &&
               m_Materials[k].blue == m.blue;
      else
        // The same ground outline is the same pairs: the same offset and the
        // same number of corners (a face's corner pixels are its outline's).
        // Both show an image or neither does: a terrain face that took a
        // face with an image as its reference would cut its block polygons
        // into that face's own polygon lists.
        same = o.texCoordOffset == in.texCoordOffset && o.corners == in.corners && named == oNamed &&
               (!named || std::strcmp(o.texture, in.texture) == 0);
      if (same) {
        s.materialRef = int(k);
        break;
      }
    }
    s.meshFace->state = in.texCoordOffset == -1 ? kFaceColour : named ? kFaceImage : kFaceTerrain;
  }
}

bool CTerrainBuildingParser::CheckFaces(LomixFaceMaterial2** faces, const double* vertices,
                                        unsigned short* indices, int U, double* uvs) {
  (void)faces;
  const int F = int(m_Sides.size());
  if (F > kMaxFaces || m_nInputVertices > kMaxVertices || U > kMaxPairs) {
    m_nWarning = LOMIX_WARN_BUILDING_TOO_MANY_VERTICES;
    for (stMeshSide& s : m_Sides) s.materialRef = -1, s.meshFace->state = kFaceSkipped;
    return false;
  }
  const int enabled = TexturesEnabled(World().device);
  for (int f = 0; f < F; ++f) {
    stMeshSide& s = m_Sides[size_t(f)];
    const int n = s.corners;
    int flat = 0;
    for (int i = 0; i < n; ++i) {
      const double* P = vertices + 3 * indices[s.firstIndex + (i + n - 1) % n];
      const double* C = vertices + 3 * indices[s.firstIndex + i];
      const double* N = vertices + 3 * indices[s.firstIndex + (i + 1) % n];
      const double a[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]}, b[3] = {N[0] - C[0], N[1] - C[1], N[2] - C[2]};
      const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
      if (la == 0 || lb == 0 || std::fabs((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb)) > 0.9999999999) ++flat;
    }
    if (flat == n) {
      s.materialRef = -1;
      s.meshFace->state = kFaceSkipped;
      continue;
    }
    int& state = s.meshFace->state;
    if (!enabled && (state == kFaceImage || state == kFaceTerrain)) {
      state = kFaceColour;
      m_nWarning = LOMIX_WARN_BUILDING_TEXTURES;
    }
    if (state != kFaceTerrain) continue;
    if (!PairsInside(s.uvOffset, n, U)) {
      // Its ground outline is not all there: the face is left out, the
      // others are built.
      s.materialRef = -1;
      state = kFaceSkipped;
      continue;
    }
    s.groundOutline = uvs + s.uvOffset;
    bool collapsed = true;
    for (int i = 0; i < n && collapsed; ++i) {
      const double* c = s.groundOutline + 2 * i;
      const double* p = s.groundOutline + 2 * ((i + n - 1) % n);
      const double* q = s.groundOutline + 2 * ((i + 1) % n);
      collapsed = std::fabs(c[0] - p[0]) < 1e-5 && std::fabs(c[1] - p[1]) < 1e-5 && std::fabs(c[0] - q[0]) < 1e-5 &&
                  std::fabs(c[1] - q[1]) < 1e-5;
    }
    if (collapsed) {
      state = kFaceColour;
      m_nWarning = LOMIX_WARN_BUILDING_TEXTURE_DATA;
    }
  }
  if (F > 0 && m_Sides.back().meshFace->state == kFaceTerrain) FindDoubledEdges(F - 1, indices);
  for (const stMeshSide& s : m_Sides)
    if (s.meshFace->state == kFaceTerrain) return true;
  return false;
}

// A roof whose outline runs out along an edge and back along it (a
// courtyard joined by a bridge edge) has its two copies of the edge moved
// apart by 1e-10, and the walls along them are left out.
void CTerrainBuildingParser::FindDoubledEdges(int face, unsigned short* indices) {
  (void)indices;
  stMeshSide& roof = m_Sides[size_t(face)];
  const int n = roof.corners;
  if (n <= 3) return;
  double* p = roof.groundOutline;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[size_t(i)] = i;
  std::sort(order.begin(), order.end(), [p](int a, int b) {
    if (p[2 * a] != p[2 * b]) return p[2 * a] < p[2 * b];
    if (p[2 * a + 1] != p[2 * b + 1]) return p[2 * a + 1] < p[2 * b + 1];
    return a < b;
  });
  auto same = [p](int a, int b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
  // The two ends of a bridge edge are the same point twice; the edge leaving
  // one copy runs back into the other.
  std::vector<std::pair<int, int>> pairs;
  auto add = [&](int a, int b) {
    const int a1 = (a + 1) % n, b1 = (b + n - 1) % n;
    if (a1 == b1 || !same(a1, b1) || same(a, a1)) return false;
    for (auto [pa, pb] : pairs)
      if ((pa == a && pb == b) || (pa == b1 && (pb + n - 1) % n == a) || (pa == a && (pb + n - 1) % n == b1) ||
          (pa == b1 && pb == a1))
        return true;
    pairs.emplace_back(a, b);
    return true;
  };
  for (int k = 0; k + 1 < n; ++k) {
    const int a = order[size_t(k)], b = order[size_t(k + 1)];
    if (!same(a, b)) continue;
    if (!add(a, b)) add(b, a);
  }
  if (pairs.empty() || int(pairs.size()) >= n / 4) return;
  for (auto [a, b] : pairs) {
    const int a1 = (a + 1) % n, b1 = (b + n - 1) % n;
    const double dx = p[2 * a1] - p[2 * a], dy = p[2 * a1 + 1] - p[2 * a + 1];
    const double ox = (dy > 0) - (dy < 0), oy = -((dx > 0) - (dx < 0));
    for (int q : {a, a1}) p[2 * q] += ox * 1e-10, p[2 * q + 1] += oy * 1e-10;
    for (int q : {b, b1}) p[2 * q] -= ox * 1e-10, p[2 * q + 1] -= oy * 1e-10;
    for (int wall : {a, b1})
      if (wall < face) m_Sides[size_t(wall)].materialRef = -1, m_Sides[size_t(wall)].meshFace->state = kFaceSkipped;
  }
}

void CTerrainBuildingParser::PrepareRelativeVertices(const double* vertices, int n, double* out) const {
  const double* c = m_Pivot;
  const tParserServices world = World();
  const bool degrees = world.latLong && !world.polygonal;
  for (int i = 0; i < n; ++i) {
    const double* P = vertices + 3 * i;
    if (degrees) {
      double dx = P[0] - c[0], dz = P[2] - c[2];
      out[3 * i] = std::fabs(dx) > 180 ? dx * -kShortMetresPerDegree + 40000000 : dx * kShortMetresPerDegree;
      out[3 * i + 2] = std::fabs(dz) > 180 ? dz * -kShortMetresPerDegree + 40000000 : dz * kShortMetresPerDegree;
    } else {
      out[3 * i] = CGeoSystem::SignedDistance(P[0], c[2], c[0], c[2]);
      out[3 * i + 2] = CGeoSystem::SignedDistance(c[0], P[2], c[0], c[2]);
    }
    out[3 * i + 1] = P[1];
  }
}

void CTerrainBuildingParser::ToPixels(double x, double z, double* px, double* py) const {
  *px = (x * m_flipx + m_basex) / m_mppv;
  *py = (z * m_flipy + m_basey) / m_mppv;
}

void CTerrainBuildingParser::ToGround(double px, double py, double* x, double* z) const {
  *x = (px * m_mppv - m_basex) / m_flipx;
  *z = (py * m_mppv - m_basey) / m_flipy;
}

int CTerrainBuildingParser::PrepareStates(int U, double* pairs) {
  (void)U;
  (void)pairs;
  TerrainBuildingParams params;
  if (g_ParamsSource) g_ParamsSource(&params);
  m_nLevelCount = params.depth - params.levelShift;
  if (World().latLong) {
    m_basex = 180, m_basey = 90, m_flipx = 1, m_flipy = -1;
    m_mppv = 360.0 / std::ldexp(1.0, m_nLevelCount - 1) / 256;
  } else {
    m_basex = params.basex, m_basey = params.basey, m_flipx = params.flipx == 0 ? 1 : params.flipx;
    m_flipy = params.flipy == 0 ? 1 : params.flipy;
    m_mppv = std::ldexp(1.0, params.levelShift);
  }
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const stMeshSide& s : m_Sides) {
    if (s.meshFace->state != kFaceTerrain) continue;
    for (int i = 0; i < s.corners; ++i)
      for (int k = 0; k < 2; ++k)
        lo[k] = std::min(lo[k], s.groundOutline[2 * i + k]), hi[k] = std::max(hi[k], s.groundOutline[2 * i + k]);
  }
  double ax, ay, bx, by;
  ToPixels(lo[0], lo[1], &ax, &ay);
  ToPixels(hi[0], hi[1], &bx, &by);
  // Ground beyond the pixel grid's integer range (or no number at all) lies
  // off the terrain, as ground left of or below the grid's origin does.
  constexpr double kGridEnd = double(std::numeric_limits<int32_t>::max() - kSnTol);
  for (const double v : {ax, ay, bx, by}) {
    if (!(v > -kGridEnd && v < kGridEnd)) {
      std::fill(std::begin(m_Box), std::end(m_Box), -1);
      return 0;
    }
  }
  m_Box[0] = int(std::min(ax, bx)) - kSnTol, m_Box[2] = int(std::max(ax, bx)) + kSnTol;
  m_Box[1] = int(std::min(ay, by)) - kSnTol, m_Box[3] = int(std::max(ay, by)) + kSnTol;
  const int x0 = m_Box[0], y0 = m_Box[1], x1 = m_Box[2], y1 = m_Box[3];
  if (x0 < 0 || y0 < 0) return 0;
  auto firstCommon = [this](int a, int b) {
    int L = 0;
    while (L < m_nLevelCount - 1 && (a >> (L + 6)) != (b >> (L + 6))) ++L;
    return L;
  };
  const int E = firstCommon(y0, y1), G = firstCommon(x0, x1);
  int B = 0;
  while (B < 24 && ((x1 >> (B + 6)) - (x0 >> (B + 6)) > 12 || (y1 >> (B + 6)) - (y0 >> (B + 6)) > 12)) ++B;
  const double scale = std::ldexp(1.0, params.levelShift) / (params.metresPerPixel > 0 ? params.metresPerPixel : 1);
  // A face's level is bound by the terrain's coarsest level (and by the last
  // level whose blocks the 32-bit pixel grid can shift to): a resolution
  // asking for more would shift past the word and cut every pixel as a block.
  const int coarsest = std::clamp(m_nLevelCount - 1, 0, kMaxGridLevel);
  int smallest = 1 << 30;
  for (stMeshSide& s : m_Sides) {
    if (s.meshFace->state != kFaceTerrain) continue;
    int k = 0;
    if (s.resolution > 0) {
      const double r = std::log2(s.resolution * scale);
      k = r > 0 ? int(r) : int(std::ceil(r));
    }
    s.level = std::min(std::max(B, k - params.levelShift), std::max(B, coarsest));
    smallest = std::min(smallest, s.level);
  }
  if (smallest != (1 << 30) && smallest > B) B = smallest;
  m_nBaseLevel = B;
  int levels = std::max(E, G) - B + 1;
  if (levels <= 0 || B + 6 >= m_nLevelCount - 1) levels = 1;
  m_dTolScale = World().latLong ? 1 : 1000000.0 / std::max({1, y1 - y0, x1 - x0});
  m_nLevelsUsed = std::min(levels, 3) + 1;
  // The blocks the box touches at each level cut, from the base level up.
  m_BlocksPerLevel.clear();
  m_nGridSlots = 0;
  for (int l = B; l <= B + m_nLevelsUsed - 2; ++l) {
    const int count = ((x1 >> (l + 6)) - (x0 >> (l + 6)) + 1) * ((y1 >> (l + 6)) - (y0 >> (l + 6)) + 1);
    m_BlocksPerLevel.push_back(count);
    m_nGridSlots += count;
  }
  return levels;
}

void CTerrainBuildingParser::BuildCornerPoints() {
  const int shift = m_nBaseLevel + 6;
  g_new_corner_points.clear();
  m_GridCorners.clear();
  for (int row = m_Box[1] >> shift; row <= (m_Box[3] >> shift); ++row)
    for (int col = m_Box[0] >> shift; col <= (m_Box[2] >> shift); ++col) {
      g_new_corner_points.push_back({std::ldexp(double(col), shift), std::ldexp(double(row), shift)});
      m_GridCorners.push_back(stPnt{});
    }
}

int CTerrainBuildingParser::FindNewCornerPoint(double px, double py) const {
  const int shift = m_nBaseLevel + 6;
  const double x = std::trunc(px), y = std::trunc(py), size = std::ldexp(1.0, shift);
  if (std::fmod(x, size) != 0 || std::fmod(y, size) != 0) return -1;
  const long col = long(x / size) - (m_Box[0] >> shift), row = long(y / size) - (m_Box[1] >> shift);
  const long cols = (m_Box[2] >> shift) - (m_Box[0] >> shift) + 1, rows = (m_Box[3] >> shift) - (m_Box[1] >> shift) + 1;
  if (col < 0 || row < 0 || col >= cols || row >= rows) return -2;
  return int(row * cols + col);
}

void CTerrainBuildingParser::ShadeFace(int first, int count, double* vertices, unsigned short* indices,
                                       unsigned char& r, unsigned char& g, unsigned char& b) {
  const tParserServices world = World();
  if (!world.hasLight || count < 3) return;
  double N[3] = {0, 0, 0};
  auto C = [&](int t) { return vertices + 3 * indices[first + t % count]; };
  for (int t = 0; t + 2 < count; ++t) {
    const double *A = C(t), *Bp = C(t + 1), *Cp = C(t + 2);
    const stVector tri[3] = {{A[0], A[1], A[2]}, {Bp[0], Bp[1], Bp[2]}, {Cp[0], Cp[1], Cp[2]}};
    const int turn = CPrimitive::TriArea(tri, 0, 1, 2, 0);
    const double w = turn == 0 ? 1 : turn;
    const double u[3] = {Bp[0] - Cp[0], Bp[1] - Cp[1], Bp[2] - Cp[2]}, v[3] = {Bp[0] - A[0], Bp[1] - A[1], Bp[2] - A[2]};
    N[0] += w * (u[1] * v[2] - u[2] * v[1]);
    N[1] += w * (u[2] * v[0] - u[0] * v[2]);
    N[2] += w * (u[0] * v[1] - u[1] * v[0]);
  }
  const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  const double* L = world.lightDir;
  const double factor = len > 0 ? 0.7 + 0.3 * (N[0] * L[0] + N[1] * L[1] + N[2] * L[2]) / len : 0.7;
  r = (unsigned char)std::clamp(int(r * factor), 0, 255);
  g = (unsigned char)std::clamp(int(g * factor), 0, 255);
  b = (unsigned char)std::clamp(int(b * factor), 0, 255);
}

void CTerrainBuildingParser::InsertSideIdxs(int face, unsigned short* indices, std::vector<int>* corners) {
  stMeshSide& s = m_Sides[size_t(face)];
  const int n = s.corners;
  std::vector<double> points(3 * size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    std::copy_n(g_pVers.data() + 3 * size_t(indices[s.firstIndex + i]), 3, points.begin() + std::ptrdiff_t(3 * i));
  std::vector<unsigned short> tris(3 * size_t(std::max(n - 2, 0)));
  s.firstPlain = int(g_pIndexes3D.size());
  s.triangles = n >= 3 ? InitPolyIndexes(n, points.data(), tris.data()) : 0;
  tris.resize(3 * size_t(s.triangles));
  for (const unsigned short t : tris) g_pIndexes3D.push_back(indices[s.firstIndex + t]);
  if (corners) corners->assign(tris.begin(), tris.end());
  _LomixMaterial m = m_Materials[size_t(s.materialRef)];
  if (s.meshFace->state == kFaceTerrain) m.red = m.green = m.blue = 254, m.alpha = 255;
  if (m_nShading) ShadeFace(s.firstIndex, s.corners, g_pVers.data(), indices, m.red, m.green, m.blue);
  s.meshFace->colour = (uint32_t(m.alpha) << 24) | (uint32_t(m.red) << 16) | (uint32_t(m.green) << 8) | m.blue;
  s.largestPolygon = std::max(s.largestPolygon, 3 * s.triangles);
}

void CTerrainBuildingParser::PrepareSidesWithoutTerrain(unsigned short* indices) {
  for (int f = 0; f < int(m_Sides.size()); ++f) {
    stMeshSide& s = m_Sides[size_t(f)];
    if (s.meshFace->state == kFaceSkipped) continue;
    s.meshFace->levels.assign(size_t(m_nLevelsUsed), nullptr);
    std::vector<int> corners;
    InsertSideIdxs(f, indices, &corners);
    if (s.meshFace->state == kFaceTerrain) continue;
    // Plain and image faces: one polygon over the plain triangulation.
    stPoly* p = NewPoly(s.meshFace, m_nPolygons);
    p->firstIndex = s.firstPlain;
    p->indexCount = uint16_t(3 * s.triangles);
    p->pointCount = int16_t(std::min(s.corners, int(std::numeric_limits<int16_t>::max())));
    s.meshFace->levels[0] = p;
    InsertFaceTexPoly(s.materialRef * m_nLevelsUsed, p);
    if (s.meshFace->state == kFaceImage) PrepareImageSide(f, p, corners);
  }
  m_nPlainIndexCount = int(g_pIndexes3D.size());
}

void CTerrainBuildingParser::PrepareImageSide(int face, stPoly* plain, const std::vector<int>& corners) {
  stMeshSide& s = m_Sides[size_t(face)];
  stMeshFace* mf = s.meshFace;
  const stMeshSide& ref = m_Sides[size_t(s.materialRef)];
  const int n = plain->indexCount;
  // The texture coordinates take two 2D index runs of the polygon's length
  // and one coordinate per corner and one more; beyond what the polygon
  // records can address the face stays in its colour.
  if (size_t(n) != corners.size() || ref.uvOffset < 0 || g_pIndexes2D.size() + 2 * size_t(n) > 32767 ||
      g_pCoord2D.size() / 2 + size_t(s.corners) + 1 > 65535)
    return;
  CLomixLoadable* texture = LoadBmp(m_Materials[size_t(s.materialRef)].textureName);
  if (!texture) return;  // an image that cannot be loaded leaves the face in its colour
  auto* composite = static_cast<Anim3DType*>(texture);
  composite->CreateMipMap();
  mf->texture = texture;
  // The image may fill only part of its texture (padded to a power of
  // two): the coordinates reach the image's right and bottom edges.
  double u0 = 0, su = 1, v0 = 0, sv = 1, w = 0, h = 0;
  if (CLomixTexture* t = composite->Texture(0)) t->GetUV(0, 0, &u0, &su, &v0, &sv, &w, &h);
  mf->uScale = su, mf->vScale = sv;

  // Seen from far the face shows the image's middle.
  const uint16_t middle = uint16_t(g_pCoord2D.size() / 2);
  g_pCoord2D.insert(g_pCoord2D.end(), {0.5, 0.5});
  plain->uvOffset = int16_t(g_pIndexes2D.size());
  g_pIndexes2D.insert(g_pIndexes2D.end(), size_t(n), middle);

  // Near, the image laid by the face's own texture coordinates.
  const uint16_t first = uint16_t(g_pCoord2D.size() / 2);
  const double* pairs = g_pVertices2D.data() + ref.uvOffset;
  for (int k = 0; k < s.corners; ++k) g_pCoord2D.insert(g_pCoord2D.end(), {pairs[2 * k] * su, pairs[2 * k + 1] * sv});
  stPoly* textured = NewPoly(mf, m_nPolygons);
  textured->firstIndex = plain->firstIndex;
  textured->indexCount = plain->indexCount;
  textured->pointCount = plain->pointCount;
  textured->uvOffset = int16_t(g_pIndexes2D.size());
  for (int corner : corners) g_pIndexes2D.push_back(uint16_t(first + corner));
  if (mf->levels.size() > 1) mf->levels[1] = textured;
  else mf->levels.push_back(textured);
  InsertFaceTexPoly(s.materialRef * m_nLevelsUsed + 1, textured);
}

// ---- Terrain texture polygons ----

int CTerrainBuildingParser::GetBlockIndex(unsigned bx, unsigned by, int level, int* out) const {
  const int k = level - m_nBaseLevel;
  if (k < 0 || k >= int(m_BlocksPerLevel.size())) return 0;
  int slot = 0;
  for (int l = 0; l < k; ++l) slot += m_BlocksPerLevel[size_t(l)];
  const long first = m_Box[0] >> (level + 6), last = m_Box[2] >> (level + 6);
  const long top = m_Box[1] >> (level + 6), bottom = m_Box[3] >> (level + 6);
  if (long(bx) < first || long(bx) > last || long(by) < top || long(by) > bottom) return 0;
  *out = slot + int((long(by) - top) * (last - first + 1) + (long(bx) - first));
  return *out < m_nGridSlots ? 1 : 0;
}

int CTerrainBuildingParser::FindBlock(unsigned bx, unsigned by, int level, int* out) const {
  int slot = 0;
  if (!GetBlockIndex(bx, by, level, &slot) || size_t(slot) >= g_pnBlockIndex.size()) return 0;
  *out = g_pnBlockIndex[size_t(slot)];
  return 1;
}

stCoord* CTerrainBuildingParser::NewBlock(unsigned bx, unsigned by, int level) {
  if (g_pBlocks.size() != g_pHeads.size() || g_pBlocks.size() >= size_t(std::numeric_limits<int16_t>::max()))
    return nullptr;
  auto* c = new stCoord{int32_t(bx), int32_t(by), level};
  m_BlockNumber[c] = int(g_pBlocks.size());
  g_pBlocks.push_back(c);
  g_pHeads.push_back(nullptr);
  m_BlockTail.push_back(nullptr);
  return c;
}

int CTerrainBuildingParser::InsertNewBlock(unsigned bx, unsigned by, int level, stCoord** out) {
  int slot = 0, number = -1;
  if (!GetBlockIndex(bx, by, level, &slot) || !FindBlock(bx, by, level, &number)) return 0;
  if (number >= 0) {
    if (size_t(number) >= g_pBlocks.size()) return 0;
    *out = g_pBlocks[size_t(number)];
    return 1;
  }
  stCoord* c = NewBlock(bx, by, level);
  if (!c) return 0;
  g_pnBlockIndex[size_t(slot)] = int16_t(g_pBlocks.size() - 1);
  *out = c;
  return 1;
}

namespace {

// Appends poly to chain `head` of the heads and tails given; 0 when there
// is no such chain.
int AppendToChain(std::vector<stPoly*>& heads, std::vector<stPoly*>& tails, int head, stPoly* poly) {
  if (head < 0 || size_t(head) >= heads.size() || size_t(head) >= tails.size()) return 0;
  if (tails[size_t(head)]) tails[size_t(head)]->nextSameBlock = poly;
  else heads[size_t(head)] = poly;
  tails[size_t(head)] = poly;
  return 1;
}

}  // namespace

// Polygons that show one block are chained so that the mesh draws them
// while that block's texture is bound.
int CTerrainBuildingParser::InsertTexPoly(int head, stPoly* poly) {
  return AppendToChain(g_pHeads, m_BlockTail, head, poly);
}

int CTerrainBuildingParser::InsertFaceTexPoly(int head, stPoly* poly) {
  return AppendToChain(g_pFaceHeads, g_pFaceTails, head, poly);
}

int CTerrainBuildingParser::LinkToBlock(stPoly* poly) {
  auto it = m_BlockNumber.find(poly->block);
  return it != m_BlockNumber.end() && InsertTexPoly(it->second, poly);
}

// A wall standing on its footprint has a ground outline that is a line; its
// raised corners are moved sideways so that the outline covers the imagery
// along the line.
int CTerrainBuildingParser::CorrectPolyIfLine(PolyLine2D* outline, int face) {
  const unsigned short* indices = m_pIndices;
  if (outline->m_nCount != 4 || !indices) return 0;
  // A line: every corner on the line through the first two (or, when those
  // coincide, through the first and third). A test for a right angle at the
  // first corner would take every rectangular roof for a line and shift it,
  // and one fixed diagonal move would leave a line running along that
  // diagonal as thin as it was: the corners move across the line instead.
  const dPoint2D* p = outline->m_pPoints;
  const dPoint2D b = (p[1].x != p[0].x || p[1].y != p[0].y) ? p[1] : p[2];
  const double span = std::hypot(b.x - p[0].x, b.y - p[0].y);
  bool line = true;
  for (int k = 1; k < 4 && line; ++k) line = std::fabs(Cross(p[0], b, p[k])) <= 1e-10 * std::max(span, 1.0);
  if (!line) return 0;
  stMeshSide& s = m_Sides[size_t(face)];
  // Sideways: across the line's direction.
  double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
  if (dx == 0 && dy == 0) dx = p[2].x - p[0].x, dy = p[2].y - p[0].y;
  const double len = std::hypot(dx, dy);
  if (len == 0) return 0;
  for (int i = 0; i < 4; ++i) {
    const double h = g_pVertices[3 * size_t(indices[s.firstIndex + i]) + 1];
    if (h == 0) continue;
    const double half = kSnTol / 2.0;
    const double x = p[i].x - dy / len * half * (h > 0 ? 1 : -1), y = p[i].y + dx / len * half * (h > 0 ? 1 : -1);
    outline->SetPoint(i, x, y, i);
    s.cornerPixels[size_t(i)] = {x, y};
    g_pCoord2D[2 * size_t(s.cornerCoord + i)] = x;
    g_pCoord2D[2 * size_t(s.cornerCoord + i) + 1] = y;
    // The ground outline follows, in the working copy of the pairs: the
    // points added on the wall's edges are placed by where they divide the
    // edges of this outline.
    if (s.groundOutline) ToGround(x, y, &s.groundOutline[2 * i], &s.groundOutline[2 * i + 1]);
  }
  return 1;
}

int CTerrainBuildingParser::BuildPoly(unsigned bx, unsigned by, int level, int n, PolyLine2D* piece,
                                      stMeshSide* face, stPoly* parent, stPoly** out) {
  const int f = face ? int(face - m_Sides.data()) : -1;
  if (!out || !piece || n != piece->m_nCount || f < 0 || f >= int(m_Sides.size())) return 0;
  return BuildPoly(bx, by, level, piece, f, parent, out);
}

// Moves 2D point i (of n, x and y each) by 0.03 of the difference between
// its two edges, taken cyclically.
void CTerrainBuildingParser::ChangeVeretexes(double* points, int n, int i) {
  if (!points || n < 3 || i < 0 || i >= n) return;
  const int prev = (i + n - 1) % n, next = (i + 1) % n;
  for (int k = 0; k < 2; ++k) {
    const double p = points[2 * i + k];
    points[2 * i + k] = p + 0.03 * ((points[2 * next + k] - p) - (p - points[2 * prev + k]));
  }
}

int CTerrainBuildingParser::CreateOnePixelPoly(int face, unsigned bx, unsigned by, int level) {
  stMeshSide& s = m_Sides[size_t(face)];
  if (g_pIndexes2D.size() + size_t(3 * s.triangles) > 32767 || g_pCoord2D.size() / 2 >= 65535) return 0;
  // The block's record from the table, or one of its own: the whole-face
  // polygon's record is not entered in the table.
  int number = -1;
  stCoord* block = nullptr;
  if (FindBlock(bx, by, level, &number) && number >= 0 && size_t(number) < g_pBlocks.size())
    block = g_pBlocks[size_t(number)];
  else
    block = NewBlock(bx, by, level);
  if (!block) return 0;
  stPoly* p = NewPoly(s.meshFace, m_nPolygons);
  p->firstIndex = s.firstPlain;
  p->indexCount = uint16_t(3 * s.triangles);
  p->pointCount = int16_t(std::min(s.corners, int(std::numeric_limits<int16_t>::max())));
  p->block = block;
  p->uvOffset = int16_t(g_pIndexes2D.size());
  const uint16_t coord = uint16_t(g_pCoord2D.size() / 2);
  g_pCoord2D.push_back(double((bx << (level + 6)) + 32));
  g_pCoord2D.push_back(double((by << (level + 6)) + 32));
  g_pIndexes2D.insert(g_pIndexes2D.end(), size_t(3 * s.triangles), coord);
  p->next = s.meshFace->levels[0];
  s.meshFace->levels[0] = p;
  // Into the list of the first face head whose polygons show the same
  // block, else the face's own.
  const int heads = int(g_pFaceHeads.size());
  int head = face * m_nLevelsUsed;
  for (int h = 0; h < heads; ++h) {
    const stPoly* first = g_pFaceHeads[size_t(h)];
    if (first && first->block && first->block->x == block->x && first->block->y == block->y &&
        first->block->level == block->level) {
      head = h;
      break;
    }
  }
  InsertFaceTexPoly(head, p);
  s.largestPolygon = std::max(s.largestPolygon, int(p->indexCount));
  return 1;
}

// The vertex and 2D coordinate numbers of a piece's points: an outline
// corner keeps its own; a point the cutting made is found again by its
// pixel position, so that pieces on both sides of a block edge share it.
int CTerrainBuildingParser::PointNumbers(const PolyLine2D* piece, int face, std::vector<int>& vertex,
                                         std::vector<int>& coord) {
  stMeshSide& s = m_Sides[size_t(face)];
  const double tol = 1e-6;
  vertex.clear(), coord.clear();
  for (int i = 0; i < piece->m_nCount; ++i) {
    const dPoint2D q = piece->m_pPoints[i];
    int found = -1;
    for (int j = 0; j < s.corners && found < 0; ++j)
      if (std::fabs(s.cornerPixels[size_t(j)].x - q.x) < tol && std::fabs(s.cornerPixels[size_t(j)].y - q.y) < tol)
        found = j;
    if (found >= 0) {
      vertex.push_back(m_pIndices[s.firstIndex + found]);
      coord.push_back(s.cornerCoord + found);
      continue;
    }
    if (found < 0) found = FindNewPoint(q.x, q.y, &s);
    if (found < 0) {
      found = int(s.addedPixels.size());
      if (m_nVertexCount >= 65535 || g_pCoord2D.size() / 2 >= 65535) return 0;
      int edge = -1;
      const int n = s.corners;
      for (int e = 0; e < n && edge < 0; ++e) {
        const dPoint2D A = s.cornerPixels[size_t(e)], B = s.cornerPixels[size_t((e + 1) % n)];
        const double L = std::hypot(B.x - A.x, B.y - A.y);
        if (L == 0) continue;
        const double d = std::fabs(Cross(A, B, q)) / L;
        const double t = ((q.x - A.x) * (B.x - A.x) + (q.y - A.y) * (B.y - A.y)) / (L * L);
        if (d < 1e-7 && t >= -1e-9 && t <= 1 + 1e-9) edge = e;
      }
      // A point made inside the outline lies where block edges cross: a
      // base-level grid corner, which records the numbers it gets.
      const int gridCorner = edge < 0 ? FindNewCornerPoint(q.x, q.y) : -1;
      if (gridCorner == -2) return 0;
      s.addedPixels.push_back(q);
      s.addedEdge.push_back(edge);
      s.addedCoord.push_back(int(g_pCoord2D.size() / 2));
      const stPnt record{s.firstNewVertex + found, s.addedCoord.back(), face};
      s.outlinePoints.points.push_back(record);
      if (gridCorner >= 0) m_GridCorners[size_t(gridCorner)] = record;
      g_pCoord2D.push_back(q.x);
      g_pCoord2D.push_back(q.y);
      ++m_nVertexCount;
    }
    vertex.push_back(s.firstNewVertex + found);
    coord.push_back(s.addedCoord[size_t(found)]);
  }
  return 1;
}

int CTerrainBuildingParser::FindNewPoint(double px, double py, const stMeshSide* face) const {
  const double tol = 0.001 / m_dTolScale;
  for (size_t a = 0; a < face->addedPixels.size(); ++a)
    if (std::fabs(face->addedPixels[a].x - px) < tol && std::fabs(face->addedPixels[a].y - py) < tol) return int(a);
  return -1;
}

int CTerrainBuildingParser::AddPolygonPoint(int i, double x, double z, unsigned short vertex, unsigned short coord) {
  if (i < 0) return 0;
  const size_t at = size_t(i);
  if (g_pVertexInd3D.size() <= at) {
    g_pVertexPoly.resize(3 * (at + 1));
    g_pVertexInd3D.resize(at + 1);
    g_pVertexInd2D.resize(at + 1);
  }
  double p[3] = {(x * m_mppv - m_basex) * m_dTolScale / m_flipx, 0, (z * m_mppv - m_basey) * m_dTolScale / m_flipy};
  const tParserServices world = World();
  if (world.latLong && !world.polygonal) {
    p[0] /= m_dTolScale, p[2] /= m_dTolScale;
    CGraphicsManager::LatLongToMeters(p, world.leftHanded ? 1 : 0);
  }
  std::copy(p, p + 3, g_pVertexPoly.begin() + std::ptrdiff_t(3 * at));
  g_pVertexInd3D[at] = vertex;
  g_pVertexInd2D[at] = coord;
  return 1;
}

int CTerrainBuildingParser::InsertNewPoints(PolyLine2D* piece, stMeshSide* face) {
  const int f = int(face - m_Sides.data());
  std::vector<int> vertex, coord;
  if (f < 0 || f >= int(m_Sides.size()) || !PointNumbers(piece, f, vertex, coord)) return 0;
  g_pVertexPoly.clear(), g_pVertexInd3D.clear(), g_pVertexInd2D.clear();
  for (int i = 0; i < piece->m_nCount; ++i)
    if (!AddPolygonPoint(i, piece->m_pPoints[i].x, piece->m_pPoints[i].y, uint16_t(vertex[size_t(i)]),
                         uint16_t(coord[size_t(i)])))
      return 0;
  return 1;
}

int CTerrainBuildingParser::InitPolyIndexes(int n, double* points, unsigned short* out) {
  if (n < 3 || !points || !out) return 0;
  const tParserServices world = World();
  const double tolerance = world.latLong && !world.polygonal ? 0 : 1e-5;
  // The piece as a closed polygon laid flat in its own plane, the one its
  // normal picks, and analysed there: an ear-clipping list for a concave
  // piece, none (a fan) for a convex one. Not in the plane of its two
  // largest extents: a face lower than both its horizontal extents (a gable
  // on a wall at 45 degrees) has no area there and would keep one triangle.
  const std::vector<dPoint2D> flat =
      FlattenToPlane(n, [points](int i) { return points + 3 * i; }, eFlattenRule::kByNormal);
  if (flat.size() != size_t(n)) return 0;
  std::vector<double> laid(3 * size_t(n), 0.0);
  for (int i = 0; i < n; ++i) laid[3 * size_t(i)] = flat[size_t(i)].x, laid[3 * size_t(i) + 2] = flat[size_t(i)].y;
  CPrimitive piece(n, laid.data(), 1);
  piece.CheckConvex(tolerance);
  int count = 0;
  if (piece.m_nTriangles > 0 && piece.m_pTriangles) {
    // The list in reverse order; out holds the n - 2 triangles of a simple
    // polygon of n corners.
    count = std::min(int(piece.m_nTriangles), n - 2);
    const int last = 3 * piece.m_nTriangles - 1;
    for (int k = 0; k < 3 * count; ++k) out[k] = piece.m_pTriangles[last - k];
  } else {
    for (int k = n - 2; k >= 1; --k, ++count) {
      out[3 * count] = uint16_t(n - 1);
      out[3 * count + 1] = uint16_t(k);
      out[3 * count + 2] = uint16_t(k - 1);
    }
  }
  // Every triangle turned one way across x and z: roofs face up however
  // their corners run; an upright triangle (a wall's) keeps its turn.
  const stVector* v = reinterpret_cast<const stVector*>(points);
  for (int t = 0; t < count; ++t) {
    unsigned short* tri = out + 3 * t;
    if (CPrimitive::TriArea(v, tri[0], tri[1], tri[2], tolerance) > 0) std::swap(tri[1], tri[2]);
  }
  return count;
}

int CTerrainBuildingParser::InsertPolyIndexes(stPoly* poly, int textured) {
  const size_t entries = g_pListIndices.size();
  if (g_pIndexes3D.size() + entries > 65535 || (textured && g_pIndexes2D.size() + entries > 32767)) return 0;
  for (const uint16_t t : g_pListIndices)
    if (t >= g_pVertexInd3D.size() || g_pVertexInd3D[t] >= m_nVertexCount ||
        (textured && size_t(g_pVertexInd2D[t]) >= g_pCoord2D.size() / 2))
      return 0;
  poly->firstIndex = int32_t(g_pIndexes3D.size());
  poly->uvOffset = textured ? int16_t(g_pIndexes2D.size()) : int16_t(-1);
  poly->indexCount = uint16_t(entries);
  for (const uint16_t t : g_pListIndices) {
    g_pIndexes3D.push_back(g_pVertexInd3D[t]);
    if (textured) g_pIndexes2D.push_back(g_pVertexInd2D[t]);
  }
  return 1;
}

stPoly* CTerrainBuildingParser::CreatePoly(stMeshFace* face, int points, stCoord* block) {
  stPoly* p = NewPoly(face, m_nPolygons);
  p->pointCount = int16_t(std::clamp(points, 0, int(std::numeric_limits<int16_t>::max())));
  p->block = block;
  return p;
}

stPoly* CTerrainBuildingParser::AddNewPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, int face) {
  stMeshSide& s = m_Sides[size_t(face)];
  const int n = piece->m_nCount;
  if (n < 3 || !InsertNewPoints(piece, &s)) return nullptr;
  g_pListIndices.resize(3 * size_t(n - 2));
  const int count = InitPolyIndexes(n, g_pVertexPoly.data(), g_pListIndices.data());
  g_pListIndices.resize(3 * size_t(count));
  stCoord* block = nullptr;
  if (!InsertNewBlock(bx, by, level, &block)) return nullptr;
  stPoly* p = CreatePoly(s.meshFace, n, block);
  if (!InsertPolyIndexes(p, 1)) {
    delete p;
    return nullptr;
  }
  LinkToBlock(p);
  s.triangles += count;
  s.largestPolygon = std::max(s.largestPolygon, int(p->indexCount));
  return p;
}

int CTerrainBuildingParser::AddNewPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, stMeshSide* face,
                                       stPoly** out) {
  const int f = int(face - m_Sides.data());
  if (f < 0 || f >= int(m_Sides.size()) || !out) return 0;
  *out = AddNewPoly(bx, by, level, piece, f);
  return *out != nullptr;
}

int CTerrainBuildingParser::BuildPoly(unsigned bx, unsigned by, int level, PolyLine2D* piece, int face,
                                      stPoly* parent, stPoly** chain) {
  *chain = nullptr;
  stMeshSide& s = m_Sides[size_t(face)];
  if (level < s.level || level < m_nBaseLevel) return 1;
  const double size = std::ldexp(1.0, level + 6);
  dRect2D rect{bx * size, by * size, (bx + 1) * size, (by + 1) * size};
  PolyLine2D** pieces = nullptr;
  PolyLine2D* out = nullptr;
  CClipPoly clip;
  const int n = clip.PolygonClip(piece, &rect, &out);
  (void)pieces;
  if (n < 0) return 0;
  int ok = 1;
  const int slot = m_nBaseLevel + m_nLevelsUsed - 1 - (level - 1);
  for (int i = 0; i < n && ok; ++i) {
    if (out[i].m_nCount <= 2) continue;
    stPoly* p = AddNewPoly(bx, by, level, &out[i], face);
    if (!p) {
      ok = 0;
      break;
    }
    p->parent = parent;
    p->next = *chain;
    *chain = p;
    if (level - 1 < std::max(s.level, m_nBaseLevel) || slot >= m_nLevelsUsed) continue;
    for (int j = 0; j < 4 && ok; ++j) {
      stPoly* sub = nullptr;
      ok = BuildPoly(2 * bx + (j & 1), 2 * by + j / 2, level - 1, &out[i], face, p, &sub);
      if (!sub) continue;
      p->firstChild = sub;
      stPoly* last = sub;
      while (last->next) last = last->next;
      last->next = s.meshFace->levels[size_t(slot)];
      s.meshFace->levels[size_t(slot)] = sub;
    }
  }
  delete[] out;
  return ok;
}

int CTerrainBuildingParser::CalculateClipPolyWithBlocks(int face, int n, PolyLine2D* outline, unsigned bx0,
                                                        unsigned by0, unsigned bx1, unsigned by1, int top) {
  if (!outline || n != outline->m_nCount || n < 3) return 0;
  stMeshSide& s = m_Sides[size_t(face)];
  const int plain = s.triangles;
  if (!CreateOnePixelPoly(face, bx0 + (bx1 - bx0) / 2, by0 + (by1 - by0) / 2, top)) return 0;
  s.largestPolygon = std::max(s.largestPolygon, 3 * plain);
  s.triangles = 0;
  for (unsigned by = by0; by <= by1; ++by)
    for (unsigned bx = bx0; bx <= bx1; ++bx) {
      stPoly* chain = nullptr;
      const int ok = BuildPoly(bx, by, top, outline, face, nullptr, &chain);
      // The polygons made before a failure belong to the face as well, which
      // frees them with the mesh.
      if (chain) {
        stPoly* last = chain;
        while (last->next) last = last->next;
        last->next = s.meshFace->levels[1];
        s.meshFace->levels[1] = chain;
      }
      if (!ok) return 0;
    }
  return s.triangles > 0;
}

int CTerrainBuildingParser::PrepareSideWithTerrainTexture(int face, int reference, double* outline,
                                                          unsigned short* indices) {
  if (reference < 0 || reference >= int(m_Sides.size()) || face < 0 || face >= int(m_Sides.size()) || !outline)
    return 0;
  stMeshSide& r = m_Sides[size_t(reference)];
  if (r.meshFace->levels.size() != size_t(m_nLevelsUsed)) r.meshFace->levels.assign(size_t(m_nLevelsUsed), nullptr);
  if (!r.prepared) {
    r.prepared = true;
    r.groundOutline = outline;
    r.firstNewVertex = m_nVertexCount;
    r.cornerCoord = int(g_pCoord2D.size() / 2);
    PolyLine2D polygon(r.corners, 1);
    for (int i = 0; i < r.corners; ++i) {
      double px, py;
      ToPixels(r.groundOutline[2 * i], r.groundOutline[2 * i + 1], &px, &py);
      polygon.AddPoint(px, py, i);
      r.cornerPixels.push_back({px, py});
      r.outlinePoints.points.push_back({indices[r.firstIndex + i], r.cornerCoord + i, reference});
      g_pCoord2D.push_back(px);
      g_pCoord2D.push_back(py);
    }
    CorrectPolyIfLine(&polygon, reference);
    const int top = m_nBaseLevel + m_nLevelsUsed - 2;
    if (!CalculateClipPolyWithBlocks(reference, polygon.m_nCount, &polygon, unsigned(m_Box[0]) >> (top + 6),
                                     unsigned(m_Box[1]) >> (top + 6), unsigned(m_Box[2]) >> (top + 6),
                                     unsigned(m_Box[3]) >> (top + 6), top))
      return 0;
  }
  if (face != reference) return BuildSameTexPoly(face, reference, indices);
  return 1;
}

// A face with the same ground outline and material as an earlier one takes
// copies of its polygons: the 2D entries are shared, the 3D entries name the
// face's own corners and added points.
int CTerrainBuildingParser::BuildSameTexPoly(int face, int reference, unsigned short* indices) {
  stMeshSide& s = m_Sides[size_t(face)];
  stMeshSide& r = m_Sides[size_t(reference)];
  if (s.prepared) return 1;
  s.prepared = true;
  s.meshFace->levels.assign(size_t(m_nLevelsUsed), nullptr);
  s.cornerPixels = r.cornerPixels;
  s.addedPixels = r.addedPixels;
  s.addedEdge = r.addedEdge;
  s.addedCoord = r.addedCoord;
  s.cornerCoord = r.cornerCoord;
  s.firstNewVertex = m_nVertexCount;
  m_nVertexCount += int(r.addedPixels.size());
  if (m_nVertexCount > 65535) return 0;
  // The corners' records map the reference's vertices (their second
  // number) to the face's own; the added points get numbers of their own.
  s.outlinePoints.points.clear();
  for (int j = 0; j < r.corners && j < s.corners; ++j)
    s.outlinePoints.points.push_back({indices[s.firstIndex + j], indices[r.firstIndex + j], face});
  const int mapped = int(s.outlinePoints.points.size());
  for (size_t a = 0; a < r.addedPixels.size(); ++a)
    s.outlinePoints.points.push_back({s.firstNewVertex + int(a), r.addedCoord[a], face});
  const int offset = s.firstNewVertex - r.firstNewVertex;
  // The whole-face polygon of slot 0 is the face's own plain triangulation.
  const stPoly* whole = r.meshFace->levels[0];
  const int plain = s.triangles;
  s.triangles = 0;
  if (whole && whole->block) {
    s.triangles = plain;
    if (!CreateOnePixelPoly(face, unsigned(whole->block->x), unsigned(whole->block->y), whole->block->level)) return 0;
    s.triangles = 0;
  }
  s.largestPolygon = std::max(s.largestPolygon, 3 * plain);
  std::vector<stPnt*> points;
  for (int j = 0; j < mapped; ++j) points.push_back(&s.outlinePoints.points[size_t(j)]);
  return BuildSameTexPoly(1, nullptr, nullptr, &r, &s, points.data(), mapped, offset);
}

int CTerrainBuildingParser::BuildSameTexPoly(int depth, stPoly* parent, stPoly* copyParent, stMeshSide* reference,
                                             stMeshSide* face, stPnt** points, int n, int offset) {
  if (!reference || !face || depth < 0 || (n > 0 && !points)) return 0;
  std::unordered_map<int, int> vertices;
  for (int k = 0; k < n; ++k) vertices.emplace(points[k]->coord, points[k]->vertex);
  return CopySameTexPoly(depth, parent, copyParent, *reference, *face, vertices, offset);
}

// The reference's polygons of one slot under parent, copied under
// copyParent to the front of the face's list, each followed by its children.
int CTerrainBuildingParser::CopySameTexPoly(int depth, const stPoly* parent, stPoly* copyParent,
                                            const stMeshSide& reference, stMeshSide& face,
                                            const std::unordered_map<int, int>& vertices, int offset) {
  if (size_t(depth) >= reference.meshFace->levels.size() || size_t(depth) >= face.meshFace->levels.size()) return 1;
  std::vector<uint16_t> entries;
  for (const stPoly* q = reference.meshFace->levels[size_t(depth)]; q; q = q->next) {
    if (q->parent != parent) continue;
    if (g_pIndexes3D.size() + q->indexCount > 65535) return 0;
    entries.clear();
    for (int i = 0; i < q->indexCount; ++i) {
      const int v = g_pIndexes3D[size_t(q->firstIndex + i)];
      if (v < m_nInputVertices) {
        auto it = vertices.find(v);
        if (it == vertices.end()) return 0;
        entries.push_back(uint16_t(it->second));
      } else {
        entries.push_back(uint16_t(v + offset));
      }
    }
    stPoly* p = CreatePoly(face.meshFace, q->pointCount, q->block);
    p->uvOffset = q->uvOffset;
    p->indexCount = q->indexCount;
    p->firstIndex = int32_t(g_pIndexes3D.size());
    g_pIndexes3D.insert(g_pIndexes3D.end(), entries.begin(), entries.end());
    p->parent = copyParent;
    if (copyParent) copyParent->firstChild = p;
    p->next = face.meshFace->levels[size_t(depth)];
    face.meshFace->levels[size_t(depth)] = p;
    LinkToBlock(p);
    face.triangles += q->indexCount / 3;
    face.largestPolygon = std::max(face.largestPolygon, int(q->indexCount));
    if (!CopySameTexPoly(depth + 1, q, p, reference, face, vertices, offset)) return 0;
  }
  return 1;
}

int CTerrainBuildingParser::CalculatePointOnLine(int point, double px, double py, int a, int b, int n,
                                                 double* outline) {
  if (point < 0 || a < 0 || b < 0 || a >= n || b >= n || !outline) return 0;
  double ax, ay, bx, by;
  ToPixels(outline[2 * a], outline[2 * a + 1], &ax, &ay);
  ToPixels(outline[2 * b], outline[2 * b + 1], &bx, &by);
  const double length = std::hypot(bx - ax, by - ay);
  const double r = length > 0 ? std::hypot(px - ax, py - ay) / length : 0;
  const size_t m = g_new_points2D_UVs.size() - size_t(n);
  if (size_t(point) >= m) return 0;
  const dPoint2D A = g_new_points2D_UVs[m + size_t(a)], B = g_new_points2D_UVs[m + size_t(b)];
  g_new_points2D_UVs[size_t(point)] = {A.x + r * (B.x - A.x), A.y + r * (B.y - A.y)};
  return 1;
}

int CTerrainBuildingParser::GetIndex3D(dPoint2D* points, int* edges, int n, int from, double value, int byX) {
  if (!points || !edges) return -1;
  const double tol = 0.001 / m_dTolScale;
  for (int i = from + 1; i < n; ++i) {
    const double v = byX ? points[i].x : points[i].y;
    if (std::fabs(v - value) < tol && edges[i] >= 0) return i;
  }
  return -1;
}

// The added points of a face get their places on the face's plane, in
// plane coordinates: a point on an outline edge divides the edge as it
// divides it in pixels; a point inside the outline lies where the line
// through two placed points of its pixel column meets the line through two
// of its pixel row.
int CTerrainBuildingParser::CalcSide3DFrom2D(int face, int reference, unsigned short* indices) {
  stMeshSide& s = m_Sides[size_t(face)];
  if (g_PlaneFault && g_PlaneFault(m_Pivot)) return 0;
  const int n = s.corners;
  if (n < 3 || s.cornerPixels.size() < size_t(n) || reference < 0 || reference >= int(m_Sides.size())) return 0;
  const double* V = g_pVers.data();
  auto corner = [&](int j) { return V + 3 * indices[s.firstIndex + (j % n)]; };
  // The plane, in coordinates relative to the first corner with x and z
  // scaled by 1,000,000.
  constexpr double kScale = 1000000.0;
  const double* c0 = corner(0);
  auto scaled = [&](const double* v) { return dPoint3D{(v[0] - c0[0]) * kScale, v[1], (v[2] - c0[2]) * kScale}; };
  int second = -1, third = -1;
  for (int j = 1; j < n && second < 0; ++j) {
    const double* v = corner(j);
    if (v[0] != c0[0] || v[1] != c0[1] || v[2] != c0[2]) second = j;
  }
  if (second < 0) return 0;
  const dPoint3D a = scaled(c0), b = scaled(corner(second));
  for (int j = second + 1; j < n && third < 0; ++j) {
    const dPoint3D q = scaled(corner(j));
    if (distance_point_line(a.x, a.y, a.z, b.x, b.y, b.z, q.x, q.y, q.z) / kScale >= 1e-10) third = j;
  }
  C_Plane plane;
  if (third < 0 || !plane.SetPoints(a, b, scaled(corner(third)))) return 0;
  // Plane coordinates: the added points', then the corners'.
  const size_t m = s.addedPixels.size();
  g_new_points2D_UVs.assign(m + size_t(n), dPoint2D{});
  for (int k = 0; k < n; ++k) g_new_points2D_UVs[m + size_t(k)] = plane.ConvertToPlaneCoordinates(scaled(corner(k)));
  // Pixel positions and edge numbers of every point: the added ones, then
  // the corners (each resolved).
  std::vector<dPoint2D> pixels(s.addedPixels);
  pixels.insert(pixels.end(), s.cornerPixels.begin(), s.cornerPixels.begin() + n);
  std::vector<int> edges(s.addedEdge);
  for (int k = 0; k < n; ++k) edges.push_back(int(m) + k);
  double* outline = s.groundOutline;
  std::vector<double> ground;
  if (!outline) {
    // A face whose outline is only in pixels: its corners taken back.
    ground.resize(2 * size_t(n));
    for (int k = 0; k < n; ++k) ToGround(s.cornerPixels[size_t(k)].x, s.cornerPixels[size_t(k)].y, &ground[2 * size_t(k)], &ground[2 * size_t(k) + 1]);
    outline = ground.data();
  }
  g_inside_points.clear();
  g_inside_points_double.clear();
  for (size_t i = 0; i < m; ++i) {
    const int e = edges[i];
    if (e < 0) {
      g_inside_points.push_back(int(i));
      continue;
    }
    if (!CalculatePointOnLine(int(i), pixels[i].x, pixels[i].y, e, (e + 1) % n, n, outline)) return 0;
    edges[i] = int(i);
  }
  const int total = int(pixels.size());
  for (const int i : g_inside_points) {
    const dPoint2D q = pixels[size_t(i)];
    const int x1 = GetIndex3D(pixels.data(), edges.data(), total, -1, q.x, 1);
    const int x2 = x1 < 0 ? -1 : GetIndex3D(pixels.data(), edges.data(), total, x1, q.x, 1);
    const int y1 = GetIndex3D(pixels.data(), edges.data(), total, -1, q.y, 0);
    const int y2 = y1 < 0 ? -1 : GetIndex3D(pixels.data(), edges.data(), total, y1, q.y, 0);
    if (x2 >= 0 && y2 >= 0) {
      const dPoint2D &p1 = g_new_points2D_UVs[size_t(x1)], &p2 = g_new_points2D_UVs[size_t(x2)];
      const dPoint2D &p3 = g_new_points2D_UVs[size_t(y1)], &p4 = g_new_points2D_UVs[size_t(y2)];
      dPoint2D meet{};
      if (!Line2DLine2DIntersect(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, &meet.x, &meet.y)) return 0;
      g_new_points2D_UVs[size_t(i)] = meet;
    } else {
      // No column and row of placed points: the outline edge it lies on.
      int on = -1;
      for (int k = 0; k < n && on < 0; ++k) {
        const dPoint2D A = s.cornerPixels[size_t(k)], B = s.cornerPixels[size_t((k + 1) % n)];
        if (is_point2D_on_segment(A.x, A.y, B.x, B.y, q.x, q.y, 1e-10) != kOnSegmentNo) on = k;
      }
      if (on < 0 || !CalculatePointOnLine(i, q.x, q.y, on, (on + 1) % n, n, outline)) return 0;
    }
    g_inside_points_double.insert(g_inside_points_double.end(),
                                  {g_new_points2D_UVs[size_t(i)].x, g_new_points2D_UVs[size_t(i)].y});
    edges[size_t(i)] = i;
  }
  s.newVertices.assign(3 * m, 0);
  for (size_t i = 0; i < m; ++i) {
    const dPoint3D v = plane.ConvertFromPlaneCoordinates(g_new_points2D_UVs[i]);
    double* out = &s.newVertices[3 * i];
    out[0] = v.x / kScale + c0[0], out[1] = v.y, out[2] = v.z / kScale + c0[2];
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2])) return 0;
  }
  return 1;
}

// ---- Retries ----

int CTerrainBuildingParser::MoveATinyBitAndDoItAgain(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V,
                                                     double* vertices, int indexCount, unsigned short* indices,
                                                     int U, double* uvs, double* pivot) {
  if (m_nRetriesLeft <= 0) return LOMIX_ERR_MESH_NOT_BUILT;
  const int r = m_nRetriesLeft;
  // 0.1 m; on a latitude-longitude world converted to degrees at the
  // building's latitude, so that every retry really moves the building.
  double sx = 0.1, sz = 0.1;
  if (World().latLong) {
    sz = 0.1 * kDegreesPerMetre;
    const double c = std::cos(pivot[2] * M_PI / 180);
    sx = std::fabs(c) > 1e-6 ? sz / std::fabs(c) : sz;
  }
  double mx = r % 2 ? sx : 0, mz = r % 2 ? 0 : sz;
  if (r <= 2) mx *= -2, mz *= -2;
  const double moved[3] = {pivot[0] + mx, pivot[1], pivot[2] + mz};
  std::vector<double> pairs(uvs ? uvs : nullptr, uvs ? uvs + 2 * size_t(U) : nullptr);
  std::vector<bool> done(pairs.size() / 2, false);
  for (int f = 0; f < F; ++f) {
    // Only ground outlines move with the building: the pairs of a face with
    // a texture image are its texture coordinates.
    const LomixFaceMaterial2* m = faces[f];
    if (m->texCoordOffset < 0 || (m->texture && m->texture[0])) continue;
    for (int i = 0; i < m->corners; ++i) {
      const size_t at = size_t(m->texCoordOffset / 2 + i);
      if (at >= done.size() || done[at]) continue;
      done[at] = true;
      pairs[2 * at] += mx, pairs[2 * at + 1] += mz;
    }
  }
  DestroyBuildingParser();
  --m_nRetriesLeft;
  double movedPivot[3] = {moved[0], moved[1], moved[2]};
  return Build(out, F, faces, V, vertices, indexCount, indices, U, pairs.empty() ? nullptr : pairs.data(),
               movedPivot);
}

int CTerrainBuildingParser::ChangeMaterialAndDoItAgain(CPrimitive** out, int F, LomixFaceMaterial2** faces, int V,
                                                       double* vertices, int indexCount, unsigned short* indices,
                                                       int U, double* uvs, double* pivot, int face) {
  DestroyBuildingParser();
  std::vector<LomixFaceMaterial2*> list(faces, faces + F);
  LomixFaceMaterial2 plain = *faces[face];
  plain.texCoordOffset = -1;
  list[size_t(face)] = &plain;
  const int result = Build(out, F, list.data(), V, vertices, indexCount, indices, U, uvs, pivot);
  if (result != 0 && (result < 22000 || result > 22199)) return result;
  return LOMIX_WARN_BUILDING_FACES_COLOURED;
}

// ---- The mesh ----

int CTerrainBuildingParser::InitMeshTerrain() {
  CMeshTerrain* mesh = m_pMesh;
  m_nFinalVertexCount = m_nVertexCount;
  std::vector<double> final(3 * size_t(m_nFinalVertexCount), 0.0);
  std::copy(g_pVers.begin(), g_pVers.end(), final.begin());
  for (const stMeshSide& s : m_Sides)
    for (size_t k = 0; k < s.newVertices.size() && 3 * size_t(s.firstNewVertex) + k < final.size(); ++k)
      final[3 * size_t(s.firstNewVertex) + k] = s.newVertices[k];
  CRenderDevice* device = World().device;
  if (device)
    for (const stMeshSide& s : m_Sides) {
      if (s.meshFace->state == kFaceSkipped || s.largestPolygon <= 0) continue;
      C3DObject* o = device->Create3DObject(s.largestPolygon);
      if (!o) continue;
      o->InitVertices(s.largestPolygon);
      for (int i = 0; i < s.largestPolygon; ++i) o->SetSpecular(i, 0xff000000u);
      o->SetColorAll(s.largestPolygon, s.meshFace->colour);
      s.meshFace->object = o;
    }
  if (!mesh->SetVertices(final.data(), m_nFinalVertexCount)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MESH_NOT_BUILT, kParserSource, kLineVertices, " Vertices could not be set");
    return 0;
  }
  mesh->SetPivot(m_Pivot[0], m_Pivot[1], m_Pivot[2]);
  m_nIndexCount = int(g_pIndexes3D.size());
  if (!mesh->SetIndices(g_pIndexes3D.data(), m_nIndexCount)) {
    SetLomixD3DErrorFormat(LOMIX_ERR_MESH_NOT_BUILT, kParserSource, kLineIndices, " Indices could not be set");
    return 0;
  }
  mesh->m_nFillMode = kFillSolid;
  mesh->m_nTriangles = m_nPlainIndexCount / 3;
  mesh->m_nVertices = m_nInputVertices;
  mesh->m_nPolygons = m_nPolygons;
  mesh->m_nTerrainLevels = m_nLevelCount;
  for (const stCoord* c : g_pBlocks) mesh->m_Blocks.push_back(new stCoord(*c));
  // The mesh's polygons point at its own copies of the block records.
  std::map<const stCoord*, stCoord*> blocks;
  for (size_t i = 0; i < g_pBlocks.size(); ++i) blocks[g_pBlocks[i]] = mesh->m_Blocks[i];
  for (stMeshFace* f : mesh->m_Faces)
    for (stPoly* list : f->levels)
      for (stPoly* p = list; p; p = p->next)
        if (p->block) p->block = blocks[p->block];
  mesh->m_Uvs = g_pCoord2D;
  mesh->m_UvIndices = g_pIndexes2D;
  mesh->m_nFaces = m_nFaces;
  mesh->m_PolyMarks.assign(size_t(m_nPolygons), 0);
  mesh->m_VertexMarks.assign(size_t(m_nFinalVertexCount), 0);
  mesh->m_nLevelsUsed = m_nLevelsUsed;
  for (int f = int(m_Sides.size()) - 1; f >= 0; --f) {
    const stMeshSide& s = m_Sides[size_t(f)];
    if (s.meshFace->state != kFaceSkipped) mesh->CalcNormals(s.meshFace, s.firstPlain);
  }
  return 1;
}

int CTerrainBuildingParser::GetFaceUV(double su, double sv, double angle, int count, double* vertices,
                                      unsigned short* indices, double* uv, const tParserServices& world) {
  if (count < 3 || !vertices || !indices || !uv) return LOMIX_ERR_MISSING_ARGUMENT;
  std::vector<dPoint3D> c(static_cast<size_t>(count));
  const bool metres = world.latLong && (su < 0 || sv < 0);
  for (int i = 0; i < count; ++i) {
    double p[3] = {vertices[3 * indices[i]], vertices[3 * indices[i] + 1], vertices[3 * indices[i] + 2]};
    if (metres) CGraphicsManager::LatLongToMeters(p, world.leftHanded ? 1 : 0);
    c[size_t(i)] = {p[0], p[1], p[2]};
  }
  C_Plane plane;
  bool found = false;
  for (int i = 0; !found && (i == 0 || i + 3 < count); ++i) {
    const dPoint3D a = c[size_t(i)], b = c[size_t((i + 1) % count)];
    for (int k = i + 2; k < count && !found; ++k) {
      const dPoint3D q = c[size_t(k)];
      if (distance_point_line(a.x, a.y, a.z, b.x, b.y, b.z, q.x, q.y, q.z) >= 1e-10)
        found = plane.SetPoints(a, b, q) != 0;
    }
  }
  if (!found) return LOMIX_ERR_MISSING_ARGUMENT;
  std::vector<dPoint2D>& q = g_pUVs_3D;
  q.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) q[size_t(i)] = plane.ConvertToPlaneCoordinates(c[size_t(i)]);
  const double a = M_PI - std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) + M_PI * angle / 180;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (dPoint2D& p : q) {
    p = {p.x * std::cos(a) - p.y * std::sin(a), p.y * std::cos(a) + p.x * std::sin(a)};
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  if (su == 0 || sv == 0) return LOMIX_ERR_MESH_NOT_BUILT;
  if (su < 0) su = (x1 - x0) / -su;
  if (sv < 0) sv = (y1 - y0) / -sv;
  for (int i = 0; i < count; ++i) {
    uv[2 * i] = x1 > x0 ? (q[size_t(i)].x - x0) / (x1 - x0) * su : 0;
    uv[2 * i + 1] = y1 > y0 ? (y1 - q[size_t(i)].y) / (y1 - y0) * sv : 0;
  }
  return 0;
}
