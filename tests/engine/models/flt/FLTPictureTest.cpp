// An OpenFlight box drawn through the OpenGL world offscreen: it covers its
// projected silhouette, and each visible side shows its colour material,
// white shaded by the light from its first triangle's normal. Expectations
// come from the source geometry projected with the camera's matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/models/readers/flt/FLTParser.h"
#include "tests/engine/models/ModelPicture.h"
#include "tests/support/TempDir.h"
#include "tools/models/fltwrite/FltWriter.h"

namespace {

using orvtest::tPixel;

constexpr int kWidth = 160, kHeight = 120;
const Rgba kSky{0x80, 0x80, 0x80, 0xFF};
// The box in engine axes: (2, 0, -65) to (12, 10, -55).
constexpr double kSide = 10, kX = 2, kY = 0, kZ = -65;

class FLTPicture : public ::testing::Test {
 protected:
  FLTPicture() : world(kWidth, kHeight) {}
  void SetUp() override { ASSERT_EQ(world.Start(40, 35), 0); }
  void TearDown() override { world.Stop(); }
  orvtest::ModelPictureWorld world;
  orvtest::TempDir dir;
};

TEST_F(FLTPicture, BoxCoversItsSilhouetteAndEachSideShowsItsShadedColour) {
  // The file's axes: x, then the engine's z, then the engine's height.
  tFltScene scene = FltBoxScene(kSide);
  for (tFltVertex& v : scene.vertices) {
    v.x += kX + kSide / 2;
    v.y += kZ + kSide / 2;
    v.z += kY + kSide / 2;
  }
  // All sides opaque and untextured; the light from above and to the side
  // gives the visible sides colour materials of their own greys.
  double* L = world.gl.world.m_LightDir;
  const double l[3] = {0.48, -0.8, 0.36};
  for (int k = 0; k < 3; ++k) L[k] = l[k];
  ASSERT_TRUE(WriteFltFile(dir.file("box.flt"), scene));
  auto* reader = new CFLTParser(dir.path().c_str(), "box.flt", nullptr,
                                [this] { return ParserServicesOf(&world.gl.world); });
  ASSERT_EQ(reader->LoadPath(1), 0) << reader->LoadError();
  CMesh* mesh = reader->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0);
  const SwappedFrame frame = world.Draw(mesh, "FLTPicture.Box");

  struct tSide {
    std::vector<tPixel> corners;
    bool front;
    Rgba colour;
  };
  std::vector<tSide> sides;
  const double cam[3] = {0, 40, 0}, mid[3] = {kX + kSide / 2, kY + kSide / 2, kZ + kSide / 2};
  for (const tFltItem& face : scene.items) {
    if (face.kind != tFltItem::kFace) continue;
    tSide side;
    double centre[3] = {};
    for (int c = 0; c < 4; ++c) {
      const tFltVertex& v = scene.vertices[face.corners[size_t(c)]];
      const double p[3] = {v.x, v.z, v.y};  // engine axes
      for (int k = 0; k < 3; ++k) centre[k] += p[k] / 4;
      side.corners.push_back(world.Project(p[0], p[1], p[2]));
    }
    double facing = 0;
    for (int k = 0; k < 3; ++k) facing += (centre[k] - mid[k]) * (cam[k] - centre[k]);
    side.front = facing > 0;
    // The outward normal in engine axes and the shading 0.7 + 0.3 cos.
    double out[3], len = 0, dot = 0;
    for (int k = 0; k < 3; ++k) out[k] = centre[k] - mid[k];
    for (int k = 0; k < 3; ++k) len += out[k] * out[k];
    for (int k = 0; k < 3; ++k) dot += out[k] * l[k];
    const int grey = int(255 * (0.7 + 0.3 * dot / std::sqrt(len)));
    side.colour = Rgba{uint8_t(grey), uint8_t(grey), uint8_t(grey), 0xFF};
    sides.push_back(side);
  }
  int covered = 0, wrong = 0, coloured = 0, wrongColour = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const tPixel p{x + 0.5, y + 0.5};
      double by = -1e300;
      for (const tSide& s : sides) by = std::max(by, orvtest::InsideBy(s.corners, p));
      const Rgba got = frame.At(x, y);
      if (by < -1) {
        wrong += !orvtest::Near(got, kSky, 2);
      } else if (by > 1) {
        covered += !orvtest::Near(got, kSky, 2);
        wrong += orvtest::Near(got, kSky, 2);
      }
      for (const tSide& s : sides) {
        if (!s.front || orvtest::InsideBy(s.corners, p) <= 1.5) continue;
        ++coloured;
        wrongColour += !orvtest::Near(got, s.colour, 3);
      }
    }
  EXPECT_EQ(wrong, 0) << covered << " pixels covered as expected";
  EXPECT_GT(covered, 300);
  EXPECT_EQ(wrongColour, 0) << "of " << coloured << " pixels inside visible sides";
  EXPECT_GT(coloured, 300);
  frame.SaveIfTestFailed();
  reader->Release();
}

}  // namespace
