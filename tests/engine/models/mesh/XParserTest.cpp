// The DirectX model reader over files written by xwrite: geometry, materials,
// texture coordinates, the token-stream quirks it keeps, and the files it
// must refuse (bad headers, counts and indices that a file from a URL may
// carry).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/x/XParser.h"
#include "tests/support/ParamName.h"
#include "tests/support/TempDir.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

// Base of the reader tests: each writes a scene to a .x file in its own folder, loads it with a
// new CXParser and checks the parser's arrays, sometimes going on to the mesh built from them.
class XParserTest : public ::testing::Test {
 protected:
  // Many tests search the engine's global error text, so each one starts from reset globals rather
  // than from what an earlier test left there.
  void SetUp() override { ResetLomixGlobals(); }

  // Writes the scene as name in the test's folder and reads it.
  int Load(const tXScene& scene, CXParser** out, const std::string& name = "model.x") {
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning int cannot do.
    EXPECT_TRUE(WriteXFile(dir.file(name), scene));
    *out = new CXParser(dir.path().c_str(), name.c_str(), nullptr);
    // The caller gets the parser even when this returns 1, so failing tests can still read its
    // counts and LoadError, and must Release it. The argument 1 reads the file; 0 builds the
    // placeholder instead.
    return (*out)->LoadPath(1);
  }

  // gtest makes a new fixture for each test, so files of the same name in different tests never
  // meet.
  orvtest::TempDir dir;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one inherited through XParserTest.
class XParserFloatSizes : public XParserTest, public ::testing::WithParamInterface<int> {};

TEST_P(XParserFloatSizes, CubeLoadsWithMergedVerticesTrianglesAndTwoGroups) {
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(CubeScene(GetParam()), &parser), 0) << GetLomixD3DError();
  // The parser keeps the file's vertices unmerged: 6 faces x 4 corners = 24. Each quad becomes 2
  // triangles, so there are 6 x 2 x 3 = 36 indices.
  EXPECT_EQ(parser->m_nVertices, 24);
  EXPECT_EQ(parser->m_nIndices, 36);
  ASSERT_EQ(parser->m_nMaterials, 2);
  EXPECT_EQ(parser->m_Materials[0].red, 255);
  EXPECT_EQ(parser->m_Materials[1].blue, 255);
  // The quad (a, b, c, d) is the fan (a, b, c), (a, c, d).
  const std::vector<uint16_t> first(parser->m_Indices.begin(), parser->m_Indices.begin() + 6);
  EXPECT_EQ(first, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  // v is stored flipped: 0.25 in the file, 0.75 here.
  EXPECT_DOUBLE_EQ(parser->m_Uvs[0], 0.25);
  EXPECT_DOUBLE_EQ(parser->m_Uvs[1], 0.75);

  CMesh* mesh = parser->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0) << GetLomixD3DError();
  // Merging happens in InitMesh, not in the parser: the 24 face corners fall together into the
  // cube's 8, while the 36 indices still make 12 triangles.
  EXPECT_EQ(mesh->m_nVertices, 8);
  EXPECT_EQ(mesh->m_nTriangles, 12);
  EXPECT_EQ(mesh->Groups().size(), 2u);
  EXPECT_EQ(mesh->m_nKind, kPrimModelMesh);
  // The test owns the mesh that CreateNewMesh returns, and deletes it before it lets go of the
  // parser.
  delete mesh;
  parser->Release();
}

INSTANTIATE_TEST_SUITE_P(Floats, XParserFloatSizes, ::testing::Values(32, 64),
                         [](const ::testing::TestParamInfo<int>& i) {
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name, hence no spaces.
                           return i.param == 32 ? std::string("SingleFloats") : std::string("DoubleFloats");
                         });

TEST_F(XParserTest, UnknownObjectsAndTemplatesAreSkipped) {
  tXScene scene = CubeScene(32);
  scene.unknownObjects = true;
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(scene, &parser), 0) << GetLomixD3DError();
  // The same counts as for the plain cube: the extra objects neither add geometry nor make the
  // reader lose its place in the token stream.
  EXPECT_EQ(parser->m_nVertices, 24);
  EXPECT_EQ(parser->m_nIndices, 36);
  EXPECT_EQ(parser->m_nMaterials, 2);
  parser->Release();
}

TEST_F(XParserTest, TextureCoordinatesBeforeTheMaterialListKeepTheMaterials) {
  // The common exporters' order: the coordinates end at their own closing
  // brace and the list after them is still the mesh's.
  tXScene scene = CubeScene(32);
  scene.uvsBeforeList = true;
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(scene, &parser), 0) << GetLomixD3DError();
  // Were the coordinates' closing brace taken for the mesh's, the list would be missed and the
  // mesh would get the single white material of a file without a list.
  ASSERT_EQ(parser->m_nMaterials, 2);
  EXPECT_EQ(parser->m_Materials[0].red, 255);
  EXPECT_EQ(parser->m_Materials[1].blue, 255);
  EXPECT_EQ(parser->m_nIndices, 36);
  EXPECT_DOUBLE_EQ(parser->m_Uvs[1], 0.75);
  CMesh* mesh = parser->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0) << GetLomixD3DError();
  EXPECT_EQ(mesh->Groups().size(), 2u);
  delete mesh;
  parser->Release();
}

TEST_F(XParserTest, InlineMaterialWithTextureEndsTheMaterialList) {
  tXScene scene = CubeScene(64);
  scene.materialList[0].material.texture = "wall.png";
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(scene, &parser), 0) << GetLomixD3DError();
  // The count stays at the list's 2 although only the first entry is filled in.
  ASSERT_EQ(parser->m_nMaterials, 2);
  ASSERT_NE(parser->m_Materials[0].textureName, nullptr);
  // The parser puts its own folder before the texture's name from the file.
  EXPECT_EQ(std::string(parser->m_Materials[0].textureName), dir.path() + "/wall.png");
  EXPECT_EQ(parser->m_Materials[0].red, 255);
  // The list ended with the first material: the second stays empty.
  EXPECT_EQ(parser->m_Materials[1].blue, 0);
  EXPECT_EQ(parser->m_Materials[1].textureName, nullptr);
  parser->Release();
}

TEST_F(XParserTest, ReferencedTopLevelMaterialsGiveColourAndTexture) {
  tXScene scene = CubeScene(32);
  tXMaterial brick;
  brick.name = "Brick";
  brick.rgba[0] = 0.5f, brick.rgba[1] = 0.25f, brick.rgba[2] = 0, brick.rgba[3] = 1;
  brick.texture = "brick.png";
  scene.topMaterials = {brick};
  // The list entry holds only a name, which must match that of a material at the top level of the
  // file.
  scene.materialList[1].reference = true;
  scene.materialList[1].ref = "Brick";
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(scene, &parser), 0) << GetLomixD3DError();
  ASSERT_EQ(parser->m_nMaterials, 2);
  // Colours are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives 63.75
  // and so 63.
  EXPECT_EQ(parser->m_Materials[1].red, 127);
  EXPECT_EQ(parser->m_Materials[1].green, 63);
  ASSERT_NE(parser->m_Materials[1].textureName, nullptr);
  EXPECT_EQ(std::string(parser->m_Materials[1].textureName), dir.path() + "/brick.png");
  parser->Release();
}

// A file from which no mesh was read fails at the load with the reason,
// not later at the fill with nothing to draw.
TEST_F(XParserTest, AFileWithNoMeshReadFailsAtTheLoadWithTheReason) {
  tXScene scene = CubeScene(32);
  // The name alone makes the difference: the same cube without it loads in the other tests.
  scene.meshName = "Box01";
  CXParser* parser = nullptr;
  EXPECT_EQ(Load(scene, &parser), 1);
  EXPECT_NE(GetLomixD3DError().find("no mesh the reader takes"), std::string::npos) << GetLomixD3DError();
  EXPECT_EQ(parser->m_nVertices, 0);
  EXPECT_EQ(parser->m_nIndices, 0);
  parser->Release();
}

// A mesh without a material list is drawn: one white group covers its faces.
TEST_F(XParserTest, AMeshWithoutAMaterialListIsOneWhiteGroup) {
  tXScene scene = CubeScene(32);
  scene.materialList.clear();
  // The cube's faces are shared between two materials; with the list empty, they are all set to
  // index 0.
  for (uint32_t& m : scene.faceMaterials) m = 0;
  CXParser* parser = nullptr;
  ASSERT_EQ(Load(scene, &parser), 0) << GetLomixD3DError();
  ASSERT_EQ(parser->m_nMaterials, 1);
  EXPECT_EQ(parser->m_Materials[0].red, 255);
  EXPECT_EQ(parser->m_Materials[0].green, 255);
  EXPECT_EQ(parser->m_Materials[0].blue, 255);
  EXPECT_EQ(parser->m_Materials[0].alpha, 255);
  CMesh* mesh = parser->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0) << GetLomixD3DError();
  EXPECT_EQ(mesh->Groups().size(), 1u);
  EXPECT_EQ(mesh->m_nTriangles, 12);
  delete mesh;
  parser->Release();
}

TEST_F(XParserTest, PlaceholderIsAGreySquareOfTwoTriangles) {
  CXParser parser(dir.path().c_str(), "later.x", nullptr);
  // No later.x is ever written: with 0 the load succeeds without the file.
  ASSERT_EQ(parser.LoadPath(0), 0);
  EXPECT_EQ(parser.m_nVertices, 4);
  EXPECT_EQ(parser.m_Indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(parser.m_nMaterials, 1);
  EXPECT_EQ(parser.m_Materials[0].red, 128);
  EXPECT_EQ(parser.m_Materials[0].alpha, 0);
  // A square of 20 x 20 around the origin, lying in the plane y = 0.
  EXPECT_EQ(parser.m_Vertices, (std::vector<double>{-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10}));
}

struct tBadFile {
  const char* what;
  tXFault fault;
  const char* message;  // the reason in the engine's error text ("" none)
};

class XParserBadFiles : public XParserTest, public ::testing::WithParamInterface<tBadFile> {};

TEST_P(XParserBadFiles, FailWithTheirReason) {
  tXScene scene = CubeScene(32);
  scene.fault = GetParam().fault;
  CXParser* parser = nullptr;
  EXPECT_EQ(Load(scene, &parser), 1);
  // The reason must be both in the global error text and in the parser's own LoadError. A file
  // with a bad magic still fails with 1, but leaves LoadError empty.
  if (*GetParam().message) {
    EXPECT_NE(GetLomixD3DError().find(GetParam().message), std::string::npos) << GetLomixD3DError();
    EXPECT_NE(parser->LoadError().find(GetParam().message), std::string::npos);
  } else {
    EXPECT_EQ(parser->LoadError(), "");
  }
  // Even when the fault lies deep in the mesh, no indices are left behind for a later fill to
  // draw.
  EXPECT_EQ(parser->m_nIndices, 0);
  parser->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, XParserBadFiles,
    ::testing::Values(tBadFile{"text encoding", tXFault::kTextHeader, "Parsed file is in the wrong fomat"},
                      tBadFile{"float size 16", tXFault::kBadFloatSize, "Parsed file has wrong information"},
                      tBadFile{"not xof", tXFault::kBadMagic, ""},
                      tBadFile{"count past the end", tXFault::kCountPastEnd, "past the end of the file"},
                      tBadFile{"index past the vertices", tXFault::kIndexPastVertices,
                               "names a vertex the mesh does not have"},
                      tBadFile{"material past the list", tXFault::kMaterialPastList,
                               "names a material the list does not have"},
                      tBadFile{"truncated mesh", tXFault::kTruncated, "ends inside"}),
    orvtest::NameFromWhat());

TEST_F(XParserTest, MissingOrEmptyFileCannotBeLoaded) {
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.x"), ""));
  for (const char* name : {"empty.x", "absent.x"}) {
    CXParser parser(dir.path().c_str(), name, nullptr);
    // An empty file fails in the same way as an absent one, with the same message.
    EXPECT_EQ(parser.LoadPath(1), 1) << name;
    EXPECT_NE(GetLomixD3DError().find("Could not Load file to parse"), std::string::npos) << name;
  }
}

TEST_F(XParserTest, MoreThan65536VerticesAreRefused) {
  tXScene scene;
  // Indices are uint16_t and reach 0 to 65535, so 65536 vertices are the most a mesh can address;
  // this is one more. That all of them coincide does not help, as the file's count is judged
  // before any merging.
  scene.vertices.assign(65537, {0, 0, 0});
  scene.faces = {{0, 1, 2}};
  CXParser* parser = nullptr;
  EXPECT_EQ(Load(scene, &parser), 1);
  EXPECT_NE(GetLomixD3DError().find("more vertices"), std::string::npos) << GetLomixD3DError();
  parser->Release();
}

TEST(XFileName, TellsDirectXNames) {
  // Case does not matter, but the ending must be the whole of .x or .xpc and have at least one
  // character before its dot.
  const std::pair<const char*, int> cases[] = {{"MODEL.X", 1}, {"a.XPC", 1}, {"house.x", 1}, {"x", 0},
                                               {".x", 0},      {"model.xp", 0}, {".xpc", 0}, {"a.xpcx", 0}};
  for (const auto& c : cases) EXPECT_EQ(CXParser::IsXFileName(c.first), c.second) << c.first;
}

TEST(XSceneText, DescribesTheCubeAndFaults) {
  tXScene scene;
  std::string error;
  ASSERT_TRUE(ParseXScene("float 64\ncube\nuvs-first\nfault truncated\n", &scene, &error)) << error;
  EXPECT_EQ(scene.floatBits, 64);
  EXPECT_EQ(scene.vertices.size(), 24u);
  EXPECT_TRUE(scene.uvsBeforeList);
  EXPECT_EQ(scene.fault, tXFault::kTruncated);
  // A vertex needs three coordinates; the error names the line that lacks one.
  EXPECT_FALSE(ParseXScene("vertex 1 2\n", &scene, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

}  // namespace

namespace {

// Passes the registry's reloads on to one mesh, as the objects manager
// passes them on to the meshes it holds.
class MeshSink : public ILoadableRefreshSink {
 public:
  // Answers 0 while no mesh is set, as the sink is registered before the mesh exists.
  int Refresh(CLomixLoadable* loadable) override { return mesh ? mesh->Refresh(loadable) : 0; }
  CMesh* mesh = nullptr;
};

TEST(XParserDownload, APlaceholderMeshIsRebuiltWhenTheFileArrivesKeepingItsPlace) {
  ResetLomixGlobals();
  orvtest::TempDir dir;
  CLomixTypesManager registry;
  MeshSink sink;
  registry.SetRefreshSink(&sink);
  auto* reader = new CXParser(dir.path().c_str(), "late.x", &registry);
  registry.AddType(reader);
  reader->SetLoadState(LOAD_STATE_QUEUED);  // as when the URL is not cached yet
  // Builds the placeholder, so the mesh made below starts with its 4 vertices.
  ASSERT_EQ(reader->LoadPath(0), 0);
  CMesh* mesh = reader->CreateNewMesh();
  sink.mesh = mesh;
  ASSERT_EQ(mesh->InitMesh(), 0);
  EXPECT_EQ(mesh->m_nVertices, 4);
  // Set before the reload, so that the checks at the end show the rebuild replaces the geometry
  // but not the position.
  mesh->SetPosition(100, 5, -40);

  // The download arrives.
  ASSERT_TRUE(WriteXFile(dir.file("late.x"), CubeScene(32)));
  reader->SetPath(dir.path().c_str(), "late.x");
  reader->SetLoadState(LOAD_STATE_READY);
  // The path and the ready state must be set first. The registry then passes the reload through
  // the sink to the mesh, which goes from the placeholder's 4 vertices to the cube's 8 merged
  // ones.
  EXPECT_EQ(registry.Refresh(reader), 0);
  EXPECT_EQ(mesh->m_nVertices, 8);
  EXPECT_EQ(mesh->m_nTriangles, 12);
  EXPECT_EQ(mesh->Groups().size(), 2u);
  EXPECT_DOUBLE_EQ(mesh->m_dPosition[0], 100);
  EXPECT_DOUBLE_EQ(mesh->m_dPosition[2], -40);
  delete mesh;
  // This reader was added to the registry, so it is given up through it and not by its own
  // Release.
  registry.Release(reader);
}

TEST(XParserDownload, AFileThatArrivesBrokenLeavesTheReasonAndTheNames) {
  ResetLomixGlobals();
  orvtest::TempDir dir;
  tXScene scene = CubeScene(32);
  scene.fault = tXFault::kIndexPastVertices;
  ASSERT_TRUE(WriteXFile(dir.file("bad.x"), scene));
  CXParser reader(dir.path().c_str(), "bad.x", nullptr);
  // Refresh answers 0 and the state becomes ready even though the file is bad; the failure shows
  // only in the error text and the error code.
  EXPECT_EQ(reader.Refresh(), 0);
  EXPECT_EQ(reader.GetLoadState(), LOAD_STATE_READY);
  const std::string text = GetLomixD3DError();
  EXPECT_NE(text.find("Failed to load " + dir.path() + "\\bad.x"), std::string::npos) << text;
  EXPECT_NE(text.find("names a vertex the mesh does not have"), std::string::npos) << text;
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 1);
}

}  // namespace
