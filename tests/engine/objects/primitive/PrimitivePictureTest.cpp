// Primitives drawn through the OpenGL world offscreen and read back. The
// expected pixels come from projecting the vertices by hand with the matrices
// the world hands to OpenGL (model-view, perspective, viewport), not from the
// engine's own projection. Every frame is written as PNG to the working
// directory, for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/LinePattern.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/TextureManager.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/render/TestFrame.h"
#include "tests/support/render/WorldPictureTest.h"

namespace {

using orvtest::ColourNear;
using orvtest::InsideBy;
using orvtest::tPixel;

constexpr int kWidth = 160, kHeight = 120;
const Rgba kGrey{0x80, 0x80, 0x80, 0xFF};

class PrimitivePicture : public orvtest::WorldPictureTest<> {
 protected:
  PrimitivePicture() : WorldPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPicture());
    prims.m_pRenderDevice = gl.world.m_pRenderDevice;
    ResetPrimitiveDrawState();
    // Dash patterns take their types from a types registry, as in the world.
    InstallImageTypeMakers(&types);
    InstallLinePatternTypes(&types);
  }
  void TearDown() override {
    prims.RemoveAllPrimitives();
    InstallLinePatternTypes(nullptr);
    EndPicture();
  }

  // Screen boxes, then the two passes; the frame (written as PNG).
  SwappedFrame Frame(const std::string& name) {
    gl.Begin();
    prims.CalculateScreenBox(orvtest::FrameFor(gl.world, prims));
    for (int pass : {1, 2}) {
      gl.world.m_RenderPass = tRenderPass(pass);
      prims.DrawPrimitives(orvtest::FrameFor(gl.world, prims));
    }
    SwappedFrame frame = gl.End();  // no OpenGL error pending
    frame.WritePng(name + ".png");
    return frame;
  }

  CPrimitive* Add(CPrimitive* p) {
    prims.AddPrimitive(p, 1);
    return p;
  }
  CPrimitive* GroundSquare(double cx, double cz, double half, double y = 0) {
    const double v[] = {cx - half, y, cz - half, cx + half, y, cz - half,
                        cx + half, y, cz + half, cx - half, y, cz + half};
    return Add(new CPrimitive(4, v, 1));
  }

  CLomixTypesManager types;  // outlives the primitives, which hold its types
  PrimObj prims{1};
};

TEST_F(PrimitivePicture, ARedSquareLiesWhereItsCornersProject) {
  LookDown(40, 35);
  CPrimitive* square = GroundSquare(3, -60, 10);
  square->SetOutlineColor(1, 0, 0, 1);
  square->m_nFillMode = 1;
  square->SetFillColor(1, 0, 0, 1);
  const SwappedFrame frame = Frame("PrimitivePicture.RedSquare");
  const std::vector<tPixel> corners = {Project(-7, 0, -70), Project(13, 0, -70), Project(13, 0, -50),
                                       Project(-7, 0, -50)};
  int red = 0, grey = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double by = InsideBy(corners, {x + 0.5, y + 0.5});
      if (std::fabs(by) < 1) continue;  // the edges may lie within a pixel
      const Rgba want = by > 0 ? Rgba{0xFF, 0, 0, 0xFF} : kGrey;
      const Rgba got = frame.At(x, y);
      const bool near = std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2;
      (by > 0 ? red : grey) += near;
      wrong += !near;
    }
  EXPECT_EQ(wrong, 0) << red << " red and " << grey << " grey pixels where expected";
  EXPECT_GT(red, 200);
  // The projected centre reads red, and 3 pixels beyond the middle of each
  // edge reads grey.
  const tPixel centre = Project(3, 0, -60);
  EXPECT_TRUE(ColourNear(frame, centre, Rgba{0xFF, 0, 0, 0xFF}, 2));
  for (size_t i = 0; i < 4; ++i) {
    const tPixel a = corners[i], b = corners[(i + 1) % 4];
    const tPixel mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double dx = mid.x - centre.x, dy = mid.y - centre.y, len = std::hypot(dx, dy);
    EXPECT_TRUE(ColourNear(frame, {mid.x + 3 * dx / len, mid.y + 3 * dy / len}, kGrey, 2)) << "edge " << i;
  }
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, AWideLineIsARibbonOfItsWidthOnTheGround) {
  LookDown(80, 90);
  const double v[] = {-25, 0, -2, 25, 0, 2};
  CPrimitive* line = Add(new CPrimitive(2, v, 0));
  line->SetOutlineColor(0, 0, 1, 1);
  line->SetLineWidth(2);
  const SwappedFrame frame = Frame("PrimitivePicture.Ribbon");
  // Across the ribbon at a few places along it: the covered run equals the
  // projected distance between the ribbon's edges (1 m either side of the
  // line in the ground plane).
  const double nx = -4, nz = 50, nlen = std::hypot(nx, nz);  // the ground normal to the segment
  for (double t : {0.3, 0.5, 0.7}) {
    const double cx = -25 + 50 * t, cz = -2 + 4 * t;
    const tPixel a = Project(cx + nx / nlen, 0, cz + nz / nlen), b = Project(cx - nx / nlen, 0, cz - nz / nlen);
    const double expected = std::hypot(a.x - b.x, a.y - b.y);
    const int column = int((a.x + b.x) / 2);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) covered += frame.At(column, y).b > 0xC0 && frame.At(column, y).r < 0x40;
    // The run is measured along a column; the ribbon crosses it at a slant.
    const double slant = std::fabs(nz / nlen);
    EXPECT_NEAR(covered * slant, expected, 1.0) << "at t = " << t;
  }
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, APolygonFadesToHalfItsColourAtTheMiddleOfTheBand) {
  LookDown(100, 90);
  gl.world.SetSkyColor(0xFF000000u);
  CPrimitive* square = GroundSquare(0, 0, 10);
  square->SetOutlineColor(1, 1, 1, 1);
  square->m_nFillMode = 1;
  square->SetFillColor(1, 1, 1, 1);
  // The camera 100 m above: that is 0.925 of the maximum distance.
  square->SetFade(-1, 100 / 0.925);
  const SwappedFrame frame = Frame("PrimitivePicture.Fade");
  const tPixel centre = Project(0, 0, 0);
  EXPECT_TRUE(ColourNear(frame, centre, Rgba{0x80, 0x80, 0x80, 0xFF}, 3));
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, AnOpaquePolygonHidesATransparentOneBehindIt) {
  LookDown(100, 90);
  // Transparent green under an opaque red one, drawn in that order of
  // filing: the red in pass 1, the green in pass 2, tested against its depth.
  CPrimitive* glass = GroundSquare(0, 0, 20, 0);
  glass->SetOutlineColor(0, 1, 0, 0.5);
  glass->m_nFillMode = 1;
  glass->SetFillColor(0, 1, 0, 0.5);
  CPrimitive* wall = GroundSquare(10, 0, 10, 10);
  wall->SetOutlineColor(1, 0, 0, 1);
  wall->m_nFillMode = 1;
  wall->SetFillColor(1, 0, 0, 1);
  const SwappedFrame frame = Frame("PrimitivePicture.Occlusion");
  const tPixel onWall = Project(12, 10, 0), onGlassOnly = Project(-12, 0, 0);
  EXPECT_TRUE(ColourNear(frame, onWall, Rgba{0xFF, 0, 0, 0xFF}, 2));
  // Half green over the grey ground colour.
  EXPECT_TRUE(ColourNear(frame, onGlassOnly, Rgba{0x40, 0xBF, 0x40, 0xFF}, 3));
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, ADashedLineShowsItsMasksRuns) {
  LookDown(80, 90);
  gl.world.SetSkyColor(0xFF000000u);
  const double v[] = {-30, 0, 0, 30, 0, 0};
  CPrimitive* line = Add(new CPrimitive(2, v, 0));
  line->SetOutlineColor(1, 1, 1, 1);
  line->SetLineWidth(1.5);
  line->SetLinePattern(LS_LARGE_DASH);
  const SwappedFrame frame = Frame("PrimitivePicture.Dashes");
  const tPixel start = Project(-30, 0, 0), end = Project(30, 0, 0);
  const int row = int(start.y);
  int checked = 0;
  for (int x = int(std::ceil(start.x)) + 1; x < int(end.x) - 1; ++x) {
    // The mask's bit at this pixel, and at its neighbours: only pixels whose
    // neighbours agree are judged (±1 pixel).
    auto bit = [&](double px) {
      const int k = int(std::floor(px - start.x)) & 31;
      return (LS_LARGE_DASH >> k & 1u) != 0;
    };
    const double centre = x + 0.5;
    if (bit(centre - 1) != bit(centre) || bit(centre + 1) != bit(centre)) continue;
    const bool lit = frame.At(x, row).r > 0x80;
    EXPECT_EQ(lit, bit(centre)) << "pixel " << x - start.x << " along the line, at x " << x;
    ++checked;
  }
  EXPECT_GT(checked, 60);
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, AShadowDarkensTheGroundAlongTheLightOnly) {
  LookDown(120, 90);
  gl.world.SetSkyColor(0xFF3050A0u);
  gl.world.SetLightPosition(1.2, 1, 0.6);  // towards the light, the camera's frame
  CPrimitive* ground = GroundSquare(0, 0, 40);
  ground->SetOutlineColor(0.5, 0.5, 0.5, 1);
  ground->m_nFillMode = 1;
  ground->SetFillColor(0.5, 0.5, 0.5, 1);
  // A red roof 15 m above the ground, its vertices about a position on the
  // ground.
  const double roof[] = {-5, 15, -5, 5, 15, -5, 5, 15, 5, -5, 15, 5};
  CPrimitive* caster = Add(new CPrimitive(4, roof, 1));
  caster->SetPivot(0, 0, 0);
  caster->SetPivotMode(1);
  caster->SetOutlineColor(1, 0, 0, 1);
  caster->m_nFillMode = 1;
  caster->SetFillColor(1, 0, 0, 1);
  caster->AddShadow();
  ASSERT_GT(caster->m_hShadow, kNoShadowMesh);

  gl.Begin();
  prims.CalculateScreenBox(orvtest::FrameFor(gl.world, prims));
  gl.world.m_RenderPass = tRenderPass::kTerrainLayer;
  prims.DrawPrimitives(orvtest::FrameFor(gl.world, prims));
  // The shadow pass as the shadow manager runs it.
  ASSERT_EQ(gl.world.PreRenderShadow(), 0);
  gl.world.RenderMeshShadow(reinterpret_cast<void*>(caster->m_hShadow), caster->m_dWorldMatrix);
  ASSERT_EQ(gl.world.PostRenderShadow(), 0);
  const SwappedFrame frame = gl.End();
  frame.WritePng("PrimitivePicture.Shadow.png");

  // The roof's corners carried down along the light onto the ground (the
  // light direction is in the camera's frame, where z is the engine's -z).
  const double* l = gl.world.m_LightDir;
  std::vector<tPixel> shadow, roofOnScreen, groundOnScreen;
  for (int i = 0; i < 4; ++i) {
    const double x = roof[3 * i], y = roof[3 * i + 1], z = roof[3 * i + 2];
    const double t = y / l[1];
    shadow.push_back(Project(x - t * l[0], 0, z + t * l[2]));
    roofOnScreen.push_back(Project(x, y, z));
  }
  const double groundCorners[4][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
  for (const auto& c : groundCorners)
    groundOnScreen.push_back(Project(c[0], 0, c[1]));
  const Rgba grey{0x7F, 0x7F, 0x7F, 0xFF}, dark{0x40, 0x40, 0x40, 0xFF}, sky{0x30, 0x50, 0xA0, 0xFF};
  int darkened = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const tPixel p = {x + 0.5, y + 0.5};
      const double inRoof = InsideBy(roofOnScreen, p), inShadow = InsideBy(shadow, p), onGround = InsideBy(groundOnScreen, p);
      if (inRoof > -1 || std::fabs(inShadow) < 1 || std::fabs(onGround) < 1) continue;  // the roof, or an edge
      const Rgba want = onGround < 0 ? sky : inShadow > 0 ? dark : grey;
      const bool near = ColourNear(frame, p, want, 3);
      wrong += !near;
      darkened += near && inShadow > 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(darkened, 100);
  frame.SaveIfTestFailed();
}

TEST_F(PrimitivePicture, AShadowMeshFollowsWhetherThePrimitiveQualifies) {
  const double roof[] = {-5, 15, -5, 5, 15, -5, 5, 15, 5, -5, 15, 5};
  CPrimitive* p = Add(new CPrimitive(4, roof, 1));
  p->SetPivot(0, 0, 0);
  p->SetOutlineColor(1, 0, 0, 1);
  p->m_nFillMode = 1;
  p->SetFillColor(1, 0, 0, 1);
  p->AddShadow();
  EXPECT_EQ(p->m_hShadow, kNoShadowMesh) << "a wish while the pivot is not the position";
  EXPECT_EQ(gl.world.ShadowMeshCount(), 0);
  p->SetPivotMode(1);
  EXPECT_GT(p->m_hShadow, kNoShadowMesh);
  EXPECT_EQ(gl.world.ShadowMeshCount(), 1);
  p->m_nFillMode = 2;
  p->SetFillColor(1, 0, 0, 0.25);  // too transparent to cast
  EXPECT_EQ(p->m_hShadow, kNoShadowMesh);
  EXPECT_EQ(gl.world.ShadowMeshCount(), 0);
  p->SetFillColor(1, 0, 0, 0.75);
  EXPECT_EQ(gl.world.ShadowMeshCount(), 1);
  p->RemoveShadow();
  EXPECT_EQ(p->m_hShadow, 0u);
  EXPECT_EQ(gl.world.ShadowMeshCount(), 0);
  // Refused meshes: no handle.
  const uint16_t beyond[] = {0, 1, 7};
  const double three[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(gl.world.CreateShadowFromBuildingMesh(const_cast<double*>(three), 3, const_cast<uint16_t*>(beyond), 1, nullptr),
            nullptr);
  EXPECT_EQ(gl.world.CreateShadowFromBuildingMesh(nullptr, 3, const_cast<uint16_t*>(beyond), 1, nullptr), nullptr);
}

// A 64 x 64 texture of four one-colour quadrants made on the world's
// device, standing in for a loaded image: rows from the top, red and green
// above blue and yellow.
class CQuadrantImage : public IGeoTextureImage, public ITexelSurfaces {
 public:
  static constexpr int kSide = 64;
  static Rgba Quadrant(bool right, bool lower) {
    if (!lower) return right ? Rgba{0, 0xFF, 0, 0xFF} : Rgba{0xFF, 0, 0, 0xFF};
    return right ? Rgba{0xFF, 0xFF, 0, 0xFF} : Rgba{0, 0, 0xFF, 0xFF};
  }
  explicit CQuadrantImage(CTextureManager* textures) : m_textures(textures) {
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const Rgba c = Quadrant(x >= kSide / 2, y >= kSide / 2);
        uint8_t* t = &texels[size_t(4 * (y * kSide + x))];
        // The device's texel is the word 0xAARRGGBB, low byte first.
        t[0] = c.b, t[1] = c.g, t[2] = c.r, t[3] = 0xFF;
      }
    int w2 = 0, h2 = 0;
    m_name = textures->CreateExternalTexture(kSide, kSide, texels.data(), kSide * 4, &w2, &h2);
  }
  ~CQuadrantImage() override { m_textures->ReleaseTexture(m_name); }

  // The image.
  const char* GetFileName() const override { return "quadrants.png"; }
  const char* GetFolderName() const override { return ""; }
  bool IsReady() const override { return true; }
  ITexelSurfaces* GetTexture() override { return this; }
  void GetSize(int* dw, int* dh, int* fw, int* fh) const override { *dw = *dh = *fw = *fh = kSide; }
  void Release() override {}
  // Its one surface.
  int GetSurfacesX() const override { return 1; }
  int GetSurfacesY() const override { return 1; }
  void GetUV(int, int, double* u0, double* u1, double* v0, double* v1, double* w, double* h) const override {
    *u0 = *v0 = 0, *u1 = *v1 = 1, *w = *h = kSide;
  }
  int GetBuffer(unsigned char**, unsigned long*, int) override { return -1; }
  int ReleaseBuffer(int) override { return 0; }
  int SetTexture(int i) override {
    if (i == 0) m_textures->SetTexture(m_name);
    return 0;
  }

  TextureName m_name = 0;

 private:
  CTextureManager* m_textures;
};

CQuadrantImage* g_quadrants = nullptr;

TEST_F(PrimitivePicture, ATexturedFillShowsItsImageInPlaceFrameAfterFrameUnderDashes) {
  LookDown(80, 90);
  CQuadrantImage quadrants(gl.world.m_pRenderDevice->GetTextureManager());
  ASSERT_NE(quadrants.m_name, 0u);
  g_quadrants = &quadrants;
  SetGeoTextureImageLoader([](const char*) -> IGeoTextureImage* { return g_quadrants; });
  // A 40 m square with the image stretched over it, and a dashed outline
  // drawn over the fill: the dashes' coordinates along the outline must not
  // stay on the fill's vertices for the next frame.
  const double cx = 3, cz = -2, half = 20;
  CPrimitive* square = GroundSquare(cx, cz, half);
  square->SetOutlineColor(1, 1, 1, 1);
  square->m_nFillMode = 1;
  square->SetFillColor(1, 1, 1, 1);
  square->m_nFillMode = 2;
  LomixFaceMaterial material;
  material.texture = const_cast<char*>("quadrants.png");
  ASSERT_EQ(square->SetTexture(&material), 0);
  square->SetLinePattern(LS_SMALL_DASH);
  // Stretched over the outline from its first corner: u runs from 1 at the
  // west edge to 0 at the east, v from 0 at the south edge (the lower z) to 1
  // at the north; the texture's rows run with v.
  auto worldAt = [&](double u, double v) { return Project(cx + half - 2 * half * u, 0, cz - half + 2 * half * v); };
  for (int frame = 0; frame < 2; ++frame) {
    const SwappedFrame picture = Frame("PrimitivePicture.Textured" + std::to_string(frame));
    for (double u : {0.25, 0.75})
      for (double v : {0.25, 0.75}) {
        const Rgba want = CQuadrantImage::Quadrant(u >= 0.5, v >= 0.5);
        // The middle of the quadrant and 6 texels towards each of its corners.
        for (double du : {-0.1, 0.0, 0.1})
          for (double dv : {-0.1, 0.0, 0.1})
            EXPECT_TRUE(ColourNear(picture, worldAt(u + du, v + dv), want, 2))
                << "frame " << frame << ", texture point (" << u + du << ", " << v + dv << ")";
      }
    // Outside the square, the clear colour.
    EXPECT_TRUE(ColourNear(picture, worldAt(-0.1, 0.5), kGrey, 2)) << "frame " << frame;
    picture.SaveIfTestFailed();
  }
  prims.RemoveAllPrimitives();  // the record lets go of the image
  SetGeoTextureImageLoader(nullptr);
  g_quadrants = nullptr;
}

}  // namespace
