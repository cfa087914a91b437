// mptview as a user runs it, and its pictures checked against the image the
// databases were built from: cells of one 565-exact colour on a height ramp
// (ViewDbs.h). Probes sit at the pixels where the analytic projection puts a
// cell's centre, well inside the cell; the globe's disc and horizon are
// checked against their analytic sizes. Every frame must leave no OpenGL
// error, two runs give the same picture, and the same database through our
// streaming server on loopback gives exactly the local picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/streaming/mpt/Header.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mptserve/TestServers.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptserve/MptServeHandler.h"
#include "tools/mpt/mptview/MptView.h"

namespace mpt_view_test {
namespace {

using orvtest::tRgb;

using viewdbs::kCell;

constexpr int kW = 640, kH = 480;
constexpr double kZ = std::max(kW, kH);  // the projection spreads its field of one over the larger side
constexpr int kTolerance = 2;            // per channel

std::string Db(const char* name) { return viewdbs::Folder() + "/" + name; }

bool Same(tRgb a, tRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

tRgb CellAt(double u, double v) {
  uint8_t c[3];
  orvtest::CellColour(int(u), int(v), kCell, c);
  return tRgb{c[0], c[1], c[2]};
}

mptview::tView Draw(const std::string& name, const _MPTVIEWPOINT* camera, bool stream = false) {
  mptview::tOptions o = orvtest::ViewOptions(name, kW, kH);
  o.stream = stream;
  if (camera != nullptr) {
    o.hasCamera = true;
    o.camera = *camera;
  }
  mptview::tView v;
  std::string error;
  EXPECT_EQ(mptview::DrawView(o, &v, &error), 0) << error;
  EXPECT_EQ(v.glError, 0u);
  EXPECT_EQ(v.width, kW);
  EXPECT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
  return v;
}

// ---- The flat map from overhead ----

// Every cell whose centre the nadir projection puts inside the view, at
// least 4 pixels from its edges, shows its colour there. The ground under
// the centre is the ramp's height, which brings it closer to the camera.
// The map is width x height pixels of one metre. Looking straight down, yaw
// (counter-clockwise from above) and roll (counter-clockwise seen from
// behind the camera, that is from above) both turn the picture clockwise.
int CheckFlatCells(const mptview::tView& v, int tolerance, int width = viewdbs::kFlatSide,
                   int height = viewdbs::kFlatSide) {
  const _MPTVIEWPOINT& c = v.camera;
  int probes = 0;
  for (int j = 0; j < height / kCell; ++j)
    for (int i = 0; i < width / kCell; ++i) {
      const double u = (i + 0.5) * kCell, w = (j + 0.5) * kCell;  // image pixels
      const double x = u, y = -w;                                  // metres east and north
      const double ground =
          viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (u - 0.5) / (width - 1);
      const double scale = kZ / (c.height - ground);
      const double turn = (c.yaw + c.roll) * kPi / 180;
      const double ex = (x - c.x) * scale, sy = -(y - c.y) * scale;  // pixels right and down, north up
      const double px = kW / 2.0 + ex * std::cos(turn) - sy * std::sin(turn);
      const double py = kH / 2.0 + ex * std::sin(turn) + sy * std::cos(turn);
      if (px < 4 || py < 4 || px > kW - 5 || py > kH - 5) continue;
      ++probes;
      const tRgb got = orvtest::ViewPixel(v, int(px), int(py)), want = CellAt(u, w);
      EXPECT_NEAR(got.r, want.r, tolerance) << "cell " << i << "," << j << " at pixel " << px << "," << py;
      EXPECT_NEAR(got.g, want.g, tolerance) << "cell " << i << "," << j << " at pixel " << px << "," << py;
      EXPECT_NEAR(got.b, want.b, tolerance) << "cell " << i << "," << j << " at pixel " << px << "," << py;
    }
  return probes;
}

TEST(MptViewFlat, OverheadShowsEveryCellAtItsNadirPixel) {
  const mptview::tView v = Draw(Db(viewdbs::kFlatName), nullptr);
  EXPECT_EQ(v.resolutionPercent, 100);
  EXPECT_GT(v.boxes, 0);
  EXPECT_FALSE(v.globe);
  EXPECT_GT(CheckFlatCells(v, kTolerance), 100);
  orvtest::SaveViewPictureIfTestFailed(v, "overhead");
}

TEST(MptViewFlat, LowCameraOffCentreShowsItsCells) {
  const _MPTVIEWPOINT camera{700, 900, -300, -90, 0, 0};
  const mptview::tView v = Draw(Db(viewdbs::kFlatName), &camera);
  EXPECT_GT(CheckFlatCells(v, kTolerance), 40);
  orvtest::SaveViewPictureIfTestFailed(v, "low");
}

// Yaw 90 looks west: the map's west is at the top of the picture. Negative
// yaw turns the other way, and positive roll turns the picture clockwise as
// positive yaw does when the camera looks straight down (a wrong sign of
// either turns the second view by 65 degrees, not -25).
TEST(MptViewFlat, YawAndRollTurnTheViewAsTheHelpSays) {
  const struct {
    double yaw, roll;
  } cases[] = {{90, 0}, {-45, 20}};
  for (const auto& t : cases) {
    SCOPED_TRACE("yaw " + std::to_string(t.yaw) + " roll " + std::to_string(t.roll));
    const _MPTVIEWPOINT camera{500, 1600, -520, -90, t.yaw, t.roll};
    const mptview::tView v = Draw(Db(viewdbs::kFlatName), &camera);
    EXPECT_GT(CheckFlatCells(v, kTolerance), 100);
    orvtest::SaveViewPictureIfTestFailed(v, "turned");
  }
}

TEST(MptViewFlat, StreamedFramesCompleteTheSameView) {
  const mptview::tView v = Draw(Db(viewdbs::kFlatName), nullptr, true);
  EXPECT_EQ(v.resolutionPercent, 100);
  EXPECT_GE(v.frames, 1);
  EXPECT_GT(CheckFlatCells(v, kTolerance), 100);
  orvtest::SaveViewPictureIfTestFailed(v, "streamed");
}

// The demo's flat map has a 2:1 extent in four levels: the coarsest level's
// one block holds data in its upper half, and the default view also looks at
// the empty half below, which no read can fill. The view completes, in one
// data-from-disk frame and in streamed frames, with every cell in place and
// nothing drawn beyond the data: the rows below the map's south edge show
// what the rows above its north edge (outside the map) show.
TEST(MptViewFlat, AViewOverAPartlyEmptyCoarsestBlockCompletes) {
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "streamed frames" : "a data-from-disk frame");
    const mptview::tView v = Draw(Db(viewdbs::kWideName), nullptr, stream);
    EXPECT_EQ(v.resolutionPercent, 100);
    EXPECT_GT(CheckFlatCells(v, kTolerance, viewdbs::kWideWidth, viewdbs::kWideHeight), 100);
    const _MPTVIEWPOINT& c = v.camera;
    // The south edge's lowest pixel, where the ramp is highest.
    const double south = kH / 2.0 + (c.y + viewdbs::kWideHeight) * kZ / (c.height - viewdbs::kRampHigh);
    ASSERT_LT(south, kH - 20) << "the view must show the empty half";
    const tRgb outside = orvtest::ViewPixel(v, kW / 2, 2);
    for (int y = int(south) + 4; y < kH; y += 4)
      for (int x = 4; x < kW - 4; x += 16) ASSERT_TRUE(Same(orvtest::ViewPixel(v, x, y), outside)) << x << "," << y;
    orvtest::SaveViewPictureIfTestFailed(v, stream ? "streamed" : "disk");
  }
}

// The demo's earth picture (when installed) on a flat map of 8192 m by
// 4096 m in pixels of 4 m (four levels, as the demo builds it), drawn from
// overhead: where the picture is smooth around a probe, the pixel shows the
// picture's colour there within 24 per channel, after the lossy codec at
// the builder's default quality.
TEST(MptViewEarth, FlatOverheadShowsThePictureWithinTheCodecsError) {
  const char* const earth = "/usr/share/xplanet/images/earth.jpg";
  mpt::CRgbImage image;
  std::string error;
  if (!mpt::LoadImageFile(earth, &image, &error)) GTEST_SKIP() << "no earth picture: " << error;
  orvtest::TempDir dir;
  mpt::tBuildOptions options;
  options.placement.widthM = 8192;
  options.placement.heightM = 4096;
  options.placement.levels = 4;
  mpt::tBuildReport report;
  ASSERT_EQ(mpt::BuildDatabase(image, nullptr, options, dir.file("earth-flat.mpt"), &report, &error), 0) << error;
  const _MPTVIEWPOINT camera{4324, 1500, -910, -90, 0, 0};
  const mptview::tView v = Draw(dir.file("earth-flat.mpt"), &camera);
  const double metresPerPixel = 8192.0 / image.width, scale = kZ / camera.height;
  auto source = [&](int x, int y, int c) { return int(image.rgb[(size_t(y) * image.width + x) * 3 + c]); };
  int probes = 0;
  for (int py = 12; py < kH - 12; py += 24)
    for (int px = 12; px < kW - 12; px += 24) {
      const double x = camera.x + (px + 0.5 - kW / 2.0) / scale, y = camera.y - (py + 0.5 - kH / 2.0) / scale;
      const int u = int(x / metresPerPixel), w = int(-y / metresPerPixel);
      if (u < 3 || w < 3 || u >= image.width - 3 || w >= image.height - 3) continue;
      bool smooth = true;
      for (int c = 0; c < 3 && smooth; ++c) {
        int lo = 255, hi = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) {
            lo = std::min(lo, source(u + dx, w + dy, c));
            hi = std::max(hi, source(u + dx, w + dy, c));
          }
        smooth = hi - lo <= 16;
      }
      if (!smooth) continue;
      ++probes;
      const tRgb got = orvtest::ViewPixel(v, px, py);
      EXPECT_NEAR(got.r, source(u, w, 0), 24) << px << "," << py;
      EXPECT_NEAR(got.g, source(u, w, 1), 24) << px << "," << py;
      EXPECT_NEAR(got.b, source(u, w, 2), 24) << px << "," << py;
    }
  EXPECT_GT(probes, 50);
  orvtest::SaveViewPictureIfTestFailed(v, "earth");
}

// ---- The globe ----

TEST(MptViewGlobe, NadirShowsTheImagePixelUnderTheCamera) {
  const double step = 360.0 / (viewdbs::kGlobeWidth / kCell);  // degrees of a cell
  const struct {
    int i, j;  // the cell: column from 180 W, row from the north pole
  } cells[] = {{17, 3}, {5, 9}, {28, 6}, {16, 8}, {10, 1}, {30, 14}};
  for (const auto& cell : cells) {
    const double lon = -180 + (cell.i + 0.5) * step, lat = 90 - (cell.j + 0.5) * step;
    SCOPED_TRACE(testing::Message() << "longitude " << lon << ", latitude " << lat);
    const _MPTVIEWPOINT camera{lon, 3e6, lat, -90, 0, 0};
    const mptview::tView v = Draw(Db(viewdbs::kGlobeName), &camera);
    EXPECT_TRUE(v.globe);
    const double u = (lon + 180) / 360 * viewdbs::kGlobeWidth, w = (90 - lat) / 180 * viewdbs::kGlobeHeight;
    const tRgb want = CellAt(u, w);
    for (const auto& d : {std::pair{0, 0}, {-20, 0}, {20, 0}, {0, -20}, {0, 20}}) {
      const tRgb got = orvtest::ViewPixel(v, kW / 2 + d.first, kH / 2 + d.second);
      EXPECT_NEAR(got.r, want.r, kTolerance) << d.first << "," << d.second;
      EXPECT_NEAR(got.g, want.g, kTolerance) << d.first << "," << d.second;
      EXPECT_NEAR(got.b, want.b, kTolerance) << d.first << "," << d.second;
    }
    orvtest::SaveViewPictureIfTestFailed(v, "nadir");
  }
}

// From 2e7 m the whole disc shows, of the radius of the silhouette: its
// edge is where the tangent rays from the camera touch the sphere.
TEST(MptViewGlobe, WholeDiscHasTheRadiusOfTheSilhouette) {
  const mptview::tView v = Draw(Db(viewdbs::kGlobeName), nullptr);
  ASSERT_DOUBLE_EQ(v.camera.height, 2e7);
  const double want = kZ * std::tan(std::asin(kEarthRadius / (kEarthRadius + v.camera.height)));
  const tRgb clear = orvtest::ViewPixel(v, 0, 0);
  double sum = 0;
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * kPi * k / 16;
    double r = 0;
    while (r < kW && !Same(orvtest::ViewPixel(v, int(kW / 2 + (r + 0.5) * std::cos(a)), int(kH / 2 + (r + 0.5) * std::sin(a))),
                           clear))
      r += 1;
    EXPECT_NEAR(r, want, 4) << "direction " << k;
    sum += r;
  }
  EXPECT_NEAR(sum / 16, want, 2);
  orvtest::SaveViewPictureIfTestFailed(v, "disc");
}

// Looking 20 degrees down from 300 km, the horizon lies where the rays
// grazing the sphere meet the view: terrain below, the clear colour above.
TEST(MptViewGlobe, ObliqueViewShowsTerrainBelowTheHorizonAndClearAbove) {
  const double h = 3e5, pitch = -20;
  const _MPTVIEWPOINT camera{16.875, h, 30, pitch, 0, 0};
  const mptview::tView v = Draw(Db(viewdbs::kGlobeName), &camera);
  const double dip = std::acos(kEarthRadius / (kEarthRadius + h));
  const double horizon = kH / 2.0 + kZ * std::tan(dip + pitch * kPi / 180);
  ASSERT_GT(horizon, 20);
  const tRgb clear = orvtest::ViewPixel(v, 0, 0);
  for (int x : {kW / 2 - 10, kW / 2, kW / 2 + 10}) {
    for (int y = 0; y < horizon - 3; ++y) ASSERT_TRUE(Same(orvtest::ViewPixel(v, x, y), clear)) << x << "," << y;
    for (int y = int(horizon) + 4; y < kH; ++y) ASSERT_FALSE(Same(orvtest::ViewPixel(v, x, y), clear)) << x << "," << y;
  }
  orvtest::SaveViewPictureIfTestFailed(v, "oblique");
}

// ---- Repeatability and the server ----

TEST(MptViewRuns, TwoRunsGiveTheSamePicture) {
  const _MPTVIEWPOINT flat{300, 600, -600, -45, 30, 0};
  const _MPTVIEWPOINT globe{16.875, 3e5, 30, -20, 0, 0};
  for (const auto& [name, camera] : {std::pair{viewdbs::kFlatName, flat}, {viewdbs::kGlobeName, globe}}) {
    SCOPED_TRACE(name);
    const mptview::tView first = Draw(Db(name), &camera);
    const mptview::tView second = Draw(Db(name), &camera);
    EXPECT_TRUE(first.rgb == second.rgb);
    orvtest::SaveViewPictureIfTestFailed(first, "first");
    orvtest::SaveViewPictureIfTestFailed(second, "second");
  }
}

// Views drawn one after another in one session (redrawFrom) give the
// pictures that runs of their own give: nothing of an earlier view's boxes,
// caches or levels carries over into the next. A camera the view cannot
// draw is refused there as a run refuses it, and the session draws on.
TEST(MptViewRuns, ViewsDrawnInOneSessionAreThePicturesOfRunsOfTheirOwn) {
  const std::vector<_MPTVIEWPOINT> flat{{300, 600, -600, -45, 30, 0}, {700, 900, -300, -90, 0, 0},
                                        {500, 1600, -520, -60, 200, 0}};
  const std::vector<_MPTVIEWPOINT> globe{{16.875, 3e6, 30, -90, 0, 0}, {16.875, 3e5, 30, -20, 0, 0},
                                         {10, 5e4, 40, -30, 135, 0}};
  for (const auto& run : {std::pair{viewdbs::kFlatName, flat}, {viewdbs::kGlobeName, globe}}) {
    const char* name = run.first;
    const std::vector<_MPTVIEWPOINT>& cameras = run.second;
    SCOPED_TRACE(name);
    std::vector<std::vector<uint8_t>> inSession(cameras.size());
    orvtest::DrawFromCameras(Db(name), kW, kH, cameras, [&](size_t i, const mptview::tView& v) {
      EXPECT_EQ(v.camera.yaw, cameras[i].yaw);
      EXPECT_EQ(v.resolutionPercent, 100);
      inSession[i] = v.rgb;
    });
    for (size_t i = 1; i < cameras.size(); ++i) {
      SCOPED_TRACE("camera " + std::to_string(i));
      const mptview::tView fresh = Draw(Db(name), &cameras[i]);
      EXPECT_TRUE(inSession[i] == fresh.rgb);
      if (inSession[i] != fresh.rgb) {
        mptview::tView drawn = fresh;
        drawn.rgb = inSession[i];
        orvtest::SaveViewPicture(drawn, "in-session-" + std::to_string(i));
        orvtest::SaveViewPicture(fresh, "fresh-" + std::to_string(i));
      }
    }
  }
  // A latitude off the globe: refused with its reason, and the next view
  // drawn as before.
  mptview::tOptions o = orvtest::ViewOptions(Db(viewdbs::kGlobeName), kW, kH);
  o.hasCamera = true;
  o.camera = globe[0];
  mptview::tView v;
  std::string error;
  EXPECT_EQ(mptview::DrawView(o, &v, &error, [&](CGraphicsManager*, CLomixObjectsManager*, const mptview::tView& view) {
              std::string problem;
              EXPECT_EQ(view.redrawFrom(_MPTVIEWPOINT{16.875, 3e5, 100, -20, 0, 0}, &problem), 2);
              EXPECT_NE(problem.find("latitude of 100"), std::string::npos) << problem;
              EXPECT_EQ(view.redrawFrom(globe[1], &problem), 0) << problem;
              EXPECT_EQ(view.resolutionPercent, 100);
            }),
            0)
      << error;
}

// The same database streamed through our server, drawn from the same camera.
void ExpectServedPictureIsLocal(const char* name, const _MPTVIEWPOINT& camera) {
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string hostPort = servers.Start().HostPort();
  const mptview::tView local = Draw(Db(name), &camera);
  // Both forms of a server name: the old one and the "quorr://" one.
  for (const std::string& served_name : {name + ("@" + hostPort), "quorr://" + hostPort + "/" + name}) {
    SCOPED_TRACE(served_name);
    const mptview::tView served = Draw(served_name, &camera);
    EXPECT_EQ(served.resolutionPercent, 100);
    EXPECT_TRUE(local.rgb == served.rgb);
    orvtest::SaveViewPictureIfTestFailed(served, "served");
  }
  orvtest::SaveViewPictureIfTestFailed(local, "local");
}

TEST(MptViewRuns, LoopbackServerGivesTheLocalGlobePicture) {
  ExpectServedPictureIsLocal(viewdbs::kGlobeName, _MPTVIEWPOINT{16.875, 3e5, 30, -20, 0, 0});
}

// On a flat map the blocks arrive over the network in another order than
// from the file, so boxes are rebuilt at other frames; the picture must not
// depend on it.
TEST(MptViewRuns, LoopbackServerGivesTheLocalFlatPicture) {
  ExpectServedPictureIsLocal(viewdbs::kFlatName, _MPTVIEWPOINT{300, 600, -600, -45, 30, 0});
}

// ---- The command line ----

TEST(MptViewArgs, ParsesOrRefusesTheCommandLine) {
  const struct {
    std::vector<const char*> args;
    bool ok;
    const char* error;  // part of the message when refused
  } rows[] = {
      {{"db.mpt", "-o", "a.png"}, true, ""},
      {{"db.mpt", "--camera", "1", "2", "3", "-90", "0", "0", "--size", "320x200", "--stream", "--cache", "500",
        "--timeout", "100", "-o", "a.png"},
       true, ""},
      {{"db.mpt"}, false, "-o OUT.png are needed"},
      {{"-o", "a.png"}, false, "NAME and -o"},
      {{"db.mpt", "-o", "a.png", "--camera", "1", "2", "3"}, false, "six numbers"},
      {{"db.mpt", "-o", "a.png", "--camera", "1", "2", "x", "4", "5", "6"}, false, "six numbers"},
      {{"db.mpt", "-o", "a.png", "--size", "640"}, false, "WIDTHxHEIGHT"},
      {{"db.mpt", "-o", "a.png", "--size", "0x10"}, false, "WIDTHxHEIGHT"},
      {{"db.mpt", "-o", "a.png", "--size", "5000x10"}, false, "WIDTHxHEIGHT"},
      {{"db.mpt", "-o", "a.png", "--cache", "100"}, false, "200 to 100000"},
      {{"db.mpt", "-o", "a.png", "--timeout", "-1"}, false, "milliseconds"},
      {{"db.mpt", "-o", "a.png", "--texels", "16"}, true, ""},
      {{"db.mpt", "-o", "a.png", "--texels", "24"}, false, "16 or 32"},
      {{"db.mpt", "-o", "a.png", "--level", "2"}, false, "unknown option --level"},
      {{"db.mpt", "other.mpt", "-o", "a.png"}, false, "more than one database"},
  };
  for (const auto& row : rows) {
    std::vector<char*> argv{const_cast<char*>("mptview")};
    for (const char* a : row.args) argv.push_back(const_cast<char*>(a));
    mptview::tOptions o;
    std::string error;
    SCOPED_TRACE(row.args.size() > 1 ? row.args[1] : row.args[0]);
    EXPECT_EQ(mptview::ParseArgs(int(argv.size()), argv.data(), &o, &error), row.ok) << error;
    if (!row.ok) {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
  }
  // The camera is given as X Y HEIGHT and kept in the viewpoint's order.
  const char* args[] = {"mptview", "db.mpt", "--camera", "1", "2", "3", "4", "5", "6", "-o", "a.png"};
  mptview::tOptions o;
  std::string error;
  ASSERT_TRUE(mptview::ParseArgs(11, const_cast<char**>(args), &o, &error));
  EXPECT_TRUE(o.hasCamera);
  EXPECT_EQ(o.camera.x, 1);
  EXPECT_EQ(o.camera.y, 2);
  EXPECT_EQ(o.camera.height, 3);
  EXPECT_EQ(o.camera.pitch, 4);
  EXPECT_EQ(o.camera.yaw, 5);
  EXPECT_EQ(o.camera.roll, 6);
}

TEST(MptViewTool, WritesThePictureAndOneLineOrExitsWithACode) {
  orvtest::TempDir dir;
  const orvtest::tToolRun ok =
      orvtest::RunTool(std::string(MPTVIEW) + " " + Db(viewdbs::kFlatName) + " --size 320x240 -o " + dir.file("v.png"));
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ok.out.find("320 x 240"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("boxes drawn, resolution 100%"), std::string::npos) << ok.out;
  mpt::CRgbImage image;
  std::string error;
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("v.png"), &image, &error)) << error;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 240);

  const std::string db = Db(viewdbs::kFlatName), out = " -o " + dir.file("m.png");
  orvtest::ExpectToolCases(MPTVIEW, {
      {"--help", 0, "YAW     degrees the view turns from north, counter-clockwise seen from"},
      {out.substr(1), 2, "mptview: a database NAME and -o OUT.png are needed"},
      {db + " --camera 1 2 3" + out, 2, "mptview: --camera needs six numbers X Y HEIGHT PITCH YAW ROLL"},
      {db + " --bogus" + out, 2, "mptview: unknown option --bogus"},
      // A globe's longitude out of range: the range the message gives is the
      // one --help gives.
      {"--help", 0, "on a globe longitude (-180 to 360, east positive)"},
      {Db(viewdbs::kGlobeName) + " --camera 500 50 3000000 -90 0 0" + out, 2,
       "a longitude of 500 degrees cannot be drawn: it runs from -180 to 360"},
      {dir.file("none.mpt") + out, 1, "mptview: cannot open " + dir.file("none.mpt") + ": no such file"},
      // The output is checked before anything is opened or drawn: the
      // missing database is not reached.
      {dir.file("none.mpt") + " -o " + dir.path(), 1,
       "mptview: cannot write " + dir.path() + ": it is a folder, not a file"},
      {db + " -o " + dir.file("no/such/folder/v.png"), 1,
       "mptview: cannot write " + dir.file("no/such/folder/v.png") + ": no such folder"},
  });
  EXPECT_TRUE(orvtest::ReadFile(dir.file("m.png")).empty());
}

// A database whose extent holds no block the engine can draw (x2 = 1e308):
// mptview exits 1 and says why, where it used to report a complete view of
// no boxes. The engine refuses such a picture when it is set up, since its
// block positions would pass 32 bits.
TEST(MptViewTool, ADatabaseWithNothingDrawableExitsWithAMessage) {
  orvtest::TempDir dir;
  const std::string db = dir.file("far.mpt");
  ASSERT_TRUE(orvtest::WriteFile(db, orvtest::ReadFile(Db(viewdbs::kFlatName))));
  {
    CHeader header;
    ASSERT_EQ(header.Init(db.c_str()), 0);
    header.m_Tree.m_pRoot->SetKey("Header\\GeoCoords\\x2", 1e308);
    ASSERT_EQ(header.Save(db.c_str(), HEADER_SAVE_IN_DATABASE, 1), 1);
  }
  const orvtest::tToolRun r = orvtest::RunTool(std::string(MPTVIEW) + " " + db + " --size 160x120 -o " + dir.file("far.png"));
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.err.find("cannot set the terrain engine up for " + db + ": its picture is too large"), std::string::npos)
      << r.err;
  EXPECT_TRUE(orvtest::ReadFile(dir.file("far.png")).empty());
}

// mptview run with `args`, waited for within `bound` (then killed: code -1).
struct tBoundedRun : orvtest::tToolRun {
  double seconds = 0;
};

tBoundedRun RunToolWithin(const orvtest::TempDir& dir, std::vector<std::string> args, std::chrono::seconds bound) {
  const std::string out = dir.file("stdout"), err = dir.file("stderr");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(MPTVIEW)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(MPTVIEW, argv.data());
    _exit(127);
  }
  tBoundedRun r;
  int status = 0;
  const bool ended = orvtest::PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound,
                                        std::chrono::milliseconds(5));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    r.code = WEXITSTATUS(status);
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.out = orvtest::ReadFile(out);
  r.err = orvtest::ReadFile(err);
  return r;
}

// A server that answers the header request and then trickles every block
// reply at 2 bytes a second, or sends a block reply's head and stalls:
// mptview ends within --timeout and one retry interval (and its own start),
// exits 1 and says that the time ran out.
TEST(MptViewTool, ATricklingOrStallingServerEndsTheRunAtItsTimeout) {
  MptServeOptions options;
  options.dir = viewdbs::Folder();
  CMptServeHandler handler(options);
  auto reply = [&handler](const std::string& target) {
    std::string body;
    const int status = handler.Answer(target, &body);
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  };
  auto isBlock = [](const std::string& target) { return target.rfind("/92", 0) == 0; };
  const struct {
    const char* what;
    orvtest::HostileScript script;
  } cases[] = {
      {"trickles block replies",
       [&](orvtest::HostileWriter& out, const std::string& target) {
         const std::string bytes = reply(target);
         if (!isBlock(target)) {
           out.Send(bytes);
           return;
         }
         for (size_t at = 0; at < bytes.size(); at += 2)
           if (!out.Send(bytes.substr(at, 2)) || !out.Pause(1000)) return;
       }},
      {"stalls after a block reply's head",
       [&](orvtest::HostileWriter& out, const std::string& target) {
         const std::string bytes = reply(target);
         if (!isBlock(target)) {
           out.Send(bytes);
           return;
         }
         if (out.Send(bytes.substr(0, bytes.find("\r\n\r\n") + 4))) out.Pause(600000);
       }},
  };
  constexpr int kTimeoutMs = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orvtest::HostileHttpServer server(c.script);
    orvtest::TempDir dir;
    const tBoundedRun r = RunToolWithin(dir,
                                        {std::string(viewdbs::kFlatName) + "@" + server.HostPort(), "--size",
                                         "160x120", "--timeout", std::to_string(kTimeoutMs), "-o", dir.file("v.png")},
                                        std::chrono::seconds(120));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("--timeout " + std::to_string(kTimeoutMs)), std::string::npos) << r.err;
    EXPECT_GT(server.Requests(), 1) << "no block was asked for";
    // The time-out, one retry interval of a read thread and the tool's own
    // start and end (before, such a run went on for minutes).
    EXPECT_LT(r.seconds, kTimeoutMs / 1000.0 + 1.0 + 10.0) << "mptview ran " << r.seconds << " s";
  }
}

}  // namespace
}  // namespace mpt_view_test
