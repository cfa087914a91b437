// Vehicles drawn through the real OpenGL path over the flat cell database
// (coloured 64 m cells on a ramp rising eastward), with the frame duration
// fixed: a text-look car driving east, seen straight down at 0, 5 and 10 s,
// shows its whole label centred over the point where its computed pose
// projects, not cut by the ramp rising under it; an airplane model turning right
// between its waypoints, seen from behind, banks into the turn: its right
// wing (red, like the left) lower on screen than its left one, well above
// the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "app/base/geometry/Geometry.h"
#include "tests/app/primitives/base/ShapeCellPictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tools/models/xwrite/XWriter.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

using orvtest::Near;

const Rgba kRed{255, 0, 0, 255};

class VehiclePicture : public orvtest::ShapeCellPictureFixture {
 protected:
  void SetUp() override {
    // Label texts are drawn with the toolkit's fonts.
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
    ShapeCellPictureFixture::SetUp();
    InstallObjectStore(&army);
    view.frameDuration = 0.1;
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ShapeCellPictureFixture::TearDown();
    session.reset();
    FontCacheEmpty();
    WxImplUninitialize();
  }
  // The pixels of the colour: their count and the middle of their box.
  struct tBlob {
    int count = 0;
    double x = 0, y = 0, left = 0, right = 0, top = 0, bottom = 0;
  };
  // Within the box of an earlier find, when given.
  tBlob Find(Rgba colour, const tBlob* within = nullptr, int tolerance = 3) {
    const SwappedFrame f = session->Frame();
    int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
    tBlob blob;
    const int top = within ? int(within->top) : 0, bottom = within ? int(within->bottom) : kH;
    const int left = within ? int(within->left) : 0, right = within ? int(within->right) : kW;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Near(f.At(x, y), colour, tolerance)) {
          ++blob.count;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    blob.x = (x0 + x1 + 1) / 2.0, blob.y = (y0 + y1 + 1) / 2.0;
    blob.left = x0, blob.right = x1 + 1, blob.top = y0, blob.bottom = y1 + 1;
    return blob;
  }

  CArmy2 army;
};

TEST_F(VehiclePicture, ATextCarsLabelFollowsItsRoute) {
  COrvandelLabel2 text;
  text.SetText("CAR");
  text.m_strFontName = "Arial";
  text.m_nFontSize = 12;
  text.m_dTextRed = text.m_dTextGreen = text.m_dTextBlue = 1;
  text.m_dBackRed = 1, text.m_dBackGreen = 0, text.m_dBackBlue = 0;
  text.m_dBackOpacity = 1;
  army.AddText(text);
  // Ground style, text look (code 3) of text 0, waypoint speed 12 m/s,
  // from the west of the map's middle row eastward, on the ground.
  CVehicle3 car(1, 0);
  ASSERT_EQ(car.Load(CString("0 3 0 1 0 12 50 2 , 250 -512 0 , 850 -512 0")), 1);
  car.SetCreateState(CMoveable2::kCreationNormal);
  ASSERT_TRUE(car.Draw());
  car.Show(1);
  // Straight down over the route's first 130 m.
  const _MPTVIEWPOINT camera = NadirOver(315, -512, 300);
  double previousX = 0;
  _LomixVec boxMin{}, boxMax{};
  car.GetMinMaxBox(boxMin, boxMax);
  const double reported[2] = {boxMax.x, boxMax.y};
  ASSERT_GT(reported[1], 0) << "the label's size";
  for (int second : {0, 5, 10}) {
    SCOPED_TRACE(second);
    const int frames = second == 0 ? 1 : 50;
    for (int i = 0; i < frames; ++i) car.Move();
    ShapePictureFixture::Draw(camera);
    char tag[16];
    std::snprintf(tag, sizeof tag, "%02ds", second);
    Save(tag);
    const orvtest::tScreenPixel at = orvtest::ProjectToPixel(car.m_dX, orvtest::CellRampHeight(car.m_dX), car.m_dY);
    const tBlob label = Find(kRed);
    ASSERT_GT(label.count, 20) << "the label's red background";
    // The label stands centred over the car with its lower edge on it, as a
    // whole: its box keeps the proportions of the size it reports (the
    // ground rising eastward under it does not cut its eastern part), and
    // the text's white reaches across the box, its last letter included.
    EXPECT_NEAR(label.x, at.x, 2) << "at x " << car.m_dX;
    EXPECT_NEAR(label.bottom, at.y, 2) << "at x " << car.m_dX;
    EXPECT_NEAR((label.right - label.left) / (label.bottom - label.top), reported[0] / reported[1], 0.25)
        << (label.right - label.left) << " x " << (label.bottom - label.top) << " px";
    const tBlob white = Find(Rgba{255, 255, 255, 255}, &label, 60);
    ASSERT_GT(white.count, 10) << "the text";
    EXPECT_GT(white.right - white.left, 0.7 * (label.right - label.left)) << white.left << ".." << white.right;
    if (second > 0) {
      EXPECT_GT(car.m_dX, previousX + 40) << "the car drives east";
    }
    previousX = car.m_dX;
  }
  EXPECT_TRUE(shown.empty());
}

// An airplane of two boxes: red wings 20 m across (x), a blue body 12 m
// long (z).
tXScene Airplane() {
  tXScene plane;
  const tXScene cube = CubeScene(32);
  const double boxes[2][2][3] = {{{-10, 0, -1.5}, {10, 0.6, 1.5}}, {{-1, -1, -6}, {1, 1.5, 6}}};
  for (int b = 0; b < 2; ++b) {
    const uint32_t first = uint32_t(plane.vertices.size());
    for (const auto& v : cube.vertices) {
      std::array<double, 3> p{};
      for (int k = 0; k < 3; ++k) p[k] = boxes[b][0][k] + v[k] * (boxes[b][1][k] - boxes[b][0][k]);
      plane.vertices.push_back(p);
    }
    for (const auto& face : cube.faces) {
      std::vector<uint32_t> shifted;
      for (uint32_t i : face) shifted.push_back(first + i);
      plane.faces.push_back(shifted);
      plane.faceMaterials.push_back(uint32_t(b));
    }
    for (const auto& uv : cube.uvs) plane.uvs.push_back(uv);
  }
  plane.materialList = cube.materialList;  // red, blue
  return plane;
}

TEST_F(VehiclePicture, AnAirplaneBanksIntoItsTurnSeenFromBehind) {
  ASSERT_TRUE(WriteXFile(dir.file("plane.x"), Airplane()));
  army.AddModel(CString(dir.file("plane.x").c_str()), 0);
  // Airplane style, model 0, absolute heights, 40 m/s, turning 30 degrees a
  // second: north, then east (a right turn).
  CVehicle3 plane(1, 0);
  ASSERT_EQ(plane.Load(CString("1 0 0 1 3 40 30 3 , 300 -900 300 , 300 -500 300 , 900 -500 300")), 1);
  plane.SetCreateState(CMoveable2::kCreationNormal);
  ASSERT_TRUE(plane.Draw());
  view.frameDuration = 0.05;
  int frames = 0;
  while (std::fabs(plane.m_dRoll) < 40 && frames < 2000) plane.Move(), ++frames;
  ASSERT_GE(std::fabs(plane.m_dRoll), 40) << "banked after " << frames << " frames";
  // 80 m behind it and 12 m above, looking along its heading and down.
  double x = plane.m_dX, h = plane.m_dAbsHeight, y = plane.m_dY, yaw = plane.m_dYaw;
  OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 0, 12, -80, 0);
  const _MPTVIEWPOINT camera{x, h, y, -8, plane.m_dYaw, 0};
  ShapePictureFixture::Draw(camera);
  Save("behind");
  // The red wing pixels: the outermost on each side.
  const SwappedFrame f = session->Frame();
  int leftX = kW, rightX = -1;
  double leftY = 0, rightY = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      const Rgba c = f.At(px, py);
      if (!(c.r > 120 && c.g < 60 && c.b < 60)) continue;
      if (px < leftX) leftX = px, leftY = py;
      if (px > rightX) rightX = px, rightY = py;
    }
  ASSERT_GT(rightX - leftX, 20) << "both wings in sight";
  EXPECT_GT(rightY - leftY, 0.3 * (rightX - leftX)) << "the right wing dips into the right turn";
  // Well above the ground: the ramp there is far below the absolute 300 m.
  EXPECT_GT(plane.m_dAbsHeight - orvtest::CellRampHeight(plane.m_dX), 100);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
