// Texture files that a project names relative to its own folder, through
// the host program: a project beside a magenta picture "chk.png" over a
// flat grey database names it as "chk.png" and as ".\chk.png" for two
// polygons painted on the ground, and for the walls and the roof of a
// building of faces. Seen straight down, both polygons and the roof show
// the picture's magenta; from the south, low, the building's wall does.
// The same project with the picture missing shows none of it (the polygons
// their red fill, the building its grey), so the probes tell the texture
// from the shapes' own colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/media/image/WritePng.h"
#include "tests/support/mpt/GreyDatabase.h"
#include "tests/host/program/HostFixture.h"

namespace shape_textures_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;  // the field of one spreads over the larger side
constexpr int kSide = orvtest::kGreySide;  // metres (and image pixels) of the flat map's side
constexpr double kCameraHeight = 700;

// The picture: a checker of two magentas, 32 pixels a side.
bool WriteChecker(const std::string& path, std::string* error) {
  constexpr int kPicture = 32;
  std::vector<uint8_t> rgb(kPicture * kPicture * 3);
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) {
      const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
      uint8_t* p = &rgb[(y * kPicture + x) * 3];
      p[0] = dark ? 200 : 255, p[1] = 0, p[2] = dark ? 200 : 255;
    }
  return SavePngRgb(path, kPicture, kPicture, rgb.data(), error);
}

// A ground box (west, north, east, south), world metres.
struct tBox {
  double west, north, east, south;
};
// The two polygons in the west, the building in the east (60 m high).
constexpr tBox kPlain{40, -140, 160, -220};     // "chk.png"
constexpr tBox kDotted{40, -300, 160, -380};    // ".\chk.png"
constexpr tBox kBuilding{340, -220, 420, -280};  // walls "chk.png", roof ".\chk.png"
constexpr double kBuildingHeight = 60;

std::string Polygon(const tBox& b, const char* texture) {
  char text[512];
  // A red filled polygon on the ground (height type 2), corners x, height,
  // y, textured by its file once across (tiling 0, scales 1).
  std::snprintf(text, sizeof text,
                "1 1 0 0 0 230 40 40 2 4 %g 0 %g %g 0 %g %g 0 %g %g 0 %g (TxrSrc) <{>%s<}> 0 1 1 0", b.west, b.north,
                b.east, b.north, b.east, b.south, b.west, b.south, texture);
  return text;
}

std::string Building(const tBox& b) {
  char text[512];
  // A building of faces (style 1), grey walls and roof of its own, above the
  // terrain by 0 m; walls and roof textured.
  std::snprintf(text, sizeof text,
                "7 1 128 128 128 128 128 128 0 4 %g %g %g %g %g %g %g %g %g 1 "
                "(txr) <{>chk.png<}> 1 1 <{>.\\chk.png<}> 1 1 0 (alt) %g",
                b.west, b.north, b.east, b.north, b.east, b.south, b.west, b.south, kBuildingHeight, kBuildingHeight);
  return text;
}

std::string ProjectText(const std::string& database) {
  char start[256];
  std::snprintf(start, sizeof start,
                "[START_POSITION]\nX=%g\nY=%g\nHeight=%g\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n", kSide / 2.0,
                -kSide / 2.0, kCameraHeight);
  return "[MPT]\nFileName=" + database + "\n" + start + "[FLIGHT_MODEL]\nMax Altitude=100000000\n" +
         "[2D_PRIMITIVES]\n0 = " + Polygon(kPlain, "chk.png") + "\n1 = " + Polygon(kDotted, ".\\chk.png") +
         "\n[3D_PRIMITIVES]\n0 = " + Building(kBuilding) + "\n";
}

// The camera from the south, low, looking north at the building's south
// wall from 200 m: x, y, height, pitch.
constexpr double kSouthX = (kBuilding.west + kBuilding.east) / 2, kSouthY = kBuilding.south - 200;
constexpr double kSouthHeight = 30, kSouthPitch = -5;

// The page: open, wait for a complete view, save it; move to the south
// view, wait, save.
std::string PageText(const std::string& project, const std::string& out) {
  char move[256];
  std::snprintf(move, sizeof move, "plugin.MovePosition(%g, %g, %g, 0, 0, 0, 0, %g, 0x2000);\n", kSouthX, kSouthY,
                kSouthHeight, kSouthPitch);
  return "var complete = false;\n"
         "function wait() {\n"
         "  complete = false;\n"
         "  host.runUntil(function () { return complete; });\n"
         "  var since = host.elapsedMs();\n"
         "  host.runUntil(function () { return host.elapsedMs() - since >= 1500; });\n"
         "}\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "wait();\n"
         "host.save('" + out + "-overhead.png');\n" + move +
         "wait();\n"
         "host.save('" + out + "-south.png');\n";
}

bool Magenta(const uint8_t* c) { return c[0] > c[1] + 80 && c[2] > c[1] + 80; }

// The window point of ground point (x, y) at height h, seen straight down
// from the start position.
void Overhead(double x, double y, double h, double* sx, double* sy) {
  const double depth = kCameraHeight - h;
  *sx = kW / 2.0 + kZ * (x - kSide / 2.0) / depth;
  *sy = kH / 2.0 - kZ * (y + kSide / 2.0) / depth;
}

// The magenta pixels inside the window box of b at height h, 4 pixels in
// from its edges, and the pixels looked at.
int MagentaIn(const hosttest::tPicture& picture, const tBox& b, double h, int* looked) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Overhead(b.west, b.north, h, &x0, &y0);
  Overhead(b.east, b.south, h, &x1, &y1);
  int magenta = 0;
  *looked = 0;
  for (int y = static_cast<int>(y0) + 4; y < static_cast<int>(y1) - 4; ++y)
    for (int x = static_cast<int>(x0) + 4; x < static_cast<int>(x1) - 4; ++x) {
      ++*looked;
      magenta += Magenta(picture.At(x, y));
    }
  return magenta;
}

// The magenta pixels of the south view where its south wall stands: the
// wall's box seen from the camera in the south (a view pitched down by 5
// degrees; the box is taken a few pixels in from its edges).
int MagentaOnTheWall(const hosttest::tPicture& picture, int* looked) {
  const double pitch = kSouthPitch * 3.14159265358979323846 / 180;
  const auto project = [pitch](double x, double y, double h, double* sx, double* sy) {
    const double d[3] = {x - kSouthX, y - kSouthY, h - kSouthHeight};
    const double depth = d[1] * std::cos(pitch) + d[2] * std::sin(pitch);
    const double up = -d[1] * std::sin(pitch) + d[2] * std::cos(pitch);
    *sx = kW / 2.0 + kZ * d[0] / depth;
    *sy = kH / 2.0 - kZ * up / depth;
  };
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  project(kBuilding.west, kBuilding.south, kBuildingHeight, &x0, &y0);
  project(kBuilding.east, kBuilding.south, 0, &x1, &y1);
  int magenta = 0;
  *looked = 0;
  for (int y = std::max(0, static_cast<int>(y0) + 4); y < std::min(kH, static_cast<int>(y1) - 4); ++y)
    for (int x = std::max(0, static_cast<int>(x0) + 4); x < std::min(kW, static_cast<int>(x1) - 4); ++x) {
      ++*looked;
      magenta += Magenta(picture.At(x, y));
    }
  return magenta;
}

class ShapeTextures : public hosttest::Host {
 protected:
  void SetUp() override {
    hosttest::Host::SetUp();
    std::string error;
    ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
    ASSERT_TRUE(WriteChecker(dir.file("chk.png"), &error)) << error;
    std::ofstream(dir.file("p.ovh"), std::ios::binary) << ProjectText(dir.file("grey.mpt"));
  }
  // Runs the page over the project; its pictures are "<name>-overhead.png"
  // and "<name>-south.png".
  void RunPage(const std::string& name) {
    const std::string page = Page(name + ".js", PageText(dir.file("p.ovh"), dir.file(name)));
    const orvtest::tToolRun run = Run("--page " + page + " --size 640x480 --timeout 120");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    overhead = hosttest::LoadPicture(dir.file(name + "-overhead.png"));
    south = hosttest::LoadPicture(dir.file(name + "-south.png"));
    ASSERT_EQ(overhead.width, kW);
    ASSERT_EQ(south.width, kW);
    // ORV_SAVE_PICTURES keeps the pictures in the working folder, to be
    // looked at.
    if (std::getenv("ORV_SAVE_PICTURES")) {
      EXPECT_EQ(std::system(("cp " + dir.file(name) + "-*.png .").c_str()), 0);
    }
  }
  hosttest::tPicture overhead, south;
};

TEST_F(ShapeTextures, NamesRelativeToTheProjectShowTheirPicture) {
  RunPage("beside");
  int looked = 0;
  const int plain = MagentaIn(overhead, kPlain, 0, &looked);
  EXPECT_GT(looked, 1000);
  EXPECT_GT(plain, looked * 9 / 10) << "the polygon naming chk.png";
  const int dotted = MagentaIn(overhead, kDotted, 0, &looked);
  EXPECT_GT(dotted, looked * 9 / 10) << "the polygon naming .\\chk.png";
  const int roof = MagentaIn(overhead, kBuilding, kBuildingHeight, &looked);
  EXPECT_GT(looked, 1000);
  EXPECT_GT(roof, looked * 9 / 10) << "the roof naming .\\chk.png";
  const int wall = MagentaOnTheWall(south, &looked);
  EXPECT_GT(looked, 1000);
  EXPECT_GT(wall, looked * 9 / 10) << "the wall naming chk.png";
}

TEST_F(ShapeTextures, WithoutThePictureNoShapeShowsIt) {
  ASSERT_EQ(std::remove(dir.file("chk.png").c_str()), 0);
  RunPage("missing");
  int looked = 0;
  EXPECT_EQ(MagentaIn(overhead, kPlain, 0, &looked), 0);
  EXPECT_EQ(MagentaIn(overhead, kDotted, 0, &looked), 0);
  EXPECT_EQ(MagentaIn(overhead, kBuilding, kBuildingHeight, &looked), 0);
  EXPECT_EQ(MagentaOnTheWall(south, &looked), 0);
  // The polygons still show their red fill.
  double x = 0, y = 0;
  Overhead((kPlain.west + kPlain.east) / 2, (kPlain.north + kPlain.south) / 2, 0, &x, &y);
  const uint8_t* c = overhead.At(static_cast<int>(x), static_cast<int>(y));
  EXPECT_GT(c[0], c[1] + 80) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
}

}  // namespace
}  // namespace shape_textures_test
