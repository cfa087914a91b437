// The label bridge on the real engine over the flat grey database seen
// straight down: a text label with a blue background made through
// CreateTextLabel (anchored as the scene objects anchor it: bottom edge,
// centred across) shows its blue box where its projected position, its
// GetSize and its anchors put it, with grey all around; destroyed, it
// leaves the grey as it was. Texts are measured in the toolkit's fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/bridge/LomixLabel.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"

namespace {

using orvtest::Near;

constexpr int kW = 200, kH = 150;
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreyRgba{orvtest::kGrey[0], orvtest::kGrey[1], orvtest::kGrey[2], 255};

class LabelBridgePicture : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    orvtest::OpenGreySession(dir.path(), kW, kH, &session);
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    session.reset();
    ToolkitFixture::TearDown();
  }
  void Draw(const char* tag) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    session->Frame().WritePng(std::string("LabelBridgePicture.") + tag + ".png");
  }

  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
  const _MPTVIEWPOINT camera = orvtest::GreyNadir();
  std::vector<std::string> shown;
};

TEST_F(LabelBridgePicture, ABlueTextLabelFillsTheBoxOfItsSizeAndAnchors) {
  char text[] = "Harbour Gate";
  _LomixLabel record;
  record.text = text;
  record.textRed = record.textGreen = record.textBlue = 1;
  record.backBlue = 1;
  record.backOpacity = 1;
  double x = 0, y = 0;
  orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &x, &y);
  const double height = 50;
  // Bottom edge on the point, centred across.
  const int vertical = 1, horizontal = 2;
  double left = 0, top = 0, right = 0, bottom = 0;
  {
    CLomixLabel label(nullptr);
    ASSERT_TRUE(label.CreateTextLabel(&record, x, height, y, 1, vertical, horizontal, LomixLabelFrame{}));
    Draw("text");
    double w = 0, h = 0;
    ASSERT_TRUE(label.GetSize(&w, &h));
    const orvtest::tScreenPixel a = orvtest::ProjectToPixel(x, height, y);
    left = a.x - w / 2, right = a.x + w / 2, top = a.y - h, bottom = a.y;
    EXPECT_GT(right - left, 40);
    const SwappedFrame f = session->Frame();
    int blue = 0, glyphs = 0, wrongOutside = 0;
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px) {
        const double cx = px + 0.5, cy = py + 0.5;
        const Rgba got = f.At(px, py);
        if (cx > left + 1 && cx < right - 1 && cy > top + 1 && cy < bottom - 1) {
          ++(Near(got, kBlue, 2) ? blue : glyphs);
        } else if (cx < left - 1 || cx > right + 1 || cy < top - 1 || cy > bottom + 1) {
          wrongOutside += !Near(got, kGreyRgba, 2);
        }
      }
    EXPECT_GT(blue, glyphs) << "most of the box is the background";
    EXPECT_GT(glyphs, 20) << "the text shows";
    EXPECT_EQ(wrongOutside, 0);
  }
  // The bridge's destructor removed the label.
  Draw("destroyed");
  const SwappedFrame f = session->Frame();
  int notGrey = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) notGrey += !Near(f.At(px, py), kGreyRgba, 2);
  EXPECT_EQ(notGrey, 0);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
