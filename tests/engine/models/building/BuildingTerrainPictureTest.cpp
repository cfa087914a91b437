// A building switched to a terrain drawing mode, through the real OpenGL
// path: a flat database of one uniform 565-exact grey, seen straight down by
// mptview's set-up. Once the blocks under it are decoded again its roof
// colour shows on the terrain inside its footprint and grey outside, and a
// pick on the terrain there answers the building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/models/building/BuildObj.h"
#include "engine/models/building/Building.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

namespace building_terrain_picture_test {
namespace {

constexpr int kSide = 512;                     // image pixels of one metre
constexpr uint8_t kGrey[3] = {132, 130, 132};  // exact in 5-6-5
constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;  // the projection's field of one over the larger side
constexpr int kCodec = 4;  // per channel

const std::string& GreyDb() {
  static const orvtest::TempDir folder;
  static const std::string path = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      mpt::CRgbImage image;
      image.width = image.height = kSide;
      image.rgb.resize(size_t(kSide) * kSide * 3);
      for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGrey[i % 3];
      return orvtest::BuildMetreDatabase(image, nullptr, dir + "/flat.mpt", error);
    };
    std::string error;
    if (!orvtest::BuildOnce("buildings-flat-grey", {{"flat.mpt", folder.file("flat.mpt")}}, make, &error))
      ADD_FAILURE() << error;
    return folder.file("flat.mpt");
  }();
  return path;
}

TEST(BuildingTerrainPicture, BuildingInATerrainModeShowsOnTheTerrainAndIsPickedThere) {
  mptview::tOptions o = orvtest::ViewOptions(GreyDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                          const mptview::tView&) {
    ran = true;
    auto* layer = dynamic_cast<BuildObj*>(objects->CreateVisualObject(kVisualBuildings));
    ASSERT_NE(layer, nullptr);
    // The footprint: database pixels 150 .. 270 by 170 .. 290, counter-clockwise.
    const double x0 = 150, y0 = 170, side = 120;
    const double corners[4][2] = {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}};
    std::vector<double> points(24);
    for (int i = 0; i < 8; ++i) {
      orvtest::DatabasePixelToWorld(corners[i % 4][0], corners[i % 4][1], &points[3 * i], &points[3 * i + 2]);
      points[3 * i + 1] = -8000000.0;  // on the ground
    }
    CBuilding* b = nullptr;
    ASSERT_EQ(layer->AddBuilding(&b, 8, points.data(), nullptr), 0);
    b->SetWallColor(4, 1, 0, 0, 1);  // a red roof
    b->SetParam(0x10);
    objects->PrimitiveSetDrawingMode(b, kDrawBuildingPainted);
    ASSERT_EQ(b->GetObjManager(), objects->GetObject(kVisualPaintedBuildings, 0));
    b->CalcMinMax();
    b->ClipRefresh(kRefreshAfterChange);
    ASSERT_EQ(view.redraw(), 0);

    // Straight down: a screen pixel shows the ground point under it at kZ /
    // height pixels a metre. Block pixels at the drawing level are at most
    // 2 m here: 2 of them and a screen pixel of margin.
    const double s = kZ / view.camera.height, margin = 4 + 1 / s;
    int red = 0, grey = 0, wrong = 0;
    for (int y = 2; y < kH - 2; y += 2)
      for (int x = 2; x < kW - 2; x += 2) {
        const double u = view.camera.x + (x + 0.5 - kW / 2.0) / s, w = -view.camera.y + (y + 0.5 - kH / 2.0) / s;
        if (u < margin || w < margin || u > kSide - margin || w > kSide - margin) continue;
        const double d = std::max({x0 - u, u - (x0 + side), y0 - w, w - (y0 + side)});
        const uint8_t* c = &view.rgb[(size_t(y) * size_t(view.width) + size_t(x)) * 3];
        const auto near = [&](int r, int g, int bl) {
          return std::abs(c[0] - r) <= kCodec && std::abs(c[1] - g) <= kCodec && std::abs(c[2] - bl) <= kCodec;
        };
        if (d <= -margin) ++red, wrong += !near(255, 0, 0);
        else if (d >= margin) ++grey, wrong += !near(kGrey[0], kGrey[1], kGrey[2]);
      }
    EXPECT_GT(red, 1000);
    EXPECT_GT(grey, 1000);
    EXPECT_EQ(wrong, 0);
    if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "building");

    // A pick on the terrain at the footprint's middle answers the building.
    CExtraDataManager* extraData = GetExtraDataManager();
    ASSERT_NE(extraData, nullptr);
    double point[3] = {0, 0, 0};
    orvtest::DatabasePixelToWorld(x0 + side / 2, y0 + side / 2, &point[0], &point[2]);
    int kinds = 0x10;
    void* object = nullptr;
    double distance = 0;
    EXPECT_EQ(extraData->GetObjectAtScreenCoord(0, 0, point, &kinds, &object, &distance), 0);
    EXPECT_EQ(object, b);
    EXPECT_EQ(kinds, 16);
    orvtest::DatabasePixelToWorld(x0 - 20, y0 - 20, &point[0], &point[2]);
    kinds = 0x10;
    EXPECT_EQ(extraData->GetObjectAtScreenCoord(0, 0, point, &kinds, &object, &distance), 0);
    EXPECT_EQ(object, nullptr);
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace building_terrain_picture_test
