// The OpenFlight reader over files written by fltwrite: levels of detail,
// matrices, triangulation, colour materials, texture coordinates and names,
// and the malformed files it must refuse without reading outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "tests/support/ParamName.h"
#include "tests/support/TempDir.h"
#include "tools/models/fltwrite/FltWriter.h"

namespace {

// Scenes built in memory are encoded as OpenFlight bytes, and the tests check what CFLTParser
// makes of them. Load writes the scene to disk, replaces the fixture's parser and reads with
// LoadPath, where 0 means success; other tests hand the bytes straight to ParseBytes, where 1
// means success. The results are read from the parser's own arrays, so a reference into them lasts
// until the next Load or TearDown deletes that parser. The light reaches the parser through a
// function that returns the fixture's world.
class FLTParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error code and text are globals, so a failure in one test could otherwise show up in the
    // next.
    ResetLomixGlobals();
    world.hasLight = true;
    world.lightDir[1] = -1;
  }
  void TearDown() override { delete parser; }

  // Writes the scene as model.flt in the test's folder and reads it.
  int Load(const tFltScene& scene) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method returns an int.
    EXPECT_TRUE(WriteFltFile(dir.file("model.flt"), scene));
    // Makes a second Load in one test possible: the old parser goes first, and on the first call
    // the pointer is null, which delete accepts.
    delete parser;
    // The lambda copies world each time it is called, so a change made to world after this line
    // still reaches the parser. It captures the fixture, which outlives the parser.
    parser = new CFLTParser(dir.path().c_str(), "model.flt", nullptr, [this] { return world; });
    return parser->LoadPath(1);
  }

  std::vector<uint16_t> Indices() const { return parser->m_Indices; }
  // Coordinates lie three to a vertex, in engine order: x, height, z. Vertex 4 therefore starts at
  // element 12.
  std::vector<double> Vertex(int k) const {
    return {parser->m_Vertices[3 * k], parser->m_Vertices[3 * k + 1], parser->m_Vertices[3 * k + 2]};
  }

  // The services the parsers are made with: the light straight down.
  tParserServices world;
  orvtest::TempDir dir;
  CFLTParser* parser = nullptr;
};

// A quad in the file's x-y plane, corners counter-clockwise from +z.
std::vector<uint32_t> AddQuad(tFltScene* s, double x, double y, double size) {
  // A braced list is evaluated left to right, so the corners are appended in the order written.
  // The returned numbers are positions in the scene's vertices, which lets a test edit a corner
  // afterwards.
  return {FltAddVertex(s, x, y, 0), FltAddVertex(s, x + size, y, 0), FltAddVertex(s, x + size, y + size, 0),
          FltAddVertex(s, x, y + size, 0)};
}

TEST_F(FLTParserTest, OnlyTheLevelOfDetailVisibleAtDistanceZeroIsLoaded) {
  tFltScene s;
  const auto near = AddQuad(&s, 0, 0, 1);
  const auto far = AddQuad(&s, 5, 5, 1);
  // The first group switches out at 0 and so includes distance zero; the second covers 2000 down
  // to 500 and does not.
  s.items = {FltLod(500, 0),   FltSimple(tFltItem::kPush), FltFace(near), FltSimple(tFltItem::kPop),
             FltLod(2000, 500), FltSimple(tFltItem::kPush), FltFace(far),  FltSimple(tFltItem::kPop)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  // These are the near quad's corners, 0 to 3; the far quad would have brought in 4 to 7.
  EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 3, 0, 2}));
  // The far quad's four vertices are still loaded, although no triangle uses them.
  EXPECT_EQ(parser->m_nVertices, 8);
}

TEST_F(FLTParserTest, MatrixAppliesBelowItsLevelAndAxesBecomeXZY) {
  tFltScene s;
  const auto inside = AddQuad(&s, 1, 2, 1);
  // A height other than zero makes a mix-up of the file's y and z visible in the result.
  for (uint32_t k : inside) s.vertices[k].z = 3;
  const auto after = AddQuad(&s, 1, 2, 1);
  // The translation sits in the last row, elements 12 to 14, so a point is multiplied as a row
  // vector: (1, 2, 3) becomes (11, 22, 33).
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  // The second face comes after the pop and has vertices of its own, so it shows whether the
  // matrix leaks out of its level.
  s.items = {FltSimple(tFltItem::kPush), FltMatrix(translate), FltFace(inside), FltSimple(tFltItem::kPop),
             FltFace(after)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  EXPECT_EQ(Vertex(0), (std::vector<double>{11, 33, 22}));  // file (11, 22, 33)
  EXPECT_EQ(Vertex(4), (std::vector<double>{1, 0, 2}));     // the pop left the matrix behind
}

TEST_F(FLTParserTest, SquareIsTheFanZeroOneTwoThenThreeZeroTwo) {
  tFltScene s;
  s.items = {FltFace(AddQuad(&s, 0, 0, 2))};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 3, 0, 2}));
  // Materials are kept per triangle, not per polygon, so one square has two entries.
  ASSERT_EQ(parser->m_FaceMaterials.size(), 2u);
}

// Twice the signed area of a triangle in the engine's (x, z) plane.
double Area2(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c) {
  // The cross product of two edges, with the height left out. Its sign tells which way the corners
  // wind: (0, 0), (2, 0), (2, 1) gives 2, and the reverse order gives -2.
  return (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
}

// Runs the same outline in both windings, since a clipper that assumes one of them would take the
// notch for a convex corner in the other.
TEST_F(FLTParserTest, ConcaveLHexagonIsClippedIntoFourTrianglesOutsideTheNotch) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
    tFltScene s;
    // A 2 by 1 bar with a 1 by 1 block on its left end, area 3; the inward corner is (1, 1).
    const double L[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    std::vector<uint32_t> corners;
    for (const auto& p : L) corners.push_back(FltAddVertex(&s, p[0], p[1], 0));
    if (reversed) std::reverse(corners.begin(), corners.end());
    s.items = {FltFace(corners)};
    ASSERT_EQ(Load(s), 0) << parser->LoadError();
    // A simple polygon of n corners splits into n - 2 triangles, so six corners give four
    // triangles and twelve indices.
    ASSERT_EQ(parser->m_nIndices, 12);
    double area = 0;
    for (int t = 0; t < 4; ++t) {
      const auto a = Vertex(parser->m_Indices[3 * t]), b = Vertex(parser->m_Indices[3 * t + 1]),
                 c = Vertex(parser->m_Indices[3 * t + 2]);
      // The absolute value keeps the sum the same for both windings; triangles that overlapped or
      // left gaps could change the total.
      area += std::abs(Area2(a, b, c)) / 2;
      // The notch's centre (1.5, 1.5) is outside every triangle.
      const std::vector<double> P = {1.5, 0, 1.5};
      // Three equal signs mean the point lies on the inner side of all three edges, whichever way
      // the triangle winds.
      const double s1 = Area2(a, b, P), s2 = Area2(b, c, P), s3 = Area2(c, a, P);
      const bool inside = (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
      EXPECT_FALSE(inside) << "triangle " << t;
    }
    EXPECT_DOUBLE_EQ(area, 3.0);
  }
}

// A polygon that cannot be triangulated gives no triangle; the model still
// loads, even when no polygon gave one.
TEST_F(FLTParserTest, ModelWhosePolygonsGiveNoTriangleStillLoads) {
  tFltScene s;
  std::vector<uint32_t> line;
  for (int i = 0; i < 5; ++i) line.push_back(FltAddVertex(&s, i, 0, 0));  // five corners on one line
  s.items = {FltFace(line)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  EXPECT_TRUE(parser->LoadError().empty());
  // The vertices stay even though nothing refers to them.
  EXPECT_EQ(parser->m_nVertices, 5);
  EXPECT_EQ(parser->m_nIndices, 0);
  // An empty index list counts as valid data.
  EXPECT_EQ(parser->CheckData(), 1);

  // The scene still holds the line, so the square's corners are vertices 5 to 8 and both polygons
  // are read in the next Load.
  const auto square = AddQuad(&s, 0, 2, 1);
  s.items.push_back(FltFace(square));
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  EXPECT_EQ(parser->m_nIndices, 6);  // the square's two triangles
}

TEST_F(FLTParserTest, ColourMaterialsAreSharedWithinSevenAndApartAtEight) {
  tFltScene s;
  // The last argument is the transparency, in steps of 256 per alpha unit: 0, 7 * 256 and 8 * 256
  // stand for alphas 255, 248 and 247.
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), -1, 0), FltFace(AddQuad(&s, 2, 0, 1), -1, 7 * 256),
             FltFace(AddQuad(&s, 4, 0, 1), -1, 8 * 256)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  ASSERT_EQ(parser->m_nMaterials, 2);
  // Two triangles to a quad: the second quad is 7 away from material 0 and joins it, the third is
  // 8 away and gets its own.
  EXPECT_EQ(parser->m_FaceMaterials, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));
  // The shared material keeps the alpha of the face that made it, not the 248 of the one that
  // joined.
  EXPECT_EQ(parser->m_Materials[0].alpha, 255);
  EXPECT_EQ(parser->m_Materials[1].alpha, 247);
  // Counter-clockwise from the file's +z, the normal (b - c) × (b - a) is
  // the engine's -y: along the light, factor 0.7 - 0.3, cut toward zero.
  EXPECT_EQ(parser->m_Materials[0].red, int(255 * (0.7 - 0.3)));
  EXPECT_EQ(parser->m_Materials[0].blue, parser->m_Materials[0].red);
  EXPECT_EQ(parser->m_Materials[0].textureName, nullptr);
}

// A face's grey is shaded by the light its parser's services give as the
// parse starts (a file arrives after its parser was made, and the light may
// have moved since); without a light it keeps the factor 0.7.
TEST_F(FLTParserTest, ColourMaterialsTakeTheLightOfTheServicesWhenTheFileIsRead) {
  tFltScene s;
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), -1, 0)};
  ASSERT_TRUE(WriteFltFile(dir.file("model.flt"), s));
  // The expected greys work out as 178, 101, 255 and 178. With the light pointing down or up the
  // cosine is -1 or 1, so the 0.3 is taken off or added in full.
  struct tCase {
    const char* what;
    bool services;
    double lightY;  // the light as the file is read; down (-1) when made
    int grey;
  } cases[] = {
      {"no services", false, -1, int(255 * 0.7)},
      {"the light when made", true, -1, int(255 * (0.7 - 0.3))},
      {"the light moved since", true, 1, int(255 * (0.7 + 0.3))},
      {"no light when read", true, 0, int(255 * 0.7)},
  };
  for (const tCase& c : cases) {
    // Every round starts from the downward light again, since the round before may have moved it
    // or switched it off.
    world = tParserServices{};
    world.hasLight = true;
    world.lightDir[1] = -1;
    // An empty function stands for a parser without services. The parser is local to the round, so
    // nothing carries over from the previous case.
    CFLTParser p(dir.path().c_str(), "model.flt", nullptr,
                 c.services ? tParserServicesSource([this] { return world; }) : tParserServicesSource());
    // These changes must stay between the constructor and LoadPath: a parser that took the light
    // when made would give 101 in the last two cases as well.
    if (c.lightY == 0) world.hasLight = false;
    world.lightDir[1] = c.lightY;
    ASSERT_EQ(p.LoadPath(1), 0) << c.what << ": " << p.LoadError();
    ASSERT_GE(p.m_nMaterials, 1) << c.what;
    EXPECT_EQ(p.m_Materials[0].red, c.grey) << c.what;
  }
}

TEST_F(FLTParserTest, TextureCoordinatesKeepUAndFlipV) {
  tFltScene s;
  std::vector<uint32_t> c;
  // The size of the list gives each corner its x, and the third is raised to y = 1 so that the
  // triangle has an area.
  for (int op : {kFltVertexColourUv, kFltVertexColourNormalUv, kFltVertexColour})
    c.push_back(FltAddVertex(&s, double(c.size()), c.size() == 2 ? 1 : 0, 0, 0.5f, 0.25f, op));
  s.textures = {{"brick.rgb", 0}};
  s.items = {FltFace(c, 0)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  // The v of 0.25 becomes 1 - 0.25 = 0.75. The third record type carries no coordinates and gets
  // 0, 0 rather than a flipped 1.
  EXPECT_EQ(parser->m_Uvs, (std::vector<double>{0.5, 0.75, 0.5, 0.75, 0, 0}));
  EXPECT_EQ(parser->m_FaceMaterials, (std::vector<int32_t>{0}));
}

TEST_F(FLTParserTest, TextureNamesKeepOnlyDotDirectoriesAndRootedNames) {
  tFltScene s;
  s.textures = {{"../maps/brick.rgb", 0}, {"maps/brick.rgb", 1}, {"/abs/wall.rgb", 2}, {"plain.rgb", 3}};
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), 0)};
  CFLTParser p("/data/city/", "model.flt", nullptr);
  const std::vector<unsigned char> bytes = BuildFltFile(s);
  ASSERT_EQ(p.ParseBytes(bytes.data(), bytes.size()), 1) << p.LoadError();
  // Each palette texture has a material, though the only face uses the first.
  ASSERT_EQ(p.m_nMaterials, 4);
  // A name that starts with a dot keeps its directories, while maps/brick.rgb below is cut to its
  // last part; both are then put behind the folder.
  EXPECT_STREQ(p.m_Materials[0].textureName, "/data/city/../maps/brick.rgb");
  EXPECT_STREQ(p.m_Materials[1].textureName, "/data/city/brick.rgb");
  EXPECT_STREQ(p.m_Materials[2].textureName, "/abs/wall.rgb");
  EXPECT_STREQ(p.m_Materials[3].textureName, "/data/city/plain.rgb");
}

// Only names inside the model's folder are opened: the climbing name and the
// rooted one are refused with a warning each, and their materials keep no
// texture; the others are looked up as usual.
TEST_F(FLTParserTest, TexturesOutsideTheModelsFolderAreRefusedWithAWarning) {
  tFltScene s;
  // The last name also contains a step up, but it only undoes sub and so ends inside the folder.
  s.textures = {{"../maps/brick.rgb", 0}, {"maps/brick.rgb", 1}, {"/abs/wall.rgb", 2}, {"./sub/../plain.rgb", 3}};
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), 0)};
  CFLTParser p("/data/city/", "model.flt", nullptr);
  const std::vector<unsigned char> bytes = BuildFltFile(s);
  ASSERT_EQ(p.ParseBytes(bytes.data(), bytes.size()), 1) << p.LoadError();
  // Parsing only composes the names; the check against the folder is made here, so the warnings
  // exist only after this call.
  p.LoadTextures();
  ASSERT_EQ(p.TextureWarnings().size(), 2u);
  EXPECT_NE(p.TextureWarnings()[0].find("/data/city/../maps/brick.rgb"), std::string::npos);
  EXPECT_NE(p.TextureWarnings()[1].find("/abs/wall.rgb"), std::string::npos);
  // All four are null, so it is the warnings that tell a refused name from one that was merely not
  // found.
  for (const _LomixMaterial& m : p.m_Materials) EXPECT_EQ(m.texture, nullptr);
}

struct tInside {
  const char* what;
  const char* folder;
  const char* name;
  bool inside;
};

class TextureNameInsideFolder : public ::testing::TestWithParam<tInside> {};

// The check follows steps, not characters: /mx/a.rgb begins with /m yet is outside, and
// /m/t/../a.rgb climbs once but ends in /m. Without a folder, a relative name passes as long as it
// does not climb above its start.
TEST_P(TextureNameInsideFolder, FollowsTheStepsOfTheName) {
  EXPECT_EQ(NameInsideFolder(GetParam().folder, GetParam().name), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TextureNameInsideFolder,
    ::testing::Values(tInside{"a file in the folder", "/m/", "/m/a.rgb", true},
                      tInside{"a file in a sub-folder", "/m", "/m/t/a.rgb", true},
                      tInside{"a step up that stays inside", "/m", "/m/t/../a.rgb", true},
                      tInside{"a step up out of the folder", "/m", "/m/../a.rgb", false},
                      tInside{"backslash steps out of the folder", "C:\\m", "C:\\m\\t\\..\\..\\a.rgb", false},
                      tInside{"a sibling folder sharing the prefix", "/m", "/mx/a.rgb", false},
                      tInside{"a rooted name", "/m", "/etc/a.rgb", false},
                      tInside{"the folder itself", "/m", "/m/", false},
                      tInside{"no folder and a relative name", "", "t/a.rgb", true},
                      tInside{"no folder and a rooted name", "", "/a.rgb", false},
                      tInside{"no folder and a drive", "", "D:/a.rgb", false},
                      tInside{"no folder and a climbing name", "", "t/../../a.rgb", false}),
    orvtest::NameFromWhat());

// Triangulating a face costs the square of its corners: a face of more than
// the most corners is refused with the count in the reason.
TEST_F(FLTParserTest, FaceCornersAreBoundedWithAClearError) {
  // Tries the largest permitted count and the one after it, so a bound that is off by one fails on
  // either side.
  for (int corners : {kFltMaxFaceCorners, kFltMaxFaceCorners + 1}) {
    SCOPED_TRACE(corners);
    tFltScene s;
    std::vector<uint32_t> ring;
    for (int i = 0; i < corners; ++i) {
      // Points on the unit circle form a convex polygon, which always gives corners - 2 triangles.
      const double a = 2 * 3.14159265358979 * i / corners;
      ring.push_back(FltAddVertex(&s, std::cos(a), std::sin(a), 0));
    }
    s.items = {FltFace(ring)};
    const int result = Load(s);
    if (corners <= kFltMaxFaceCorners) {
      EXPECT_EQ(result, 0) << parser->LoadError();
      EXPECT_EQ(parser->m_nIndices, 3 * (corners - 2));
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_NE(parser->LoadError().find(std::to_string(corners) + " corners"), std::string::npos)
          << parser->LoadError();
    }
  }
}

TEST_F(FLTParserTest, PatternIndicesOutOfOrderAreLookedUpAndUnknownOnesKeepTheDefault) {
  tFltScene s;
  // The palette's own numbers, 7 and 3, differ from the positions 0 and 1 that become material
  // indices. Pattern 3 must therefore lead to material 1.
  s.textures = {{"a.rgb", 7}, {"b.rgb", 3}};
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), 3), FltFace(AddQuad(&s, 2, 0, 1), 9),
             FltFace(AddQuad(&s, 4, 0, 1), -1)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  // Two textures, one colour material, then the grey default the unknown
  // pattern names.
  ASSERT_EQ(parser->m_nMaterials, 4);
  EXPECT_EQ(parser->CheckData(), 1);
  // The default comes after the colour material, although the face that needs it stands earlier in
  // the file.
  const _LomixMaterial& grey = parser->m_Materials[3];
  EXPECT_EQ(grey.red, 200);
  EXPECT_EQ(grey.alpha, 255);
  std::vector<int32_t> used = parser->m_FaceMaterials;
  // Sorting leaves open the order of the triangles and checks which materials are used and how
  // often.
  std::sort(used.begin(), used.end());
  EXPECT_EQ(used, (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
}

TEST_F(FLTParserTest, PatternIndexInOrderButPastThePaletteTakesTheDefault) {
  tFltScene s;
  s.textures = {{"a.rgb", 0}};
  // Used directly as a position, 5 would lie past the single texture. The three materials are that
  // texture, the colour of the second face and the default.
  s.items = {FltFace(AddQuad(&s, 0, 0, 1), 5), FltFace(AddQuad(&s, 2, 0, 1), -1)};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  EXPECT_EQ(parser->CheckData(), 1);
  EXPECT_EQ(parser->m_nMaterials, 3);
}

TEST_F(FLTParserTest, MeshIsAModelMeshWithTheReadersTriangles) {
  ASSERT_EQ(Load(FltBoxScene(2)), 0) << parser->LoadError();
  // A box has six sides with four vertices of their own, hence 24, and two triangles each, hence
  // 36 indices.
  EXPECT_EQ(parser->m_nVertices, 24);
  EXPECT_EQ(parser->m_nIndices, 36);
  CMesh* mesh = parser->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0) << GetLomixD3DError();
  EXPECT_EQ(mesh->m_nKind, kPrimModelMesh);
  EXPECT_EQ(mesh->m_nTriangles, 12);
  // TearDown deletes only the parser, so the mesh has to be deleted here.
  delete mesh;
}

TEST_F(FLTParserTest, DefaultSquareForFlagZero) {
  parser = new CFLTParser(dir.path().c_str(), "absent.flt", nullptr);
  // Flag 0 builds a square without needing the file, which does not exist. Its index order differs
  // from that of a square read from a file.
  ASSERT_EQ(parser->LoadPath(0), 0);
  EXPECT_EQ(parser->m_nVertices, 4);
  EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(parser->m_Materials[0].red, 200);
  EXPECT_EQ(parser->LoadPath(1), 1);
  // The failed read also removes the square that the earlier call left.
  EXPECT_EQ(parser->m_nVertices, 0);
}

TEST_F(FLTParserTest, RefreshStoresTheFailureAndMarksTheReaderLoaded) {
  parser = new CFLTParser(dir.path().c_str(), "absent.flt", nullptr);
  // Refresh returns 0 even though the load failed; the failure shows only in the global code and
  // text.
  EXPECT_EQ(parser->Refresh(), 0);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 1);
  EXPECT_NE(GetLomixD3DError().find("Failed to load " + dir.path() + "\\absent.flt"), std::string::npos);
  EXPECT_EQ(parser->GetLoadState(), LOAD_STATE_READY);
}

// A file that arrives and reads clears the error code an earlier failure
// left.
TEST_F(FLTParserTest, RefreshOfAReadableFileClearsTheErrorCode) {
  tFltScene s;
  s.items = {FltFace(AddQuad(&s, 0, 0, 1))};
  ASSERT_EQ(Load(s), 0) << parser->LoadError();
  g_LomixD3DErrorCode = 1;
  EXPECT_EQ(parser->Refresh(), 0);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0);
  EXPECT_EQ(parser->GetLoadState(), LOAD_STATE_READY);
  // Still six: the second read replaces the first one's triangles instead of adding to them.
  EXPECT_EQ(parser->m_nIndices, 6);
}

struct tMalformed {
  const char* what;
  tFltFault fault;
  int expected;
};

// FLTParserTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class FLTParserMalformed : public FLTParserTest, public ::testing::WithParamInterface<tMalformed> {};

TEST_P(FLTParserMalformed, LoadsOrFailsWithNothingKept) {
  tFltScene s = FltBoxScene(1);
  s.fault = GetParam().fault;
  ASSERT_EQ(Load(s), GetParam().expected);
  // A refusal must give a reason and leave no half-read data, even when records before the fault
  // were sound.
  if (GetParam().expected == 1) {
    EXPECT_FALSE(parser->LoadError().empty());
    EXPECT_EQ(parser->m_nVertices, 0);
    EXPECT_TRUE(parser->m_Indices.empty());
    EXPECT_TRUE(parser->m_Materials.empty());
  } else {
    EXPECT_EQ(parser->m_nIndices, 36);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FLTParserMalformed,
    ::testing::Values(tMalformed{"a record of length zero fails", tFltFault::kZeroLength, 1},
                      tMalformed{"a record shorter than its head fails", tFltFault::kShortLength, 1},
                      tMalformed{"an offset into a vertex record fails", tFltFault::kOffsetOffPalette, 1},
                      tMalformed{"a record past the end of the file fails", tFltFault::kRecordPastFile, 1},
                      tMalformed{"nesting deeper than twenty levels fails", tFltFault::kDeepNesting, 1},
                      tMalformed{"a pop at level zero is ignored", tFltFault::kPopAtLevelZero, 0}),
    orvtest::NameFromWhat());

TEST_F(FLTParserTest, MoreVertexRecordsThanSixteenBitIndicesReachFail) {
  // Sixteen-bit indices reach 0 to 65535, so 65536 vertices is the most. The extra ones belong to
  // no face, which shows that the records themselves are counted.
  tFltScene s;
  s.items = {FltFace(AddQuad(&s, 0, 0, 1))};
  while (s.vertices.size() <= size_t(kFltMaxVertices)) FltAddVertex(&s, 0, 0, 0, 0, 0, kFltVertexColour);
  ASSERT_EQ(Load(s), 1);
  EXPECT_NE(parser->LoadError().find("65536"), std::string::npos) << parser->LoadError();
  // Trimming from the end brings the count to exactly the limit and leaves the face's four corners
  // in place.
  s.vertices.resize(size_t(kFltMaxVertices));
  EXPECT_EQ(Load(s), 0) << parser->LoadError();
}

TEST_F(FLTParserTest, TruncatedFilesNeverReadPastTheirBytes) {
  const std::vector<unsigned char> bytes = BuildFltFile(FltBoxScene(1));
  CFLTParser p(dir.path().c_str(), "model.flt", nullptr);
  // Steps of three make cuts at odd and even positions, within record heads as well as fields. One
  // parser serves all cuts, so each parse also has to cope with what the last one left.
  for (size_t n = 0; n < bytes.size(); n += 3) {
    // An exact copy, so that a read past n is one past the allocation.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    // The result is ignored, since a cut file may fail or load; what matters is that any triangles
    // kept pass CheckData.
    p.ParseBytes(cut.data(), cut.size());
    if (p.m_nIndices > 0) {
      EXPECT_EQ(p.CheckData(), 1) << n;
    }
  }
}

TEST(FLTFileName, AcceptsFltAndFpcEndingsOfFiveOrMoreCharacters) {
  struct {
    const char* name;
    // At least one character must precede the four of the ending, so .flt alone is refused.
    int expected;
  } cases[] = {{"a.FLT", 1}, {"city.fpc", 1}, {"x.flt", 1}, {".flt", 0}, {"city.x", 0}, {"cityflt", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(CFLTParser::IsFltFileName(c.name), c.expected) << c.name;
  EXPECT_EQ(CFLTParser::IsFltFileName(nullptr), 0);
}

TEST(FLTByteOrder, FieldsAreReversedUpToTheLimitAndTextIsPassedOver) {
  unsigned char a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Three fields of two bytes cover the first six bytes; 7 and 8 stay as they are.
  myfix2(a, 2, 3);
  EXPECT_EQ(std::vector<unsigned char>(a, a + 8), (std::vector<unsigned char>{2, 1, 4, 3, 6, 5, 7, 8}));
  unsigned char b[10] = {1, 2, 3, 4, 'a', 'b', 5, 6, 7, 8};
  // A negative size passes over that many bytes unchanged. The third field starts at byte 6, and
  // with the limit at 8 only its 5 and 6 are swapped.
  const int sizes[] = {4, -2, 4};
  myfix(b, sizes, 3, 10, 8);  // the last field is cut to 2 bytes
  EXPECT_EQ(std::vector<unsigned char>(b, b + 10), (std::vector<unsigned char>{4, 3, 2, 1, 'a', 'b', 6, 5, 7, 8}));
}

}  // namespace
