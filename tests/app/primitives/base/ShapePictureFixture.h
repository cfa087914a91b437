// The shape picture suites' fixture: the flat grey database opened on an
// offscreen session of 200 x 150 pixels with the application's fakes
// installed, complete frames drawn from a camera, and the check that a
// filled outline shows its colour inside and grey outside.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"

namespace orvtest {

class ShapePictureFixture : public testing::Test {
 protected:
  static constexpr int kW = 200, kH = 150;
  inline static const Rgba kGreyRgba{kGrey[0], kGrey[1], kGrey[2], 255};

  void SetUp() override {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    OpenSession();
  }
  // The database the frames are drawn over: the grey one unless a suite
  // opens another.
  virtual void OpenSession() { OpenGreySession(dir.path(), kW, kH, &session); }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }

  void Draw(const _MPTVIEWPOINT& camera) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  }
  // Writes the frame when asked (ORV_SAVE_PICTURES) or when the case failed.
  void Save(const char* tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    session->Frame().WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag + ".png");
  }
  // Pixels more than margin inside the outline that are not the colour,
  // and those more than margin outside that are not grey; at least
  // minInside pixels lie inside.
  void ExpectOutline(const std::vector<tPixel>& outline, Rgba inside, double margin, int tolerance, int minInside) {
    const SwappedFrame f = session->Frame();
    int wrongIn = 0, wrongOut = 0, in = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const double by = InsideBy(outline, tPixel{x + 0.5, y + 0.5});
        const Rgba got = f.At(x, y);
        if (by > margin) {
          ++in;
          wrongIn += !Near(got, inside, tolerance);
        } else if (by < -margin) {
          wrongOut += !Near(got, kGreyRgba, tolerance);
        }
      }
    EXPECT_GT(in, minInside);
    EXPECT_EQ(wrongIn, 0) << "of " << in << " pixels inside";
    EXPECT_EQ(wrongOut, 0) << "pixels outside";
  }

  TempDir dir;
  std::unique_ptr<LomixSession> session;
  FakeAppServices app;
  FakeViewServices view;
  FakeObjectTree tree;
  std::vector<std::string> shown;
};

}  // namespace orvtest
