// The globe drawer and the morphing vertex device on the OpenGL world,
// offscreen: the earth model is built on a synthetic cache, and its boxes
// are drawn with terrain textures made from the cache's colours.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/globegl/OpenGLGlobe.h"
#include "engine/render/world/GlbDeviceOpenGL.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/render/terrain/DiscRadii.h"
#include "tests/engine/render/terrain/GlobeFrame.h"
#include "tests/support/terrain/FakeBlockCache.h"

namespace orvtest {
namespace globe_draw_test {
namespace {

constexpr int kW = 320, kH = 240;

// Terrain textures made on first use from the cache's colours (or from a
// colour per cache level), counting the handles asked for.
class CTestTextures : public CTextureManager {
 public:
  explicit CTestTextures(CFakeBlockCache* cache) : m_Cache(cache) {}
  ~CTestTextures() override {
    for (auto& [index, name] : m_Names) glDeleteTextures(1, &name);
  }
  TextureName CreateTexture(int, int, const uint8_t*) override { return 0; }
  void SetTexture(TextureName) override {}
  int ReleaseTexture(TextureName) override { return 0; }
  int ReleaseUnusedTextures(int) override { return 0; }
  TextureName CreateTexture(int, int, const uint8_t*, int, int, int, int) override { return 0; }
  int IsTerrainTexturesEnabled() override { return 1; }
  TextureName GetTexHandle(int index) override {
    ++handles;
    auto it = m_Names.find(index);
    if (it != m_Names.end()) return it->second;
    std::vector<uint8_t> rgb(64 * 64 * 3);
    for (int j = 0; j < 64; ++j) {
      for (int i = 0; i < 64; ++i) {
        const uint32_t c = byLevel ? byLevel(m_Cache->LevelOf(index)) : m_Cache->ColourAt(index, (i + 0.5) / 64, (j + 0.5) / 64);
        uint8_t* p = &rgb[3 * (j * 64 + i)];
        p[0] = c >> 16;
        p[1] = (c >> 8) & 0xFF;
        p[2] = c & 0xFF;
      }
    }
    TextureName name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    m_Names[index] = name;
    return name;
  }

  std::function<uint32_t(int level)> byLevel;
  long handles = 0;

 private:
  CFakeBlockCache* m_Cache;
  std::map<int, TextureName> m_Names;
};

class CTestGlobe : public COpenGLGlobe {
 public:
  CTestGlobe(CGraphicsManager* gm, CTextureManager* textures) : COpenGLGlobe(gm, 32, 0), m_Textures(textures) {}
  CTextureManager* GetTextureManager() override { return m_Textures; }

 private:
  CTextureManager* m_Textures;
};

// The world, the model on a synthetic cache, the morphing device and the
// globe drawer.
class GlobeScene {
 public:
  GlobeScene(CFakeBlockCache c, bool globe) : gl(kW, kH), cache(std::move(c)), textures(&cache) {
    ResetGlbModelState();
    EXPECT_EQ(gl.Start(), 0);
    gl.world.m_PolygonalEngine = 1;
    gl.world.m_LatLongEngine = globe ? 1 : 0;
    // The opening's rule: left-handed when the database's y runs up the
    // map (y1 > y2); the terrain engine hands the flag to the model.
    gl.world.m_LeftHanded = globe ? 0 : !cache.southward;
    gl.world.m_FocalScaleX = kW;
    gl.world.m_FocalScaleY = 1 / gl.world.m_Field;
    gl.world.m_FogEndDistance = 1e9;
    gl.world.SetGlbVertexDevice(new GlbDevice_OpenGLMorph);
    delete gl.world.m_pTerrainGM;
    globeDrawer = new CTestGlobe(&gl.world, &textures);
    gl.world.m_pTerrainGM = globeDrawer;
    model = std::make_unique<CGlbEarthModel>(&cache, &gl.world, globe ? 1 : 0);
    model->SetViewport(kW, kH);
    model->SetZoom(static_cast<float>(1 / gl.world.m_Field));
    model->SetLeftHanded(gl.world.m_LeftHanded);
  }
  ~GlobeScene() {
    model.reset();
    CRectMesh::m_Device = nullptr;
  }

  // Builds the model for the viewpoint; before runs between the build and
  // the drawing.
  SwappedFrame Render(const _MPTVIEWPOINT& vp, const std::function<void()>& before = {}) {
    gl.Begin();
    BuildGlobeModel(gl.world, *model, vp);
    if (before) before();
    globeDrawer->CreateModel(model->GetCameraPositionMeter(), model->GetGlbInfo());
    globeDrawer->DrawPrimitive();
    return gl.End();
  }

  std::vector<GlbBox*> Drawn() const {
    std::vector<GlbBox*> out;
    for (GlbBox* head : GlbModelState().renderList)
      for (GlbBox* b = head; b; b = b->next) out.push_back(b);
    return out;
  }

  OpenGLWorldFixture gl;
  CFakeBlockCache cache;
  CTestTextures textures;
  CTestGlobe* globeDrawer;
  std::unique_ptr<CGlbEarthModel> model;
};

_MPTVIEWPOINT View(double x, double height, double y, double pitch, double yaw = 0) {
  return _MPTVIEWPOINT{x, height, y, pitch, yaw, 0};
}

// 565-exact colours of the map's quadrants: north-west, north-east,
// south-east, south-west.
constexpr uint32_t kQuadrant[4] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FC00};

CFakeBlockCache Quadrants() {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, 16384, 16384);
  c.colour = [](double x, double y) {
    const bool east = x >= 8192, south = y >= 8192;
    return kQuadrant[south ? (east ? 2 : 3) : (east ? 1 : 0)];
  };
  return c;
}

Rgba ToRgba(uint32_t c) { return Rgba{uint8_t(c >> 16), uint8_t((c >> 8) & 0xFF), uint8_t(c & 0xFF), 255}; }

// The quadrant colour of the map point under a pixel, from the model.
uint32_t ColourUnder(GlobeScene& s, double px, double py) {
  double pixel[2] = {px, py}, out[3];
  EXPECT_EQ(s.model->ScreenToWorld(pixel, out), 0);
  return s.cache.colour(out[0], s.cache.FromTop(out[2]));
}

TEST(GlobeDraw, OverheadQuadrantsShowAtTheirCornersAndTurnWithTheYaw) {
  GlobeScene s(Quadrants(), false);
  const int probes[4][2] = {{kW / 4, kH / 4}, {3 * kW / 4, kH / 4}, {3 * kW / 4, 3 * kH / 4}, {kW / 4, 3 * kH / 4}};
  const SwappedFrame frame = s.Render(View(8192, 8000, 8192, -90));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(frame.PixelNear(probes[k][0], probes[k][1], ToRgba(kQuadrant[k]), 2)) << k;
  frame.SaveIfTestFailed();
  // A frame reads the port's last swap: keep the pixels before drawing again.
  std::vector<Rgba> first;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) first.push_back(frame.At(x, y));
  const SwappedFrame again = s.Render(View(8192, 8000, 8192, -90));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba a = first[y * kW + x], b = again.At(x, y);
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
    }
  const SwappedFrame turned = s.Render(View(8192, 8000, 8192, -90, 90));
  int shift = -1;
  for (int k = 0; k < 4; ++k) {
    const uint32_t want = ColourUnder(s, probes[k][0], probes[k][1]);
    EXPECT_TRUE(turned.PixelNear(probes[k][0], probes[k][1], ToRgba(want), 2)) << k;
    for (int j = 0; j < 4; ++j)
      if (want == kQuadrant[j] && k == 0) shift = (j + 4) % 4;
  }
  EXPECT_TRUE(shift == 1 || shift == 3) << shift;  // a quarter turn either way
  turned.SaveIfTestFailed();
}

// A map whose y runs north (left-handed) and one whose y runs south
// (right-handed) are both drawn as the map shows them: at yaw 0 north is up
// and east right, and a camera over a quadrant's map position sees that
// quadrant.
TEST(GlobeDraw, AFlatMapIsDrawnNorthUpWhicheverWayItsYRuns) {
  for (const bool southward : {false, true}) {
    SCOPED_TRACE(southward ? "y runs south" : "y runs north");
    CFakeBlockCache map = Quadrants();
    map.southward = southward;
    GlobeScene s(std::move(map), false);
    const int probes[4][2] = {{kW / 4, kH / 4}, {3 * kW / 4, kH / 4}, {3 * kW / 4, 3 * kH / 4}, {kW / 4, 3 * kH / 4}};
    const SwappedFrame frame = s.Render(View(8192, 8000, s.cache.FromTop(8192), -90));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(frame.PixelNear(probes[k][0], probes[k][1], ToRgba(kQuadrant[k]), 2)) << k;
    frame.SaveIfTestFailed();
    // The centre of each quadrant, from the top-left corner.
    const double centres[4][2] = {{4096, 4096}, {12288, 4096}, {12288, 12288}, {4096, 12288}};
    for (int k = 0; k < 4; ++k) {
      const SwappedFrame over = s.Render(View(centres[k][0], 3000, s.cache.FromTop(centres[k][1]), -90));
      EXPECT_TRUE(over.PixelNear(kW / 2, kH / 2, ToRgba(kQuadrant[k]), 2)) << k;
    }
  }
}

TEST(GlobeDraw, GlobeDiscHasTheRadiusOfTheSilhouette) {
  CFakeBlockCache c = CFakeBlockCache::Globe(6);
  c.colour = [](double, double) { return 0xF8FCF8u; };
  GlobeScene s(std::move(c), true);
  const double h = 2e7;
  const SwappedFrame frame = s.Render(View(0, h, 0, -90));
  frame.SaveIfTestFailed();
  const double want = kW / s.gl.world.m_Field * std::tan(std::asin(kEarthRadius / (kEarthRadius + h)));
  const Rgba clear = frame.At(1, 1);
  orvtest::ExpectDiscRadius(frame, kW, kH, clear, want);
  // Outside the disc is the clear colour.
  EXPECT_TRUE(frame.RectNear(0, 0, 20, 20, clear));
}

// Boxes coloured by the parity of their cache level: the parent's texture
// is the other colour.
constexpr uint32_t kEven = 0xF80000, kOdd = 0x0000F8;

TEST(GlobeDraw, MorphingDeviceFadesTheParentTextureOverABox) {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, 16384, 16384);
  GlobeScene s(std::move(c), false);
  s.textures.byLevel = [](int level) { return level % 2 ? kOdd : kEven; };
  const _MPTVIEWPOINT vp = View(8000.5, 1500, 7000.5, -90);
  auto set = [&](float fade, float morph) {
    return [&s, fade, morph] {
      for (GlbBox* b : s.Drawn()) {
        b->mesh.m_Fade = fade;
        b->mesh.m_Morph = morph;
      }
    };
  };
  SwappedFrame own = s.Render(vp, set(0.5f, 0.5f));
  s.model->GetHeight(8000.5, 7000.5);
  const GlbBox* centre = GlbModelState().insideBox;
  ASSERT_TRUE(centre && centre->Level() >= 1);
  const int cacheLevel = 6 - centre->Level();
  const uint32_t ownColour = cacheLevel % 2 ? kOdd : kEven, parentColour = cacheLevel % 2 ? kEven : kOdd;
  EXPECT_TRUE(own.PixelNear(kW / 2, kH / 2, ToRgba(ownColour), 2));
  const SwappedFrame covered = s.Render(vp, set(0.0f, 0.5f));
  EXPECT_TRUE(covered.PixelNear(kW / 2, kH / 2, ToRgba(parentColour), 2));
  covered.SaveIfTestFailed();
}

// Meshes built with the plain device's 24-byte vertices and drawn by the
// morphing device, with no rebuild in between (a device change that no
// refresh followed): the morphing device reads the layout each mesh
// recorded and draws the same picture the plain device does.
TEST(GlobeDraw, MorphingDeviceDrawsWithTheLayoutTheMeshRecorded) {
  GlobeScene s(Quadrants(), false);
  const _MPTVIEWPOINT vp = View(8192, 8000, 8192, -90, 30);
  auto settled = [&s] {
    for (GlbBox* b : s.Drawn()) b->mesh.m_Fade = b->mesh.m_Morph = 1;
  };
  s.gl.world.SetGlbVertexDevice(new GlbDevice_OpenGL);
  s.Render(vp, settled);
  // A frame reads the port's last swap: keep the pixels before drawing again.
  const SwappedFrame plainFrame = s.Render(vp, settled);
  std::vector<Rgba> plain;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) plain.push_back(plainFrame.At(x, y));
  EXPECT_FALSE(plainFrame.RectNear(0, 0, kW - 1, kH - 1, plain[0])) << "the map is drawn";
  const SwappedFrame morph = s.Render(vp, [&] {
    settled();
    s.gl.world.SetGlbVertexDevice(new GlbDevice_OpenGLMorph);
    ASSERT_FALSE(s.Drawn().empty());
    for (GlbBox* b : s.Drawn()) ASSERT_EQ(b->mesh.m_VertexSize, GlbDevice_OpenGL::kVertexSize);
  });
  int differ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differ += !morph.PixelNear(x, y, plain[y * kW + x], 0);
  EXPECT_EQ(differ, 0);
  morph.SaveIfTestFailed();
}

TEST(GlobeDraw, ALevelZeroBoxIsDrawnInOnePass) {
  // Only the coarsest blocks: level-0 boxes are drawn.
  CFakeBlockCache c = Quadrants();
  c.finestServed = 6;
  GlobeScene s(std::move(c), false);
  long expected = 0;
  s.Render(View(8192, 3000, 0, -20), [&] {
    for (GlbBox* b : s.Drawn()) {
      b->mesh.m_Fade = 0;  // the parent's pass is due wherever there is one
      expected += b->Level() == 0 ? 1 : 2;
    }
    s.textures.handles = 0;
  });
  EXPECT_EQ(s.textures.handles, expected);
  int levelZero = 0;
  for (GlbBox* b : s.Drawn()) levelZero += b->Level() == 0;
  EXPECT_GT(levelZero, 0);
}

TEST(GlobeDraw, EmptyRenderListsDrawNothingAndKeepTheModelView) {
  GlobeScene s(Quadrants(), false);
  GlbInfo empty;
  GlbBox* lists[kGlbLevels] = {};
  empty.renderLists = lists;
  s.gl.Begin();
  _MPTVIEWPOINT vp = View(8192, 8000, 8192, -90);
  s.gl.world.MoveInWorld(&vp, nullptr);
  float before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  s.globeDrawer->CreateModel(s.model->GetCameraPositionMeter(), &empty);
  s.globeDrawer->DrawPrimitive();
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
  const SwappedFrame frame = s.gl.End();
  EXPECT_TRUE(frame.RectNear(0, 0, kW - 1, kH - 1, frame.At(0, 0)));
}

// The triangle-list switch sets the mode of DrawElements; the boxes are
// drawn as triangles either way.
TEST(GlobeDraw, TriangleListOffLeavesTheBoxesFilled) {
  GlobeScene s(Quadrants(), false);
  const _MPTVIEWPOINT vp = View(8192, 8000, 8192, -90);
  s.globeDrawer->SetTriangleList(0);
  EXPECT_EQ(s.globeDrawer->PrimitiveMode(), GL_LINES);
  const SwappedFrame off = s.Render(vp);
  EXPECT_TRUE(off.PixelNear(kW / 4, kH / 4, ToRgba(kQuadrant[0]), 2));
  s.globeDrawer->SetTriangleList(1);
  EXPECT_EQ(s.globeDrawer->PrimitiveMode(), GL_TRIANGLES);
  const SwappedFrame on = s.Render(vp);
  EXPECT_TRUE(on.PixelNear(kW / 4, kH / 4, ToRgba(kQuadrant[0]), 2));
}

}  // namespace
}  // namespace globe_draw_test
}  // namespace orvtest
