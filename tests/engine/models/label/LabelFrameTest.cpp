// A label's frames through the layer, one scripted table: appearing at once,
// the fade out over 15 frames and back in, the band between 0.99 and 1.0 of
// the minimum size that holds the fade, the minimum camera height, a label
// behind the camera and a zero-area screen rectangle; and the leader line
// kept single.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/models/label/LabelFixture.h"

namespace {

using orvtest::LabelFixture;

class LabelFrames : public LabelFixture {};

// The label: 64 x 32 pixels carrying text of line height 20 on a
// translucent background, so its minimum size is 11 and its scale is capped
// at 1: it is big enough up to 363 m (20 x 200 / d >= 11), too small beyond
// 367 m (below 0.99 x 11), and within the band between.
TEST_F(LabelFrames, ScriptedFrames) {
  CLabel* label = Add(Texture(64, 32, 20, 0.5), 0, 0, -100);
  ASSERT_EQ(label->m_nMinSize, 11);
  label->SetLine(0xFFFF0000u, nullptr, 0);
  ASSERT_NE(label->m_pLine, nullptr);

  constexpr double kAny = -1;
  const double step = 1.0 / 30.0;
  struct tStep {
    const char* what;
    double depth;         // of the anchor
    double cameraX;       // moves the anchor on the screen
    double aboveGround;   // the camera's height above the ground
    double minHeight;     // the label's minimum camera height
    int frames;
    // After the last frame:
    int visible;
    int state;
    double fade;  // kAny: not checked
    int lineShown;
  } script[] = {
      {"a new label in range is fully visible at once", 100, 0, -1, -1, 1, 1, kLabelShown, 0, 1},
      {"shrinking: still shown on the 15th frame", 400, 0, -1, -1, 15, 1, kLabelFadingOut, kAny, 1},
      {"shrinking: hidden on the 16th frame", 400, 0, -1, -1, 1, 0, kLabelHidden, 0, 0},
      {"regrowing: fading in for 15 frames", 100, 0, -1, -1, 15, 1, kLabelFadingIn, kAny, 1},
      {"regrowing: shown on the 16th frame", 100, 0, -1, -1, 1, 1, kLabelShown, 0, 1},
      {"shrinking for 5 frames", 400, 0, -1, -1, 5, 1, kLabelFadingOut, 0.5 - 5 * step, 1},
      {"between 0.99 and 1.0 of the minimum size the fade holds", 365, 0, -1, -1, 4, 1, kLabelFadingOut,
       0.5 - 5 * step, 1},
      {"big enough again: fades back in", 100, 0, -1, -1, 5, 1, kLabelShown, 0, 1},
      {"camera below the minimum height: fading out", 100, 0, 950, 1000, 1, 1, kLabelFadingOut, 0.5 - step, 1},
      {"camera below 0.9 of the minimum height: hidden at once", 100, 0, 850, 1000, 1, 0, kLabelReset, kAny, 0},
      {"camera above the minimum height: shown at once", 100, 0, 1500, 1000, 1, 1, kLabelShown, 0, 1},
      {"camera higher over the label than its largest distance (1818 m): hidden", 100, 0, 1900, -1, 1, 0,
       kLabelReset, kAny, 0},
      {"behind the camera: invisible, the leader line shown", -50, 0, -1, -1, 1, 0, kLabelReset, kAny, 1},
      {"in front again: shown at once", 100, 0, -1, -1, 1, 1, kLabelShown, 0, 1},
      {"shrinking until hidden", 400, 0, -1, -1, 16, 0, kLabelHidden, 0, 0},
      {"hidden, then behind the camera: the leader line shown again", -50, 0, -1, -1, 1, 0, kLabelReset, kAny, 1},
      {"in front again after that: shown at once", 100, 0, -1, -1, 1, 1, kLabelShown, 0, 1},
      {"a box one pixel wide at the right edge: invisible, state kept", 100, -49.5, -1, -1, 1, 0, kLabelShown, 0, 1},
  };
  for (const tStep& s : script) {
    SCOPED_TRACE(s.what);
    DepthOf(-100, s.depth);
    gm.m_CamPos[0] = s.cameraX;
    layer->heightAboveGround = s.aboveGround;
    label->SetMinHeight(s.minHeight);
    for (int f = 0; f < s.frames; ++f) {
      device.calls.clear();
      Frame();
      // A visible label draws its image each frame, opaque once shown.
      const auto draws = device.Draws();
      ASSERT_EQ(draws.size(), label->m_bVisible ? 1u : 0u) << "frame " << f + 1;
      if (!draws.empty()) {
        const double alpha = label->m_nShowState == kLabelShown ? 255 : int(2 * label->m_dFade * 255);
        EXPECT_EQ(draws[0].vertices[0].colour >> 24, uint32_t(alpha)) << "frame " << f + 1;
      }
    }
    EXPECT_EQ(label->m_bVisible, s.visible);
    EXPECT_EQ(label->m_nShowState, s.state);
    if (s.fade != kAny) {
      EXPECT_NEAR(label->m_dFade, s.fade, 1e-12);
    }
    EXPECT_EQ(label->m_pLine->m_bShow, s.lineShown);
  }
}

// A minimum size of 0 is never undercut: no camera height above the label
// hides it (with a minimum size of 1 the largest distance is 20 x 200 = 4000 m).
TEST_F(LabelFrames, AMinimumSizeOfZeroSetsNoLargestDistance) {
  CLabel* label = Add(Texture(64, 32, 20, 0.5), 0, 0, -100);
  label->m_nMinSize = 0;
  label->m_fMaxVisibleDist = -1;
  DepthOf(-100, 100);
  layer->heightAboveGround = 50000;
  Frame();
  EXPECT_TRUE(std::isinf(label->m_fMaxVisibleDist));
  EXPECT_EQ(label->m_bVisible, 1);
}

TEST_F(LabelFrames, SetLineTwiceLeavesOneLine) {
  CLabel* label = Add(Texture(64, 32), 0, 0, -100);
  label->SetLine(0xFF00FF00u, nullptr, 0);
  const double to[3] = {10, 0, 0};
  label->SetLine(0xFF0000FFu, to, 1);
  EXPECT_EQ(lines.Count(), 1);
  ASSERT_NE(label->m_pLine, nullptr);
  EXPECT_EQ(label->m_pLine->m_dwOutlineColor, 0xFF0000FFu);
  EXPECT_EQ(label->m_bLineToGround, 0);
  // The end is the start plus the point.
  EXPECT_DOUBLE_EQ(label->m_pLine->m_pVertices[3], 10);
  EXPECT_DOUBLE_EQ(label->m_pLine->m_pVertices[5], -100);
  label->RemoveLine();
  EXPECT_EQ(lines.Count(), 0);
}

// Exposure classes raised from one to four after a frame was counted: the
// time counted in the first class stays, the new classes start at 0, and a
// frame counted in the fourth class lands there (a time array left at one
// entry would be read and written past its end).
TEST_F(LabelFrames, ExposureTimesCountedBeforeTheClassesGrowAreKept) {
  CLabel* label = Add(Texture(64, 32), 0, 0, -100);
  DepthOf(-100, 100);
  gm.m_FrameTime = 0.25;
  const int one[] = {0};
  ASSERT_EQ(gm.SetExposureTimeParams(1, one, 0), 0);
  Frame();
  ASSERT_EQ(label->m_bVisible, 1);
  double times[4] = {7, 7, 7, 7};
  ASSERT_EQ(label->GetExposureTime(times), 1);
  EXPECT_EQ(times[0], 0.25);
  EXPECT_EQ(times[1], 7) << "one class, one time";

  // Only the last class takes a label of any size on the screen.
  const int four[] = {1 << 30, 1 << 30, 1 << 30, 0};
  ASSERT_EQ(gm.SetExposureTimeParams(4, four, 0), 0);
  ASSERT_EQ(label->GetExposureTime(times), 1);
  EXPECT_EQ(times[0], 0.25) << "the time counted before the classes grew";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(times[i], 0) << "class " << i;
  Frame();
  Frame();
  ASSERT_EQ(label->GetExposureTime(times), 1);
  EXPECT_EQ(times[0], 0.25);
  EXPECT_EQ(times[1], 0);
  EXPECT_EQ(times[2], 0);
  EXPECT_EQ(times[3], 0.5);
  EXPECT_EQ(gm.SetExposureTimeParams(0, nullptr, 0), 0);
}

// A leader line to a point follows its label while its pivot mode is the
// one the label gave it; once a caller has changed that, the line stays.
TEST_F(LabelFrames, APointLineFollowsTheLabelOnlyInItsOwnPivotMode) {
  CLabel* label = Add(Texture(64, 32), 0, 0, -100);
  const double to[3] = {10, 0, 0};
  label->SetLine(0xFF0000FFu, to, 1);
  ASSERT_NE(label->m_pLine, nullptr);
  const double startX = label->m_pLine->m_pVertices[0];
  label->SetPosition(50, 0, -100);
  EXPECT_NE(label->m_pLine->m_pVertices[0], startX) << "the line did not follow the label";
  const double movedX = label->m_pLine->m_pVertices[0];
  label->MovePosition(5, 0, 0);
  EXPECT_NE(label->m_pLine->m_pVertices[0], movedX) << "the line did not follow the label's move";

  label->m_pLine->SetPivotMode(1);
  const double keptX = label->m_pLine->m_pVertices[0], keptEndX = label->m_pLine->m_pVertices[3];
  const double keptPosition = label->m_pLine->m_dPosition[0];
  label->SetPosition(-50, 0, -100);
  EXPECT_EQ(label->m_pLine->m_pVertices[0], keptX);
  EXPECT_EQ(label->m_pLine->m_pVertices[3], keptEndX);
  EXPECT_EQ(label->m_pLine->m_dPosition[0], keptPosition) << "the line was moved in another pivot mode";
}

}  // namespace
