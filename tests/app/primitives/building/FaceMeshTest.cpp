// The face mesh of building style 1: the Part's edge cases (shared
// materials, colours, tiling, scales, pitched roofs, terrain strips), a
// wall without a source strip, and the lists' rooms and consistency for
// random footprints in both roof styles and every fill type.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/primitives/building/BuildingMesh.h"
#include "tests/app/primitives/building/RoofFixture.h"

namespace face_mesh_test {
namespace {

using namespace BuildingMesh;
using orvtest::tPoints;

// A building over a footprint: both rings at the height, the XZ footprint
// equal to the corners, every wall in one colour and the roof grey.
struct tTestBuilding {
  // Ring 0 is the wall tops at the height and ring 1 the ground, so corner i stands on the ground
  // at vertex n + i. The faces hold the roof at 0 and wall w at w + 1. Every mark starts at -1,
  // which leaves no wall as a terrain strip source until a test sets one.
  explicit tTestBuilding(const tPoints& footprint, double height = 9) : xz(footprint) {
    const int n = int(footprint.size() / 2);
    for (int ring = 0; ring < 2; ++ring)
      for (int i = 0; i < n; ++i) vertices.insert(vertices.end(), {xz[2 * i], ring ? 0 : height, xz[2 * i + 1]});
    faces.assign(size_t(n) + 1, CFace(0, 0, "", 1, 1, 0, 0x9EB1A6));
    faces[0].m_Color = 0x646464;
    marks.assign(size_t(n), -1);
    src.n = n;
    src.buildingHeight = height;
    src.top = height + 3;
  }
  // Reads xz, so the footprint must be final before the call. A failed assertion returns from this
  // method alone, with pitched not set; a caller that must stop wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Pitch() {
    ASSERT_TRUE(BuildingRoof::InitAngularTop(xz.data(), src.n, orvtest::OutlineCrosses, outline));
    src.pitched = true;
  }
  // The pitched roof of another building of the same footprint (its outline
  // depends on the footprint alone).
  void PitchAs(const tTestBuilding& pitched) {
    // The other building must have been pitched already: an empty outline would reach the mesh
    // builder as null with pitched set.
    outline = pitched.outline;
    src.pitched = true;
  }
  // The pointers are taken anew on each call, because tests reassign or edit the vectors between
  // meshes. They point into this object, so the result must not be used after it is gone or after
  // a vector reallocates.
  const tBuildingMeshSource& Source() {
    src.vertices = vertices.data();
    src.faces = faces.data();
    src.xz = xz.data();
    src.marks = marks.data();
    src.outline = outline.empty() ? nullptr : outline.data();
    return src;
  }
  // The builder may write to the faces (a scale of 0 comes back as 1), so a second mesh starts
  // from the faces the first one left.
  tBuildingMesh Mesh() {
    tBuildingMesh mesh;
    EXPECT_TRUE(BuildMesh(Source(), mesh));
    return mesh;
  }

  tPoints xz;
  std::vector<double> vertices;
  std::vector<CFace> faces;
  std::vector<int> marks;
  std::vector<double> outline;
  tBuildingMeshSource src;
};

class FaceMeshTest : public orvtest::RoofTest {};

// The start is counted in doubles, like texCoordOffset, but the length in pairs: (32, 4) gives
// doubles 32 to 39. An offset of -1, a face without coordinates, must not be passed.
std::vector<double> Pairs(const tBuildingMesh& mesh, int first, int count) {
  return std::vector<double>(mesh.pairs.begin() + first, mesh.pairs.begin() + first + 2 * count);
}

TEST_F(FaceMeshTest, FourWallsOfOneColourShareOneMaterial) {
  tTestBuilding b(orvtest::Rectangle(20, 10));
  const tBuildingMesh mesh = b.Mesh();
  ASSERT_EQ(mesh.faces.size(), 5u);
  // The mesh lists the walls first and the roof after them, unlike the building's own faces: mesh
  // face w belongs to b.faces[w + 1]. Comparing pointers proves one shared material, not just
  // equal ones.
  for (int w = 1; w < 4; ++w) EXPECT_EQ(mesh.faces[size_t(w)], mesh.faces[0]) << w;
  EXPECT_NE(mesh.faces[4], mesh.faces[0]);
  EXPECT_EQ(mesh.faces[0]->corners, 4);
  EXPECT_EQ(mesh.faces[0]->texCoordOffset, -1);
  EXPECT_EQ(mesh.faces[4]->corners, 4);
  // The default roof shows the terrain: its coordinates follow the walls'.
  b.faces[0].m_nFillType = 2;
  const tBuildingMesh terrain = b.Mesh();
  // Colour walls keep their places among the coordinates although they use none: 4 walls of 4
  // pairs of 2 doubles put the roof at 32, and its 4 pairs bring the count to 20.
  EXPECT_EQ(terrain.faces[4]->texCoordOffset, 32);
  EXPECT_EQ(terrain.PairCount(), 20);
  EXPECT_EQ(Pairs(terrain, 32, 4), (std::vector<double>(b.xz.begin(), b.xz.end())));
  EXPECT_EQ(terrain.indices.size(), 20u);
  EXPECT_EQ(terrain.VertexCount(), 8);
}

TEST_F(FaceMeshTest, MaterialsCarryTheirFacesLook) {
  struct tRow {
    const char* name;
    CFace wall;
    double rgb[3];
    const char* texture;
  };
  const tRow rows[] = {
      {"red 0x0000FF as 255/256", CFace(0, 0, "", 1, 1, 0, 0x0000FF), {255 / 256.0, 0, 0}, nullptr},
      {"blue 0xFF0000", CFace(0, 0, "", 1, 1, 0, 0xFF0000), {0, 0, 255 / 256.0}, nullptr},
      {"texture without a file: light grey", CFace(1, 0, "", 1, 1, 0, 0xFF), {0.99, 0.99, 0.99}, nullptr},
      {"texture file", CFace(1, 0, "brick.png", 1, 1, 0, 0xFF), {1, 1, 1}, "brick.png"},
      {"terrain", CFace(2, 0, "", 1, 1, 0, 0xFF), {1, 1, 1}, nullptr},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tTestBuilding b(orvtest::Rectangle(20, 10));
    // The fraction shows that the resolution is cut to 2, not rounded to 3; the rotation must turn
    // up on the roof alone.
    b.src.resolution = 2.7;
    b.src.roofRotation = 30;
    for (int w = 1; w <= 4; ++w) b.faces[size_t(w)] = row.wall;
    const tBuildingMesh mesh = b.Mesh();
    const LomixFaceMaterial2& m = *mesh.faces[0];
    EXPECT_DOUBLE_EQ(m.red, row.rgb[0]);
    EXPECT_DOUBLE_EQ(m.green, row.rgb[1]);
    EXPECT_DOUBLE_EQ(m.blue, row.rgb[2]);
    EXPECT_EQ(m.alpha, 1.0);
    // A null texture is replaced by a word first, since a std::string cannot be made from null;
    // this also keeps null distinct from an empty name.
    EXPECT_EQ(std::string(m.texture ? m.texture : "(null)"), std::string(row.texture ? row.texture : "(null)"));
    EXPECT_EQ(m.resolution, 2);
    EXPECT_EQ(m.roofAngle, 0);
    EXPECT_EQ(mesh.faces[4]->roofAngle, 30);
  }
}

TEST_F(FaceMeshTest, TexturedWallsGetTheirRepeatsAcrossAndUp) {
  struct tRow {
    const char* name;
    int tiling;
    double sx, sy;
    std::vector<double> pairs;  // of the 20 m wall
    bool shared;                // every wall on one material
    double storedX, storedY;    // the face's scales after drawing
  };
  const tRow rows[] = {
      {"tiling 1: a repeat per 5 m and per 3 m", 1, 5, 3, {4, 3, 0, 3, 0, 0, 4, 0}, false, 5, 3},
      {"tiling 0: the scales are repeat counts", 0, 2, 1, {2, 1, 0, 1, 0, 0, 2, 0}, true, 2, 1},
      {"scale 0 stored as 1", 0, 0, 0, {1, 1, 0, 1, 0, 0, 1, 0}, true, 1, 1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tTestBuilding b(orvtest::Clockwise({0, 0, 20, 0, 20, 10, 0, 10}), 9);
    for (int w = 1; w <= 4; ++w) b.faces[size_t(w)] = CFace(1, 0, "brick.png", row.sx, row.sy, row.tiling, 0);
    const tBuildingMesh mesh = b.Mesh();
    // The 20 m wall: the one from corner c to c+1 along x.
    int wall = -1;
    // The wall is searched for by its constant second coordinate, so the test does not depend on
    // which corner the footprint starts from. Two walls qualify and the last one wins; both are 20
    // m long.
    for (int c = 0; c < 4; ++c)
      if (std::fabs(b.xz[2 * c + 1] - b.xz[2 * ((c + 1) % 4) + 1]) < 1e-9) wall = c;
    ASSERT_GE(wall, 0);
    // Walls on one material read the first one's coordinates.
    const LomixFaceMaterial2* m = mesh.faces[size_t(wall)];
    // Repeats per metre depend on the wall's length, so each wall has its own 8 doubles; repeat
    // counts are equal for every wall, so one set at 0 serves all four.
    EXPECT_EQ(m->texCoordOffset, row.shared ? 0 : 8 * wall);
    EXPECT_EQ(Pairs(mesh, m->texCoordOffset, 4), row.pairs);
    for (int w = 1; w < 4; ++w) EXPECT_EQ(mesh.faces[size_t(w)] == mesh.faces[0], row.shared) << w;
    // The scales are read from the building's face, not from the mesh, to check what the builder
    // wrote back.
    EXPECT_EQ(b.faces[1].m_dScaleX, row.storedX);
    EXPECT_EQ(b.faces[1].m_dScaleY, row.storedY);
  }
}

TEST_F(FaceMeshTest, PitchedColourRoofSharesOneMaterialAndTexturedOneEachTriangle) {
  for (int fill : {0, 1}) {
    SCOPED_TRACE(fill ? "textured roof" : "colour roof");
    tTestBuilding b(orvtest::Rectangle(20, 10));
    b.faces[0] = CFace(fill, 0, fill ? "tiles.png" : "", 1, 1, 0, 0x808080);
    b.Pitch();
    const tBuildingMesh mesh = b.Mesh();
    const int n = 4;
    // 4 walls, 8 slope triangles, one roof-top piece.
    ASSERT_EQ(mesh.faces.size(), 13u);
    EXPECT_EQ(mesh.VertexCount(), 3 * n);
    for (int t = 0; t < 8; ++t) {
      const LomixFaceMaterial2* m = mesh.faces[size_t(n + t)];
      EXPECT_EQ(m->corners, 3);
      if (fill == 0) {
        EXPECT_EQ(m, mesh.faces[size_t(n)]);
        EXPECT_EQ(m->texCoordOffset, -1);
      } else {
        // The triangles follow the 4 walls' 32 doubles and take 3 pairs each, so triangle 2 starts
        // at 32 + 12 = 44. Distinct offsets also mean no two triangles share a material.
        EXPECT_EQ(m->texCoordOffset, 8 * n + 6 * t) << t;
        EXPECT_STREQ(m->texture, "tiles.png");
        if (t) {
          EXPECT_NE(m, mesh.faces[size_t(n + t - 1)]);
        }
      }
    }
    const LomixFaceMaterial2* top = mesh.faces[12];
    EXPECT_EQ(top->corners, 4);
    // Walls and triangles use 16 + 24 = 40 pairs, so the top piece starts at double 80 and its 4
    // pairs make 44. With a colour roof the count stays at 20: the triangles get no pairs.
    EXPECT_EQ(top->texCoordOffset, fill ? 2 * (4 * n + 3 * 8) : -1);
    EXPECT_EQ(mesh.PairCount(), fill ? 4 * n + 3 * 8 + 4 : 5 * n);
    // The roof's points stand above the walls.
    for (int i = 2 * n; i < 3 * n; ++i) EXPECT_EQ(mesh.vertices[3 * size_t(i) + 1], 12);
  }
}

TEST_F(FaceMeshTest, TerrainTexturedWallsShowTheStripOfTheirSourceWall) {
  // A 20 m by 10 m building whose imagery stands 1 m east of each corner.
  const tPoints f = orvtest::Clockwise({0, 0, 0, 10, 20, 10, 20, 0});
  struct tRow {
    const char* name;
    // The index picks among the walls whose mark is not -1, in order: with marks -1 0 -1 0, index
    // 0 is wall 1 and index 1 is wall 3. The part is the wall's length over the source's, at most
    // 1: 10 / 20 gives 0.5, while 20 / 10 is held at 1.
    int count;  // terrain textures
    int marks[4];
    int wall, index;  // the terrain-textured wall (0 to 3) and its index
    int source;       // whose strip it shows
    double part;      // of the source strip's length
  };
  const tRow rows[] = {
      {"marks -1 0 -1 0, index 1: the fourth wall", 2, {-1, 0, -1, 0}, 0, 1, 3, 0.5},
      {"index 0: the second wall", 2, {-1, 0, -1, 0}, 3, 0, 1, 1},
      {"a 10 m wall shows the first half of a 20 m one", 1, {-1, 0, -1, -1}, 2, 0, 1, 0.5},
      {"a 20 m wall shows the whole of a 10 m one", 1, {0, -1, -1, -1}, 1, 0, 0, 1},
      {"its own strip: the index finds no wall", 2, {-1, 0, -1, 0}, 0, 5, 0, 1},
      {"its own strip: no terrain textures", 0, {-1, -1, -1, -1}, 1, 0, 1, 1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tTestBuilding b(f);
    // The vertices were made in the constructor and stay put, so only the imagery moves. Without
    // the shift, a strip that mixed up the two sets of points would still pass.
    for (int i = 0; i < 4; ++i) b.xz[2 * i] += 1;
    b.src.terrainTextureCount = row.count;
    b.marks.assign(row.marks, row.marks + 4);
    b.faces[size_t(row.wall) + 1] = CFace(2, row.index, "", 1, 1, 0, 0);
    const tBuildingMesh mesh = b.Mesh();
    EXPECT_EQ(mesh.faces[size_t(row.wall)]->texCoordOffset, 8 * row.wall);
    // The last wall ends at corner 0, hence the wrap.
    const int s = row.source, s1 = (s + 1) % 4;
    const double* c0 = &b.vertices[3 * size_t(4 + s)];
    const double* c1 = &b.vertices[3 * size_t(4 + s1)];
    const double* x0 = &b.xz[2 * size_t(s)];
    const double* x1 = &b.xz[2 * size_t(s1)];
    const double p = row.part;
    // The first two pairs come from the building's own corners, the last two from the shifted
    // footprint, walked back so that the strip closes. At part 0.5 of a 20 m source, the second
    // and third points lie 10 m along it.
    const std::vector<double> expected = {c0[0],
                                          c0[2],
                                          c0[0] + p * (c1[0] - c0[0]),
                                          c0[2] + p * (c1[2] - c0[2]),
                                          x0[0] + p * (x1[0] - x0[0]),
                                          x0[1] + p * (x1[1] - x0[1]),
                                          x0[0],
                                          x0[1]};
    const std::vector<double> got = Pairs(mesh, 8 * row.wall, 4);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[size_t(k)], expected[size_t(k)], 1e-9) << k;
  }
}

// Every list stays in its room and agrees with the others, whatever the
// footprint, roof style and fill type.
TEST_F(FaceMeshTest, RandomFootprintsKeepEveryListInItsRoom) {
  // The fixed seed repeats the same footprints on every run with the same standard library.
  std::mt19937 rng(1100);
  std::uniform_int_distribution<int> corners(4, 200);
  for (int k = 0; k < 1000; ++k) {
    const int family = k % 4;
    const tPoints f = orvtest::RandomFootprint(rng, family, corners(rng));
    // The pitched roof's outline, made once for the three fills.
    tTestBuilding roof(f);
    {
      SCOPED_TRACE(std::string(orvtest::FamilyName(family)) + " of " + std::to_string(roof.src.n) + " corners");
      // Stops the test here; otherwise the pitched passes below would borrow an outline that was
      // never made.
      ASSERT_NO_FATAL_FAILURE(roof.Pitch());
    }
    for (bool pitched : {false, true})
      for (int fill : {0, 1, 2}) {
        tTestBuilding b(f);
        const int n = b.src.n;
        SCOPED_TRACE(std::string(orvtest::FamilyName(family)) + " of " + std::to_string(n) + " corners, " +
                     (pitched ? "pitched" : "flat") + ", fill " + std::to_string(fill));
        b.src.terrainTextureCount = 2;
        // Every third wall can lend its strip, while the face indices below run from 0 to 3, past
        // the texture count of 2.
        for (int i = 0; i < n; ++i) b.marks[size_t(i)] = i % 3 ? -1 : 0;
        for (int i = 0; i <= n; ++i)
          b.faces[size_t(i)] = CFace(fill, i % 4, fill == 1 ? "t.png" : "", 2, 3, i % 2, 0x102030u * unsigned(i));
        if (pitched) b.PitchAs(roof);
        const tBuildingMesh mesh = b.Mesh();
        // The rooms are upper limits for what a mesh may fill, whereas the vertex count must match
        // exactly.
        ASSERT_LE(int(mesh.indices.size()), IndexRoom(n, pitched));
        ASSERT_LE(mesh.PairCount(), PairRoom(n, pitched, fill));
        ASSERT_LE(int(mesh.faces.size()), FaceRoom(n, pitched, n / 3));
        ASSERT_EQ(mesh.VertexCount(), VertexCount(n, pitched));
        for (unsigned short v : mesh.indices) ASSERT_LT(int(v), mesh.VertexCount());
        size_t used = 0;
        for (const LomixFaceMaterial2* m : mesh.faces) {
          ASSERT_NE(m, nullptr);
          used += size_t(m->corners);
          if (m->texCoordOffset >= 0) {
            // Offsets count doubles, so an odd one would start in the middle of a pair and swap
            // the two coordinates. Halved, it is the first pair: offset 32 with 4 corners needs at
            // least 20 pairs.
            ASSERT_EQ(m->texCoordOffset % 2, 0);
            ASSERT_LE(m->texCoordOffset / 2 + m->corners, mesh.PairCount());
          }
        }
        // The corner counts must account for the whole index list, with none left over and none
        // missing.
        ASSERT_EQ(used, mesh.indices.size());
      }
  }
}

}  // namespace
}  // namespace face_mesh_test
