// Flat databases whose corners are given (mptbuild --extent) in metres or
// scaled lat-long (--units): the header holds the corners and units as
// given, and the picture drawn from overhead shows each cell of the image
// where its corners put it: x1 > x2 runs x backwards and mirrors the image
// left to right; y1 > y2 (the left-handed map, north up) shows the image the
// right way round, as y1 < y2 does with y running down the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

using orvtest::tRgb;

constexpr int kSide = 512;  // image pixels
constexpr int kCell = 64;
constexpr int kW = 640, kH = 480;
constexpr int kTolerance = 2;

struct tExtentCase {
  const char* name;
  double x1, y1, x2, y2;
  const char* units;  // null: the default
};

const tExtentCase kExtents[] = {
    // y1 > y2: the map's y runs north, as a default flat database's.
    {"NorthUp", 0, 0, 512, -512, nullptr},
    // Two units a pixel, the first corner off the root blocks' grid in both
    // directions: the image starts inside a root block.
    {"OffTheBlockGrid", 1000, 5000, 2024, 3976, "Meters"},
    {"XRunsBackwards", 512, 0, 0, -512, nullptr},
    {"YRunsSouth", 0, -512, 512, 0, nullptr},
    {"BothBackwards", 512, -512, 0, 0, nullptr},
    // A flat lat-long map holds scaled lat-long (degrees x 4e7 / 360): 10 to
    // 11 degrees east, 49 to 50 north. The engine measures it in metres, so
    // the frame's 2 m near-plane floor leaves the view whole.
    {"ScaledLatLongOnAFlatMap", 1111111.125, 5555555.625, 1222222.25, 5444444.5, "LatLong"},
};

std::string Args(const tExtentCase& c) {
  char text[160];
  std::snprintf(text, sizeof text, " --extent %.10g %.10g %.10g %.10g", c.x1, c.y1, c.x2, c.y2);
  return std::string(text) + (c.units ? std::string(" --units ") + c.units : std::string());
}

// Builds the cell image's database with the case's extent through the tool.
std::string Build(const orvtest::TempDir& dir, const tExtentCase& c) {
  std::string error;
  const std::string image = dir.file("cells.png");
  EXPECT_TRUE(mpt::SavePngRgb(image, orvtest::MakeCellImage(kSide, kSide, kCell), &error)) << error;
  const std::string db = dir.file(std::string(c.name) + ".mpt");
  const orvtest::tToolRun r =
      orvtest::RunTool(std::string(MPTBUILD) + " " + image + " -o " + db + Args(c) + " --quality 100");
  EXPECT_EQ(r.code, 0) << r.err;
  return db;
}

std::string Key(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

TEST(MptBuildExtent, TheHeaderHoldsTheCornersAndUnitsAsGiven) {
  for (const tExtentCase& c : kExtents) {
    SCOPED_TRACE(c.name);
    orvtest::TempDir dir;
    const std::string db = Build(dir, c);
    const orvtest::tToolRun header = orvtest::RunTool(std::string(MPTHEADER) + " " + db);
    ASSERT_EQ(header.code, 0) << header.err;
    EXPECT_NE(header.out.find(Key("GeoUnits", c.units ? c.units : "Meters")), std::string::npos) << header.out;
    EXPECT_NE(header.out.find(Key("x1", Number(c.x1))), std::string::npos) << header.out;
    EXPECT_NE(header.out.find(Key("y1", Number(c.y1))), std::string::npos) << header.out;
    EXPECT_NE(header.out.find(Key("x2", Number(c.x2))), std::string::npos) << header.out;
    EXPECT_NE(header.out.find(Key("y2", Number(c.y2))), std::string::npos) << header.out;
  }
}

// Looking straight down with yaw 0 from the default camera over the
// extent's centre, every cell's centre, placed by the corners (image pixel
// (u, v) at x1 + u (x2 - x1) / side, y1 + v (y2 - y1) / side), shows the
// cell's colour where the nadir projection puts it: x to the right; y up the
// picture on a left-handed map (y1 > y2), down it otherwise, so the image's
// first row is at the top either way. Returns the number of cells probed.
int CheckCells(const mptview::tView& v, const tExtentCase& c) {
  const _MPTVIEWPOINT& cam = v.camera;
  const double zoom = std::max(kW, kH) / cam.height;  // pixels per unit on the ground at 0 m
  int probes = 0;
  for (int j = 0; j < kSide / kCell; ++j)
    for (int i = 0; i < kSide / kCell; ++i) {
      const double u = (i + 0.5) * kCell, w = (j + 0.5) * kCell;
      const double x = c.x1 + u * (c.x2 - c.x1) / kSide, y = c.y1 + w * (c.y2 - c.y1) / kSide;
      const double down = c.y1 > c.y2 ? -1 : 1;
      const double px = kW / 2.0 + (x - cam.x) * zoom, py = kH / 2.0 + down * (y - cam.y) * zoom;
      if (px < 4 || py < 4 || px > kW - 5 || py > kH - 5) continue;
      ++probes;
      uint8_t want[3];
      orvtest::CellColour(int(u), int(w), kCell, want);
      const uint8_t* got = &v.rgb[(size_t(py) * size_t(v.width) + size_t(px)) * 3];
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], kTolerance) << "cell " << i << "," << j << " at pixel " << px << "," << py;
    }
  return probes;
}

TEST(MptBuildExtent, TheImageShowsWhereItsCornersPutIt) {
  for (const tExtentCase& c : kExtents) {
    SCOPED_TRACE(c.name);
    orvtest::TempDir dir;
    mptview::tOptions o = orvtest::ViewOptions(Build(dir, c), kW, kH);
    mptview::tView v;
    std::string error;
    ASSERT_EQ(mptview::DrawView(o, &v, &error), 0) << error;
    EXPECT_EQ(v.glError, 0u);
    EXPECT_FALSE(v.globe);
    EXPECT_EQ(CheckCells(v, c), (kSide / kCell) * (kSide / kCell));
    orvtest::SaveViewPictureIfTestFailed(v, c.name);
  }
}

}  // namespace
