// The host's command line and how a run ends: the exit code and the text
// each ending gives, and that a finished page leaves nothing behind.
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/host/program/Background.h"
#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

namespace command_line_test {
namespace {

using hosttest::Host;

TEST_F(Host, EachEndingHasItsExitCodeAndText) {
  const std::string quiet = Page("quiet.js", "var frames = 0;\n"
                                             "plugin.setEventSite({ OnFrame: function () { frames++; } });\n"
                                             "host.idle(2);\nhost.log('page done');\n");
  const std::string throws = Page("throws.js", "host.idle(1);\n\nthrow new Error('the page broke');\n");
  // The view tells the page of clicks over an open project.
  const std::string project = dir.file("flat.ovh");
  std::ofstream(project) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName << "\n";
  const std::string handler = Page("handler.js",
                                   "plugin.setEventSite({ OnLButtonDown: function () {\n"
                                   "  throw new Error('the handler broke'); } });\n"
                                   "plugin.LoadEx('" + project + "', '', '', false); host.idle(2);\n"
                                   "host.click(10, 12, 0);\nhost.log('not reached');\n");
  const std::string waits = Page("waits.js", "host.runUntil(function () { return false; });\n");
  const std::string loops = Page("loops.js", "for (;;) {}\n");
  // Calls with arguments left out or too many: the refusal names the
  // missing argument by its name.
  const std::string noFlags = Page("noflags.js", "var p = plugin.GetPositionEx();\n");
  const std::string noZoomFlags = Page("nozoomflags.js", "plugin.Zoom(100);\n");
  const std::string twoSpeeds = Page("twospeeds.js", "plugin.SetSpeed(1, 2);\n");
  // The page's own bound on a wait is the page's error, not the run's time-out.
  const std::string bounded = Page("bounded.js", "host.runUntil(function () { return false; }, 50);\n");
  const std::string exits = Page("exits.js", "host.exit(6);\n");
  struct Case {
    std::string args;
    int code;
    std::string text;  // in the standard error
  };
  const std::vector<Case> cases = {
      {"", 2, "usage: orvandel-host"},
      {"--size 640x480", 2, "give --page or --project"},
      {"--page " + quiet + " --project x.ovh", 2, "not both"},
      {"--page " + quiet + " --frobnicate 1", 2, "unknown option --frobnicate"},
      {"--page " + quiet + " --size 0x480", 2, "--size takes WxH"},
      {"--page " + quiet + " --size 640", 2, "--size takes WxH"},
      {"--page " + quiet + " --size 640x480x3", 2, "--size takes WxH"},
      {"--page " + quiet + " --size 99999x480", 2, "--size takes WxH"},
      {"--page " + quiet + " --at -1,0", 2, "--at takes X,Y, each 0 to"},
      {"--page " + quiet + " --at 0,8193", 2, "--at takes X,Y, each 0 to"},
      // A plug-in area at the browser window's corner, as the message allows.
      {"--page " + quiet + " --at 0,0", 0, hosttest::kNothingLeft},
      {"--page " + quiet + " --window wayland", 2, "--window takes offscreen or x11"},
      {"--page " + quiet + " --timeout -1", 2, "--timeout takes seconds"},
      {"--page " + quiet + " --idle-ms", 2, "--idle-ms needs a value"},
      {"--page " + dir.file("absent.js"), 1, "cannot read the page"},
      {"--project " + dir.file("absent.ovh"), 1, "cannot open the project"},
      {"--page " + quiet + " --events " + dir.file("absent/events.txt"), 1, "cannot write the events file"},
      {"--plugin " + dir.file("absent.so") + " --page " + quiet, 3, "No such file or directory"},
      {"--plugin " NO_INIT_PLUGIN " --page " + quiet, 3, "NP_Initialize"},
      {"--page " + throws, 1, "throws.js:3: the page broke"},
      {"--page " + handler, 1, "handler.js:2: the handler broke"},
      // A call with the wrong number of arguments calls nothing and raises
      // no text of its own.
      {"--page " + noFlags, 1, "noflags.js:1: the plug-in's GetPositionEx failed\n"},
      {"--page " + noZoomFlags, 1, "the plug-in's Zoom failed\n"},
      {"--page " + twoSpeeds, 1, "the plug-in's SetSpeed failed\n"},
      {"--page " + waits + " --timeout 1", 4, "timed out"},
      {"--page " + bounded, 1, "bounded.js:1: RangeError: runUntil: the condition did not hold within 50 ms"},
      {"--page " + loops + " --timeout 1", 4, "timed out"},
      {"--page " + exits, 6, hosttest::kNothingLeft},
      {"--page " + quiet, 0, hosttest::kNothingLeft},
  };
  for (const Case& c : cases) {
    const orvtest::tToolRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.args << "\n" << run.err;
    if (c.code == 1) {
      EXPECT_EQ(run.out.find("not reached"), std::string::npos) << c.args;
    }
    // Every run that got as far as a page gives back all it was given.
    if (c.code != 2 && c.code != 3 && c.text.rfind("cannot ", 0) != 0) {
      EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << c.args << "\n" << run.err;
    }
  }
  EXPECT_EQ(Run("--page " + quiet).out, "page done\n");
}

// SIGINT and SIGTERM end a run offscreen as a closed window ends it: the
// page stops, the plug-in ends in order (nothing left, the URL cache's
// summary written) and the exit code names the signal.
TEST_F(Host, ASignalEndsTheRunInOrder) {
  const std::string page = Page("waits.js", "host.idle(2);\nhost.log('waiting');\n"
                                            "host.runUntil(function () { return false; });\n");
  for (const int signal : {SIGINT, SIGTERM}) {
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    const std::string home = dir.file("home-" + name);
    ::mkdir(home.c_str(), 0700);
    const std::string log = dir.file(name + ".txt");
    hosttest::Background host("HOME=" + home + " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH
                              " --timeout 300 --page " + page,
                              log);
    ASSERT_TRUE(hosttest::Eventually([&] { return hosttest::ReadText(log).find("waiting") != std::string::npos; }))
        << hosttest::ReadText(log);
    host.Signal(signal);
    EXPECT_EQ(host.Wait(), 128 + signal) << name << "\n" << hosttest::ReadText(log);
    const std::string text = hosttest::ReadText(log);
    EXPECT_NE(text.find(name + " ended the run"), std::string::npos) << text;
    EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
    EXPECT_TRUE(hosttest::HasFileNamed(home, "CacheSum.bin")) << name << ": the URL cache's summary was not written";
  }
}

}  // namespace
}  // namespace command_line_test
