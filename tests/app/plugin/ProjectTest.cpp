// A project through the whole shell: the page loads it through the
// scripting object, null events draw it, and the page hears the view's
// events. The frame the port receives is the application core's picture of
// the same project, byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/carbon/Events.h"
#include "tests/app/core/CellPicture.h"
#include "tests/app/plugin/ShellFixture.h"
#include "tests/support/ToolRun.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/Poll.h"

namespace {

constexpr int kIdleBound = 2000;
constexpr int kSettleIdles = 2;

using orvtest::RampHeight;

class ProjectShell : public shelltest::Shell {
 protected:
  // The flat cell map with the camera 700 m over its centre, looking down.
  std::string Project() {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s/%s\n[START_POSITION]\nX=512\nY=-512\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n",
                  viewdbs::Folder().c_str(), viewdbs::kFlatName, RampHeight(512) + 700);
    const std::string path = dir.file("cells.ovh");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Registers a page object for the events, loads the project and runs
  // null events until the page hears quality 100, and a few more.
  CPageObject* LoadAndDraw(CPluginInstance& on, NPObject* scriptable) {
    CPageObject* page = CPageObject::Create(nullptr);
    NPVariant result;
    EXPECT_TRUE(browser.Invoke(scriptable, "setEventSite", {ObjectVariant(page)}, &result));
    const std::string path = Project();
    EXPECT_TRUE(browser.Invoke(scriptable, "LoadEx",
                               {StringVariant(path), StringVariant("", 0), StringVariant("", 0), BoolVariant(false)},
                               &result));
    int idles = 0;
    auto heard100 = [page] {
      return std::find(page->calls.begin(), page->calls.end(), "OnRenderQualityChanged(100)") != page->calls.end();
    };
    EventRecord idle;
    while (!heard100() && idles < kIdleBound) {
      on.HandleEvent(&idle);
      ++idles;
    }
    EXPECT_TRUE(heard100()) << "after " << idles << " null events";
    for (int i = 0; i < kSettleIdles; ++i) on.HandleEvent(&idle);
    orvtest::RunFor([&] { on.HandleEvent(&idle); });
    return page;
  }

  // The camera as the page reads it: X, Y, Height, Yaw, Pitch.
  std::vector<double> Position(int flags) {
    NPVariant position;
    EXPECT_TRUE(Call("GetPositionEx", {IntVariant(flags)}, &position));
    std::vector<double> values;
    for (const char* name : {"X", "Y", "Height", "Yaw", "Pitch"}) {
      NPVariant v;
      EXPECT_TRUE(browser.GetProperty(position.value.objectValue, name, &v)) << name;
      values.push_back(v.value.doubleValue);
    }
    browser.ReleaseVariant(&position);
    return values;
  }

  void Idle(int count) {
    EventRecord idle;
    for (int i = 0; i < count; ++i) instance.HandleEvent(&idle);
  }

  orvtest::TempDir dir;
};

std::vector<uint8_t> ReadReference(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 8) return {};
  auto word = [&bytes](size_t at) {
    return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  *width = word(0);
  *height = word(4);
  return std::vector<uint8_t>(bytes.begin() + 8, bytes.end());
}

TEST_F(ProjectShell, ThePluginFrameIsTheApplicationsPicture) {
  StartInstance();
  CPageObject* page = LoadAndDraw(instance, object);
  EXPECT_TRUE(shown.empty()) << shown.front();

  // The page's events: the load's end, then frames, and quality 100 last
  // among the quality reports.
  const auto at = [page](const std::string& call) {
    return std::find(page->calls.begin(), page->calls.end(), call) - page->calls.begin();
  };
  const auto count = static_cast<long>(page->calls.size());
  EXPECT_LT(at("OnloadFinished()"), count);
  EXPECT_LT(at("OnFrame()"), count);
  EXPECT_LT(at("OnloadFinished()"), at("OnRenderQualityChanged(100)"));
  EXPECT_LT(at("OnFrame()"), at("OnRenderQualityChanged(100)"));

  const SwappedFrame frame(window.GrafPort());
  ASSERT_EQ(frame.Width(), shelltest::kWidth);
  ASSERT_EQ(frame.Height(), shelltest::kHeight);
  const std::string reference = dir.file("reference.rgba");
  const orvtest::tToolRun run = orvtest::RunTool(std::string(REFERENCE_TOOL) + " " + dir.file("cells.ovh") + " " +
                                                 reference + " " + std::to_string(shelltest::kWidth) + " " +
                                                 std::to_string(shelltest::kHeight));
  ASSERT_EQ(run.code, 0) << run.err;
  int width = 0, height = 0;
  const std::vector<uint8_t> want = ReadReference(reference, &width, &height);
  EXPECT_EQ(width, shelltest::kWidth);
  EXPECT_EQ(height, shelltest::kHeight);
  EXPECT_TRUE(want == window.GrafPort()->frame.rgba) << "the plug-in drew another frame than the application";
  // The centre of the view shows the map's centre cell, not the background.
  uint8_t cell[3];
  orvtest::CellColour(512, 512, viewdbs::kCell, cell);
  EXPECT_TRUE(frame.PixelNear(shelltest::kWidth / 2 + 8, shelltest::kHeight / 2 + 8,
                              Rgba{cell[0], cell[1], cell[2], frame.At(328, 248).a}, 2));
  frame.SaveIfTestFailed();

  // A left click on the view reaches the page with the plug-in's coordinates.
  page->calls.clear();
  instance.Input()->MoveTo(100, 120);
  instance.Input()->Press(EMouseButton::kLeft);
  instance.Input()->Release(EMouseButton::kLeft);
  EXPECT_NE(std::find(page->calls.begin(), page->calls.end(), "OnLButtonDown(256,100,120)"), page->calls.end());
  browser.Release(page);
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

TEST_F(ProjectShell, WholeNumbersReachTheCameraAsTheyStand) {
  StartInstance();
  browser.Release(LoadAndDraw(instance, object));
  struct Case {
    const char* what;
    std::vector<NPVariant> where;
  };
  const NPVariant kind = StringVariant("JumpToLocation", 14);
  const Case cases[] = {
      {"integers", {IntVariant(300), IntVariant(-400), IntVariant(250), IntVariant(600), IntVariant(45),
                    IntVariant(-30), kind}},
      {"doubles", {DoubleVariant(300), DoubleVariant(-400), DoubleVariant(250), DoubleVariant(600),
                   DoubleVariant(45), DoubleVariant(-30), kind}},
  };
  std::vector<std::vector<double>> reached;
  for (const Case& c : cases) {
    ASSERT_TRUE(Call("FlyTo", c.where)) << c.what;
    Idle(5);
    reached.push_back(Position(0x2000));
  }
  EXPECT_EQ(reached[0], reached[1]);
  // Not where zeros would have put it.
  EXPECT_GT(std::abs(reached[0][0]) + std::abs(reached[0][1]), 1.0);
  EndInstance();
}

TEST_F(ProjectShell, ThePositionReportsTheCameraAndTheSkyHitsNothing) {
  StartInstance();
  browser.Release(LoadAndDraw(instance, object));
  // A camera placed by the page reads back in the page's units.
  ASSERT_TRUE(Call("MovePosition", {IntVariant(400), IntVariant(-300), IntVariant(900), IntVariant(30),
                                    DoubleVariant(0), DoubleVariant(0), DoubleVariant(0), DoubleVariant(5),
                                    IntVariant(0)}));
  Idle(3);
  // The height the page gives is above the ground; with 0x2000 it reads
  // back above the datum.
  const std::vector<double> p = Position(0);
  EXPECT_NEAR(p[0], 400, 1e-6);
  EXPECT_NEAR(p[1], -300, 1e-6);
  EXPECT_NEAR(p[2], 900, 1e-3);
  EXPECT_NEAR(p[3], 30, 1e-6);
  EXPECT_NEAR(Position(0x2000)[2], 900 + RampHeight(400), 0.5);

  // Looking a little up, the top of the view is sky.
  NPVariant hit;
  ASSERT_TRUE(Call("ScreenToWorld", {IntVariant(shelltest::kWidth / 2), IntVariant(2), IntVariant(0xFFFF)}, &hit));
  ASSERT_EQ(hit.type, NPVariantType_Object);
  NPVariant v;
  ASSERT_TRUE(browser.GetProperty(hit.value.objectValue, "TypeCode", &v));
  EXPECT_EQ(v.value.intValue, 32);
  for (const char* name : {"WorldX", "WorldY", "WorldH"}) {
    ASSERT_TRUE(browser.GetProperty(hit.value.objectValue, name, &v));
    EXPECT_EQ(v.value.doubleValue, 0.0) << name;
  }
  ASSERT_TRUE(browser.GetProperty(hit.value.objectValue, "ID", &v));
  EXPECT_EQ(v.type, NPVariantType_String);
  EXPECT_EQ(v.value.stringValue.UTF8Length, 0u);
  browser.ReleaseVariant(&v);
  browser.ReleaseVariant(&hit);
  EndInstance();
  EXPECT_EQ(browser.LiveBlocks(), 0u);
}

TEST_F(ProjectShell, ASecondEmbedWaitsForTheFirstViewToGo) {
  StartInstance();
  CHostWindow otherWindow;
  otherWindow.PlaceWindow(400, 300, 400, 300);
  otherWindow.PlacePlugin(0, 0, 320, 240);
  CPluginInstance second(&library);
  ASSERT_EQ(second.New(), NPERR_NO_ERROR);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(second.SetWindow(&otherWindow), NPERR_GENERIC_ERROR);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("only one Orvandel view per process"), std::string::npos) << log;
  NPObject* secondObject = second.ScriptableObject();
  ASSERT_NE(secondObject, nullptr);

  // The refused embed answers nothing and touches nothing of the first.
  NPVariant result;
  EXPECT_FALSE(browser.Invoke(secondObject, "FlyTo",
                              {DoubleVariant(1), DoubleVariant(2), DoubleVariant(3), DoubleVariant(4),
                               DoubleVariant(5), DoubleVariant(6), StringVariant("FlyToLocation", 13)},
                              &result));
  EXPECT_FALSE(browser.Invoke(secondObject, "GetRenderRect", {}, &result));
  EXPECT_EQ(result.type, NPVariantType_Void);
  NPVariant display;
  EXPECT_TRUE(browser.GetProperty(secondObject, "DisplayErrorMessages", &display));
  EXPECT_FALSE(display.value.boolValue);
  EventRecord idle;
  EXPECT_EQ(second.HandleEvent(&idle), 0);
  EXPECT_EQ(instance.HandleEvent(&idle), 1);
  browser.Release(LoadAndDraw(instance, object));
  const uint64_t frames = window.GrafPort()->frame.frameCount;
  Idle(2);
  EXPECT_GT(window.GrafPort()->frame.frameCount, frames) << "the first view stopped drawing";

  // Once the first is gone, the second's next window starts its view.
  EndInstance();
  EXPECT_EQ(second.SetWindow(&otherWindow), NPERR_NO_ERROR);
  browser.Release(LoadAndDraw(second, secondObject));
  EXPECT_GT(otherWindow.GrafPort()->frame.frameCount, 0u);
  browser.Release(secondObject);
  second.Destroy();
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

}  // namespace
