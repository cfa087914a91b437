// The analysis objects' display as the application installs it with the
// view: a threat dome's computation turns the head-up display's message bar
// on while it reports its progress (the page hears the progress as the
// message bar's text) and off again; a video's seek step is the render
// window's frame time. Once the application ends, the display goes with the
// view and the defaults answer again.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/Accessors.h"
#include "app/objects/analysis/AnalysisDisplay.h"
#include "app/objects/analysis/ThreatDome.h"
#include "app/view/Hud.h"
#include "app/view/cursor/ViewInput.h"
#include "tests/app/core/api/ApiFixture.h"

namespace orvtest {
namespace {

// Hears the message bar's texts, with whether the bar was on at each.
class MessageBarSink : public EventSink {
 public:
  int OnOrvandelMessage(const char* text, const char* kind) override {
    if (std::string(kind ? kind : "") == "MessageBarText") {
      CHud* hud = OVGetHud();
      texts.emplace_back(text ? text : "", hud && hud->IsMessageBarOn());
    }
    return 0;
  }
  std::vector<std::pair<std::string, bool>> texts;
};

class AnalysisDisplayTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    if (HasFatalFailure()) return;
    _Module.SetSite(&bar);
  }
  MessageBarSink bar;
};

TEST_F(AnalysisDisplayTest, AThreatDomesComputationTurnsTheMessageBarOnAndOffAgain) {
  OpenProject();
  // The computation samples a flat ground without moving (the engine's
  // answers); it succeeds, reporting 100 % at its end.
  entries.Answer({"GeoMove", "PrimitiveAddIndexedVector", "PrimitiveSetOutlineColor"}, 0);
  CThreatDome dome;
  dome.m_dRange = 100;
  dome.m_dRangeStep = 50;
  dome.m_dAzimuthStep = 90;
  dome.SetRedraw(1);
  ASSERT_EQ(OVGetHud()->IsMessageBarOn(), 0);
  bar.texts.clear();
  dome.Draw(1);

  bool progressOnBar = false;
  for (const auto& [text, on] : bar.texts)
    if (text.find("Calculating Threat Dome (100% completed)") == 0) progressOnBar = on;
  EXPECT_TRUE(progressOnBar) << "the progress was not shown with the message bar on";
  ASSERT_FALSE(bar.texts.empty());
  EXPECT_EQ(bar.texts.back().first, "");
  EXPECT_EQ(OVGetHud()->IsMessageBarOn(), 0) << "the message bar stays on after the computation";
}

TEST_F(AnalysisDisplayTest, AVideosSeekStepIsTheLastFramesTime) {
  const double saved = g_nCycleCount;
  g_nCycleCount = 0.025;
  EXPECT_EQ(AnalysisDisplay().FrameSeconds(), 0.025);
  app.ExitInstance();
  // The view has gone, and its display with it.
  EXPECT_EQ(AnalysisDisplay().FrameSeconds(), 0.1);
  g_nCycleCount = saved;
}

}  // namespace
}  // namespace orvtest
