// A project and a layer opened by their web addresses through the host, as
// a page opens them: the project file comes from a loopback HTTP server and
// names the globe cell database on our streaming server. The page's LoadEx
// of the address downloads the project and opens it; the view shows the
// database's cells, the same picture, byte for byte, as the same project
// opened from a local file. LoadFlyLayer of an address imports the layer
// under a group named after it. An address the server does not have is
// refused with the unreadable-file message and leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mptserve/TestServers.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace web_project_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr double kStartLon = 16.875, kStartLat = 50.625;
constexpr int kTolerance = 2;

std::string ProjectText(const std::string& database) {
  return "[MPT]\nFileName=" + database + "\n[START_POSITION]\nX=" + std::to_string(kStartLon) +
         "\nY=" + std::to_string(kStartLat) +
         "\nHeight=6000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n"
         "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
}

// Opens the project, waits for a complete view (and a while for the
// textures' fade), saves it; imports the layer and finds its group; tries
// the missing addresses.
std::string WebPage(const std::string& project, const std::string& layer, const std::string& missing,
                    const std::string& out) {
  return "var qualities = [];\n"
         "function complete() { return qualities.length > 0 && qualities[qualities.length - 1] == 100; }\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { qualities.push(q); } });\n"
         "plugin.LoadEx('" + project + "', '', '', false);\n"
         "host.runUntil(complete);\nhost.idle(2);\n"
         "var since = host.elapsedMs();\n"
         "host.runUntil(function () { return host.elapsedMs() - since >= 1500; });\n"
         "var p = plugin.GetPositionEx(0x2000);\n"
         "host.log('start ' + [p.X, p.Y, p.Height].join(' '));\n"
         "host.save('" + out + "');\n" +
         (layer.empty() ? std::string()
                        : "plugin.LoadFlyLayer('" + layer + "', 0);\n"
                          "host.log('layer ' + (plugin.FindItem('roads') != 0 ? 1 : 0));\n"
                          "plugin.LoadFlyLayer('" + missing + "/rivers.ovh', 0);\n"
                          "host.log('missinglayer ' + (plugin.FindItem('rivers') != 0 ? 1 : 0));\n"
                          "plugin.LoadEx('" + missing + "/gone.ovh', '', '', false);\n"
                          "host.idle(2);\n");
}

class WebProject : public hosttest::Host {
 protected:
  orvtest::tToolRun RunPage(const std::string& name, const std::string& text) {
    return Run("--page " + Page(name, text) + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
               " --timeout 120 --idle-ms 100");
  }
};

// The number of requests whose path is `path`.
size_t Requested(const orvtest::LoopbackHttpServer& server, const std::string& path) {
  size_t count = 0;
  for (const orvtest::HttpRequest& request : server.Requests()) count += request.path == path;
  return count;
}

TEST_F(WebProject, APageOpensAProjectAndALayerByTheirAddresses) {
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string database = "quorr://" + servers.Start().HostPort() + "/" + viewdbs::kGlobeName;
  orvtest::LoopbackHttpServer web;
  web.ServeFile("/site/p.ovh", ProjectText(database));
  web.ServeFile("/site/roads.ovh", "[EXTENSION]\n[OBJECTS]\n");

  const orvtest::tToolRun run =
      RunPage("web.js", WebPage(web.Url("/site/p.ovh"), web.Url("/site/roads.ovh"), web.Url("/missing"),
                                dir.file("web.png")));
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  EXPECT_GE(Requested(web, "/site/p.ovh"), 1u);
  EXPECT_GE(Requested(web, "/site/roads.ovh"), 1u);
  auto logged = hosttest::Logged(run.out);

  // The project's start position, and its database's cell under the
  // camera at the centre of the view.
  const std::vector<double>& start = logged["start"];
  ASSERT_EQ(start.size(), 3u) << run.out;
  EXPECT_NEAR(start[0], kStartLon, 1e-6);
  EXPECT_NEAR(start[1], kStartLat, 1e-6);
  const hosttest::tPicture picture = hosttest::LoadPicture(dir.file("web.png"));
  ASSERT_EQ(picture.width, kW);
  uint8_t cell[3];
  orvtest::CellColour(static_cast<int>((kStartLon + 180) / 360 * viewdbs::kGlobeWidth),
                      static_cast<int>((90 - kStartLat) / 180 * viewdbs::kGlobeHeight), viewdbs::kCell, cell);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(picture.At(kW / 2, kH / 2)[k], cell[k], kTolerance) << k;

  // The layer's group, named after its file.
  EXPECT_EQ(logged["layer"], std::vector<double>{1}) << run.out;

  // The missing addresses: asked for, refused with the message, nothing
  // imported.
  EXPECT_GE(Requested(web, "/missing/rivers.ovh"), 1u);
  EXPECT_GE(Requested(web, "/missing/gone.ovh"), 1u);
  EXPECT_EQ(logged["missinglayer"], std::vector<double>{0}) << run.out;
  EXPECT_NE(run.err.find("/missing/rivers.ovh\" cannot be read"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/missing/gone.ovh\" cannot be read"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("/site/p.ovh\" cannot be read"), std::string::npos) << run.err;

  // The same project from a local file draws the same picture.
  const std::string local = dir.file("p.ovh");
  std::ofstream(local, std::ios::binary) << ProjectText(database);
  const orvtest::tToolRun again = RunPage("local.js", WebPage(local, "", "", dir.file("local.png")));
  ASSERT_EQ(again.code, 0) << again.err << again.out;
  if (hosttest::ReadText(dir.file("web.png")) != hosttest::ReadText(dir.file("local.png"))) {
    ADD_FAILURE() << "the picture of the address is not the local file's";
    std::system(("cp " + dir.file("web.png") + " " + dir.file("local.png") + " .").c_str());
  }
}

// A project opened once by its address opens again from the URL disk cache
// while its server answers with an error, and once the server is gone: in
// the same run and in the next ones.
TEST_F(WebProject, AProjectOpenedOnceOpensWhileItsServerIsDown) {
  orvtest::TestServers servers(viewdbs::Folder());
  const std::string database = "quorr://" + servers.Start().HostPort() + "/" + viewdbs::kGlobeName;
  std::atomic<int> served{0};  // the first request gets the project, every later one 503
  orvtest::LoopbackHttpServer web;
  const std::string project = ProjectText(database);
  web.Handle("/site/p.ovh", [&served, &project](const orvtest::HttpRequest&) {
    return served++ == 0 ? orvtest::HttpResponse::Text(200, project) : orvtest::HttpResponse::Text(503, "busy");
  });
  const std::string url = web.Url("/site/p.ovh");
  const std::string open = "plugin.LoadEx('" + url + "', '', '', false);\nhost.idle(2);\n";
  const auto logPosition = [](const std::string& key) {
    return "var p = plugin.GetPositionEx(0x2000);\nhost.log('" + key + " ' + [p.X, p.Y].join(' '));\n";
  };
  ::mkdir(dir.file("cache").c_str(), 0700);
  const auto run = [&](const std::string& name, const std::string& page) {
    return orvtest::RunTool("XDG_CACHE_HOME=" + dir.file("cache") + " HOME=" + dir.file("home") +
                            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " --page " + Page(name, page) +
                            " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                            " --timeout 120 --idle-ms 100");
  };
  const auto expectStart = [](std::map<std::string, std::vector<double>>& logged, const std::string& key,
                              const orvtest::tToolRun& r) {
    ASSERT_EQ(logged[key].size(), 2u) << key << "\n" << r.out;
    EXPECT_NEAR(logged[key][0], kStartLon, 1e-6) << key;
    EXPECT_NEAR(logged[key][1], kStartLat, 1e-6) << key;
  };

  // Opened, then opened again in the same run while the server refuses.
  const orvtest::tToolRun first = run("first.js", open + logPosition("first") + open + logPosition("again"));
  ASSERT_EQ(first.code, 0) << first.err << first.out;
  EXPECT_EQ(served.load(), 2);
  EXPECT_EQ(first.err.find("cannot be read"), std::string::npos) << first.err;
  auto logged = hosttest::Logged(first.out);
  expectStart(logged, "first", first);
  expectStart(logged, "again", first);

  // The next run, the server still refusing; then gone.
  const orvtest::tToolRun refused = run("refused.js", open + logPosition("start"));
  ASSERT_EQ(refused.code, 0) << refused.err << refused.out;
  EXPECT_EQ(served.load(), 3);
  EXPECT_EQ(refused.err.find("cannot be read"), std::string::npos) << refused.err;
  logged = hosttest::Logged(refused.out);
  expectStart(logged, "start", refused);

  web.Stop();
  const orvtest::tToolRun gone = run("gone.js", open + logPosition("start"));
  ASSERT_EQ(gone.code, 0) << gone.err << gone.out;
  EXPECT_EQ(gone.err.find("cannot be read"), std::string::npos) << gone.err;
  logged = hosttest::Logged(gone.out);
  expectStart(logged, "start", gone);
}

}  // namespace
}  // namespace web_project_test
