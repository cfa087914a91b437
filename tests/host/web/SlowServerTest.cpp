// Projects named by web addresses of servers that do not serve them well,
// opened through the host as a page opens them: one that sends an endless
// body slowly, one that accepts and says nothing, one that answers 404, one
// that announces a body of 4 GB. A page's LoadEx of each returns once the
// download's time limit (shortened here through the environment) has
// passed at most, each address fetched once, and the message names the
// address and says why. The asynchronous LoadEx downloads while the frames
// go on, and opens the project when it has arrived.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace slow_server_test {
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

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

class SlowServer : public hosttest::Host {
 protected:
  // The host with the page, the download time limit set to `seconds`.
  orvtest::tToolRun RunPage(const std::string& name, const std::string& text, int seconds, int timeout = 150) {
    return orvtest::RunTool("ORVANDEL_DOWNLOAD_SECONDS=" + std::to_string(seconds) + " HOME=" + dir.file("home") +
                            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " --page " + Page(name, text) +
                            " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                            " --timeout " + std::to_string(timeout) + " --idle-ms 20");
  }
};

// Each LoadEx (and a LoadFlyLayer) returns (today's tree never returned from the endless slow
// body); the message gives the reason after the unreadable-file text; the
// failed load closed the project that was open, as any failed load of a
// whole project does, so no frame follows.
TEST_F(SlowServer, LoadExOfAHostileAddressReturnsAtTheLimitAndSaysWhy) {
  // 512 bytes every quarter second, for ever: well above the low-speed rule.
  HostileHttpServer endless([](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    while (out.Send(std::string(512, ' ')) && out.Pause(250)) {
    }
  });
  HostileHttpServer silent([](HostileWriter& out, const std::string&) {
    while (out.Pause(100)) {
    }
  });
  HostileHttpServer huge(HostileHttpServer::Endless(HostileHttpServer::Head("Content-Length: 4294967296"),
                                                    std::string(4096, 'x')));
  orvtest::LoopbackHttpServer missing;  // 404 for every path

  const std::string local = dir.file("a.ovh");
  ASSERT_TRUE(orvtest::WriteFile(local, ProjectText(16.875, 50.625)));
  const char* const overLimit = "The download did not end within its time limit of 2 seconds.";
  const struct {
    std::string call;  // the page's call of the address
    std::string url;
    std::string reason;
  } cases[] = {
      {"LoadEx", endless.Url("/endless.ovh"), overLimit},
      {"LoadEx", silent.Url("/silent.ovh"), overLimit},
      {"LoadEx", missing.Url("/missing.ovh"), "The server answered with the HTTP status 404."},
      {"LoadEx", huge.Url("/huge.ovh"), "It is larger than a download may be (1024 MB)."},
      {"LoadFlyLayer", endless.Url("/layer.ovh"), overLimit},
  };
  std::string page =
      "var frames = 0, loaded = 0;\n"
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () { loaded++; } });\n"
      "plugin.LoadEx('" + local + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "host.log('opened ' + loaded);\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    page += "plugin." + cases[i].call + "('" + cases[i].url +
            (cases[i].call == "LoadEx" ? "', '', '', false);\n" : "', 0);\n") + "host.log('returned " +
            std::to_string(i) + "');\n";
  page += "frames = 0;\nhost.idle(5);\nhost.log('after ' + frames);\n";

  const orvtest::tToolRun run = RunPage("hostile.js", page, 2);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["opened"], std::vector<double>{1}) << run.out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].url);
    EXPECT_NE(run.err.find("The file \"" + cases[i].url + "\" cannot be read. " + cases[i].reason),
              std::string::npos)
        << run.err;
  }
  // Every call returned, the last one too.
  EXPECT_EQ(logged["returned"], std::vector<double>{std::size(cases) - 1.0}) << run.out;
  // Each address was fetched once: a failed one is not fetched again.
  EXPECT_EQ(endless.Requests(), 2);  // the project and the layer
  EXPECT_EQ(silent.Requests(), 1);
  EXPECT_EQ(huge.Requests(), 1);
  EXPECT_EQ(missing.RequestCount(), 1u);
  EXPECT_EQ(logged["after"], std::vector<double>{0}) << run.out;
}

// The asynchronous LoadEx returns at once and the frames of the open
// project go on while the server sends the new one slowly: the server
// holds the project back until the page has counted ten frames after the
// call (it saves a file to say so), then sends it; the project opens in a
// null event and the camera stands at its start. Today's tree downloaded
// inside the null event, so no frame came until the project was there.
// A last asynchronous load from a server that sends an endless body
// slowly (above the low-speed rule) is still downloading when the page
// ends: the host's exit stops it at once and nothing is left (an exit that
// waited for the download's limit, 600 s here, would be ended by the host's
// watchdog).
TEST_F(SlowServer, AsynchronousLoadExDrawsFramesWhileItDownloads) {
  const std::string signal = dir.file("counted.png");
  const std::string project = ProjectText(-60.0, -20.0);
  HostileHttpServer slow([signal, project](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    // Blank lines, which the project reader passes over, until the page has
    // seen its frames (a bound of 60 s keeps a broken run from hanging).
    for (int step = 0; step < 600 && !Exists(signal); ++step)
      if (!out.Send(std::string(256, '\n')) || !out.Pause(100)) return;
    out.Send(project);
  });
  HostileHttpServer endless([](HostileWriter& out, const std::string&) {
    if (!out.Send(HostileHttpServer::Head(""))) return;
    while (out.Send(std::string(512, '\n')) && out.Pause(250)) {
    }
  });
  const std::string local = dir.file("a.ovh");
  ASSERT_TRUE(orvtest::WriteFile(local, ProjectText(16.875, 50.625)));
  const std::string page =
      "var frames = 0, loaded = 0;\n"
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () { loaded++; } });\n"
      "plugin.LoadEx('" + local + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "frames = 0; loaded = 0;\n"
      "plugin.LoadEx('" + slow.Url("/b.ovh") + "', '', '', true);\n"
      "host.runUntil(function () { return frames >= 10 || loaded > 0; }, 90000);\n"
      "host.log('downloading ' + frames + ' ' + loaded);\n"
      "host.save('" + signal + "');\n"
      "host.runUntil(function () { return loaded > 0; }, 90000);\n"
      "var p = plugin.GetPositionEx(0x2000);\n"
      "host.log('opened ' + [p.X, p.Y].join(' '));\n"
      "plugin.LoadEx('" + endless.Url("/c.ovh") + "', '', '', true);\n"
      "host.idle(3);\n";

  const orvtest::tToolRun run = RunPage("async.js", page, 600, 100);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  const std::vector<double>& downloading = logged["downloading"];
  ASSERT_EQ(downloading.size(), 2u) << run.out;
  EXPECT_GE(downloading[0], 10) << run.out;
  EXPECT_EQ(downloading[1], 0) << "the project opened before the frames went on\n" << run.out;
  const std::vector<double>& opened = logged["opened"];
  ASSERT_EQ(opened.size(), 2u) << run.out;
  EXPECT_NEAR(opened[0], -60.0, 1e-6);
  EXPECT_NEAR(opened[1], -20.0, 1e-6);
  EXPECT_EQ(slow.Requests(), 1);
}

}  // namespace
}  // namespace slow_server_test
