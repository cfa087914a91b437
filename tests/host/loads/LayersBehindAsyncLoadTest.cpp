// Layers a page asks for while an asynchronous load is pending, through the
// host as a page drives it, a layer served by a server of the test's own:
// the project opens, and the frames go on while the layer downloads; the
// layer then arrives in the project, fetched once, and a layer asked for
// after it waits for its turn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace layers_behind_async_load_test {
namespace {

using orvtest::HostileHttpServer;
using orvtest::HostileWriter;

constexpr int kW = 160, kH = 120;

// A project over the local globe database, the camera straight down at
// (lon, lat).
std::string ProjectText(double lon, double lat) {
  return "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kGlobeName + "\n[START_POSITION]\nX=" +
         std::to_string(lon) + "\nY=" + std::to_string(lat) +
         "\nHeight=6000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n";
}

// A layer file: one top group of that name holding a polygon named shape.
std::string LayerText(const std::string& group, const std::string& shape) {
  return "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n0 = -1 <{>" + group +
         "<}> 0 (Grp) 0 16777215\n[2D_PRIMITIVES]\n"
         "0 = 1 1 0 0 0 230 40 40 2 4 17 0 50 18 0 50 18 0 49 17 0 49 0 (InTr2) 0 0 1 (Dscrip) <{>" +
         shape + "<}>\n";
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

using LayersBehindAsyncLoad = hosttest::Host;

// An asynchronous LoadEx of a local project, then LoadFlyLayer of a layer
// whose server holds it back until the page has counted ten frames after
// the project opened (the page saves a file to say so), then a second,
// local layer. The project opens and the frames go on without the layer;
// the second layer waits behind the first; once the server sends it, the
// first arrives in the project (requested once: the import takes the
// download), then the second. Today's tree imported the waiting layer in
// the null event that opened the project, so the frames stopped for the
// layer's whole download and the page saw it there before any frame.
// Last, an asynchronous load with a layer from a server whose reply never
// ends: the page ends while that layer downloads, and the host's exit
// stops it at once (an exit that waited for the download's limit, 600 s
// here, would be ended by the host's watchdog).
TEST_F(LayersBehindAsyncLoad, TheFramesGoOnWhileAWaitingLayerDownloads) {
  const std::string signal = dir.file("counted.png");
  const std::string layer = LayerText("Inner", "Shape");
  HostileHttpServer held([signal, layer](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    // Blank lines, which the project reader passes over, until the page has
    // seen its frames (a bound of 30 s keeps a broken run from hanging).
    for (int step = 0; step < 300 && !Exists(signal); ++step)
      if (!out.Send(std::string(256, '\n')) || !out.Pause(100)) return;
    out.Send(layer);
  });
  HostileHttpServer endless([](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    while (out.Send(std::string(512, '\n')) && out.Pause(250)) {
    }
  });
  const std::string first = dir.file("a.ovh");
  const std::string second = dir.file("b.ovh");
  const std::string third = dir.file("c.ovh");
  const std::string local = dir.file("second.ovh");
  ASSERT_TRUE(orvtest::WriteFile(first, ProjectText(16.875, 50.625)));
  ASSERT_TRUE(orvtest::WriteFile(second, ProjectText(-60.0, -20.0)));
  ASSERT_TRUE(orvtest::WriteFile(third, ProjectText(16.875, 50.625)));
  ASSERT_TRUE(orvtest::WriteFile(local, LayerText("Other", "Piece")));
  const std::string page =
      "var frames = 0, loaded = 0;\n"
      "plugin.setEventSite({ OnFrame: function () { frames++; },\n"
      "  OnloadFinished: function () { loaded++; frames = 0; } });\n"
      "function has(path) { return plugin.FindItem(path) != 0 ? 1 : 0; }\n"
      "plugin.LoadEx('" + first + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "loaded = 0;\n"
      "plugin.LoadEx('" + second + "', '', '', true);\n"
      "plugin.LoadFlyLayer('" + held.Url("/layer.ovh") + "', 0);\n"
      "host.runUntil(function () { return (loaded > 0 && frames >= 10) || has('layer'); }, 90000);\n"
      "host.log('opened ' + [loaded, frames >= 10 ? 1 : 0, has('layer')].join(' '));\n"
      "plugin.LoadFlyLayer('" + local + "', 0);\n"
      "host.idle(2);\n"
      "host.log('waiting ' + [has('layer'), has('second')].join(' '));\n"
      "host.save('" + signal + "');\n"
      "var order = [];\n"
      "host.runUntil(function () {\n"
      "  if (has('layer') && order.indexOf(1) < 0) order.push(1);\n"
      "  if (has('second') && order.indexOf(2) < 0) order.push(2);\n"
      "  return order.length == 2;\n"
      "}, 90000);\n"
      "var p = plugin.GetPositionEx(0x2000);\n"
      "host.log('arrived ' +\n"
      "  [has('layer\\\\Inner\\\\Shape'), has('second\\\\Other\\\\Piece')].concat(order).join(' '));\n"
      "host.log('camera ' + [p.X, p.Y].join(' '));\n"
      "plugin.LoadEx('" + third + "', '', '', true);\n"
      "plugin.LoadFlyLayer('" + endless.Url("/endless.ovh") + "', 0);\n"
      "host.idle(3);\n";

  const orvtest::tToolRun run =
      orvtest::RunTool("ORVANDEL_DOWNLOAD_SECONDS=600 HOME=" + dir.file("home") +
                       " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " --page " + Page("waiting.js", page) +
                       " --size " + std::to_string(kW) + "x" + std::to_string(kH) + " --timeout 100 --idle-ms 20");
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["opened"], (std::vector<double>{1, 1, 0}))
      << "the waiting layer was there before the frames went on\n" << run.out;
  EXPECT_EQ(logged["waiting"], (std::vector<double>{0, 0})) << run.out;
  EXPECT_EQ(logged["arrived"], (std::vector<double>{1, 1, 1, 2})) << run.out;
  const std::vector<double>& camera = logged["camera"];
  ASSERT_EQ(camera.size(), 2u) << run.out;
  EXPECT_NEAR(camera[0], -60.0, 1e-6);
  EXPECT_NEAR(camera[1], -20.0, 1e-6);
  EXPECT_EQ(held.Requests(), 1);
}

}  // namespace
}  // namespace layers_behind_async_load_test
