/*
 * Turns a building's corners, footprint, roof outline and face settings into the lists the engine
 * draws: vertices, 16-bit indices, coordinate pairs and one material pointer per face. BuildMesh
 * runs the steps in order: roof geometry, indices, terrain pairs, then materials, whose texture
 * coordinates overwrite terrain pairs already in place. Walls come first in the lists and the roof
 * after them, and a material finds its pairs by an offset counted in doubles, so a change to the
 * order in one list must be made in the others. The mesh keeps pointers into its own materials and
 * into the source faces' file names.
 */
#include "app/primitives/building/BuildingMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/primitives/reg/RegHelpers.h"
#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "wximpl/base/Assert.h"

namespace BuildingMesh {
namespace {

// Indices are 16-bit vertex numbers.
constexpr int kMaxIndexedVertices = 65536;

// Corner c of the base ring. The vertices hold the n upper corners first and the n base corners
// after them: with n = 4, base corner 1 is point 5 and starts at double 15.
const double* Corner(const tBuildingMeshSource& src, int c) { return src.vertices + 3 * size_t(src.n + c); }

// Wall c's own terrain strip: its base edge, then the XZ footprint's edge
// above it, backwards.
void OwnStrip(const tBuildingMeshSource& src, int c, double* out) {
  const int c1 = (c + 1) % src.n;
  // The four points follow the wall's corners as BuildIndices lists them, which is why the
  // footprint edge runs backwards.
  const double strip[8] = {Corner(src, c)[0], Corner(src, c)[2],  Corner(src, c1)[0], Corner(src, c1)[2],
                           src.xz[2 * c1],    src.xz[2 * c1 + 1], src.xz[2 * c],      src.xz[2 * c + 1]};
  std::copy(strip, strip + 8, out);
}

// The wall whose strip a terrain-textured face of terrain texture t shows:
// the first wall by which more than t walls are marked; -1 for none.
int StripSource(const tBuildingMeshSource& src, int t) {
  // Marks of -1, 0, -1, 1 give wall 1 for texture 0, wall 3 for texture 1 and -1 for texture 2.
  // What counts is how many marks are not negative, not their values.
  if (!src.marks) return -1;
  int marked = 0;
  for (int s = 0; s < src.n; ++s) {
    if (src.marks[s] >= 0) ++marked;
    if (marked > t) return s;
  }
  return -1;
}

// The roof's two point lists of a pitched roof, as coordinates: A the XZ
// footprint and B the outline, both as terrain positions, or as texture
// coordinates of the roof's texture file laid over them together.
void PitchedRoofPoints(const tBuildingMeshSource& src, std::vector<double>& a, std::vector<double>& b) {
  const int n = src.n;
  a.assign(src.xz, src.xz + 2 * size_t(n));
  b.assign(src.outline, src.outline + 2 * size_t(n));
  const CFace& roof = src.faces[0];
  // A roof without a texture file keeps the terrain positions; the rest turns them into texture
  // coordinates.
  if (roof.m_nFillType != 1 || roof.m_strTextureFile.IsEmpty()) return;
  std::vector<double> points;
  std::vector<unsigned short> numbers(2 * size_t(n));
  // Footprint and outline go through one call, at height 0, so that the texture runs on unbroken
  // from the slopes to the pieces.
  for (int i = 0; i < 2 * n; ++i) {
    const double* p = i < n ? &a[2 * size_t(i)] : &b[2 * size_t(i - n)];
    points.insert(points.end(), {p[0], 0.0, p[1]});
    numbers[size_t(i)] = static_cast<unsigned short>(i);
  }
  // The sign of the scales is how the tiling method reaches the engine's function.
  const double k = roof.m_nTilingMethod == 1 ? -1 : 1;
  std::vector<double> uv(4 * size_t(n));
  LomixPrimitiveGetMeshFaceUV(k * roof.m_dScaleX, k * roof.m_dScaleY, src.roofRotation, 2 * n, points.data(),
                              numbers.data(), uv.data());
  a.assign(uv.begin(), uv.begin() + 2 * n);
  b.assign(uv.begin() + 2 * n, uv.end());
}

// The returned pointer is kept in mesh.faces while more materials are added, so the materials'
// container must not move its elements as it grows.
LomixFaceMaterial2* NewMaterial(const tBuildingMeshSource& src, tBuildingMesh& mesh, int f, int corners) {
  LomixFaceMaterial2* m = &mesh.materials.emplace_back();
  InitMaterial(src, *m, f);
  m->corners = corners;
  return m;
}

// The slope triangles' and pieces' materials in the roof's place.
void AddPitchedRoofFaces(const tBuildingMeshSource& src, const tRoofParts& roof, tBuildingMesh& mesh) {
  const int n = src.n, T = int(roof.slopes.size());
  const bool colour = src.faces[0].m_nFillType == 0;
  // A coloured roof has no coordinates of its own, so one material serves all the slope triangles.
  // The pieces still need one each, as their corner counts differ.
  LomixFaceMaterial2* shared = colour ? NewMaterial(src, mesh, 0, 3) : nullptr;
  for (int t = 0; t < T; ++t) {
    LomixFaceMaterial2* m = shared;
    if (!m) {
      m = NewMaterial(src, mesh, 0, 3);
      // Offsets count doubles: 8 for each wall, then 6 for each triangle. With n = 4, triangle 0
      // starts at 32 and triangle 1 at 38.
      m->texCoordOffset = 8 * n + 6 * t;
    }
    mesh.faces.push_back(m);
  }
  int earlier = 0;
  for (const std::vector<int>& ring : roof.pieces.rings) {
    const int count = int(ring.size());
    // Rings of fewer than three points are skipped in BuildIndices and BuildSidesXZVertices too;
    // the three tests must agree or later pieces would read the wrong pairs.
    if (count < 3) continue;
    LomixFaceMaterial2* m = NewMaterial(src, mesh, 0, count);
    // With n = 4 and 8 triangles the first piece starts at 2 * (16 + 24) = 80; after a piece of 4
    // corners the next starts at 88.
    if (!colour) m->texCoordOffset = 2 * (4 * n + 3 * T + earlier);
    earlier += count;
    mesh.faces.push_back(m);
  }
}

}  // namespace

// Upper bounds, asserted after the lists are built. A flat roof takes 4 indices per wall and n for
// the top: 20 for n = 4, against 50 for a pitched one.
int IndexRoom(int n, bool pitched) { return pitched ? 5 * n + 9 * n - 6 : 5 * n; }

// A coloured pitched roof adds only the n footprint pairs, so it needs no more room than a flat
// one.
int PairRoom(int n, bool pitched, int roofFillType) { return pitched && roofFillType != 0 ? 4 * n + 9 * n - 6 : 5 * n; }

int FaceRoom(int n, bool pitched, int pieces) { return n + 1 + (pitched ? pieces + 2 * n : 0); }

// Fills in the look of face f but neither its corner count nor its place in the pairs: NewMaterial
// and its callers add those. A scale of 0 is corrected in the source face itself.
void InitMaterial(const tBuildingMeshSource& src, LomixFaceMaterial2& m, int f) {
  CFace& face = src.faces[f];
  m = LomixFaceMaterial2{};
  m.red = m.green = m.blue = m.alpha = 1.0;
  // The resolution reaches the engine as an int: a value beyond its range
  // (or not a number) goes as 0.
  m.resolution = src.resolution > INT_MIN && src.resolution < INT_MAX ? int(src.resolution) : 0;
  m.texCoordOffset = -1;
  m.roofAngle = f == 0 ? src.roofRotation : 0.0;
  m.uScale = m.vScale = 1.0;
  if (face.m_dScaleX == 0) face.m_dScaleX = 1.0;
  if (face.m_dScaleY == 0) face.m_dScaleY = 1.0;
  if (face.m_nFillType == 0) {
    // A COLORREF holds red in its lowest byte. Dividing by 256 keeps each part below 1: 0x4080FF
    // gives about 0.996, 0.5 and 0.25.
    m.red = (face.m_Color & 0xFF) / 256.0;
    m.green = ((face.m_Color >> 8) & 0xFF) / 256.0;
    m.blue = ((face.m_Color >> 16) & 0xFF) / 256.0;
  } else if (face.m_nFillType == 1) {
    if (face.m_strTextureFile.IsEmpty())
      m.red = m.green = m.blue = 0.99;
    else
      m.texture = const_cast<char*>(static_cast<const char*>(face.m_strTextureFile));
  }
}

void BuildIndices(const tBuildingMeshSource& src, const tRoofParts& roof, std::vector<unsigned short>& indices) {
  const int n = src.n;
  indices.clear();
  indices.reserve(size_t(IndexRoom(n, src.pitched)));
  auto add = [&](int v) { indices.push_back(static_cast<unsigned short>(v)); };
  for (int c = 0; c < n; ++c) {
    const int c1 = (c + 1) % n;
    // Base edge forwards, then upper edge backwards: wall 3 of 4 is 7, 4, 0, 3.
    for (int v : {n + c, n + c1, c1, c}) add(v);
  }
  if (!src.pitched) {
    for (int c = 0; c < n; ++c) add(c);
  } else {
    for (const BuildingRoof::tSlope& t : roof.slopes)
      for (int v : t) add(v);
    // Piece points are numbered within the outline, whose vertices follow the two corner rings,
    // hence 2 * n.
    for (const std::vector<int>& ring : roof.pieces.rings)
      if (ring.size() >= 3)
        for (int p : ring) add(2 * n + p);
  }
  OV_ASSERT(int(indices.size()) <= IndexRoom(n, src.pitched));
}

void BuildSidesXZVertices(const tBuildingMeshSource& src, const tRoofParts& roof, std::vector<double>& pairs) {
  const int n = src.n;
  // Without terrain textures the walls' pairs stay 0 until a wall needs them, but their room is
  // kept so that the offsets hold.
  pairs.assign(8 * size_t(n), 0.0);
  if (src.terrainTextureCount > 0)
    for (int c = 0; c < n; ++c) OwnStrip(src, c, &pairs[8 * size_t(c)]);
  for (int c = 0; c < n; ++c) {
    const CFace& face = src.faces[c + 1];
    if (face.m_nFillType != 2) continue;
    const int s = src.terrainTextureCount > 0 ? StripSource(src, face.m_nTerrainTexture) : -1;
    // Without a source strip (too few marked walls, or no terrain textures)
    // the wall shows its own strip.
    if (s < 0)
      OwnStrip(src, c, &pairs[8 * size_t(c)]);
    else if (s != c)
      NormalizeXZ(src, s, c, pairs);
  }
  const CFace& roofFace = src.faces[0];
  if (!src.pitched || roofFace.m_nFillType == 0) {
    pairs.insert(pairs.end(), src.xz, src.xz + 2 * size_t(n));
  } else {
    std::vector<double> a, b;
    PitchedRoofPoints(src, a, b);
    for (const BuildingRoof::tSlope& t : roof.slopes)
      for (int v : t) {
        // Slope triangles use upper corners, numbered below n, and outline points, numbered from 2
        // * n; base corners do not occur in them.
        const double* p = v < n ? &a[2 * size_t(v)] : &b[2 * size_t(v - 2 * n)];
        pairs.insert(pairs.end(), {p[0], p[1]});
      }
    for (const std::vector<int>& ring : roof.pieces.rings)
      if (ring.size() >= 3)
        for (int p : ring) pairs.insert(pairs.end(), {b[2 * size_t(p)], b[2 * size_t(p) + 1]});
  }
  OV_ASSERT(int(pairs.size() / 2) <= PairRoom(n, src.pitched, roofFace.m_nFillType));
}

// Replaces face f's terrain pairs with texture coordinates, so it must run after
// BuildSidesXZVertices. A pitched roof already got its coordinates from PitchedRoofPoints.
void BuildUV(const tBuildingMeshSource& src, std::vector<double>& pairs, int f) {
  const int n = src.n;
  CFace& face = src.faces[f];
  if (f == 0) {
    if (src.pitched) return;
    const double k = face.m_nTilingMethod == 1 ? -1 : 1;
    std::vector<double> top(src.vertices, src.vertices + 3 * size_t(n));
    std::vector<unsigned short> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) numbers[size_t(i)] = static_cast<unsigned short>(i);
    LomixPrimitiveGetMeshFaceUV(k * face.m_dScaleX, k * face.m_dScaleY, src.roofRotation, n, top.data(), numbers.data(),
                                &pairs[8 * size_t(n)]);
    return;
  }
  if (face.m_dScaleX == 0) face.m_dScaleX = 1.0;
  if (face.m_dScaleY == 0) face.m_dScaleY = 1.0;
  double u = face.m_dScaleX, v = face.m_dScaleY;
  // With method 1 the repeats follow from the wall's size: a length of 12 at a scale of 4 gives 3.
  // Otherwise the scales are the repeats.
  if (face.m_nTilingMethod == 1) {
    const double* a = src.vertices + 3 * size_t(f - 1);
    const double* b = src.vertices + 3 * size_t(f % n);
    u = Distance(a[0], a[2], b[0], b[2]) / face.m_dScaleX;
    v = src.buildingHeight / face.m_dScaleY;
  }
  // In the corner order of BuildIndices: v is at its full value along the base and 0 along the
  // upper edge.
  const double wall[8] = {u, v, 0, v, 0, 0, u, 0};
  std::copy(wall, wall + 8, &pairs[8 * size_t(f - 1)]);
}

// Gives wall w the strip of wall s. Wall w's own strip must already be in the pairs, as its length
// is read from there before it is overwritten.
void NormalizeXZ(const tBuildingMeshSource& src, int s, int w, std::vector<double>& pairs) {
  const int s1 = (s + 1) % src.n;
  double* out = &pairs[8 * size_t(w)];
  const double own = Distance(out[0], out[1], out[2], out[3]);
  const double* a = Corner(src, s);
  const double* b = Corner(src, s1);
  const double length = Distance(a[0], a[2], b[0], b[2]);
  OwnStrip(src, s, out);
  const double e = own / length;
  // A wall at least as long as the source takes the whole strip. With lengths 6 and 10, e is 0.6,
  // and both far ends of the strip are set at 0.6 of their edges.
  if (length == 0 || !(e < 1)) return;
  // A shorter wall shows the start of the source strip at its scale.
  double dx = 0, dz = 0;
  BuildingRoof::Offsets(a[0], a[2], b[0], b[2], dx, dz);
  out[2] = a[0];
  out[3] = a[2];
  BuildingRoof::GeoMove(out[2], out[3], e * dx, e * dz);
  const double* p = src.xz + 2 * s;
  const double* q = src.xz + 2 * s1;
  BuildingRoof::Offsets(p[0], p[1], q[0], q[1], dx, dz);
  out[4] = p[0];
  out[5] = p[1];
  BuildingRoof::GeoMove(out[4], out[5], e * dx, e * dz);
}

bool BuildMesh(const tBuildingMeshSource& src, tBuildingMesh& mesh) {
  const int n = src.n;
  mesh = tBuildingMesh{};
  // The outline may be null for a flat roof only; the other sources are always needed.
  if (n < 3 || !src.vertices || !src.faces || !src.xz || (src.pitched && !src.outline)) return false;
  if (VertexCount(n, src.pitched) > kMaxIndexedVertices) return false;
  // Scales of 0 count as 1: stored back before any face is compared, so
  // that alike faces share their material from the first drawing on.
  for (int f = 0; f <= n; ++f) {
    if (src.faces[f].m_dScaleX == 0) src.faces[f].m_dScaleX = 1.0;
    if (src.faces[f].m_dScaleY == 0) src.faces[f].m_dScaleY = 1.0;
  }
  tRoofParts roof;
  if (src.pitched) {
    BuildingRoof::MinimizeRoof(src.outline, n, roof.pieces);
    roof.slopes = BuildingRoof::SlopeTriangles(src.xz, src.outline, n);
  }
  BuildIndices(src, roof, mesh.indices);
  BuildSidesXZVertices(src, roof, mesh.pairs);
  // One material per look: a wall shares the first earlier wall's alike.
  std::vector<LomixFaceMaterial2*> look(size_t(n) + 1, nullptr);
  // A pitched roof is left to AddPitchedRoofFaces, so its look stays null. Walls are compared with
  // walls only, so the roof shares no material with them.
  for (int f = src.pitched ? 1 : 0; f <= n; ++f) {
    for (int j = 1; j < f && !look[size_t(f)]; ++j)
      if (src.faces[f].SameFace(src.faces[j])) look[size_t(f)] = look[size_t(j)];
    if (look[size_t(f)]) continue;
    LomixFaceMaterial2* m = NewMaterial(src, mesh, f, f == 0 ? n : 4);
    if (m->texture) BuildUV(src, mesh.pairs, f);
    // A coloured face, or a texture fill without a file, keeps the offset of -1 from InitMaterial.
    if (src.faces[f].m_nFillType == 2 || m->texture) m->texCoordOffset = f == 0 ? 8 * n : 8 * (f - 1);
    look[size_t(f)] = m;
  }
  // Starts at 1 so that the walls lead and the roof follows, as in the indices.
  mesh.faces.assign(look.begin() + 1, look.end());
  if (src.pitched) {
    BuildingRoof::CreateTopVers(src.vertices, n, src.xz, src.outline, src.top, mesh.vertices);
    AddPitchedRoofFaces(src, roof, mesh);
  } else {
    mesh.faces.push_back(look[0]);
    mesh.vertices.assign(src.vertices, src.vertices + 6 * size_t(n));
  }
  int pieces = 0;
  for (const std::vector<int>& ring : roof.pieces.rings) pieces += ring.size() >= 3;
  OV_ASSERT(int(mesh.faces.size()) <= FaceRoom(n, src.pitched, pieces));
  return true;
}

}  // namespace BuildingMesh
