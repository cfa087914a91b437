// Shapes of this family drawn through the real OpenGL path over a flat grey
// database: a 3D arrow 20 m high shows its side faces from an oblique
// camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/arrow/Arrow.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"

namespace {

using orvtest::Near;

constexpr int kW = 200, kH = 150;

class RectPicture : public testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::OpenGreySession(dir.path(), kW, kH, &session);
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &cx, &cy);
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }
  void Draw(const _MPTVIEWPOINT& camera) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeObjectTree tree;
  std::vector<std::string> shown;
  double cx = 0, cy = 0;
};

TEST_F(RectPicture, A3DArrowShowsItsSideFacesFromAnObliqueCamera) {
  CPrimitive2Arrow3D arrow;
  arrow.SetRedraw(0);
  arrow.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  arrow.SetFillOpacity(1, 0);
  arrow.SetFillColor(0xFF0000);  // blue
  arrow.SetStyle(0);
  arrow.m_dObjectHeight = 20;
  arrow.m_dTailX = cx - 100, arrow.m_dTailY = cy;
  arrow.m_dHeadX = cx + 100, arrow.m_dHeadY = cy;
  arrow.m_dX = cx, arrow.m_dY = cy;
  arrow.m_dAbsHeight = 1;
  arrow.SetHeadX(cx + 100);  // the yaw from the end points
  arrow.SetRedraw(1);
  ASSERT_TRUE(arrow.IsValid());
  // From the south, low: the shaft's south side faces the camera.
  const _MPTVIEWPOINT side{cx, 60, cy - 250, -12, 0, 0};
  Draw(side);
  Save("side");
  const SwappedFrame f = session->Frame();
  const orvtest::tScreenPixel wall = orvtest::ProjectToPixel(cx - 40, 11, cy - 10);
  ASSERT_GE(wall.x, 0);
  ASSERT_LT(wall.x, kW);
  ASSERT_GE(wall.y, 0);
  ASSERT_LT(wall.y, kH);
  EXPECT_TRUE(Near(f.At(int(wall.x), int(wall.y)), Rgba{0, 0, 255, 255}, 60)) << "the shaft's south face";
  EXPECT_TRUE(shown.empty());
}

}  // namespace
