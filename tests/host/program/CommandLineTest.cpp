// The host's command line and how a run ends: the exit code and the text
// each ending gives, and that a finished page leaves nothing behind.
#include <fstream>
#include <string>
#include <vector>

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
      {"--page " + quiet + " --window wayland", 2, "--window takes offscreen or x11"},
      {"--page " + quiet + " --timeout -1", 2, "--timeout takes seconds"},
      {"--page " + quiet + " --idle-ms", 2, "--idle-ms needs a value"},
      {"--page " + dir.file("absent.js"), 2, "cannot read the page"},
      {"--plugin " + dir.file("absent.so") + " --page " + quiet, 3, "No such file or directory"},
      {"--plugin " NO_INIT_PLUGIN " --page " + quiet, 3, "NP_Initialize"},
      {"--page " + throws, 1, "throws.js:3: the page broke"},
      {"--page " + handler, 1, "handler.js:2: the handler broke"},
      {"--page " + waits + " --timeout 1", 4, "timed out"},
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
    if (c.code != 2 && c.code != 3) {
      EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << c.args << "\n" << run.err;
    }
  }
  EXPECT_EQ(Run("--page " + quiet).out, "page done\n");
}

}  // namespace
}  // namespace command_line_test
