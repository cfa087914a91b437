// A static model drawn through the real OpenGL path over the flat grey
// database: the xwrite box (a unit box with a green top and blue sides),
// loaded from its record at the map's centre, yawed 30 degrees and scaled
// 50, seen obliquely. The top's colour lies where the projection of the
// box's top centre falls, the model stands on the ground at its size; the
// same model with absolute height 100 m floats above the ground, which
// stays grey (no shadow) right under it. Expected places come from the
// frame's own matrices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/models/Static3D.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

using orvtest::kGrey;
using orvtest::kGreySide;
using orvtest::Near;

constexpr int kW = 240, kH = 180;
const Rgba kTop{0, 200, 0, 255};
const Rgba kGreyRgba{kGrey[0], kGrey[1], kGrey[2], 255};

// The unit box with its top (+y) in the first material, green, and its
// sides in the second, blue.
tXScene TopColouredBox() {
  tXScene box = CubeScene(32);
  box.materialList[0].material.rgba[0] = 0;
  box.materialList[0].material.rgba[1] = 200 / 255.0f;
  box.materialList[0].material.rgba[2] = 0;
  for (size_t side = 0; side < box.faceMaterials.size(); ++side) box.faceMaterials[side] = side == 1 ? 0 : 1;
  return box;
}

class ModelPicture : public testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::OpenGreySession(dir.path(), kW, kH, &session);
    InstallObjectStore(&army);
    ASSERT_TRUE(WriteXFile(dir.file("box.x"), TopColouredBox()));
    army.AddModel(CString(dir.file("box.x").c_str()), 0);
    orvtest::GreyMapToWorld(kGreySide / 2.0, kGreySide / 2.0, &x, &y);
    // Looking north and down 40 degrees from 200 m south, 190 m up.
    camera = _MPTVIEWPOINT{x, 190, y - 200, -40, 0, 0};
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    SetMessageBoxPresenter(nullptr);
  }
  void Draw() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  // Whether a pixel within radius 2 of the projection of (px, height, py)
  // has the colour within 3 levels.
  bool ColourNear(double px, double height, double py, Rgba want) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(px, height, py);
    const SwappedFrame f = session->Frame();
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int u = int(p.x) + dx, v = int(p.y) + dy;
        if (u >= 0 && v >= 0 && u < kW && v < kH && Near(f.At(u, v), want, 3)) return true;
      }
    ADD_FAILURE() << "no such colour near pixel (" << p.x << ", " << p.y << "), there "
                  << int(f.At(int(p.x), int(p.y)).r) << " " << int(f.At(int(p.x), int(p.y)).g) << " "
                  << int(f.At(int(p.x), int(p.y)).b);
    return false;
  }
  // A model loaded from its record.
  std::unique_ptr<C3DStatic2> Load(int heightType, double height) {
    auto model = std::make_unique<C3DStatic2>(1);
    char record[256];
    std::snprintf(record, sizeof record, "0 50 %d 1 %f %f %f 30 0 0", heightType, x, y, height);
    EXPECT_EQ(model->Load(CString(record)), 1) << record;
    for (const std::string& s : shown) ADD_FAILURE() << s;
    return model;
  }

  orvtest::FakeAppServices app;
  orvtest::FakeObjectTree tree;
  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
  CArmy2 army;
  double x = 0, y = 0;
  _MPTVIEWPOINT camera{};
  std::vector<std::string> shown;
};

TEST_F(ModelPicture, TheYawedScaledBoxShowsItsTopWhereItsTopCentreProjects) {
  auto model = Load(0, 0);
  ASSERT_TRUE(model->IsValid());
  Draw();
  Save("box");
  _LomixVec lo{}, hi{};
  model->GetMinMaxBox(lo, hi);
  // Upright on the ground at its size: 50 m high from the ground.
  EXPECT_NEAR(lo.y, 0, 0.5);
  EXPECT_NEAR(hi.y - lo.y, 50, 0.01);
  double a = 0, b = 0, c = 0;
  model->GetDimensions(a, b, c);
  EXPECT_NEAR(c, 50, 0.01);
  // The box turned by 30 degrees is wider than 50 along the world's axes.
  EXPECT_GT(hi.x - lo.x, 60);
  const double cx = (lo.x + hi.x) / 2, cz = (lo.z + hi.z) / 2;
  EXPECT_TRUE(ColourNear(cx, hi.y, cz, kTop));
  EXPECT_TRUE(shown.empty());
}

TEST_F(ModelPicture, AnAbsoluteModelAt100mFloatsAboveItsGround) {
  auto model = Load(3, 100);
  ASSERT_TRUE(model->IsValid());
  // Higher, to see the top of the box and the ground under it.
  camera = _MPTVIEWPOINT{x, 230, y - 200, -35, 0, 0};
  Draw();
  Save("floating");
  _LomixVec lo{}, hi{};
  model->GetMinMaxBox(lo, hi);
  EXPECT_NEAR(lo.y, 100, 0.5);
  const double cx = (lo.x + hi.x) / 2, cz = (lo.z + hi.z) / 2;
  EXPECT_TRUE(ColourNear(cx, hi.y, cz, kTop));
  // The ground under the box's centre is grey: nothing drawn there.
  EXPECT_TRUE(ColourNear(cx, 0, cz, kGreyRgba));
  EXPECT_TRUE(shown.empty());
}

}  // namespace
