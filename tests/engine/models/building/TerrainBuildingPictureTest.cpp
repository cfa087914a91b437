// A terrain-textured roof through the real OpenGL path: a flat database of
// four 565-exact colour quadrants seen straight down by mptview's set-up, a
// box building entered through the programming interface whose flat roof
// shows the terrain's own imagery. Each probe on the roof reads the image's
// colour at the roof point under it, shaded by the light like every face,
// and the quadrants' boundary runs on across the roof edge; with terrain
// textures switched off the roof shows its plain colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"
#include "engine/models/mesh/MeshTerrain.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

namespace terrain_building_picture_test {
namespace {

using orvtest::tRgb;

constexpr int kSide = 512;
constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;
constexpr int kTol = 4;
// The quadrants (west-north, east-north, west-south, east-south), exact in 5-6-5.
constexpr uint8_t kQuad[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

int Quadrant(double u, double w) { return (u >= kSide / 2 ? 1 : 0) + (w >= kSide / 2 ? 2 : 0); }

bool BuildQuadrants(const std::string& path, std::string* error) {
  mpt::CRgbImage image;
  image.width = image.height = kSide;
  image.rgb.resize(size_t(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c) image.rgb[(size_t(y) * kSide + size_t(x)) * 3 + size_t(c)] = kQuad[Quadrant(x, y)][c];
  const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kSide, kSide, 0, 0);
  return orvtest::BuildMetreDatabase(image, &heights, path, error);
}

const std::string& QuadrantDb() {
  static const orvtest::TempDir folder;
  static const std::string path = [] {
    std::string error;
    if (!orvtest::BuildOnce("building-quadrants", {{"quad.mpt", folder.file("quad.mpt")}},
                            [](const std::string& dir, std::string* e) { return BuildQuadrants(dir + "/quad.mpt", e); },
                            &error))
      ADD_FAILURE() << error;
    return folder.file("quad.mpt");
  }();
  return path;
}

bool Near(tRgb a, const uint8_t* c, int tol) {
  return std::abs(a.r - c[0]) <= tol && std::abs(a.g - c[1]) <= tol && std::abs(a.b - c[2]) <= tol;
}

constexpr double kRoof0 = 150, kRoof1 = 350, kHeight = 3;

// A box over database pixels [kRoof0, kRoof1] squared, its roof
// terrain-textured; the result of the entry.
int AddBox(CPrimitive** mesh) {
  std::vector<double> vertices, ground;
  const double px[4] = {kRoof0, kRoof1, kRoof1, kRoof0}, py[4] = {kRoof0, kRoof0, kRoof1, kRoof1};
  for (double h : {0.0, kHeight})
    for (int i = 0; i < 4; ++i) {
      double x, z;
      orvtest::DatabasePixelToWorld(px[i], py[i], &x, &z);
      vertices.insert(vertices.end(), {x, h, z});
      if (h == 0) ground.insert(ground.end(), {x, z});
    }
  std::vector<unsigned short> indices;
  std::vector<LomixFaceMaterial2> m(5);
  for (int i = 0; i < 4; ++i) {
    indices.insert(indices.end(), {(unsigned short)i, (unsigned short)((i + 1) % 4), (unsigned short)(4 + (i + 1) % 4),
                                   (unsigned short)(4 + i)});
    m[size_t(i)].red = m[size_t(i)].green = m[size_t(i)].blue = 0.3, m[size_t(i)].alpha = 1, m[size_t(i)].corners = 4;
  }
  // The roof wound to face up; its ground pairs follow its corners.
  indices.insert(indices.end(), {7, 6, 5, 4});
  std::vector<double> roofGround;
  for (int i = 3; i >= 0; --i) roofGround.insert(roofGround.end(), {ground[2 * size_t(i)], ground[2 * size_t(i) + 1]});
  ground = roofGround;
  m[4].red = m[4].green = m[4].blue = 200 / 255.0, m[4].alpha = 1, m[4].corners = 4, m[4].texCoordOffset = 0;
  std::vector<LomixFaceMaterial2*> faces;
  for (auto& f : m) faces.push_back(&f);
  double pivot[3];
  orvtest::DatabasePixelToWorld((kRoof0 + kRoof1) / 2, (kRoof0 + kRoof1) / 2, &pivot[0], &pivot[2]);
  pivot[1] = 0;
  void* handle = nullptr;
  const int rc = LomixPrimitiveAddBuildingMesh2(&handle, 5, faces.data(), 8, vertices.data(), 20, indices.data(), 4,
                                                ground.data(), pivot);
  *mesh = static_cast<CPrimitive*>(handle);
  return rc;
}

struct tCount {
  int roof = 0, ground = 0, wrong = 0;
};

// Probes every fourth pixel: on the roof (by margin) the colour at the roof
// point under it times the roof's shade (its face colour's share of full
// white), off the building the colour of the ground point.
tCount Probe(const mptview::tView& v, const uint8_t* plain, double shade = 1) {
  tCount n;
  const double s = kZ / v.camera.height, sr = kZ / (v.camera.height - kHeight);
  const double margin = 6;
  for (int y = 2; y < kH - 2; y += 4)
    for (int x = 2; x < kW - 2; x += 4) {
      const double u = v.camera.x + (x + 0.5 - kW / 2.0) / s, w = -v.camera.y + (y + 0.5 - kH / 2.0) / s;
      const double ur = v.camera.x + (x + 0.5 - kW / 2.0) / sr, wr = -v.camera.y + (y + 0.5 - kH / 2.0) / sr;
      const bool onRoof = ur > kRoof0 + margin && ur < kRoof1 - margin && wr > kRoof0 + margin && wr < kRoof1 - margin;
      const bool offBuilding = u < kRoof0 - margin || u > kRoof1 + margin || w < kRoof0 - margin || w > kRoof1 + margin;
      const tRgb c = orvtest::ViewPixel(v, x, y);
      if (onRoof) {
        if (std::fabs(ur - kSide / 2) < 3 || std::fabs(wr - kSide / 2) < 3) continue;
        ++n.roof;
        const uint8_t* q = kQuad[Quadrant(ur, wr)];
        const uint8_t shaded[3] = {uint8_t(q[0] * shade), uint8_t(q[1] * shade), uint8_t(q[2] * shade)};
        if (!(plain ? Near(c, plain, 2) : Near(c, shaded, kTol))) ++n.wrong;
      } else if (offBuilding && u > 4 && w > 4 && u < kSide - 4 && w < kSide - 4) {
        if (std::fabs(u - kSide / 2) < 3 || std::fabs(w - kSide / 2) < 3) continue;
        ++n.ground;
        if (!Near(c, kQuad[Quadrant(u, w)], kTol)) ++n.wrong;
      }
    }
  return n;
}

// Where along row y the red west quadrant gives way to the green east one:
// the screen x (with sub-pixel part) at which red falls through half, -1
// when it does not.
double Boundary(const mptview::tView& v, int y) {
  for (int x = 1; x < kW; ++x) {
    const tRgb a = orvtest::ViewPixel(v, x - 1, y), b = orvtest::ViewPixel(v, x, y);
    if (a.r >= 128 && b.r < 128 && b.g >= 64) return x - 1 + (a.r - 128.0) / (a.r - b.r) + 0.5;
  }
  return -1;
}

class TerrainBuildingPicture : public ::testing::Test {
 protected:
  void TearDown() override {
    CTerrainBuildingParser::SetTerrainTexturesEnabled(nullptr);
    LomixPrimitiveSetBuildingObjects(nullptr);
    CMeshTerrain::SetBlockIndexLookup(nullptr);
  }
  void Run(bool textures, const std::function<void(const mptview::tView&, CMeshTerrain*)>& check) {
    mptview::tOptions o = orvtest::ViewOptions(QuadrantDb(), kW, kH);
    mptview::tView view;
    std::string error;
    bool ran = false;
    const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                            const mptview::tView&) {
      ran = true;
      LomixPrimitiveSetBuildingObjects(objects);
      CMeshTerrain::SetBlockIndexLookup(&MPTGetBlockIndex);
      if (!textures) CTerrainBuildingParser::SetTerrainTexturesEnabled([] { return 0; });
      CPrimitive* mesh = nullptr;
      const int built = AddBox(&mesh);
      EXPECT_EQ(built, textures ? 0 : LOMIX_WARN_BUILDING_TEXTURES);
      ASSERT_NE(mesh, nullptr);
      ASSERT_EQ(view.redraw(), 0);
      ASSERT_EQ(view.redraw(), 0);
      check(view, static_cast<CMeshTerrain*>(mesh));
      if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, textures ? "textured" : "plain");
    });
    EXPECT_EQ(rc, 0) << error;
    EXPECT_TRUE(ran);
  }
};

TEST_F(TerrainBuildingPicture, RoofShowsTheImageUnderItAndTheBoundaryRunsOn) {
  Run(true, [](const mptview::tView& v, CMeshTerrain* mesh) {
    // The roof was drawn from its block polygons, not its whole-face one.
    EXPECT_GE(mesh->m_Faces[4]->level, 1);
    // Its near-white (254) shaded by the light modulates the imagery.
    const uint32_t colour = mesh->m_Faces[4]->colour;
    EXPECT_LT(colour & 0xFFu, 254u);
    const tCount n = Probe(v, nullptr, double(colour & 0xFFu) / 255);
    EXPECT_GT(n.roof, 500);
    EXPECT_GT(n.ground, 500);
    EXPECT_EQ(n.wrong, 0);
    // The west-east boundary on a row across the roof and on one north of it.
    const double s = kZ / v.camera.height, sr = kZ / (v.camera.height - kHeight);
    const int rowRoof = int(std::lround((200 + v.camera.y) * sr + kH / 2.0 - 0.5));
    const int rowGround = int(std::lround((100 + v.camera.y) * s + kH / 2.0 - 0.5));
    const double a = Boundary(v, rowRoof), b = Boundary(v, rowGround);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_LE(std::fabs(a - b), 1) << a << " " << b;
  });
}

TEST_F(TerrainBuildingPicture, RoofWithTerrainTexturesOffShowsItsPlainColour) {
  Run(false, [](const mptview::tView& v, CMeshTerrain* mesh) {
    // The roof's plain colour, as its material shaded by the light.
    const uint32_t c = mesh->m_Faces[4]->colour;
    const uint8_t plain[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    EXPECT_NE(plain[0], 254);
    const tCount n = Probe(v, plain);
    EXPECT_GT(n.roof, 500);
    EXPECT_EQ(n.wrong, 0);
  });
}

}  // namespace
}  // namespace terrain_building_picture_test
