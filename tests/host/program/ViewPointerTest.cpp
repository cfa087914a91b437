// The mouse over the view when the plug-in area does not sit at the
// browser window's corner: the view measures the cursor from the area's own
// corner, so the page's pan command keeps its dead zone around the view's
// centre, and a click reaches the page at the point of the view it was made
// on.
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"

namespace view_pointer_test {
namespace {

constexpr int kW = 320, kH = 240;

// The page: open, wait for a complete view, take the pan command (1021),
// then for each offset above the centre hold the left button there for ten
// frames and log whether the camera moved; the clicks the page hears are
// logged with their points.
std::string PointerPage(const std::string& project) {
  return "var complete = false, downs = 0;\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) { complete = q == 100; },\n"
         "  OnLButtonDown: function (flags, x, y) { downs++; host.log('down-' + downs + ' ' + x + ' ' + y); }\n"
         "});\n"
         "function camera() { var p = plugin.GetPositionEx(0x2000); return [p.X, p.Y, p.Height].join(' '); }\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(function () { return complete; });\n"
         "plugin.Invoke(1021);\n"
         "[14, 60].forEach(function (offset) {\n"
         "  host.move(" + std::to_string(kW / 2) + ", " + std::to_string(kH / 2) + " - offset);\n"
         "  var before = camera();\n"
         "  host.press(0); host.idle(10); host.release(0); host.idle(1);\n"
         "  host.log('moved-' + offset + ' ' + (camera() == before ? 0 : 1));\n"
         "});\n";
}

class ViewPointer : public hosttest::Host {};

TEST_F(ViewPointer, ThePanKeepsItsDeadZoneAndClicksReachThePageAtTheirPoint) {
  const std::string project = dir.file("flat.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
      << "\n[START_POSITION]\nX=512\nY=-512\nHeight=1100\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  const std::string page = Page("pointer.js", PointerPage(project));
  // The area 100 pixels right of and 80 below the browser window's corner.
  const orvtest::tToolRun run = Run("--page " + page + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                    " --at 100,80 --timeout 120");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["moved-14"], std::vector<double>{0}) << "inside the dead zone\n" << run.out;
  EXPECT_EQ(logged["moved-60"], std::vector<double>{1}) << "outside it\n" << run.out;
  EXPECT_EQ(logged["down-1"], (std::vector<double>{kW / 2, kH / 2 - 14})) << run.out;
  EXPECT_EQ(logged["down-2"], (std::vector<double>{kW / 2, kH / 2 - 60})) << run.out;
}

}  // namespace
}  // namespace view_pointer_test
