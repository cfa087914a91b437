// A primitive's frame drawn into the recording render device: fills and
// outlines by fill mode, the ribbons of wide lines, dash coordinates, the
// fade on the vertex colours and a failing draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/math/Constants.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/LinePattern.h"
#include "engine/objects/primitive/LinePatternTypes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/PrimitiveDevice.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace {

using orvtest::CRecordingRenderDevice;
using orvtest::tRecordedVertex;

constexpr int kLineStrip = 3;
constexpr int kTriangleFan = 6;
constexpr int kTriangleStrip = 5;
constexpr int kLineList = 2;
constexpr int kPointList = 1;

// A texture image whose one surface binds a texture name on the recording
// device (no texels for the fillers).
class CBindingSurfaces : public ITexelSurfaces {
 public:
  CBindingSurfaces(CRecordingRenderDevice* device, TextureName name) : m_device(device), m_name(name) {}
  int GetSurfacesX() const override { return 1; }
  int GetSurfacesY() const override { return 1; }
  void GetUV(int, int, double* u0, double* u1, double* v0, double* v1, double* w, double* h) const override {
    *u0 = *v0 = 0, *u1 = *v1 = 1, *w = *h = 64;
  }
  int GetBuffer(unsigned char**, unsigned long*, int) override { return -1; }
  int ReleaseBuffer(int) override { return 0; }
  int SetTexture(int i) override {
    if (i == 0) m_device->GetTextureManager()->SetTexture(m_name);
    return 0;
  }

 private:
  CRecordingRenderDevice* m_device;
  TextureName m_name;
};

// The types registry's line-pattern types as these tests see them: one type
// a mask, shared while it is referenced, its texture binding the name
// kPatternTextureBase + the type's number.
constexpr TextureName kPatternTextureBase = 900;

class CFakePatternType : public CLomixLoadable {
 public:
  CFakePatternType(uint32_t mask, CRecordingRenderDevice* device, TextureName name)
      : CLomixLoadable(5), mask(mask), surfaces(device, name) {}
  int Refresh() override { return 0; }
  uint32_t mask;
  int references = 1;
  CBindingSurfaces surfaces;
};

class CFakePatternTypes {
 public:
  explicit CFakePatternTypes(CRecordingRenderDevice* device) {
    SetLinePatternTypes({[this, device](uint32_t mask) -> CLomixLoadable* {
                           ++created;
                           for (auto& t : types)
                             if (t->mask == mask && t->references > 0) return ++t->references, t.get();
                           types.push_back(std::make_unique<CFakePatternType>(
                               mask, device, kPatternTextureBase + TextureName(types.size())));
                           return types.back().get();
                         },
                         [](CLomixLoadable* type) { --static_cast<CFakePatternType*>(type)->references; },
                         [](CLomixLoadable* type) -> ITexelSurfaces* {
                           return &static_cast<CFakePatternType*>(type)->surfaces;
                         }});
  }
  ~CFakePatternTypes() { SetLinePatternTypes({}); }
  int Held() const {
    int n = 0;
    for (const auto& t : types) n += t->references;
    return n;
  }
  std::vector<std::unique_ptr<CFakePatternType>> types;
  int created = 0;
};

// A camera at the origin looking along -z of the engine's frame: 2 pixels a
// metre at 100 m on a 200 x 200 view; the fog far away.
class PrimitiveDraw : public testing::Test {
 protected:
  PrimitiveDraw() {
    gm.InstallPinholeCamera();
    gm.m_NearPlane = 10, gm.m_FarPlane = 1000;
    gm.m_FogStart = 1e7, gm.m_FogEnd = 2e7;
    gm.m_pRenderDevice = &device;
    CPrimitive::m_BlendState = -1;
    CPrimitive::m_TextureWasSet = 0;
  }
  ~PrimitiveDraw() override {
    prims.clear();
    gm.m_pRenderDevice = nullptr;  // the test's own
    ResetGraphicsManagerGlobals();
  }
  CPrimitive* Keep(CPrimitive* p) {
    prims.emplace_back(p);
    return p;
  }
  // A closed square of half-side half at engine depth z (5 vertices).
  CPrimitive* Square(double half, double z) {
    const double v[] = {-half, -half, z, half, -half, z, half, half, z, -half, half, z};
    return Keep(new CPrimitive(4, v, 1));
  }
  CPrimitive* Line(std::vector<double> v, int closed = 0) {
    return Keep(new CPrimitive(int(v.size() / 3), v.data(), closed));
  }
  // The screen-box pass and the draw; the draws recorded.
  std::vector<CRecordingRenderDevice::tCall> Draw(CPrimitive* p, int expected = 1) {
    double nearD = 1e300, farD = 0;
    _RECT box = {};
    p->m_bVisible = p->CalculateScreenBox(MakeFrameContext(&gm), &nearD, &farD, &box);
    device.calls.clear();
    EXPECT_EQ(p->DrawPrimitive(MakeFrameContext(&gm)), expected);
    return device.Draws();
  }
  static double Distance(const tRecordedVertex& a, const tRecordedVertex& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }

  orvtest::CNullGraphicsManager gm;
  CRecordingRenderDevice device;
  CFakePatternTypes patternTypes{&device};
  std::vector<std::unique_ptr<CPrimitive>> prims;
};

TEST_F(PrimitiveDraw, FillModesDrawFillThenOutlineInTheirColours) {
  struct tCase {
    const char* name;
    int fill;
    std::vector<int> types;
  } cases[] = {
      {"outline only", 0, {kLineStrip}},
      {"fill only", 1, {kTriangleFan}},
      {"fill then outline", 2, {kTriangleFan, kLineStrip}},
  };
  for (const tCase& c : cases) {
    CPrimitive* p = Square(20, -100);
    if (c.fill == 1) {  // one colour for fill and outline, as meshes set it
      p->SetOutlineColor(1, 0, 0, 1);
      p->m_nFillMode = 1;
    } else {
      p->SetOutlineColor(0, 0, 1, 1);
    }
    if (c.fill) p->SetFillColor(1, 0, 0, 1);
    ASSERT_EQ(p->m_nFillMode, c.fill) << c.name;
    const auto draws = Draw(p);
    ASSERT_EQ(draws.size(), c.types.size()) << c.name;
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].type, c.types[i]) << c.name;
      EXPECT_FALSE(draws[i].fromL) << c.name << ": projected by the screen-box pass";
      const bool fill = draws[i].type == kTriangleFan;
      // The fan leaves out the closing vertex; the outline keeps it.
      EXPECT_EQ(draws[i].count, fill ? 4 : 5) << c.name;
      EXPECT_EQ(draws[i].vertices[0].colour, fill ? 0xFFFF0000u : 0xFF0000FFu) << c.name;
      // The depth the perspective projection gives at 100 m.
      EXPECT_NEAR(draws[i].vertices[0].z, gm.GetZBufferVal(100), 1e-6) << c.name;
      EXPECT_NEAR(draws[i].vertices[0].x, 100 - 40, 1e-4) << c.name;
    }
    // Drawn again without a new screen-box pass: the depths stay mapped once.
    device.calls.clear();
    EXPECT_EQ(p->DrawPrimitive(MakeFrameContext(&gm)), 1);
    EXPECT_NEAR(device.Draws()[0].vertices[0].z, gm.GetZBufferVal(100), 1e-6) << c.name;
  }
}

TEST_F(PrimitiveDraw, CrossesPointsAndHiddenPrimitives) {
  const double at[] = {0, 0, -100};
  CPrimitive* cross = Keep(new CPrimitive(at, 1));
  auto draws = Draw(cross);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, kLineList);
  CPrimitive* point = Keep(new CPrimitive(at, 0));
  draws = Draw(point);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, kPointList);
  CPrimitive* hidden = Square(20, -100);
  hidden->Show(0);
  EXPECT_TRUE(Draw(hidden).empty());
}

TEST_F(PrimitiveDraw, APrimitiveCrossingTheCameraPlaneDrawsFrom3DVertices) {
  CPrimitive* p = Line({-10, 0, -100, -10, 0, 50});
  const auto draws = Draw(p);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draws[0].fromL);
  // Camera-relative, the engine's z turned into the device's.
  EXPECT_FLOAT_EQ(draws[0].vertices[0].z, 100);
  EXPECT_FLOAT_EQ(draws[0].vertices[1].z, -50);
}

TEST_F(PrimitiveDraw, WideLinesAreRibbonsOfTheirWidth) {
  struct tCase {
    const char* name;
    double width;
    int closed;
    // The ribbon's cross direction (unit), device frame.
    double across[3];
  } cases[] = {
      {"horizontal ribbon", 2, 0, {0, 0, 1}},
      {"closed horizontal ribbon", 2, 1, {0, 0, 1}},
      {"ribbon facing the camera", -2, 0, {0, 1, 0}},
  };
  for (const tCase& c : cases) {
    CPrimitive* p = c.closed ? Line({-30, 0, -100, 30, 0, -100, 30, 0, -160}, 1) : Line({-30, 0, -100, 30, 0, -100});
    const int n = p->m_nVertices;
    p->SetLineWidth(c.width);
    const auto draws = Draw(p);
    ASSERT_EQ(draws.size(), 1u) << c.name;
    EXPECT_EQ(draws[0].type, kTriangleStrip) << c.name;
    EXPECT_EQ(draws[0].start, n) << c.name;
    EXPECT_EQ(draws[0].count, 4 * n - 4 + (c.closed ? 2 : 0)) << c.name;
    EXPECT_TRUE(draws[0].fromL) << c.name;
    const auto& v = draws[0].vertices;
    // The first segment's corners: 2 m apart across the segment.
    EXPECT_NEAR(Distance(v[0], v[1]), 2, 1e-4) << c.name;
    EXPECT_NEAR(Distance(v[2], v[3]), 2, 1e-4) << c.name;
    const double dx = v[1].x - v[0].x, dy = v[1].y - v[0].y, dz = v[1].z - v[0].z;
    EXPECT_NEAR(std::fabs(dx * c.across[0] + dy * c.across[1] + dz * c.across[2]), 2, 1e-3) << c.name;
    if (c.closed) {  // the strip closes on the first corners
      EXPECT_FLOAT_EQ(v.back().x, v[1].x) << c.name;
      EXPECT_FLOAT_EQ(v.back().z, v[1].z) << c.name;
    }
    for (const tRecordedVertex& corner : v) EXPECT_EQ(corner.colour, 0xFFFFFFFFu) << c.name;
  }
}

TEST_F(PrimitiveDraw, ADashedLineStepsOneMaskBitAPixel) {
  // Segments of 20 m: 40 pixels at 100 m (judged by the bounding sphere) and
  // 80 at 50 m (projected vertex by vertex).
  struct tCase {
    double depth, pixels;
  } cases[] = {{100, 40}, {50, 80}};
  for (const tCase& c : cases) {
    CPrimitive* p = Line({-20, 0, -c.depth, 0, 0, -c.depth, 20, 0, -c.depth});
    p->SetLinePattern(LS_MEDIUM_DASH);
    const auto draws = Draw(p);
    ASSERT_EQ(draws.size(), 1u);
    const auto& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    // Backwards through the pattern texture, a pixel a mask bit.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(v[size_t(i)].u, (1 - i * c.pixels) / 32, 1e-5) << c.depth << " m, vertex " << i;
    // The device hears of the blend once, when it changes.
    EXPECT_EQ(device.CallsNamed("SetTexBlendModulateAlpha").size(), &c == cases ? 1u : 0u);
  }
  // Both lines share the registry's one type of the mask, and bind its texture.
  ASSERT_EQ(patternTypes.types.size(), 1u);
  EXPECT_EQ(patternTypes.types[0]->references, 2);
  const auto bound = device.CallsNamed("SetTexture");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(TextureName(bound[0].value), kPatternTextureBase);
  CPrimitive* p = prims.back().get();
  // Removing the pattern gives its type back and binds nothing more.
  p->SetLinePattern(LS_SOLID);
  EXPECT_EQ(p->m_pLinePattern, nullptr);
  EXPECT_EQ(patternTypes.Held(), 1);
  Draw(p);
  EXPECT_TRUE(device.CallsNamed("SetTexture").empty());
  EXPECT_EQ(device.CallsNamed("SetNoTexture").size(), 1u);
}

// The registry's pattern texture shows bit 0 in column 0 and bit 32 - k in
// column k: read backwards, the pixel k along a line shows bit k.
TEST(PatternTextureU, ReadsTheRegistrysTextureBackwardsOneBitAPixel) {
  for (const uint32_t mask : {0x12345678u, 0x0000FFFEu, LS_DASH_DOT_DOT_DASH}) {
    for (int k = 0; k < 96; ++k) {
      const double u = PatternTextureU(k + 0.5);
      const int column = ((static_cast<int>(std::floor(u * 32)) % 32) + 32) % 32;
      EXPECT_EQ(LinePatternColumnSet(mask, column), (mask >> (k % 32) & 1u) != 0) << std::hex << mask << std::dec << ", pixel " << k;
    }
  }
}

// A primitive takes a pattern type when given a mask and gives it back when
// the mask changes, goes or the primitive does; without the registry's
// types a pattern has no texture and its outline is drawn solid.
TEST_F(PrimitiveDraw, APatternTakesTheRegistrysTypeAndGivesItBack) {
  CPrimitive* p = Line({-20, 0, -100, 20, 0, -100});
  p->SetLinePattern(LS_SMALL_DASH);
  ASSERT_NE(p->m_pLinePattern, nullptr);
  ASSERT_EQ(patternTypes.types.size(), 1u);
  EXPECT_EQ(p->m_pLinePattern->type, patternTypes.types[0].get());
  EXPECT_EQ(p->m_pLinePattern->texture, &patternTypes.types[0]->surfaces);
  p->SetLinePattern(LS_LARGE_DASH);
  ASSERT_EQ(patternTypes.types.size(), 2u);
  EXPECT_EQ(patternTypes.types[0]->references, 0);
  EXPECT_EQ(patternTypes.Held(), 1);
  prims.clear();
  EXPECT_EQ(patternTypes.Held(), 0);

  SetLinePatternTypes({});
  CPrimitive* solid = Line({-20, 0, -100, 20, 0, -100});
  solid->SetLinePattern(LS_SMALL_DASH);
  ASSERT_NE(solid->m_pLinePattern, nullptr);
  EXPECT_EQ(solid->m_pLinePattern->type, nullptr);
  const auto draws = Draw(solid);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(device.CallsNamed("SetTexture").empty());
}

TEST_F(PrimitiveDraw, DashSegmentLengthsAreMetresOnEveryWorld) {
  // Two segments: 3-4-5 in metres on a flat world; on the surface engine's
  // lat-long world one degree along the equator at a height, written
  // ground-relative for the second segment (100 m above the terrain).
  const double chord = 2 * std::sin(0.5 * M_PI / 180);
  struct tCase {
    const char* name;
    bool latLong;
    std::vector<double> vertices;
    double first, second;
  } cases[] = {
      {"flat world", false, {0, 0, 0, 3, 4, 0, 3, 4, 12}, 5, 12},
      {"surface world", true, {10, 50, 0, 11, 50, 0, 12, 100 - 8000000.0, 0}, chord * (kEarthRadius + 50),
       std::hypot(kEarthRadius + 100 - (kEarthRadius + 50) * std::cos(M_PI / 180),
                  (kEarthRadius + 50) * std::sin(M_PI / 180))},
  };
  for (const tCase& c : cases) {
    gm.m_LatLongEngine = c.latLong;
    gm.m_PolygonalEngine = !c.latLong;
    CPrimitive* p = Line(c.vertices);
    p->SetLinePattern(LS_SMALL_DASH);
    ASSERT_NE(p->m_pLinePattern, nullptr);
    EXPECT_NEAR(p->m_pLinePattern->lengths[0], c.first, 1e-6) << c.name;
    EXPECT_NEAR(p->m_pLinePattern->lengths[1], c.second, 1e-6) << c.name;
  }
}

TEST_F(PrimitiveDraw, TheFadeHalvesAlphaHalfwayAndDrawsNothingBeyond) {
  struct tCase {
    const char* name;
    double depth;
    size_t draws;
    int alpha;
  } cases[] = {
      {"before the fade", 80, 1, 255},
      {"halfway through the fade", 92.5, 1, 127},
      {"beyond the maximum", 101, 0, 0},
  };
  for (const tCase& c : cases) {
    CPrimitive* p = Square(5, -c.depth);
    p->SetFade(-1, 100);
    const auto draws = Draw(p);
    ASSERT_EQ(draws.size(), c.draws) << c.name;
    if (c.draws) {
      EXPECT_NEAR(int(draws[0].vertices[0].colour >> 24), c.alpha, 1) << c.name;
    }
  }
}

// The draw colours with the frame's graphics manager, not the process's:
// its fog fades the fill and its see-through terrain turns a black-and-white
// primitive white (alpha scaled by its opacity), whatever the process's
// manager says.
TEST_F(PrimitiveDraw, TheFramesGraphicsManagerFadesAndWhitens) {
  orvtest::CNullGraphicsManager frameGm;
  frameGm.InstallPinholeCamera();
  gm.InstallPinholeCamera();  // the process's manager again
  ASSERT_EQ(g_pGraphicsManager, &gm);
  frameGm.m_NearPlane = 10, frameGm.m_FarPlane = 1000;
  frameGm.m_pRenderDevice = &device;
  frameGm.m_Opacity = 128;
  struct tCase {
    const char* name;
    int frameSeeThrough, processSeeThrough;
    double frameFogStart, frameFogEnd;
    uint32_t colour;  // of the fill's vertices
  } cases[] = {
      {"the frame's see-through", 1, 0, 1e7, 2e7, 0x7FFFFFFFu},
      {"only the process's see-through", 0, 1, 1e7, 2e7, 0xFFFF0000u},
      {"the frame's fog halfway", 0, 0, 50, 150, 0x7FFF0000u},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    frameGm.m_SeeThrough = c.frameSeeThrough;
    gm.m_SeeThrough = c.processSeeThrough;
    frameGm.m_FogStart = c.frameFogStart, frameGm.m_FogEnd = c.frameFogEnd;
    CPrimitive* p = Square(5, -100);
    p->SetFillColor(1, 0, 0, 1);
    p->SetFillMode(1);
    p->SetParam(p->GetParam() | kParamBlackAndWhite);
    const tFrameContext frame = MakeFrameContext(&frameGm);
    double nearD = 1e300, farD = 0;
    _RECT box = {};
    p->m_bVisible = p->CalculateScreenBox(frame, &nearD, &farD, &box);
    device.calls.clear();
    ASSERT_EQ(p->DrawPrimitive(frame), 1);
    const auto draws = device.Draws();
    ASSERT_FALSE(draws.empty());
    EXPECT_NEAR(int(draws[0].vertices[0].colour >> 24), int(c.colour >> 24), 1);
    EXPECT_EQ(draws[0].vertices[0].colour & 0xFFFFFFu, c.colour & 0xFFFFFFu);
  }
  frameGm.m_pRenderDevice = nullptr;
  ResetGraphicsManagerGlobals();
  gm.InstallPinholeCamera();
}

TEST_F(PrimitiveDraw, AFailingDrawWritesTheErrorAndStops) {
  CPrimitive* p = Square(20, -100);
  p->SetFillColor(1, 0, 0, 1);
  ASSERT_EQ(p->m_nFillMode, 2);
  device.failing = {"DrawPrimitive"};
  const auto draws = Draw(p, 0);
  EXPECT_EQ(draws.size(), 1u) << "the outline is not drawn after the failed fill";
  EXPECT_NE(g_LomixD3DErrorCode.load(), 0);
  const std::string text = GetLomixD3DError();
  EXPECT_NE(text.find("==>  Could not DrawPrimitive"), std::string::npos) << text;
  device.failing.clear();
  EXPECT_EQ(Draw(p).size(), 2u);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0);
}

class CTextureImage : public IGeoTextureImage {
 public:
  const char* GetFileName() const override { return "quadrants.png"; }
  const char* GetFolderName() const override { return ""; }
  bool IsReady() const override { return true; }
  ITexelSurfaces* GetTexture() override { return surfaces; }
  void GetSize(int* dw, int* dh, int* fw, int* fh) const override { *dw = *dh = *fw = *fh = 64; }
  void Release() override {}
  ITexelSurfaces* surfaces = nullptr;
};

constexpr TextureName kImageTexture = 77;

// Primitives textured with one image, stretched over their outline.
class PrimitiveTextureDraw : public PrimitiveDraw {
 protected:
  PrimitiveTextureDraw() {
    image.surfaces = &surfaces;
    s_image = &image;
    SetGeoTextureImageLoader([](const char*) -> IGeoTextureImage* { return s_image; });
  }
  ~PrimitiveTextureDraw() override {
    prims.clear();  // the records let go of the image
    SetGeoTextureImageLoader(nullptr);
    s_image = nullptr;
  }
  // A textured square; fill mode 1 (the fill alone) or 2 (the outline over it).
  CPrimitive* TexturedSquare(int fill) {
    CPrimitive* p = Square(20, -100);
    p->SetOutlineColor(0, 0, 1, 1);
    p->m_nFillMode = 1;
    p->SetFillColor(1, 0, 0, 1);
    p->m_nFillMode = fill;
    LomixFaceMaterial material;
    material.texture = const_cast<char*>("quadrants.png");
    EXPECT_EQ(p->SetTexture(&material), 0);
    return p;
  }
  // The names of the texture calls and draws, in order.
  std::vector<std::string> TextureOrder() const {
    std::vector<std::string> out;
    for (const auto& c : device.calls) {
      if (c.name == "SetTexture") out.push_back(c.value == kImageTexture ? "image" : "pattern");
      else if (c.name == "SetNoTexture") out.push_back("none");
      else if (c.name.rfind("Draw", 0) == 0) out.push_back(c.type == kTriangleFan ? "fill" : "outline");
    }
    return out;
  }
  // The stretched image's coordinates at the square's corners (the closing
  // vertex repeats the first).
  static constexpr float kCornerUV[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

  static inline CTextureImage* s_image = nullptr;
  CTextureImage image;
  CBindingSurfaces surfaces{&device, kImageTexture};
};

TEST_F(PrimitiveTextureDraw, ATexturedFillBindsItsImageAndDrawsItUntinted) {
  struct tCase {
    const char* name;
    int fill;
    bool blackAndWhite;
    std::vector<std::string> order;
  } cases[] = {
      {"fill only", 1, false, {"image", "fill"}},
      {"fill then an outline without texture", 2, false, {"image", "fill", "none", "outline"}},
      {"a black-and-white object is drawn untextured", 1, true, {"fill"}},
  };
  for (const tCase& c : cases) {
    CPrimitive::m_TextureWasSet = 0;
    CPrimitive* p = TexturedSquare(c.fill);
    gm.m_SeeThrough = c.blackAndWhite;
    if (c.blackAndWhite) p->SetParam(kParamBlackAndWhite);
    const auto draws = Draw(p);
    EXPECT_EQ(TextureOrder(), c.order) << c.name;
    ASSERT_FALSE(draws.empty()) << c.name;
    const auto& fill = draws[0].vertices;
    ASSERT_EQ(fill.size(), 4u) << c.name;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(fill[i].u, kCornerUV[i][0]) << c.name << ", corner " << i;
      EXPECT_FLOAT_EQ(fill[i].v, kCornerUV[i][1]) << c.name << ", corner " << i;
      if (!c.blackAndWhite) {
        EXPECT_EQ(fill[i].colour, 0xFFFFFFFFu) << c.name << ": the texture is not tinted";
      }
    }
    EXPECT_EQ(CPrimitive::m_TextureWasSet, c.fill == 1 && !c.blackAndWhite) << c.name;
  }
}

TEST_F(PrimitiveTextureDraw, TextureStateCarriesFromOnePrimitiveToTheNext) {
  CPrimitive* textured = TexturedSquare(1);
  CPrimitive* plain = Square(20, -100);
  plain->SetOutlineColor(0, 1, 0, 1);
  plain->m_nFillMode = 1;
  plain->SetFillColor(0, 1, 0, 1);
  image.surfaces = nullptr;  // an image whose texture is not made yet binds nothing
  CPrimitive* waiting = TexturedSquare(1);
  image.surfaces = &surfaces;
  device.calls.clear();
  for (CPrimitive* p : {textured, plain, waiting, textured, waiting}) {
    double nearD = 1e300, farD = 0;
    _RECT box = {};
    p->m_bVisible = p->CalculateScreenBox(MakeFrameContext(&gm), &nearD, &farD, &box);
    if (p == waiting) image.surfaces = nullptr;
    ASSERT_EQ(p->DrawPrimitive(MakeFrameContext(&gm)), 1);
    image.surfaces = &surfaces;
  }
  const std::vector<std::string> expected = {"image", "fill", "none", "fill", "fill", "image", "fill", "none", "fill"};
  EXPECT_EQ(TextureOrder(), expected);
}

TEST_F(PrimitiveTextureDraw, ADashedOutlineLeavesTheFillsCoordinatesForTheNextFrame) {
  struct tCase {
    const char* name;
    double width;
  } cases[] = {{"thin dashes over the projected vertices", 0}, {"wide dashes over ribbons", 1.5}};
  for (const tCase& c : cases) {
    CPrimitive* p = TexturedSquare(2);
    p->SetLineWidth(c.width);
    p->SetLinePattern(LS_MEDIUM_DASH);
    for (int frame = 0; frame < 3; ++frame) {
      const auto draws = Draw(p);
      const std::vector<std::string> order = {"image", "fill", "pattern", "outline"};
      EXPECT_EQ(TextureOrder(), order) << c.name;
      ASSERT_EQ(draws.size(), 2u) << c.name;
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(draws[0].vertices[i].u, kCornerUV[i][0]) << c.name << ", frame " << frame << ", corner " << i;
        EXPECT_FLOAT_EQ(draws[0].vertices[i].v, kCornerUV[i][1]) << c.name << ", frame " << frame << ", corner " << i;
      }
      // The outline steps (backwards) through the mask along its length.
      float along = 0;
      for (const tRecordedVertex& v : draws[1].vertices) along = std::max(along, -v.u);
      EXPECT_GT(along, 1.0f) << c.name;
      EXPECT_EQ(draws[1].vertices[0].v, 0.5f) << c.name;  // the middle of the pattern's rows
    }
  }
}

}  // namespace
