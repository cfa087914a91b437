// Model meshes drawn through the OpenGL world offscreen and read back: the
// cube that xwrite writes covers exactly the pixels of its silhouette,
// projected by hand with the matrices the world hands to OpenGL, each
// visible side shows its material's colour, and a user mesh built from the
// same arrays draws the same picture. Frames are written as PNG for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/models/readers/x/XParser.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/raster/PixelFillers.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/render/WorldPictureTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"
#include "tools/models/xwrite/XWriter.h"
#include "tests/support/render/TestFrame.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

constexpr int kWidth = 160, kHeight = 120;
const Rgba kGrey{0x80, 0x80, 0x80, 0xFF};
const Rgba kRed{0xFF, 0, 0, 0xFF};
const Rgba kBlue{0, 0, 0xFF, 0xFF};
const Rgba kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// The cube: side 10, from (2, 0, -65) to (12, 10, -55).
constexpr double kSide = 10, kX = 2, kY = 0, kZ = -65;

tXScene BigCube() {
  tXScene s = CubeScene(32);
  for (auto& v : s.vertices) v = {kX + kSide * v[0], kY + kSide * v[1], kZ + kSide * v[2]};
  return s;
}

// The toolkit draws the composites that textures are made of.
class MeshPicture : public orvtest::WorldPictureTest<ToolkitFixture> {
 protected:
  MeshPicture() : WorldPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartPicture());
    prims.m_pRenderDevice = gl.world.m_pRenderDevice;
    ResetPrimitiveDrawState();
    // Camera 40 m up over the origin, looking 35 degrees down towards -z.
    LookDown(40, 35);
  }
  void TearDown() override {
    prims.RemoveAllPrimitives();
    EndPicture();
    ToolkitFixture::TearDown();
  }

  SwappedFrame Draw(CMeshParser* reader, const std::string& name) {
    CMesh* mesh = reader->CreateNewMesh();
    EXPECT_EQ(mesh->InitMesh(), 0);
    prims.AddPrimitive(mesh, 1);
    SwappedFrame frame = DrawFrame(name);
    prims.RemoveAllPrimitives();
    return frame;
  }
  // One frame of the primitives added, written as PNG.
  SwappedFrame DrawFrame(const std::string& name) {
    gl.Begin();
    prims.CalculateScreenBox(orvtest::FrameFor(gl.world, prims));
    for (int pass : {1, 2}) {
      gl.world.m_RenderPass = tRenderPass(pass);
      prims.DrawPrimitives(orvtest::FrameFor(gl.world, prims));
    }
    SwappedFrame frame = gl.End();
    frame.WritePng(name + ".png");
    return frame;
  }

  // Draws the cube read from scene (written as cube.x) and checks its
  // silhouette and the colour of each side facing the camera.
  void CheckCube(const tXScene& scene, const std::string& name, bool white);

  PrimObj prims{1};
  orvtest::TempDir dir;
};

// The cube as written in the order this project's writer uses (materials,
// then texture coordinates), in the common exporters' order (coordinates
// first), and with no material list (drawn white).
TEST_F(MeshPicture, TheCubeCoversItsSilhouetteAndEachSideShowsItsMaterial) {
  struct tCase {
    const char* name;
    bool uvsFirst;
    bool noList;
  };
  for (const tCase& c : {tCase{"Cube", false, false}, tCase{"CubeUvsFirst", true, false},
                         tCase{"CubeWithoutMaterials", false, true}}) {
    SCOPED_TRACE(c.name);
    tXScene scene = BigCube();
    scene.uvsBeforeList = c.uvsFirst;
    if (c.noList) scene.materialList.clear();
    CheckCube(scene, std::string("MeshPicture.") + c.name, c.noList);
  }
}

void MeshPicture::CheckCube(const tXScene& scene, const std::string& name, bool white) {
  ASSERT_TRUE(WriteXFile(dir.file("cube.x"), scene));
  auto* reader = new CXParser(dir.path().c_str(), "cube.x", nullptr);
  ASSERT_EQ(reader->LoadPath(1), 0) << GetLomixD3DError();
  const SwappedFrame frame = Draw(reader, name);

  // Each side projected, and whether it faces the camera (its outward
  // normal towards the camera).
  struct tSide {
    std::vector<tPixel> corners;
    bool front;
    Rgba colour;
  };
  std::vector<tSide> sides;
  const double cam[3] = {0, 40, 0};
  for (size_t f = 0; f < scene.faces.size(); ++f) {
    tSide side;
    double centre[3] = {};
    for (uint32_t v : scene.faces[f]) {
      const auto& p = scene.vertices[v];
      side.corners.push_back(Project(p[0], p[1], p[2]));
      for (int k = 0; k < 3; ++k) centre[k] += p[k] / 4;
    }
    const double mid[3] = {kX + kSide / 2, kY + kSide / 2, kZ + kSide / 2};
    double facing = 0;
    for (int k = 0; k < 3; ++k) facing += (centre[k] - mid[k]) * (cam[k] - centre[k]);
    side.front = facing > 0;
    side.colour = white ? kWhite : scene.faceMaterials[f] == 0 ? kRed : kBlue;
    sides.push_back(side);
  }
  int covered = 0, sky = 0, wrong = 0, coloured = 0, wrongColour = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const tPixel p{x + 0.5, y + 0.5};
      double by = -1e300;
      for (const tSide& s : sides) by = std::max(by, InsideBy(s.corners, p));
      const Rgba got = frame.At(x, y);
      if (by < -1) {
        sky += Near(got, kGrey, 2);
        wrong += !Near(got, kGrey, 2);
      } else if (by > 1) {
        covered += !Near(got, kGrey, 2);
        wrong += Near(got, kGrey, 2);
      }
      for (const tSide& s : sides) {
        if (!s.front || InsideBy(s.corners, p) <= 1.5) continue;
        ++coloured;
        wrongColour += !Near(got, s.colour, 2);
      }
    }
  EXPECT_EQ(wrong, 0) << covered << " covered and " << sky << " sky pixels as expected";
  EXPECT_GT(covered, 300);
  EXPECT_EQ(wrongColour, 0) << "of " << coloured << " pixels inside visible sides";
  EXPECT_GT(coloured, 300);
  frame.SaveIfTestFailed();
  reader->Release();
}

TEST_F(MeshPicture, AUserMeshDrawsTheSamePictureAsTheReader) {
  ASSERT_TRUE(WriteXFile(dir.file("cube.x"), BigCube()));
  auto* reader = new CXParser(dir.path().c_str(), "cube.x", nullptr);
  ASSERT_EQ(reader->LoadPath(1), 0);
  CUserParser user;
  std::vector<int> faces(reader->m_FaceMaterials.begin(), reader->m_FaceMaterials.end());
  ASSERT_EQ(user.LoadUserMesh(reader->m_nVertices, reader->m_Vertices.data(), reader->m_nIndices,
                              reader->m_Indices.data(), reader->m_Uvs.data(), reader->m_nMaterials, faces.data(),
                              reader->m_Materials.data()),
            1);
  const SwappedFrame a = Draw(reader, "MeshPicture.ReaderCube");
  const SwappedFrame b = Draw(&user, "MeshPicture.UserCube");
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differ += !Near(a.At(x, y), b.At(x, y), 0);
  EXPECT_EQ(differ, 0);
  reader->Release();
}

// A PNG of four coloured quadrants, 64 x 64 unless told.
const Rgba kQuadrants[2][2] = {{{0xFF, 0xFF, 0, 0xFF}, {0, 0xFF, 0xFF, 0xFF}},   // top: left, right
                               {{0xFF, 0, 0xFF, 0xFF}, {0, 0x84, 0xFF, 0xFF}}};  // bottom (5-bit exact: composites are 16-bit)
std::vector<uint8_t> QuadrantPng(int side = 64) {
  std::vector<uint8_t> rgba(size_t(side * side * 4));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const Rgba c = kQuadrants[2 * y / side][2 * x / side];
      uint8_t* p = &rgba[size_t(4 * (side * y + x))];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return orvtest::EncodeRgbaPng(side, side, rgba);
}

// The cube, every side white and textured with the quadrant PNG. The
// texture shows unmodulated; the material is a named one (an inline one with
// a texture would end the list and leave the texture coordinates out).
tXScene QuadrantCube() {
  tXScene scene = BigCube();
  tXMaterial white;
  white.name = "Quads";
  white.texture = "quad.png";
  scene.topMaterials = {white};
  scene.materialList.resize(1);
  scene.materialList[0].reference = true;
  scene.materialList[0].ref = "Quads";
  scene.faceMaterials.assign(6, 0);
  return scene;
}

class TexturedMeshPicture : public MeshPicture {
 protected:
  void SetUp() override {
    MeshPicture::SetUp();
    InstallImageTypeMakers(&registry);
    const std::vector<uint8_t> png = QuadrantPng();
    ASSERT_TRUE(orvtest::WriteFile(dir.file("quad.png"), std::string(png.begin(), png.end())));
    ASSERT_TRUE(WriteXFile(dir.file("cube.x"), QuadrantCube()));
    reader = new CXParser(dir.path().c_str(), "cube.x", &registry);
    ASSERT_EQ(reader->LoadPath(1), 0);
    ASSERT_NE(reader->m_Materials[0].texture, nullptr);
  }
  void TearDown() override {
    prims.RemoveAllPrimitives();
    if (reader) reader->Release();
    MeshPicture::TearDown();
  }
  // The colours at the middles of the top side's quadrants, in the image's
  // order, and whether each is the image's.
  std::vector<Rgba> TopQuadrants(const SwappedFrame& frame) const {
    std::vector<Rgba> out;
    for (double fy : {0.75, 0.25})
      for (double fx : {0.25, 0.75}) {
        const tPixel p = Project(kX + kSide * fx, kY + kSide * fy, kZ + kSide);
        out.push_back(frame.At(int(p.x), int(p.y)));
      }
    return out;
  }
  static int ImageQuadrantsShown(const std::vector<Rgba>& got) {
    int shown = 0;
    for (int q = 0; q < 4; ++q) shown += Near(got[size_t(q)], kQuadrants[q / 2][q % 2], 2);
    return shown;
  }
  static int WhiteShown(const std::vector<Rgba>& got) {
    int white = 0;
    for (const Rgba& c : got) white += Near(c, Rgba{0xFF, 0xFF, 0xFF, 0xFF}, 2);
    return white;
  }
  CMesh* AddMesh() {
    CMesh* mesh = reader->CreateNewMesh();
    EXPECT_EQ(mesh->InitMesh(), 0);
    prims.AddPrimitive(mesh, 1);
    return mesh;
  }

  CLomixTypesManager registry;
  CXParser* reader = nullptr;
};

TEST_F(TexturedMeshPicture, ATexturedSideShowsTheImagesQuadrants) {
  const SwappedFrame frame = Draw(reader, "MeshPicture.TexturedCube");
  EXPECT_EQ(ImageQuadrantsShown(TopQuadrants(frame)), 4);
  frame.SaveIfTestFailed();
}

// Over see-through terrain a mesh that follows the black-and-white display
// is drawn white without its texture; back in colour it shows the image
// again, its own colours untouched.
TEST_F(TexturedMeshPicture, BlackAndWhiteDisplayDrawsWhiteUntexturedAndRestoresColours) {
  CMesh* mesh = AddMesh();
  mesh->SetParam(mesh->GetParam() | kParamBlackAndWhite);
  gl.world.m_SeeThrough = 1;
  g_nTerrainOpacity = 256;  // opaque white, so that the picture does not depend on blending
  const SwappedFrame grey = DrawFrame("MeshPicture.BlackAndWhiteCube");
  EXPECT_EQ(WhiteShown(TopQuadrants(grey)), 4);
  grey.SaveIfTestFailed();
  ASSERT_FALSE(mesh->Groups().empty());
  EXPECT_EQ(mesh->Groups()[0].object->GetColor(0), mesh->Groups()[0].colour) << "the group's own colour is back";

  gl.world.m_SeeThrough = 0;
  const SwappedFrame colour = DrawFrame("MeshPicture.ColourAgainCube");
  EXPECT_EQ(ImageQuadrantsShown(TopQuadrants(colour)), 4);
  colour.SaveIfTestFailed();
  ResetTerrainOpacity();
}

// A material whose image is still downloading: its group is drawn without a
// texture (the composite holds only a placeholder) and shows the image once
// the arrived composite is refreshed.
TEST_F(TexturedMeshPicture, AGroupWhoseTextureIsDownloadingDrawsUntexturedUntilRefreshed) {
  CLomixLoadable* composite = reader->m_Materials[0].texture;
  composite->SetLoadState(LOAD_STATE_QUEUED);
  CMesh* mesh = AddMesh();
  EXPECT_EQ(mesh->GetLoadable(), composite) << "the visual object downloads by distance";
  const SwappedFrame waiting = DrawFrame("MeshPicture.TextureWaitingCube");
  EXPECT_EQ(WhiteShown(TopQuadrants(waiting)), 4) << "the white material, untextured";
  waiting.SaveIfTestFailed();

  composite->SetLoadState(LOAD_STATE_READY);
  mesh->Refresh(composite);
  EXPECT_EQ(mesh->GetLoadable(), nullptr);
  const SwappedFrame arrived = DrawFrame("MeshPicture.TextureArrivedCube");
  EXPECT_EQ(ImageQuadrantsShown(TopQuadrants(arrived)), 4);
  arrived.SaveIfTestFailed();
}

// The image that arrives fills less of its texture than the one the mesh
// was made with (48 pixels padded to a 64-pixel texture): the refreshed
// group's texture coordinates follow, and the side still shows the image's
// four quadrants rather than the padding.
TEST_F(TexturedMeshPicture, ASmallerImageArrivingKeepsItsQuadrantsInPlace) {
  auto* composite = static_cast<Anim3DType*>(reader->m_Materials[0].texture);
  CMesh* mesh = AddMesh();
  const std::vector<uint8_t> smaller = QuadrantPng(48);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("quad.png"), std::string(smaller.begin(), smaller.end())));
  ASSERT_GT(composite->MemberCount(), 0);
  ASSERT_EQ(registry.Refresh(composite->Member(0)), 0);
  double u0 = 0, su = 0, v0 = 0, sv = 0, w = 0, h = 0;
  ASSERT_NE(composite->Texture(0), nullptr);
  composite->Texture(0)->GetUV(0, 0, &u0, &su, &v0, &sv, &w, &h);
  ASSERT_LT(su, 1) << "the image no longer fills its texture";
  mesh->Refresh(composite);
  const SwappedFrame frame = DrawFrame("MeshPicture.SmallerImageCube");
  EXPECT_EQ(ImageQuadrantsShown(TopQuadrants(frame)), 4);
  frame.SaveIfTestFailed();
}

}  // namespace
