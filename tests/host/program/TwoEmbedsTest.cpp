// Two embeds of the plug-in on one page, as a browser makes them: while the
// first lives the second is refused with its error and its log line, and
// the first goes on drawing; once the first is destroyed, a window given to
// the second makes it draw the project.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/carbon/Events.h"
#include "tests/app/core/CellPicture.h"
#include "tests/app/plugin/ShellFixture.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace two_embeds_test {
namespace {

constexpr int kIdleBound = 2000;

class TwoEmbeds : public shelltest::Shell {
 protected:
  std::string Project() {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s/%s\n[START_POSITION]\nX=512\nY=-512\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n",
                  viewdbs::Folder().c_str(), viewdbs::kFlatName, orvtest::RampHeight(512) + 700);
    const std::string path = dir.file("cells.ovh");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loads the project through the scripting object and idles the instance
  // until its page hears quality 100.
  bool LoadAndDraw(CPluginInstance& on, NPObject* scriptable) {
    CPageObject* page = CPageObject::Create(nullptr);
    NPVariant result;
    EXPECT_TRUE(browser.Invoke(scriptable, "setEventSite", {ObjectVariant(page)}, &result));
    const std::string path = Project();
    EXPECT_TRUE(browser.Invoke(scriptable, "LoadEx",
                               {StringVariant(path), StringVariant("", 0), StringVariant("", 0), BoolVariant(false)},
                               &result));
    const auto heard = [page] {
      return std::find(page->calls.begin(), page->calls.end(), "OnRenderQualityChanged(100)") != page->calls.end();
    };
    EventRecord idle;
    for (int i = 0; i < kIdleBound && !heard(); ++i) on.HandleEvent(&idle);
    const bool done = heard();
    browser.Release(page);
    return done;
  }

  orvtest::TempDir dir;
};

TEST_F(TwoEmbeds, TheSecondIsRefusedWhileTheFirstLivesAndDrawsAfterIt) {
  StartInstance();
  ASSERT_TRUE(LoadAndDraw(instance, object));

  CHostWindow otherWindow;
  otherWindow.PlaceWindow(700, 20, shelltest::kWidth, shelltest::kHeight);
  otherWindow.PlacePlugin(0, 0, shelltest::kWidth, shelltest::kHeight);
  CPluginInstance other(&library);
  ASSERT_EQ(other.New(), NPERR_NO_ERROR);
  testing::internal::CaptureStderr();
  EXPECT_EQ(other.SetWindow(&otherWindow), NPERR_GENERIC_ERROR);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("only one Orvandel view per process"), std::string::npos) << log;

  // The first goes on drawing.
  const uint64_t before = window.GrafPort()->frame.frameCount;
  EventRecord idle;
  for (int i = 0; i < 3; ++i) instance.HandleEvent(&idle);
  EXPECT_GT(window.GrafPort()->frame.frameCount, before);

  // The first goes; the second, given its window again, draws the project.
  EndInstance();
  ASSERT_EQ(other.SetWindow(&otherWindow), NPERR_NO_ERROR);
  NPObject* scriptable = other.ScriptableObject();
  ASSERT_NE(scriptable, nullptr);
  ASSERT_TRUE(LoadAndDraw(other, scriptable));
  const SwappedFrame frame(otherWindow.GrafPort());
  ASSERT_EQ(frame.Width(), shelltest::kWidth);
  uint8_t cell[3];
  orvtest::CellColour(512, 512, viewdbs::kCell, cell);
  EXPECT_TRUE(frame.PixelNear(shelltest::kWidth / 2 + 8, shelltest::kHeight / 2 + 8,
                              Rgba{cell[0], cell[1], cell[2], frame.At(shelltest::kWidth / 2 + 8,
                                                                       shelltest::kHeight / 2 + 8).a},
                              2));
  frame.SaveIfTestFailed();
  browser.Release(scriptable);
  other.Destroy();
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

}  // namespace
}  // namespace two_embeds_test
