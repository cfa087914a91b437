// Pictures that join: overhead views drawn by mptview over points where four
// blocks meet, on a globe and on a flat map made from the demo's earth
// picture and from a test pattern whose waves and lines cross every block
// border, at heights where the source's finest level is drawn magnified and
// where blocks enlarged past it are drawn. Two checks on every view:
//
// - Seams: a border between blocks that does not join shows as one image
//   column (or row) that differs from its neighbour much more than the
//   columns around it do (the rule and its threshold: tools/mpt/mptpicture/PictureChecks.h).
// - The whole frame: for every pixel, the source image's colour where the
//   pixel's ray meets the globe (a sphere of the earth model's radius) or
//   the flat map, bilinear in the source between pixel centres. The mean
//   absolute difference per channel stays within that view's own bound (what
//   it measures now and a small margin, so that a view growing worse is
//   caught), and the mean signed difference within one level of zero: the
//   picture is neither darker nor brighter than its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptpicture/PictureChecks.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptcat/MptCat.h"
#include "tools/mpt/mptview/MptView.h"
#include "tools/mpt/scene/SceneReader.h"
#include "tools/mpt/mptscene/MptScene.h"

namespace mpt_view_seam_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kFocal = std::max(kW, kH);  // the projection spreads its field of one over the larger side
// The mean absolute difference per channel (red, green, blue), of 255, that
// one view may reach: the codec's error at the builder's default quality and
// the resampling's as each view measures them now, plus kMargin.
struct tBound {
  double rgb[3];
};
constexpr double kMargin = 0.3;
// The seam rule's floor in a view that stretches a source pixel over many
// screen pixels: one level per channel from one line to the next, and a half.
constexpr double kGradientFloor = 3.5;
// A view's camera height and its bounds over the two pictures.
struct tViewBounds {
  double height;
  tBound earth, pattern;
};
constexpr const char* kEarth = "/usr/share/xplanet/images/earth.jpg";
// The flat maps: the picture over 8192 m by 4096 m (a 2048 x 1024 picture in
// pixels of 4 m, blocks of 256 m), in four levels, as the demo builds its own.
constexpr double kFlatWidthM = 8192, kFlatHeightM = 4096;
constexpr int kFlatLevels = 4;

// A test pattern of 2048 x 1024: slow colour waves whose periods are no
// multiple of a block, crossed by thin dark diagonal lines.
mpt::CRgbImage Pattern() {
  return orvtest::PaintImage(2048, 1024, [](int x, int y, uint8_t* p) {
    const double r = 128 + 80 * std::sin(2 * kPi * (x + y) / 150.0);
    const double g = 128 + 80 * std::sin(2 * kPi * (x - 2 * y) / 230.0);
    const double b = 128 + 80 * std::cos(2 * kPi * (x / 310.0 + y / 170.0));
    const double dark = (x + 2 * y) % 90 < 3 ? 0.4 : 1.0;
    p[0] = uint8_t(r * dark), p[1] = uint8_t(g * dark), p[2] = uint8_t(b * dark);
  });
}

struct tSource {
  const char* name;  // of the picture
  mpt::CRgbImage image;
  std::string globe, flat;  // its databases
};

// The picture's globe and flat map at the builder's default quality, built
// once per test run.
bool MakeDatabases(tSource* s, const orvtest::TempDir& dir, std::string* error) {
  const std::string globe = std::string(s->name) + "-globe.mpt", flat = std::string(s->name) + "-flat.mpt";
  const auto make = [s, &globe, &flat](const std::string& folder, std::string* e) {
    mpt::tBuildOptions options;
    options.placement.globe = true;
    options.placement.levels = 4;
    mpt::tBuildReport report;
    if (mpt::BuildDatabase(s->image, nullptr, options, folder + "/" + globe, &report, e) != 0) return false;
    options.placement = mpt::tPlacement();
    options.placement.widthM = kFlatWidthM;
    options.placement.heightM = kFlatHeightM;
    options.placement.levels = kFlatLevels;
    return mpt::BuildDatabase(s->image, nullptr, options, folder + "/" + flat, &report, e) == 0;
  };
  s->globe = dir.file(globe);
  s->flat = dir.file(flat);
  return orvtest::BuildOnce(std::string("mptview-seams-") + s->name, {{globe, s->globe}, {flat, s->flat}}, make,
                            error);
}

// The source's colour at picture position (u, v) in pixels, bilinear between
// pixel centres and clamped at the picture's edges; u wraps on a globe.
double Bilinear(const mpt::CRgbImage& im, double u, double v, int c, bool wrap) {
  u -= 0.5, v -= 0.5;
  const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
  const double fu = u - u0, fv = v - v0;
  auto at = [&](int x, int y) {
    x = wrap ? ((x % im.width) + im.width) % im.width : std::clamp(x, 0, im.width - 1);
    y = std::clamp(y, 0, im.height - 1);
    return double(im.rgb[(size_t(y) * size_t(im.width) + size_t(x)) * 3 + size_t(c)]);
  };
  const double top = at(u0, v0) + (at(u0 + 1, v0) - at(u0, v0)) * fu;
  const double bottom = at(u0, v0 + 1) + (at(u0 + 1, v0 + 1) - at(u0, v0 + 1)) * fu;
  return top + (bottom - top) * fv;
}

// Where the ray of pixel (px, py) of an overhead view meets the globe, as
// picture position; false when it misses.
bool GlobeHit(const _MPTVIEWPOINT& c, const mpt::CRgbImage& im, int px, int py, double* u, double* v) {
  double p[3];
  if (!orvtest::OverheadRayHit(c, kW, kH, px, py, kEarthRadius, p)) return false;
  const double hitLon = std::atan2(p[1], p[0]) * 180 / kPi;
  const double hitLat = std::asin(std::clamp(p[2] / kEarthRadius, -1.0, 1.0)) * 180 / kPi;
  *u = (hitLon + 180) / 360 * im.width;
  *v = (90 - hitLat) / 180 * im.height;
  return true;
}

// The same for a flat map at height 0: picture position of the pixel.
void FlatHit(const _MPTVIEWPOINT& c, const mpt::CRgbImage& im, int px, int py, double* u, double* v) {
  const double scale = kFocal / c.height;  // pixels per metre
  const double x = c.x + (px + 0.5 - kW / 2.0) / scale, y = c.y - (py + 0.5 - kH / 2.0) / scale;
  *u = x / kFlatWidthM * im.width;
  *v = -y / kFlatHeightM * im.height;
}

struct tFrameMatch {
  double meanAbs[3] = {0, 0, 0}, meanSigned[3] = {0, 0, 0};
  int pixels = 0;
};

tFrameMatch CompareFrame(const mptview::tView& view, const mpt::CRgbImage& im, bool globe) {
  tFrameMatch m;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      double u = 0, v = 0;
      if (globe) {
        if (!GlobeHit(view.camera, im, px, py, &u, &v)) continue;
      } else {
        FlatHit(view.camera, im, px, py, &u, &v);
        if (u < 0 || v < 0 || u > im.width || v > im.height) continue;
      }
      ++m.pixels;
      for (int c = 0; c < 3; ++c) {
        const double d = view.rgb[(size_t(py) * kW + size_t(px)) * 3 + size_t(c)] - Bilinear(im, u, v, c, globe);
        m.meanAbs[c] += std::fabs(d);
        m.meanSigned[c] += d;
      }
    }
  for (int c = 0; c < 3; ++c) m.meanAbs[c] /= std::max(m.pixels, 1), m.meanSigned[c] /= std::max(m.pixels, 1);
  return m;
}

mptview::tView Draw(const std::string& name, const _MPTVIEWPOINT& camera) {
  mptview::tView v = orvtest::DrawFromCamera(name, kW, kH, camera);
  EXPECT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
  return v;
}

// Checks both rules on one view; the measures go to the test's output.
void CheckView(const tSource& s, bool globe, const _MPTVIEWPOINT& camera, const std::string& tag,
               const tBound& measured, double seamFloor = mptpicture::kSeamFloor) {
  SCOPED_TRACE(tag);
  const mptview::tView v = Draw(globe ? s.globe : s.flat, camera);
  if (v.rgb.size() != size_t(kW) * kH * 3) return;
  const mptpicture::tSeam seam = mptpicture::FindSeam(v.rgb, kW, kH, 0, 0, kW, kH, seamFloor);
  EXPECT_TRUE(seam.Holds()) << (seam.column ? "column " : "row ") << seam.at << ": D " << seam.d << " against "
                            << seam.reference << " around it";
  const tFrameMatch m = CompareFrame(v, s.image, globe);
  EXPECT_GT(m.pixels, kW * kH / 2);
  std::printf("%s: mean difference per channel %.2f %.2f %.2f (signed %+.2f %+.2f %+.2f)\n", tag.c_str(),
              m.meanAbs[0], m.meanAbs[1], m.meanAbs[2], m.meanSigned[0], m.meanSigned[1], m.meanSigned[2]);
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(m.meanAbs[c], measured.rgb[c] + kMargin) << "channel " << c;
    EXPECT_LE(std::fabs(m.meanSigned[c]), 1.0) << "channel " << c;
  }
  orvtest::SaveViewPictureIfTestFailed(v, tag);
}

class PicturesJoin : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    source.name = GetParam();
    std::string error;
    if (std::string(source.name) == "earth") {
      if (!mpt::LoadImageFile(kEarth, &source.image, &error)) GTEST_SKIP() << "no earth picture: " << error;
    } else {
      source.image = Pattern();
    }
    ASSERT_TRUE(MakeDatabases(&source, dir, &error)) << error;
  }
  bool Earth() const { return std::string(source.name) == "earth"; }
  orvtest::TempDir dir;
  tSource source;
};

// Over 11.25 E 45 N (northern Italy), where four blocks of every level meet:
// from 3,000 km the finest level is drawn, from 1,000 km and 300 km blocks
// enlarged past it.
//
// The drawn surface is the sphere of the earth model's radius: a globe drawn
// some kilometres above it is magnified (by 7 % from 300 km for 20 km), and
// on the earth picture's coast that misregistration alone moves the signed
// mean by 3 levels.
TEST_P(PicturesJoin, GlobeOverheadWhereFourBlocksMeet) {
  const tViewBounds views[] = {{3e6, {{2.2, 1.6, 4.7}}, {{2.2, 1.5, 2.6}}},
                               {1e6, {{2.1, 1.7, 4.9}}, {{2.4, 1.6, 2.6}}},
                               {3e5, {{4.1, 2.6, 6.9}}, {{1.4, 1.3, 1.9}}}};
  for (const tViewBounds& v : views)
    CheckView(source, true, _MPTVIEWPOINT{11.25, v.height, 45, -90, 0, 0},
              "globe-" + std::to_string(int(v.height / 1000)) + "km", Earth() ? v.earth : v.pattern);
}

// Over (4352, -1024) m, where four blocks of every level meet: from 1,500 m
// the finest level is drawn, from 500 m and 150 m enlarged blocks.
TEST_P(PicturesJoin, FlatOverheadWhereFourBlocksMeet) {
  const tViewBounds views[] = {{1500, {{2.0, 1.5, 3.8}}, {{2.2, 1.5, 2.5}}},
                               {500, {{2.0, 1.4, 4.2}}, {{2.2, 1.5, 2.8}}},
                               {150, {{2.8, 2.2, 6.0}}, {{1.9, 1.5, 2.5}}}};
  for (const tViewBounds& v : views) {
    // From 150 m a source pixel of 4 m spans 17 screen pixels: a smooth
    // stretch of 8-bit texels steps by one level per channel every few
    // rows, which the seam rule takes with its floor for such gradients.
    const double floor = v.height < 200 ? kGradientFloor : mptpicture::kSeamFloor;
    CheckView(source, false, _MPTVIEWPOINT{4352, v.height, -1024, -90, 0, 0},
              "flat-" + std::to_string(int(v.height)) + "m", Earth() ? v.earth : v.pattern, floor);
  }
}

// Beside a hole cut out of the terrain (the demo's scene: 10.8 to 11.6 E,
// 48.9 to 49.35 N, seen from 250 km over 10 E 49.7 N), the ground the hole
// cuts is drawn finer than the database's finest level, from blocks enlarged
// from clean copies of it, whose edges are not joined. Where two source
// blocks meet under them (11.25 E, above the hole) the ground runs on: the
// blocks each side are cut across the border into the other source's
// texels instead of repeating their own source's edge, which drew a soft
// seam there.
TEST_P(PicturesJoin, GlobeBesideAHoleWhereTwoSourcesMeet) {
  // The pattern's waves meet smoothly at that border whatever the cut; the
  // earth picture's ground shows the step.
  if (!Earth()) GTEST_SKIP() << "the earth picture shows this border";
  // The picture's globe in the builder's own number of levels, as the demo
  // builds its globe (the hole's ground is then drawn six levels below the
  // finest).
  const std::string globe = std::string(source.name) + "-globe-levels.mpt";
  std::string error;
  ASSERT_TRUE(orvtest::BuildOnce(
      std::string("mptview-seams-levels-") + source.name, {{globe, dir.file(globe)}},
      [this, &globe](const std::string& folder, std::string* e) {
        mpt::tBuildOptions options;
        options.placement.globe = true;
        mpt::tBuildReport report;
        return mpt::BuildDatabase(source.image, nullptr, options, folder + "/" + globe, &report, e) == 0;
      },
      &error))
      << error;
  std::vector<mptscene::tSceneObject> objects;
  mptscene::tSceneError problem;
  ASSERT_TRUE(mptscene::ParseScene("hole 10.8,0,48.9  11.6,0,48.9  11.6,0,49.35  10.8,0,49.35\n", &objects, &problem))
      << problem.message;
  std::vector<mptscene::tPlacedObject> placed;
  // Six levels made below the finest one, as mptscene makes them for
  // shapes painted on the ground.
  mptview::tOptions o = orvtest::ViewOptions(dir.file(globe), kW, kH);
  o.hasCamera = true;
  o.camera = _MPTVIEWPOINT{10, 250000, 49.7, -90, 0, 0};
  o.imagineDepth = 6;
  mptview::tView v;
  ASSERT_EQ(mptview::DrawView(o, &v, &error, {}, mptscene::SceneObjects(objects, "hole.scene", &placed)), 0) << error;
  ASSERT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
  // The ground east of the view's middle and above the hole (at x 470 to
  // 620, from y 338 down).
  const mptpicture::tSoftSeam seam = mptpicture::FindSoftSeam(v.rgb, kW, kH, 420, 0, 640, 330);
  EXPECT_TRUE(seam.Holds()) << (seam.column ? "column " : "row ") << seam.at << " from " << seam.from << " to "
                            << seam.to << ": " << seam.d << " against " << seam.reference;
  orvtest::SaveViewPictureIfTestFailed(v, std::string("hole-") + source.name);
}

// The crack rule on drawn lines: a dotted, slanted line of the background
// colour through a plain surface is found; a plain surface, a smooth
// gradient, a short speck, a wide band and a streak whose colour changes
// along it are not cracks.
TEST(PictureChecks, ACrackIsAThinRunOfPixelsUnlikeBothNeighbours) {
  constexpr int w = 64, h = 48;
  const auto picture = [](auto paint) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
        p[0] = 0, p[1] = 0, p[2] = 80;
        paint(x, y, p);
      }
    return rgb;
  };
  const auto grey = [](uint8_t* p) { p[0] = p[1] = p[2] = 31; };
  const struct {
    const char* what;
    std::vector<uint8_t> rgb;
    bool crack;
  } rows[] = {
      {"plain", picture([](int, int, uint8_t*) {}), false},
      {"gradient", picture([](int x, int, uint8_t* p) { p[1] = uint8_t(4 * x); }), false},
      {"dotted slanted line",
       picture([&](int x, int y, uint8_t* p) {
         if (y >= 10 && y < 40 && y % 7 != 0 && x == 20 + y / 10) grey(p);
       }),
       true},
      {"a row line", picture([&](int x, int y, uint8_t* p) {
         if (y == 30 && x >= 5 && x < 30) grey(p);
       }),
       true},
      {"a speck", picture([&](int x, int y, uint8_t* p) {
         if (x == 30 && y >= 10 && y < 14) grey(p);
       }),
       false},
      {"a band", picture([&](int x, int, uint8_t* p) {
         if (x >= 30 && x < 34) grey(p);
       }),
       false},
      // A thin streak of the ground (ice, a river) that changes colour along
      // its length, where a crack shows the one background colour.
      {"a streak of changing colour", picture([&](int x, int y, uint8_t* p) {
         if (y == 30 && x >= 5 && x < 30) p[0] = p[1] = p[2] = uint8_t(20 + 9 * (x - 5));
       }),
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const mptpicture::tCrack crack = mptpicture::FindCrack(row.rgb, w, h, 0, 0, w, h);
    EXPECT_EQ(!crack.Holds(), row.crack) << crack.length;
  }
}

// The soft-seam rule on drawn terrain: smooth ground whose colour steps by
// 18 levels at one column (or row) along a long run of it, as two blocks
// drawn from textures that do not join, is found at that line, along two
// thirds of the picture as along a quarter of it; the ground alone, the same
// step along only 40 lines, and a high-contrast coast that winds across the
// ground are not soft seams.
TEST(PictureChecks, ASoftSeamIsAStepAlongALongRunOfSmoothGround) {
  constexpr int w = 640, h = 480;
  // step(x, y): the seam's or the coast's change of green (red takes half).
  const auto picture = [](auto step) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
        const double ground = 15 * std::sin(x / 61.0) * std::cos(y / 83.0);
        const double s = step(x, y);
        p[0] = uint8_t(70 + ground + 0.5 * s), p[1] = uint8_t(90 + ground + s), p[2] = uint8_t(30 + 0.5 * ground);
      }
    return rgb;
  };
  // 12 levels of green from the line `at` on, along [from, to), fading in
  // and out over 10 pixels at the ends (no sharp edge across them).
  const auto step = [](int across, int along, int at, int from, int to) {
    return across < at ? 0.0 : 12.0 * std::clamp(std::min(along - from, to - along) / 10.0, 0.0, 1.0);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> rgb;
    int at;  // the line found, or -1
    bool column;
  } cases[] = {
      {"smooth ground", picture([](int, int) { return 0.0; }), -1, true},
      {"a step down two thirds", picture([&](int x, int y) { return step(x, y, 549, -10, 330); }), 549, true},
      {"a step down a quarter", picture([&](int x, int y) { return step(x, y, 97, 190, 330); }), 97, true},
      {"a step across two thirds", picture([&](int x, int y) { return step(y, x, 250, -10, 430); }), 250, false},
      {"a step down 40 rows", picture([&](int x, int y) { return step(x, y, 549, 100, 140); }), -1, true},
      {"a winding coast", picture([](int x, int y) { return x < 300 + 60 * std::sin(y / 40.0) ? 0.0 : -60.0; }), -1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const mptpicture::tSoftSeam soft = mptpicture::FindSoftSeam(c.rgb, w, h, 0, 0, w, h);
    if (c.at < 0) {
      EXPECT_TRUE(soft.Holds()) << (soft.column ? "column " : "row ") << soft.at << ": " << soft.d << " against "
                                << soft.reference;
      continue;
    }
    ASSERT_FALSE(soft.Holds());
    EXPECT_EQ(soft.column, c.column);
    EXPECT_EQ(soft.at, c.at);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PicturesJoin, ::testing::Values("earth", "pattern"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The drawing's own share of a view's difference from its source: the drawn
// frame against the database's decoded finest level, streamed as the engine
// streams it and resampled along each pixel's ray as the source is above.
// The codec's loss drops out, and what is left is the drawing alone: the
// texture's filtering, the texels' placement and depth, and the frame's
// rounding to 8 bits (about 0.23 per channel of it). On the earth picture
// the whole difference is mostly the format's: from 3,000 km its halved
// colour resolution alone, drawn without loss, costs 0.89 / 0.66 / 2.42
// (blue magnifies the chroma's error 1.772 times), the codec at the
// builder's quality brings that to 2.07 / 1.45 / 4.58, and the drawing adds
// the rest. A drawing fault that the codec's larger error would hide in the
// whole-frame bound shows here: texels a quarter texel off measure 1.5 to
// 2.5 per channel, nearest texels instead of bilinear 3.0.
TEST(PicturesDrawing, GlobeOverheadDrawsItsDecodedTexels) {
  tSource s{"earth", {}, {}, {}};
  std::string error;
  if (!mpt::LoadImageFile(kEarth, &s.image, &error)) GTEST_SKIP() << "no earth picture: " << error;
  orvtest::TempDir dir;
  ASSERT_TRUE(MakeDatabases(&s, dir, &error)) << error;
  constexpr double kDrawMargin = 0.15;
  const struct {
    double height;
    tBound measured;
  } views[] = {{3e6, {{0.49, 0.47, 0.56}}}, {1e6, {{0.66, 0.64, 0.73}}}};
  for (const auto& view : views) {
    const std::string tag = "globe-" + std::to_string(int(view.height / 1000)) + "km";
    SCOPED_TRACE(tag);
    const _MPTVIEWPOINT camera{11.25, view.height, 45, -90, 0, 0};
    const mptview::tView v = Draw(s.globe, camera);
    if (v.rgb.size() != size_t(kW) * kH * 3) continue;
    mptcat::tOptions options;
    options.name = s.globe;
    options.hasAt = true;
    options.atX = camera.x;
    options.atY = camera.y;
    options.out = "unused.png";
    mptcat::tView decoded;
    ASSERT_EQ(mptcat::StreamView(options, &decoded, &error), 0) << error;
    // Four levels over a picture of 2048 pixels round: the finest level's
    // pixels are the picture's.
    ASSERT_EQ(decoded.level, 3);
    ASSERT_TRUE(decoded.x0 >= 0 && decoded.y0 >= 0 && decoded.x1 <= s.image.width && decoded.y1 <= s.image.height);
    mpt::CRgbImage texels = s.image;
    const int w = decoded.x1 - decoded.x0;
    for (int y = decoded.y0; y < decoded.y1; ++y)
      std::copy_n(&decoded.rgb[size_t(y - decoded.y0) * size_t(w) * 3], size_t(w) * 3,
                  &texels.rgb[(size_t(y) * size_t(texels.width) + size_t(decoded.x0)) * 3]);
    // Every ray meets the globe inside the decoded part.
    int outside = 0;
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px) {
        double u = 0, t = 0;
        if (GlobeHit(camera, texels, px, py, &u, &t))
          outside += u < decoded.x0 + 1 || u > decoded.x1 - 1 || t < decoded.y0 + 1 || t > decoded.y1 - 1;
      }
    ASSERT_EQ(outside, 0);
    const tFrameMatch m = CompareFrame(v, texels, true);
    EXPECT_GT(m.pixels, kW * kH / 2);
    std::printf("%s: against its decoded texels %.2f %.2f %.2f (signed %+.2f %+.2f %+.2f)\n", tag.c_str(),
                m.meanAbs[0], m.meanAbs[1], m.meanAbs[2], m.meanSigned[0], m.meanSigned[1], m.meanSigned[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(m.meanAbs[c], view.measured.rgb[c] + kDrawMargin) << "channel " << c;
      EXPECT_LE(std::fabs(m.meanSigned[c]), 0.1) << "channel " << c;
    }
  }
}

// Where a sharp edge of the source lands in an overhead view of the globe:
// a grey picture bright south-east of a corner (column kEdgeU, row kEdgeV,
// off every block border), drawn straight down over the corner. Along a row
// well south of the corner the picture crosses mid-grey where the rays meet
// the edge's longitude, and along a column well east of it where they meet
// its latitude; either crossing that lies off by more than a small part of a
// source texel misplaces the whole picture.
TEST(PicturesPlacement, GlobeEdgesLieWhereTheirRaysMeetThem) {
  constexpr int kEdgeU = 1088 + 37, kEdgeV = 256 + 21;
  const mpt::CRgbImage image = orvtest::PaintImage(2048, 1024, [](int x, int y, uint8_t* p) {
    p[0] = p[1] = p[2] = x >= kEdgeU && y >= kEdgeV ? 170 : 50;
  });
  orvtest::TempDir dir;
  for (const int quality : {89, 100}) {
    const std::string path = dir.file("edge-" + std::to_string(quality) + ".mpt");
    mpt::tBuildOptions options;
    options.placement.globe = true;
    options.placement.levels = 4;
    options.quality = quality;
    mpt::tBuildReport report;
    std::string error;
    ASSERT_EQ(mpt::BuildDatabase(image, nullptr, options, path, &report, &error), 0) << error;
    const double lon = kEdgeU * 360.0 / 2048 - 180, lat = 90 - kEdgeV * 180.0 / 1024;
    for (const double height : {3e6, 1e6, 3e5}) {
      const std::string tag = "q" + std::to_string(quality) + "-" + std::to_string(int(height / 1000)) + "km";
      SCOPED_TRACE(tag);
      const _MPTVIEWPOINT camera{lon, height, lat, -90, 0, 0};
      const mptview::tView v = Draw(path, camera);
      if (v.rgb.size() != size_t(kW) * kH * 3) continue;
      // Where value(k), 0 on the dark side and 1 on the bright one, crosses a
      // half along a row (across) or a column of pixels, in pixels.
      const auto crossing = [&](bool across, auto value) {
        const int n = across ? kW : kH;
        for (int k = 0; k + 1 < n; ++k) {
          const double a = value(k), b = value(k + 1);
          if ((a - 0.5) * (b - 0.5) <= 0 && a != b) return k + 0.5 + (0.5 - a) / (b - a);
        }
        return -1.0;
      };
      // Position in source pixels per screen pixel along the line.
      const auto sourceAt = [&](bool across, int line, double k) {
        double u0 = 0, w0 = 0, u1 = 0, w1 = 0;
        const int kk = int(std::floor(k));
        GlobeHit(camera, image, across ? kk : line, across ? line : kk, &u0, &w0);
        GlobeHit(camera, image, across ? kk + 1 : line, across ? line : kk + 1, &u1, &w1);
        const double f = k - kk;
        return across ? u0 + (u1 - u0) * f : w0 + (w1 - w0) * f;
      };
      for (const bool across : {true, false}) {
        const int line = across ? kH / 2 + 60 : kW / 2 + 80;
        const double drawn = crossing(across, [&](int k) {
          const size_t at = across ? size_t(line) * kW + size_t(k) : size_t(k) * kW + size_t(line);
          return (v.rgb[at * 3 + 1] - 50.0) / 120.0;
        });
        ASSERT_GE(drawn, 0) << "no edge along " << (across ? "row " : "column ") << line;
        // The pixel centre k + 0.5 stands for picture position sourceAt(k).
        const double where = sourceAt(across, line, drawn - 0.5);
        const double off = where - (across ? kEdgeU : kEdgeV);
        std::printf("%s %s: edge drawn %.3f source pixels %s of its place\n", tag.c_str(),
                    across ? "longitude" : "latitude", std::fabs(off),
                    across ? (off > 0 ? "east" : "west") : (off > 0 ? "south" : "north"));
        EXPECT_LE(std::fabs(off), 0.06) << (across ? "longitude" : "latitude");
      }
    }
  }
}

}  // namespace
}  // namespace mpt_view_seam_test
