// The mesh parser base: triangle ordering by texture, texture lookups through
// the registry, the mesh fill and its failures, user meshes and the check of
// their invariants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FrameType.h"
#include "engine/render/visual/FrameContext.h"
#include "tests/support/ParamName.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace {

class StubType : public CLomixLoadable {
 public:
  StubType(const char* folder, const char* name, tLoadableType kind) : CLomixLoadable(folder, name, kind) {}
  explicit StubType(tLoadableType kind) : CLomixLoadable(kind) {}
  int Refresh() override { return 0; }
};

// A registry whose frame maker records what it was asked for and makes a
// frame only for the files named in `present`.
class MeshParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    LoadableMakers frames;
    frames.byName = [this](const char* folder, const char* name, int) -> CLomixLoadable* {
      asked.push_back(std::string(folder) + "|" + name);
      for (const std::string& p : present)
        if (p == std::string(folder) + name) return new StubType(folder, name, LOADABLE_FRAME);
      return nullptr;
    };
    registry.SetMakers(LOADABLE_FRAME, frames);
    LoadableMakers composites;
    composites.composite = [this](CLomixList* members) -> CLomixLoadable* {
      auto* c = new StubType(LOADABLE_COMPOSITE);
      for (int i = 0; members->GetElement(i); ++i) registry.Release(static_cast<CLomixLoadable*>(members->GetElement(i)));
      return c;
    };
    registry.SetMakers(LOADABLE_COMPOSITE, composites);
  }

  CLomixTypesManager registry;
  std::vector<std::string> asked;
  std::vector<std::string> present;
};

// Triangles over four vertices with the given face materials; triangle t
// starts at vertex t % 4, so the result (material x 10 + first vertex) tells
// where each went.
struct tSortCase {
  std::vector<int> faceMaterials;
  std::vector<const char*> names;  // one per material, null: no texture name
};

std::vector<int> Sort(const tSortCase& c) {
  const double vertices[12] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  std::vector<uint16_t> indices;
  for (size_t t = 0; t < c.faceMaterials.size(); ++t) indices.insert(indices.end(), {uint16_t(t % 4), 1, 2});
  // Triangle t is told by its first index and, past 4, by the material it had.
  std::vector<_LomixMaterial> materials(c.names.size());
  for (size_t m = 0; m < c.names.size(); ++m) materials[m].textureName = const_cast<char*>(c.names[m]);
  CMeshParser parser(nullptr);
  parser.Initialize(4, vertices, int(indices.size()), indices.data(), nullptr, int(materials.size()),
                    c.faceMaterials.data(), materials.data());
  parser.SortTextures();
  std::vector<int> out;
  for (size_t t = 0; t < c.faceMaterials.size(); ++t) out.push_back(parser.m_FaceMaterials[t] * 10 + parser.m_Indices[3 * t]);
  return out;
}

TEST(MeshParserSort, OneMaterialKeepsTheOrderAndNumbersEveryTriangleZero) {
  const tSortCase c{{0, 0, 0, 0}, {"a.png"}};
  EXPECT_EQ(Sort(c), (std::vector<int>{0, 1, 2, 3}));
}

TEST(MeshParserSort, MaterialsSharingAnImageFollowEachOther) {
  // Materials 0 and 2 name the same image, 1 another: 0's triangles, then
  // 2's, then 1's, each keeping its own material number.
  const tSortCase c{{2, 1, 0, 2}, {"wall.png", "roof.png", "wall.png"}};
  EXPECT_EQ(Sort(c), (std::vector<int>{2, 20, 23, 11}));
}

TEST(MeshParserSort, UnnamedMaterialsAreGroupedOnlyBySameMaterialOrSameTexture) {
  const double vertices[12] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  const uint16_t indices[12] = {0, 1, 2, 1, 1, 2, 2, 1, 2, 3, 1, 2};
  StubType shared(LOADABLE_COMPOSITE);
  std::vector<_LomixMaterial> m(4);
  m[0].texture = &shared;
  m[2].texture = &shared;  // 0 and 2 share a loaded texture; 1 and 3 have none
  const int faces[4] = {3, 2, 1, 0};
  CMeshParser parser(nullptr);
  parser.Initialize(4, vertices, 12, indices, nullptr, 4, faces, m.data());
  parser.SortTextures();
  EXPECT_EQ(parser.m_FaceMaterials, (std::vector<int32_t>{0, 2, 1, 3}));
  EXPECT_EQ(parser.m_Indices[0], 3);
  EXPECT_EQ(parser.m_Indices[3], 1);
}

// Gives the parser one triangle of three materials naming these textures,
// and loads the textures.
void LoadTexturesNamed(CMeshParser& parser, const std::array<const char*, 3>& names) {
  _LomixMaterial m[3];
  for (int k = 0; k < 3; ++k) m[k].textureName = const_cast<char*>(names[static_cast<size_t>(k)]);
  const double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint16_t i[3] = {0, 1, 2};
  const int f[1] = {0};
  parser.Initialize(3, v, 3, i, nullptr, 3, f, m);
  parser.LoadTextures();
}

TEST_F(MeshParserTest, TexturesAreLookedForByTheirNameThenNextToTheModel) {
  present = {"/data/city/wall.png", "maps/roof.png"};
  CMeshParser parser("/data/city", "house.x", LOADABLE_MODEL, &registry);
  LoadTexturesNamed(parser, {"wall.png", "maps/wall.png", "maps/roof.png"});
  // wall.png: the empty folder is refused by the registry, then next to the
  // model; maps/wall.png: first in maps/, then next to the model.
  EXPECT_EQ(asked, (std::vector<std::string>{"/data/city/|wall.png", "maps/|wall.png", "/data/city/|wall.png",
                                             "maps/|roof.png"}));
  EXPECT_NE(parser.m_Materials[0].texture, nullptr);
  EXPECT_NE(parser.m_Materials[1].texture, nullptr);
  EXPECT_NE(parser.m_Materials[2].texture, nullptr);
}

// A model file's reader, whose texture names must lie inside its folder.
class FolderBoundParser : public CMeshParser {
 public:
  using CMeshParser::CMeshParser;
  void BindToFolder() { m_bTexturesInFolder = true; }
};

// A name pointing outside the model's folder is not opened, but the file of
// that name beside the model is still found; one found nowhere is warned of.
TEST_F(MeshParserTest, ANameOutsideTheFolderIsStillLookedForNextToTheModel) {
  present = {"/data/city/wall.rgb", "/abs/roof.rgb"};
  FolderBoundParser parser("/data/city", "house.flt", LOADABLE_MODEL, &registry);
  parser.BindToFolder();
  LoadTexturesNamed(parser, {"/abs/wall.rgb", "/abs/roof.rgb", "/data/city/../maps/brick.rgb"});
  EXPECT_EQ(asked, (std::vector<std::string>{"/data/city/|wall.rgb", "/data/city/|roof.rgb", "/data/city/|brick.rgb"}))
      << "nothing outside the folder is opened";
  EXPECT_NE(parser.m_Materials[0].texture, nullptr);
  EXPECT_EQ(parser.m_Materials[1].texture, nullptr);
  EXPECT_EQ(parser.m_Materials[2].texture, nullptr);
  ASSERT_EQ(parser.TextureWarnings().size(), 2u);
  EXPECT_NE(parser.TextureWarnings()[0].find("/abs/roof.rgb"), std::string::npos);
  EXPECT_NE(parser.TextureWarnings()[1].find("brick.rgb"), std::string::npos);
}

TEST_F(MeshParserTest, InlineContentNamesGoWholeWithAnEmptyFolder) {
  present = {"<img src=a.png>"};
  CLomixLoadable* t = CMeshParser::LoadBmp(&registry, "<img src=a.png>");
  EXPECT_EQ(asked, (std::vector<std::string>{"|<img src=a.png>"}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetKind(), LOADABLE_COMPOSITE);
  registry.Release(t);
}

// A mesh whose vertex merge fails.
class UnmergeableMesh : public CMesh {
 public:
  using CMesh::CMesh;
  int OptimizeVertices(double*, int*, const uint16_t*, int) override { return 0; }
};

TEST(MeshParserFill, FailedVertexMergeGivesLine596And40003) {
  ResetLomixGlobals();
  const double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint16_t i[3] = {0, 1, 2};
  const int f[1] = {0};
  _LomixMaterial m;
  CUserParser parser;
  ASSERT_EQ(parser.LoadUserMesh(3, v, 3, i, nullptr, 1, f, &m), 1);
  UnmergeableMesh mesh(&parser);
  EXPECT_EQ(mesh.InitMesh(), LOMIX_ERR_MODEL_NOT_LOADED);
  const std::string text = GetLomixD3DError();
  EXPECT_NE(text.find("File: MeshParser Line: 596 ==>  Vertices could not be optimized"), std::string::npos) << text;
}

// A user mesh reader whose meshes cannot merge their vertices.
class CUnmergeableParser : public CUserParser {
 public:
  CMesh* CreateNewMesh() override { return new UnmergeableMesh(this); }
};

TEST(MeshAdder, FilesAMeshAtTheReadersPositionOrDeletesOneThatFails) {
  ResetLomixGlobals();
  const double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint16_t i[3] = {0, 1, 2};
  const int f[1] = {0};
  _LomixMaterial m;
  CUserParser good;
  ASSERT_EQ(good.LoadUserMesh(3, v, 3, i, nullptr, 1, f, &m), 1);
  good.m_dPosition[0] = 5, good.m_dPosition[1] = 6, good.m_dPosition[2] = 7;
  CUnmergeableParser bad;
  ASSERT_EQ(bad.LoadUserMesh(3, v, 3, i, nullptr, 1, f, &m), 1);
  PrimObj meshes(0);
  CPrimitive* out = nullptr;
  EXPECT_EQ(meshes.AddMesh(&out, &good), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(meshes.Count(), 1);
  EXPECT_EQ(meshes.m_pObjList->first, out);
  EXPECT_EQ(out->m_dPosition[0], 5);
  EXPECT_EQ(out->m_dPosition[1], 6);
  EXPECT_EQ(out->m_dPosition[2], 7);
  EXPECT_EQ(out->m_nTriangles, 1);
  // A mesh whose build fails is not kept.
  EXPECT_EQ(meshes.AddMesh(&out, &bad), LOMIX_ERR_MODEL_NOT_LOADED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(meshes.Count(), 1);
  EXPECT_EQ(meshes.AddMesh(&out, nullptr), 20005);
  EXPECT_EQ(out, nullptr);
  meshes.RemoveAllPrimitives();
}

struct tUserCase {
  const char* what;
  int vertices;
  std::vector<uint16_t> indices;
  std::vector<int> faces;
  int materials;
};

class UserMeshInvariants : public ::testing::TestWithParam<tUserCase> {};

TEST(UserMeshEntry, GivesAHandleOr40003) {
  double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  unsigned short good[3] = {0, 1, 2}, bad[3] = {0, 1, 3};
  int f[1] = {0};
  _LomixMaterial m;
  void* handle = nullptr;
  EXPECT_EQ(LomixPrimitiveLoadUserMesh(&handle, 3, v, 3, bad, nullptr, 1, f, &m), LOMIX_ERR_MODEL_NOT_LOADED);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(LomixPrimitiveLoadUserMesh(nullptr, 3, v, 3, good, nullptr, 1, f, &m), 20005);
  ASSERT_EQ(LomixPrimitiveLoadUserMesh(&handle, 3, v, 3, good, nullptr, 1, f, &m), 0);
  auto* parser = static_cast<CUserParser*>(handle);
  CMesh* mesh = parser->CreateNewMesh();
  EXPECT_EQ(mesh->InitMesh(), 0);
  EXPECT_EQ(mesh->m_nTriangles, 1);
  delete mesh;
  parser->Release();
}

// More vertices than 16-bit indices reach are no broken invariant: those
// past 65,535 are simply not used; a coordinate that is not finite is 20013.
TEST(UserMeshEntry, TakesVerticesPastTheIndexRangeAndRefusesNonFiniteOnes) {
  std::vector<double> v(3 * 65537, 0.0);
  v[3] = 1, v[8] = 1;
  unsigned short i[3] = {0, 1, 2};
  int f[1] = {0};
  _LomixMaterial m;
  void* handle = nullptr;
  ASSERT_EQ(LomixPrimitiveLoadUserMesh(&handle, 65537, v.data(), 3, i, nullptr, 1, f, &m), 0);
  static_cast<CUserParser*>(handle)->Release();
  v[4] = std::numeric_limits<double>::infinity();
  handle = nullptr;
  EXPECT_EQ(LomixPrimitiveLoadUserMesh(&handle, 65537, v.data(), 3, i, nullptr, 1, f, &m), 20013);
  EXPECT_EQ(handle, nullptr);
}

TEST_P(UserMeshInvariants, AreRefused) {
  const double v[12] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
  const tUserCase& c = GetParam();
  std::vector<_LomixMaterial> m(size_t(std::max(c.materials, 0)));
  CUserParser parser;
  EXPECT_EQ(parser.LoadUserMesh(c.vertices, v, int(c.indices.size()), c.indices.data(), nullptr, c.materials,
                                c.faces.data(), m.data()),
            0);
  EXPECT_EQ(parser.m_nIndices, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserMeshInvariants,
    ::testing::Values(tUserCase{"index past the vertex count", 4, {0, 1, 4}, {0}, 1},
                      tUserCase{"material past the list", 4, {0, 1, 2}, {1}, 1},
                      tUserCase{"negative material", 4, {0, 1, 2}, {-1}, 1},
                      tUserCase{"index count not a multiple of three", 4, {0, 1, 2, 3}, {0}, 1},
                      tUserCase{"negative vertex count", -1, {}, {}, 1}),
    orvtest::NameFromWhat());

TEST(MeshMerge, ExactDuplicatesMergeAndNearOnesAndNaNsStay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double last = std::nextafter(1.0, 2.0);
  double v[] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, last, 0, 0, nan, 0, 0, nan, 0, 0, -0.0, 0, 0};
  const uint16_t i[] = {0, 1, 2, 3, 4, 5, 6, 7, 1};
  CMesh mesh(nullptr);
  int count = 8;
  ASSERT_EQ(mesh.OptimizeVertices(v, &count, i, 9), 1);
  // 0 and 2 and -0 merge; 1 and 3 merge; the last-bit neighbour and each NaN
  // stay on their own.
  EXPECT_EQ(count, 5);
  ASSERT_EQ(mesh.SetIndices(i, 9), 1);
  EXPECT_EQ(std::vector<uint16_t>(mesh.m_pTriangles, mesh.m_pTriangles + 9),
            (std::vector<uint16_t>{0, 1, 0, 1, 2, 3, 4, 0, 1}));
  EXPECT_EQ(v[6], last);
  EXPECT_EQ(mesh.OptimizeVertices(v, nullptr, i, 9), 0);
}

// Fills the reader with one triangle of one default material.
void LoadOneTriangle(CUserParser* parser) {
  const double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint16_t i[3] = {0, 1, 2};
  const int f[1] = {0};
  _LomixMaterial m;
  ASSERT_EQ(parser->LoadUserMesh(3, v, 3, i, nullptr, 1, f, &m), 1);
}

TEST(MeshScale, FactorsNotAboveZeroBecomeOne) {
  CUserParser parser;
  ASSERT_NO_FATAL_FAILURE(LoadOneTriangle(&parser));
  CMesh mesh(&parser);
  ASSERT_EQ(mesh.InitMesh(), 0);
  mesh.Scale(0, 2, -1);
  EXPECT_EQ(mesh.m_dScale[0], 1);
  EXPECT_EQ(mesh.m_dScale[1], 2);
  EXPECT_EQ(mesh.m_dScale[2], 1);
  EXPECT_EQ(mesh.Groups().size(), 1u);
}

// A mesh is of the mesh family from construction on, and stays so through
// its fill and a rebuild when its reader's file arrives.
TEST(MeshFamily, IsAMeshBeforeAndAfterItsFill) {
  CUserParser parser;
  ASSERT_NO_FATAL_FAILURE(LoadOneTriangle(&parser));
  CMesh mesh(&parser);
  EXPECT_EQ(mesh.m_nObjectKind, kObjectMesh);
  ASSERT_EQ(mesh.InitMesh(), 0);
  EXPECT_EQ(mesh.m_nObjectKind, kObjectMesh);
  ASSERT_EQ(mesh.Refresh(&parser), 0);
  EXPECT_EQ(mesh.m_nObjectKind, kObjectMesh);
}

// A fill colour component out of 0..1 saturates in its own byte: the mesh
// packs its colour as every other primitive does.
TEST(MeshFillColour, ComponentsOutOfRangeStayInTheirByte) {
  CUserParser parser;
  ASSERT_NO_FATAL_FAILURE(LoadOneTriangle(&parser));
  CMesh mesh(&parser);
  ASSERT_EQ(mesh.InitMesh(), 0);
  mesh.SetFillColor(0.5, 0.25, 1.0, 1.0);
  EXPECT_EQ(mesh.m_dwFillColor, 0xFF7F3FFFu);
  mesh.SetFillColor(2.0, -1.0, 0.0, 1.0);
  EXPECT_EQ(mesh.m_dwFillColor, 0xFFFF0000u);
}

// A mesh drawn from camera-relative vertices on a flat world: the camera's z
// is held in the device's frame (negated without the z-flip flag), so each
// vertex's z is flipped before the camera's is taken off.
TEST(MeshDraw, CameraRelativeDepthIsTheFlippedVertexLessTheCamera) {
  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  g_pGraphicsManager = &gm;
  gm.m_pRenderDevice = &device;
  gm.m_FogStart = 1e6, gm.m_FogEnd = 2e6;
  {
    CUserParser parser;
    ASSERT_NO_FATAL_FAILURE(LoadOneTriangle(&parser));  // z of 0, 0 and 1
    CMesh mesh(&parser);
    ASSERT_EQ(mesh.InitMesh(), 0);
    mesh.SaveIntersect(1, 0);
    mesh.m_dDistFromCamera = 50;
    mesh.m_bCameraRelative = 1;
    const struct {
      int leftHanded;
      double cameraZ;
      std::vector<float> z;
    } cases[] = {{0, -30, {30, 30, 29}}, {0, 30, {-30, -30, -31}}, {1, 30, {-30, -30, -29}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.cameraZ);
      device.calls.clear();
      gm.m_LeftHanded = c.leftHanded;
      gm.m_CamPos[0] = 2, gm.m_CamPos[1] = 0, gm.m_CamPos[2] = c.cameraZ;
      ASSERT_EQ(mesh.DrawPrimitive(MakeFrameContext(&gm)), 1);
      const auto draws = device.Draws();
      ASSERT_EQ(draws.size(), 1u);
      std::vector<float> z;
      for (const orvtest::tRecordedVertex& v : draws[0].vertices) z.push_back(v.z);
      EXPECT_EQ(z, c.z);
      EXPECT_EQ(draws[0].vertices[1].x, -1.0f);
    }
  }
  g_pGraphicsManager = nullptr;
  gm.m_pRenderDevice = nullptr;  // the test's own
}

}  // namespace
