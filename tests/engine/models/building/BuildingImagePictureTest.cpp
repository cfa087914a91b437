// Roofs wearing a texture image, drawn through the OpenGL world offscreen.
// A building mesh's textured roof shows the whole image, one colour in each
// quarter of the roof. A terrain-textured building's texture-image roof,
// seen straight down, shows each colour of a four-colour image where its
// texture coordinates lay it; a roof whose image cannot be loaded shows its
// own colour; an image that arrives again smaller keeps its place; and a
// retry that moves the building leaves the image's coordinates alone. The
// image's pixel under each probe comes from the roof's texture coordinates
// at the probe's place; the probe's pixel from the outline projected with
// the camera's matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/MeshTerrain.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/ModelPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"

namespace building_image_picture_test {
namespace {

constexpr int kWidth = 160, kHeight = 120, kSide = 64;
constexpr double kPivot[3] = {0, 0, 0};

// The terrain the terrain-textured wall is cut by: a pixel a metre, the
// ground's origin 100 pixels in from the terrain's corner.
int TerrainDouble(TerrainBuildingParams* out) {
  *out = TerrainBuildingParams{};
  out->basex = out->basey = 100;
  out->depth = 20;
  out->metresPerPixel = 1;
  return 0;
}
// The image's quarters, top row first: left, right.
const Rgba kQuarters[2][2] = {{{0xFF, 0xFF, 0, 0xFF}, {0, 0xFF, 0xFF, 0xFF}},
                              {{0xFF, 0, 0xFF, 0xFF}, {0, 0, 0xFF, 0xFF}}};

std::string QuarterPng(int side = kSide) {
  const std::vector<uint8_t> png = orvtest::EncodeQuartersPng(side, kQuarters);
  return std::string(png.begin(), png.end());
}

class BuildingImagePicture : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    InstallImageTypeMakers(&registry);
    LomixPrimitiveSetMeshTypes(&registry);
    // No terrain is open: the texture manager's switch stands at off.
    CTerrainBuildingParser::SetTerrainTexturesEnabled([] { return 1; });
    ASSERT_TRUE(orvtest::WriteFile(dir.file("quarters.png"), QuarterPng()));
  }
  void TearDown() override {
    world.Stop();
    LomixPrimitiveSetMeshTypes(nullptr);
    CTerrainBuildingParser::SetTerrainTexturesEnabled(nullptr);
    ToolkitFixture::TearDown();
  }

  // A box from (-5, 0, -5) to (5, 10, 5): four plain grey walls and a
  // white roof wearing the named image, its corners at texture coordinates
  // (0, 0), (1, 0), (1, 1), (0, 1) in the order (-5, -5), (5, -5), (5, 5),
  // (-5, 5).
  CMeshTerrain* Build(const std::string& image, bool terrainWall = false) {
    const double c[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    std::vector<double> vertices;
    for (double y : {10.0, 0.0})
      for (const auto& p : c) vertices.insert(vertices.end(), {p[0], y, p[1]});
    std::vector<unsigned short> indices;
    faces.assign(5, LomixFaceMaterial2{});
    for (int i = 0; i < 4; ++i) {
      const unsigned short j = uint16_t((i + 1) % 4);
      indices.insert(indices.end(), {uint16_t(i), j, uint16_t(j + 4), uint16_t(i + 4)});
      faces[size_t(i)] = {0.5, 0.5, 0.5, 1};
      faces[size_t(i)].corners = 4;
    }
    indices.insert(indices.end(), {0, 1, 2, 3});
    name = image;
    faces[4] = {1, 1, 1, 1};
    faces[4].texture = name.data();
    faces[4].texCoordOffset = 0;
    faces[4].corners = 4;
    uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    if (terrainWall) {
      // Wall 0 wears the terrain's imagery along its footprint.
      faces[0].texCoordOffset = int(uvs.size());
      uvs.insert(uvs.end(), {c[0][0], c[0][1], c[1][0], c[1][1], c[1][0], c[1][1], c[0][0], c[0][1]});
    }
    std::vector<LomixFaceMaterial2*> pointers;
    for (LomixFaceMaterial2& f : faces) pointers.push_back(&f);
    double pivot[3] = {kPivot[0], kPivot[1], kPivot[2]};
    void* handle = nullptr;
    EXPECT_EQ(LomixPrimitiveAddBuildingMesh2(&handle, 5, pointers.data(), 8, vertices.data(), int(indices.size()),
                                             indices.data(), int(uvs.size() / 2), uvs.data(), pivot),
              0);
    return static_cast<CMeshTerrain*>(handle);
  }

  // The (u, v) pair the polygon's corner i uses.
  static std::vector<double> Pair(const CMeshTerrain* mesh, const stPoly* p, int i) {
    const size_t at = mesh->m_UvIndices[size_t(p->uvOffset + i)];
    return std::vector<double>{mesh->m_Uvs[2 * at], mesh->m_Uvs[2 * at + 1]};
  }
  // Whether every corner of the roof's near polygon has the caller's texture
  // coordinates of its vertex times the texture's extent.
  void ExpectNearCoordinatesFromTheCaller(const CMeshTerrain* mesh) {
    const stMeshFace* roof = mesh->m_Faces[4];
    ASSERT_GE(roof->levels.size(), 2u);
    const stPoly* near = roof->levels[1];
    ASSERT_NE(near, nullptr);
    for (int i = 0; i < near->indexCount; ++i) {
      const int k = mesh->m_pTriangles[near->firstIndex + i];  // roof corner k has pair k
      EXPECT_EQ(Pair(mesh, near, i), (std::vector<double>{uvs[2 * size_t(k)] * roof->uScale,
                                                          uvs[2 * size_t(k) + 1] * roof->vScale}))
          << i;
    }
  }
  // Draws the mesh and counts the probes inside the roof's quarters that do
  // not show the image's colour there.
  int WrongQuarters(CMeshTerrain* mesh, const std::string& frameName) {
    world.prims.AddPrimitive(mesh, 1);
    const SwappedFrame frame = world.Draw(world.prims, frameName);
    int wrong = 0;
    for (double u : {0.1, 0.25, 0.4, 0.6, 0.75, 0.9})
      for (double v : {0.1, 0.25, 0.4, 0.6, 0.75, 0.9}) {
        const orvtest::tPixel p = world.Project(-5 + 10 * u, 10, -5 + 10 * v);
        const Rgba want = kQuarters[int(2 * v)][int(2 * u)];
        const Rgba got = frame.At(int(p.x), int(p.y));
        if (orvtest::Near(got, want, 4)) continue;
        ++wrong;
        ADD_FAILURE() << "u " << u << " v " << v << ": got " << int(got.r) << " " << int(got.g) << " " << int(got.b);
      }
    frame.SaveIfTestFailed();
    return wrong;
  }

  orvtest::ModelPictureWorld world{kWidth, kHeight};
  CLomixTypesManager registry;
  orvtest::TempDir dir;
  std::string name;
  std::vector<LomixFaceMaterial2> faces;
  std::vector<double> uvs;
};

// Probes at the middles of the roof's quarters and nearer its corners: the
// roof point (x, z) has texture coordinates ((x + 5) / 10, (z + 5) / 10),
// and the image pixel there is the expected colour.
TEST_F(BuildingImagePicture, ARoofWearsItsImageWhereItsTextureCoordinatesLayIt) {
  ASSERT_EQ(world.Start(60, 90), 0);
  const double up[3] = {0, 1, 0};  // the roof unshaded: the white material leaves the image as it is
  std::copy(up, up + 3, world.gl.world.m_LightDir);
  CMeshTerrain* mesh = Build(dir.file("quarters.png"));
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->m_Faces[4]->texture, nullptr) << "the image is loaded";
  EXPECT_EQ(WrongQuarters(mesh, "BuildingImagePicture.Roof"), 0);
}

// Far away the face shows the image's middle (every corner at (0.5, 0.5));
// near, its own coordinates times the texture's extent.
TEST_F(BuildingImagePicture, AnImageFaceHasAFarPolygonAtTheMiddleAndANearOneWithItsCoordinates) {
  ASSERT_EQ(world.Start(60, 90), 0);
  CMeshTerrain* mesh = Build(dir.file("quarters.png"));
  ASSERT_NE(mesh, nullptr);
  const stMeshFace* roof = mesh->m_Faces[4];
  ASSERT_GE(roof->levels.size(), 2u);
  const stPoly* far = roof->levels[0];
  const stPoly* near = roof->levels[1];
  ASSERT_NE(far, nullptr);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->firstIndex, far->firstIndex);
  EXPECT_EQ(near->indexCount, far->indexCount);
  for (int i = 0; i < far->indexCount; ++i) EXPECT_EQ(Pair(mesh, far, i), (std::vector<double>{0.5, 0.5})) << i;
  ExpectNearCoordinatesFromTheCaller(mesh);
  EXPECT_EQ(mesh->m_Faces[0]->texture, nullptr) << "plain walls have no image";
  delete mesh;
}

TEST_F(BuildingImagePicture, ARoofWhoseImageCannotBeLoadedShowsItsColour) {
  ASSERT_EQ(world.Start(60, 90), 0);
  const double up[3] = {0, 1, 0};
  std::copy(up, up + 3, world.gl.world.m_LightDir);
  CMeshTerrain* mesh = Build(dir.file("missing.png"));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->m_Faces[4]->texture, nullptr);
  world.prims.AddPrimitive(mesh, 1);
  const SwappedFrame frame = world.Draw(world.prims, "BuildingImagePicture.MissingImage");
  const orvtest::tPixel p = world.Project(-2, 10, 2);
  EXPECT_TRUE(orvtest::Near(frame.At(int(p.x), int(p.y)), Rgba{0xFF, 0xFF, 0xFF, 0xFF}, 2));
  frame.SaveIfTestFailed();
}

// The image arrives again smaller (48 pixels padded to a 64-pixel
// texture): the face's coordinates follow the new texture's extent, each
// pair once, and the quarters stay in place.
TEST_F(BuildingImagePicture, AnImageArrivingSmallerKeepsItsQuartersInPlace) {
  ASSERT_EQ(world.Start(60, 90), 0);
  const double up[3] = {0, 1, 0};
  std::copy(up, up + 3, world.gl.world.m_LightDir);
  CMeshTerrain* mesh = Build(dir.file("quarters.png"));
  ASSERT_NE(mesh, nullptr);
  auto* composite = static_cast<Anim3DType*>(mesh->m_Faces[4]->texture);
  ASSERT_NE(composite, nullptr);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("quarters.png"), QuarterPng(48)));
  ASSERT_GT(composite->MemberCount(), 0);
  ASSERT_EQ(registry.Refresh(composite->Member(0)), 0);
  mesh->Refresh(composite);
  ASSERT_LT(mesh->m_Faces[4]->uScale, 1) << "the image no longer fills its texture";
  ExpectNearCoordinatesFromTheCaller(mesh);
  EXPECT_EQ(WrongQuarters(mesh, "BuildingImagePicture.SmallerImage"), 0);
}

// A terrain-textured wall whose plane step fails once makes the build move
// the building a little and try again: the wall's ground outline moves with
// it, the roof's image coordinates do not.
TEST_F(BuildingImagePicture, ARetryMovesGroundOutlinesButNotImageCoordinates) {
  ASSERT_EQ(world.Start(60, 90), 0);
  CTerrainBuildingParser::SetTerrainParamsSource(&TerrainDouble);
  CTerrainBuildingParser::SetPlaneFaultForTesting(
      [](const double* pivot) { return pivot[0] == kPivot[0] && pivot[2] == kPivot[2] ? 1 : 0; });
  CMeshTerrain* mesh = Build(dir.file("quarters.png"), true);
  CTerrainBuildingParser::SetPlaneFaultForTesting(nullptr);
  CTerrainBuildingParser::SetTerrainParamsSource(nullptr);
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(mesh->m_dPosition[0] + mesh->m_dPosition[2], 0.0) << "the retry moved the building";
  EXPECT_EQ(mesh->m_Faces[0]->state, kFaceTerrain);
  ExpectNearCoordinatesFromTheCaller(mesh);
  delete mesh;
}

// The building mesh builder lays the roof's image by the roof's first edge
// and its extent: with scales 1 and 1 each quarter of the roof shows one of
// the image's quarters, all four of them, and the walls stay plain.
TEST_F(BuildingImagePicture, ABuildingMeshRoofShowsTheWholeImage) {
  CLomixObjectsManager objects;
  LomixPrimitiveSetBuildingObjects(&objects);
  ASSERT_EQ(world.Start(60, 90), 0);
  const double up[3] = {0, 1, 0};
  std::copy(up, up + 3, world.gl.world.m_LightDir);
  std::vector<double> points;
  for (double y : {10.0, 0.0})
    for (const auto& c : std::vector<std::vector<double>>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})
      points.insert(points.end(), {c[0], y, c[1]});
  std::vector<LomixFaceMaterial> materials(5, LomixFaceMaterial{0.5, 0.5, 0.5, 1});
  name = dir.file("quarters.png");
  materials[4] = {1, 1, 1, 1};
  materials[4].texture = name.data();
  materials[4].uScale = materials[4].vScale = 1;
  std::vector<LomixFaceMaterial*> pointers;
  for (LomixFaceMaterial& m : materials) pointers.push_back(&m);
  void* handle = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuildingMesh(&handle, 8, points.data(), pointers.data()), 0);
  const SwappedFrame frame =
      world.Draw(*static_cast<PrimObj*>(objects.GetObject(kVisualBuildingMeshes, 0)), "BuildingImagePicture.Mesh");
  std::vector<int> shown;
  for (double u : {0.25, 0.75})
    for (double v : {0.25, 0.75}) {
      int quarter = -1;
      for (double du : {-0.15, 0.0, 0.15})
        for (double dv : {-0.15, 0.0, 0.15}) {
          const orvtest::tPixel p = world.Project(-5 + 10 * (u + du), 10, -5 + 10 * (v + dv));
          const Rgba got = frame.At(int(p.x), int(p.y));
          int which = -1;
          for (int q = 0; q < 4; ++q)
            if (orvtest::Near(got, kQuarters[q / 2][q % 2], 4)) which = q;
          if (quarter == -1) quarter = which;
          EXPECT_EQ(which, quarter) << "roof quarter " << u << " " << v << " is one colour";
        }
      EXPECT_NE(quarter, -1) << "roof quarter " << u << " " << v << " shows an image colour";
      shown.push_back(quarter);
    }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
  frame.SaveIfTestFailed();
  LomixPrimitiveSetBuildingObjects(nullptr);
}

}  // namespace
}  // namespace building_image_picture_test
