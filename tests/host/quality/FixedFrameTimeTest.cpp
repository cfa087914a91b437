// The process's fixed frame time through the host program: with it set,
// every frame counts the same step however long it takes, for the view and
// for the terrain's texture fade-in alike. A page opens a project over the
// wide cell map seen straight down, with a red polygon painted on the
// ground, waits for the complete view and saves it each frame while the
// last blocks fade in and on; run once as fast as frames come and once with
// every frame held 60 ms longer, the two runs give the same pictures byte
// for byte. The fade ends after one second of frames, and from then on the
// picture stays as it is, while the blocks under the polygon are decoded
// again now and then for their periodic re-check.
//
// The built-in page of --project saves that finished view: run twice on the
// clock (the fade then lasts a second of wall time), it saves the same
// picture as a page that waits well past the fade on the fixed frame clock.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"

namespace fixed_frame_time_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr double kStep = 0.1;        // seconds a frame counts
constexpr int kFadeFrames = 10;      // the fade-in's second
constexpr int kSaved = 40;           // frames saved from the complete view on

std::string ProjectText() {
  return "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kWideName +
         "\n[START_POSITION]\nX=1024\nY=-512\nHeight=2400\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n"
         "[2D_PRIMITIVES]\n0 = 1 1 0 0 0 230 40 40 2 4 600 0 -300 1400 0 -300 1400 0 -700 600 0 -700\n";
}

// The page: open, wait for the first complete view, then save that frame
// and each of the next ones; holdMs keeps every frame that much longer.
std::string PageText(const std::string& project, const std::string& prefix, int holdMs) {
  return "var frames = 0, complete = -1;\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) { if (q == 100 && complete < 0) complete = frames; },\n"
         "  OnFrame: function () {\n"
         "    ++frames;\n"
         "    var start = host.elapsedMs();\n"
         "    while (host.elapsedMs() - start < " + std::to_string(holdMs) + ") {}\n"
         "  }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete >= 0; });\n"
         "host.log('complete ' + complete);\n"
         "for (var k = 0; k < " + std::to_string(kSaved) + "; k++) {\n"
         "  host.runUntil(function () { return frames >= complete + k; });\n"
         "  host.save('" + prefix + "' + k + '.png');\n"
         "}\n";
}

class FixedFrameTime : public hosttest::Host {
 protected:
  void SetUp() override {
    hosttest::Host::SetUp();
    ::setenv("ORVANDEL_FRAME_SECONDS", std::to_string(kStep).c_str(), 1);
  }
  void TearDown() override { ::unsetenv("ORVANDEL_FRAME_SECONDS"); }

  // Runs the page; the frame the view became complete in, and the saved
  // pictures' bytes.
  std::vector<std::string> RunPage(const std::string& name, int holdMs, int* complete) {
    const std::string prefix = dir.file(name + "-");
    const std::string page = Page(name + ".js", PageText(dir.file("fade.ovh"), prefix, holdMs));
    const orvtest::tToolRun run =
        Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 900");
    EXPECT_EQ(run.code, 0) << run.err << run.out;
    auto logged = hosttest::Logged(run.out);
    *complete = logged["complete"].size() == 1 ? static_cast<int>(logged["complete"][0]) : -1;
    std::vector<std::string> pictures;
    for (int k = 0; k < kSaved; ++k) pictures.push_back(hosttest::ReadText(prefix + std::to_string(k) + ".png"));
    return pictures;
  }
};

TEST_F(FixedFrameTime, SlowFramesDrawTheSameFadeAsFastOnes) {
  std::ofstream(dir.file("fade.ovh"), std::ios::binary) << ProjectText();
  int fastComplete = -1, slowComplete = -1;
  const std::vector<std::string> fast = RunPage("fast", 0, &fastComplete);
  const std::vector<std::string> slow = RunPage("slow", 60, &slowComplete);
  ASSERT_GE(fastComplete, 0);
  ASSERT_EQ(slowComplete, fastComplete) << "the local map completes the view in the same frame";
  for (int k = 0; k < kSaved; ++k) {
    ASSERT_FALSE(fast[k].empty()) << "frame " << k << " after the complete view was not saved";
    EXPECT_TRUE(fast[k] == slow[k]) << "frame " << k << " after the complete view differs";
  }
  // The fade shows, and it is over a second of frames after the last block
  // came: from then on nothing changes.
  EXPECT_NE(fast[0], fast[kSaved - 1]) << "no block faded in after the complete view";
  for (int k = kFadeFrames + 1; k < kSaved - 1; ++k)
    EXPECT_TRUE(fast[k] == fast[kSaved - 1]) << "frame " << k << " after the complete view changed";
}

// The finished view by a page on the fixed frame clock: the complete view
// and twice the fade's frames after it.
std::string FinishedPage(const std::string& project, const std::string& out) {
  return "var frames = 0, complete = -1;\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) { if (q == 100 && complete < 0) complete = frames; },\n"
         "  OnFrame: function () { ++frames; }\n"
         "});\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete >= 0 && frames >= complete + " +
         std::to_string(2 * kFadeFrames) + "; });\n"
         "host.save('" + out + "');\n";
}

TEST_F(FixedFrameTime, TheProjectPageSavesTheViewOnceItsFadeIsOver) {
  std::ofstream(dir.file("fade.ovh"), std::ios::binary) << ProjectText();
  const std::string size = " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 900";
  const orvtest::tToolRun fixed =
      Run("--page " + Page("finished.js", FinishedPage(dir.file("fade.ovh"), dir.file("finished.png"))) + size);
  ASSERT_EQ(fixed.code, 0) << fixed.err;
  const std::string finished = hosttest::ReadText(dir.file("finished.png"));
  ASSERT_FALSE(finished.empty());
  // On the clock, as a user runs it, twice; and on the fixed frame clock.
  ::unsetenv("ORVANDEL_FRAME_SECONDS");
  for (const std::string run : {"clock-1", "clock-2"}) {
    const orvtest::tToolRun project = Run("--project " + dir.file("fade.ovh") + " --out " + dir.file(run + ".png") + size);
    ASSERT_EQ(project.code, 0) << project.err;
    EXPECT_TRUE(hosttest::ReadText(dir.file(run + ".png")) == finished) << run << ": not the finished view";
  }
  ::setenv("ORVANDEL_FRAME_SECONDS", std::to_string(kStep).c_str(), 1);
  const orvtest::tToolRun project = Run("--project " + dir.file("fade.ovh") + " --out " + dir.file("fixed.png") + size);
  ASSERT_EQ(project.code, 0) << project.err;
  EXPECT_TRUE(hosttest::ReadText(dir.file("fixed.png")) == finished) << "on the fixed frame clock: not the finished view";
}

}  // namespace
}  // namespace fixed_frame_time_test
