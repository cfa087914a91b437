// The graphics services through the engine interface: without an engine
// they refuse or do nothing; on a loaded globe the sky's pictures are
// replaced, kept when the bytes are no picture, removed, and freed once
// (AddressSanitizer and the leak checker watch), and the sky takes the
// bodies' times, scales and map longitude; over a drawn frame a screen
// picture shows each quadrant at its place, half alpha blends half over the
// terrain, and a screen triangle fills the pixels inside it.
#include "engine/api/graphics/LomixGraphics.h"
#include "engine/core/lomix/LomixResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/api/graphics/LomixStreams.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/mpt/StreamPrepare.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/image/PngImage.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyProbes.h"
#include "tests/support/sky/SkyTimes.h"

namespace {

using orvtest::LomixSession;

constexpr int kNoDatabase = 20011;
constexpr int kUnreadable = LOMIX_ERR_LOAD_FAILED;

orvtest::tLomixOptions Options() {
  orvtest::tLomixOptions o;
  o.width = lomixdb::kWidth;
  o.height = lomixdb::kHeight;
  return o;
}

// A side x side picture of four opaque quadrants: red, green at the top,
// blue, yellow at the bottom.
constexpr int kSide = 64;
const Rgba kQuadrants[4] = {{230, 20, 20, 255}, {20, 230, 20, 255}, {20, 20, 230, 255}, {230, 230, 20, 255}};

std::vector<uint8_t> QuadrantPng() {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Rgba c = kQuadrants[(y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0)];
      rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
  return orvtest::EncodeRgbaPng(kSide, kSide, rgba);
}

std::vector<uint8_t> NotAPicture() {
  const char text[] = "these bytes are no picture at all";
  return std::vector<uint8_t>(text, text + sizeof text);
}

TEST(LomixGraphicsTest, WithoutAnEngineTheEntriesRefuseOrDoNothing) {
  std::vector<uint8_t> png = QuadrantPng();
  void* texture = &png;
  EXPECT_EQ(LomixDeleteTexture(nullptr), 20004);
  EXPECT_EQ(LomixRenderTexture(nullptr, nullptr, 0), 20004);
  EXPECT_EQ(LomixCreateTexture(nullptr, 10, nullptr, nullptr, &texture), 20004);
  EXPECT_EQ(texture, &png);
  EXPECT_EQ(LomixHaveGDIPLUS(), 0);

  // The sky needs a loaded database: nothing is made (the leak checker
  // watches).
  EXPECT_EQ(LomixLoadSkyImage(png.data(), int(png.size()), kSkySun), kNoDatabase);
  EXPECT_EQ(LomixRemoveSkyImage(kSkySun), 0);
  EXPECT_EQ(LomixSetSkyTime(kSkySun, 961608000), 0);
  EXPECT_EQ(LomixSetSkyScale(kSkyMoon, 4.0f), 0);
  EXPECT_EQ(LomixSetSkyMapLong(10.0), 0);

  unsigned long total = 7, free = 7;
  EXPECT_EQ(LomixGetAvailableVideoMemory(&total, &free), 40004);
  EXPECT_EQ(total, 7u);
  IAviWriter* writer = reinterpret_cast<IAviWriter*>(&png);
  EXPECT_EQ(LomixGetAviWriter(&writer), 40004);
  tTile* tile = reinterpret_cast<tTile*>(&png);
  EXPECT_EQ(LomixGetRootTile(&tile), 0);
  EXPECT_EQ(tile, nullptr);
  int levels = 7;
  EXPECT_EQ(LomixGetTilesMaxLevels(&levels), 0);
  EXPECT_EQ(levels, 0);
  EXPECT_EQ(LomixResetExposureTime(), 0);

  char name[] = "model.x";
  char* names[] = {name};
  char* out = name;
  EXPECT_EQ(LomixPrepareStreamLOD(2, names, name, name, nullptr, nullptr, 0, 0, 0, 0, &out), -1);
  EXPECT_EQ(LomixPrepareStreamLOD(4, names, name, name, nullptr, nullptr, 0, 0, 0, 0, &out), -1);
  EXPECT_EQ(out, name);
  EXPECT_EQ(LomixLODReleaseBuffer(), -1);
  EXPECT_EQ(LomixPrepareStream(1, name, name, nullptr), 20007);

  // An unknown kind answers 20039 after clearing both stream lists.
  tPrepareStreamParam* lists = GetPrepareStreamParam();
  std::strcpy(lists->pNameList, "left.flt");
  std::strcpy(lists->pNameListAbs, "/left/left.flt");
  *lists->pNameListOff = 9;
  *lists->pNameListOffAbs = 15;
  EXPECT_EQ(LomixPrepareStream(7, name, name, nullptr), 20039);
  EXPECT_EQ(*lists->pNameListOff, 0);
  EXPECT_EQ(*lists->pNameListOffAbs, 0);
  EXPECT_EQ(lists->pNameList[0], '\0');
  EXPECT_EQ(lists->pNameListAbs[0], '\0');
}

TEST(LomixGraphicsTest, SkyPicturesAreReplacedKeptAndFreedOnce) {
  const std::vector<uint8_t> png = QuadrantPng(), junk = NotAPicture();
  auto load = [](std::vector<uint8_t> bytes, tLomixSkyObject kind) {
    return LomixLoadSkyImage(bytes.data(), int(bytes.size()), kind);
  };
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  // Started, but no database: no sky yet.
  EXPECT_EQ(load(png, kSkySun), kNoDatabase);
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  CSkyObj* sky = LomixSky();
  ASSERT_NE(sky, nullptr);

  EXPECT_EQ(load(junk, kSkySun), kUnreadable);
  EXPECT_EQ(sky->GetPlanetImage(kSkySun), nullptr);
  EXPECT_EQ(load(png, kSkyImageCount), 20013);

  ASSERT_EQ(load(png, kSkySun), 0);
  CSkyImage* first = sky->GetPlanetImage(kSkySun);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(load(png, kSkySun), 0);  // the first picture is freed here
  CSkyImage* second = sky->GetPlanetImage(kSkySun);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(load(junk, kSkySun), kUnreadable);
  EXPECT_EQ(sky->GetPlanetImage(kSkySun), second);
  EXPECT_EQ(sky->GetPlanetImage(kSkyMoon), nullptr);

  EXPECT_EQ(LomixRemoveSkyImage(kSkySun), 0);  // freed here, once
  EXPECT_EQ(sky->GetPlanetImage(kSkySun), nullptr);
  EXPECT_EQ(LomixRemoveSkyImage(kSkySun), 0);

  EXPECT_EQ(LomixSetSkyTime(kSkyMoon, 961608000), 0);
  EXPECT_EQ(LomixSetSkyScale(kSkyMoon, 3.5f), 0);
  EXPECT_EQ(LomixSetSkyMapLong(-12.5), 0);
  EXPECT_EQ(sky->GetPlanetTime(kSkyMoon), 961608000);
  EXPECT_EQ(sky->GetPlanetScale(kSkyMoon), 3.5f);
  EXPECT_EQ(sky->GetMapLong(), -12.5);

  // Pictures still set go with the sky's pictures: at the project's close,
  // and at the shut-down.
  ASSERT_EQ(load(png, kSkyMoon), 0);
  ASSERT_EQ(LomixProjectClose(), 0);
  EXPECT_EQ(sky->GetPlanetImage(kSkyMoon), nullptr);
  ASSERT_EQ(load(png, kSkySun), 0);
  ASSERT_EQ(load(png, kSkyFlareFirst), 0);
  // After the unload the sky keeps its pictures until the shut-down frees
  // them with it; no new one is taken without a database.
  ASSERT_EQ(session.Unload(), 0);
  EXPECT_EQ(load(png, kSkySun), kNoDatabase);
  EXPECT_EQ(session.Stop(), 0);
}

// Over the globe at 10 E 50 N, 2 km up, looking west-north-west and a
// little up on a midsummer evening: the sun's picture, loaded through the
// interface, stands where the sky puts the sun.
TEST(LomixGraphicsTest, TheSunsPictureShowsAtTheSunsPlace) {
  setenv("TZ", "UTC", 1);
  tzset();
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  CSkyObj* sky = LomixSky();
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(sky->SetSky(1), 0);
  const orvtest::tSkyPicture disc = orvtest::DiscPicture(64, orvtest::kSunRgb);
  std::vector<uint8_t> png = orvtest::EncodeRgbaPng(disc.side, disc.side, disc.rgba);
  ASSERT_EQ(LomixLoadSkyImage(png.data(), int(png.size()), kSkySun), 0);
  ASSERT_EQ(LomixSetSkyTime(kSkySun, orvtest::MidsummerEvening()), 0);
  ASSERT_EQ(session.DrawComplete(_MPTVIEWPOINT{10, 2000, 50, 10, 75, 0}), 0) << session.Error();
  const orvtest::tSunShot sun = orvtest::SunShotOf(*sky);
  ASSERT_TRUE(sun.depth > 0 && sun.x > sun.radius + 4 && sun.x < session.Width() - sun.radius - 4 &&
              sun.y > sun.radius + 4 && sun.y < session.Height() - sun.radius - 4)
      << "the sun is at " << sun.x << ", " << sun.y << " depth " << sun.depth << " radius " << sun.radius;
  const SwappedFrame frame = session.Frame();
  EXPECT_TRUE(orvtest::SunDrawnAtItsPlace(orvtest::PixelsOf(frame), sun,
                                          orvtest::RgbaOfArgb(0xFF000000u | orvtest::kSunRgb)));
  frame.SaveIfTestFailed();
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
}

// A frame drawn by hand as the engine's frame draws it, with the callback's
// drawing between the scene and the presentation.
template <typename Overlay>
void DrawFrame(const _MPTVIEWPOINT& camera, Overlay overlay) {
  _MPTVIEWPOINT vp = camera;
  ASSERT_EQ(g_pGraphicsManager->MoveInWorld(&vp, nullptr), 0);
  ASSERT_GE(LomixObjects()->RenderScene(nullptr), 0);
  overlay();
  g_pGraphicsManager->ViewRender();
}

_LomixTextureParams At(int left, int top, uint32_t colour) {
  _LomixTextureParams p{};
  p.corners[0] = {float(left), float(top + kSide)};
  p.corners[1] = {float(left), float(top)};
  p.corners[2] = {float(left + kSide), float(top + kSide)};
  p.corners[3] = {float(left + kSide), float(top)};
  p.colour = colour;
  return p;
}

TEST(LomixGraphicsTest, AScreenPictureDrawsOverTheTerrainAndIsDeleted) {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  const _MPTVIEWPOINT camera = lomixdb::FlatNadir({5, 5});
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();

  std::vector<uint8_t> png = QuadrantPng(), junk = NotAPicture();
  void* texture = nullptr;
  EXPECT_EQ(LomixCreateTexture(junk.data(), int(junk.size()), nullptr, nullptr, &texture), kUnreadable);
  EXPECT_EQ(texture, nullptr);
  int width = 0, height = 0;
  ASSERT_EQ(LomixCreateTexture(png.data(), int(png.size()), &width, &height, &texture), 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(width, kSide);
  EXPECT_EQ(height, kSide);

  constexpr int kLeft = 40, kTop = 30;
  DrawFrame(camera, [] {});
  const SwappedFrame terrain = session.Frame();
  std::vector<Rgba> under;  // the terrain under the half-alpha picture's quadrant centres
  for (int q = 0; q < 4; ++q)
    under.push_back(terrain.At(kLeft + 2 * kSide + kSide / 4 + (q % 2) * kSide / 2, kTop + kSide / 4 + (q / 2) * kSide / 2));

  _LomixTextureParams opaque = At(kLeft, kTop, 0xFFFFFFFFu), half = At(kLeft + 2 * kSide, kTop, 0x80FFFFFFu);
  const auto draw = [&](_LomixTextureParams* placement) {
    DrawFrame(camera, [&] {
      EXPECT_EQ(LomixPreRenderTexture(), 0);
      EXPECT_EQ(LomixRenderTexture(texture, placement, 0), 0);
      EXPECT_EQ(LomixRenderTexture(texture, nullptr, 0), 20004);
      EXPECT_EQ(LomixPostRenderTexture(), 0);
    });
  };
  draw(&opaque);
  const SwappedFrame frame = session.Frame();
  for (int q = 0; q < 4; ++q) {
    const int dx = kSide / 4 + (q % 2) * kSide / 2, dy = kSide / 4 + (q / 2) * kSide / 2;
    EXPECT_TRUE(frame.PixelNear(kLeft + dx, kTop + dy, kQuadrants[q], 2)) << "quadrant " << q;
  }
  frame.SaveIfTestFailed();
  draw(&half);
  for (int q = 0; q < 4; ++q) {
    const int dx = kSide / 4 + (q % 2) * kSide / 2, dy = kSide / 4 + (q / 2) * kSide / 2;
    const Rgba below = under[q];
    const auto blend = [](int a, int b) { return uint8_t(std::lround((a * 128 + b * 127) / 255.0)); };
    const Rgba mixed{blend(kQuadrants[q].r, below.r), blend(kQuadrants[q].g, below.g),
                     blend(kQuadrants[q].b, below.b), 255};
    // The colour blends; the frame's own alpha is not part of the picture.
    const Rgba got = session.Frame().At(kLeft + 2 * kSide + dx, kTop + dy);
    EXPECT_NEAR(got.r, mixed.r, 3) << "half alpha, quadrant " << q;
    EXPECT_NEAR(got.g, mixed.g, 3) << "half alpha, quadrant " << q;
    EXPECT_NEAR(got.b, mixed.b, 3) << "half alpha, quadrant " << q;
  }
  session.Frame().SaveIfTestFailed();
  EXPECT_EQ(LomixDeleteTexture(texture), 0);
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
}

// Twice the signed area of (a, b, p): positive on one side of a -> b.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

TEST(LomixGraphicsTest, AScreenTriangleFillsThePixelsInsideIt) {
  LomixSession session(Options());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  const _MPTVIEWPOINT camera = lomixdb::FlatNadir({5, 5});
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();

  _LomixPoint triangle[3] = {{30, 20}, {250, 60}, {90, 200}};
  const Rgba fill{255, 0, 255, 255};
  DrawFrame(camera, [&] {
    EXPECT_EQ(Lomix2DPolygonPreRender(), 0);
    EXPECT_EQ(Lomix2DPolygonRender(3, 0xFFFF00FFul, triangle), 0);
    EXPECT_NE(Lomix2DPolygonRender(0, 0xFFFF00FFul, triangle), 0);
    EXPECT_EQ(Lomix2DPolygonPostRender(), 0);
  });
  const SwappedFrame frame = session.Frame();
  // Brute force: a pixel whose centre lies inside every edge by more than a
  // pixel is filled; one outside an edge by more than a pixel is not.
  int inside = 0, outside = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double nearest = 1e9;
      bool in = true;
      for (int e = 0; e < 3; ++e) {
        const _LomixPoint a = triangle[e], b = triangle[(e + 1) % 3];
        const double d = Edge(a.x, a.y, b.x, b.y, px, py) / std::hypot(b.x - a.x, b.y - a.y);
        // The triangle runs clockwise on the screen (y down): inside is d > 0.
        if (d <= 0) in = false;
        nearest = std::min(nearest, std::fabs(d));
      }
      if (nearest <= 1.0) continue;
      const Rgba got = frame.At(x, y);
      const bool filled = got.r == fill.r && got.g == fill.g && got.b == fill.b;
      if (in) {
        ++inside;
        EXPECT_TRUE(filled) << "pixel " << x << "," << y << " inside the triangle";
      } else {
        ++outside;
        EXPECT_FALSE(filled) << "pixel " << x << "," << y << " outside the triangle";
      }
      if (::testing::Test::HasFailure()) break;
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
  frame.SaveIfTestFailed();
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
}

}  // namespace
