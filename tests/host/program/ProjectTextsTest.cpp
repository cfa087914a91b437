// A project's text records as its labels show them through the host: each
// label shows the text record it names, also after a record whose background
// opacity lies outside 0..1 (taken at the nearest end, not refused with its
// record, which moved every later text down one).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mptserve/TestServers.h"

namespace project_texts_test {
namespace {

constexpr int kW = 320, kH = 240;

// Pixels within a few steps of the colour; the terrain's cells keep every
// channel well inside 0..255, so a box of full channels is a label's.
int CountColour(const hosttest::tPicture& picture, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      n += std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
    }
  return n;
}

class ProjectTexts : public hosttest::Host {};

TEST_F(ProjectTexts, EachLabelShowsItsOwnTextAfterAnOpacityOutsideTheRange) {
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string database = "quorr://" + servers.Start().HostPort() + "/" + viewdbs::kGlobeName;
  // Text 0: a magenta box at opacity 1.5; text 1: a cyan box. Label 0 names
  // text 0 west of the view's centre, label 1 names text 1 east of it. Read
  // with the first record refused, label 0 showed the second text and label
  // 1 was dropped.
  const std::string project = dir.file("texts.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << database
      << "\n[START_POSITION]\nX=16.875\nY=50.625\nHeight=6000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n"
         "[FLIGHT_MODEL]\nMax Altitude=100000000\n"
         "[TEXT]\n"
         "0 = 1 0 1 1 0 1 <{>Arial<}> -16 0 0 0 <{>FIRST<}> (BA) 1.5\n"
         "1 = 0 1 1 0 1 1 <{>Arial<}> -16 0 0 0 <{>SECOND<}> (BA) 1\n"
         "[LABELS]\n"
         "0 = 0 0 20000 6.875 50.625 150 0\n"
         "1 = 0 1 20000 26.875 50.625 150 0\n";
  const std::string page = Page("texts.js", "var qualities = [];\n"
                                            "plugin.setEventSite({ OnRenderQualityChanged: function (q) { "
                                            "qualities.push(q); } });\n"
                                            "plugin.LoadEx('" + project + "', '', '', false);\n"
                                            "host.runUntil(function () { return qualities.length > 0 && "
                                            "qualities[qualities.length - 1] == 100; });\n"
                                            "host.idle(4);\n"
                                            "host.save('" + dir.file("texts.png") + "');\n");
  const orvtest::tToolRun run = Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                    " --timeout 120 --idle-ms 100");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_EQ(run.err.find("A text entry of the project file cannot be read"), std::string::npos) << run.err;
  const hosttest::tPicture picture = hosttest::LoadPicture(dir.file("texts.png"));
  ASSERT_EQ(picture.width, kW);
  EXPECT_GT(CountColour(picture, 255, 0, 255), 100) << "the first text's box";
  EXPECT_GT(CountColour(picture, 0, 255, 255), 100) << "the second text's box";
}

}  // namespace
}  // namespace project_texts_test
