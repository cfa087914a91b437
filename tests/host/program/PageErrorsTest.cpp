// Pages whose event objects misbehave, run through the host with the real
// plug-in on a flat map: a site whose every read throws, handlers that
// throw, odd values (the plug-in's own object among them) set as the site
// from inside a handler, and handlers that raise their own event again.
// Whatever the page does, the plug-in goes on drawing (a sound site set
// afterwards hears a frame for every idle), the page goes on to its end and
// nothing is held at exit. Then the watchdog: a page stalled in a long step
// of its own is told apart from a call into the plug-in that never returned.
// Freed memory is poisoned, so that a sink used after it was freed ends the
// run instead of passing by chance.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

namespace page_errors_test {
namespace {

using hosttest::Host;

constexpr const char* kPoisoned = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0 MALLOC_PERTURB_=165 ";

// The frames a sound site hears after the hostile part: one an idle.
constexpr const char* kFramesGoOn =
    "var frames = 0;\n"
    "plugin.setEventSite({ OnFrame: function () { frames++; } });\n"
    "host.idle(4);\n"
    "host.log('frames ' + frames);\n";

class PageErrors : public Host {
 protected:
  orvtest::tToolRun RunPoisoned(const std::string& args) {
    return orvtest::RunTool(std::string(kPoisoned) + "HOME=" + dir.file("home") +
                            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " " + args);
  }
  std::string FlatProject() {
    const std::string path = dir.file("flat.ovh");
    std::ofstream(path) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName << "\n";
    return path;
  }
  // A project of no terrain: its load says so at once, in a message.
  std::string OptionsProject() {
    const std::string path = dir.file("options.ovh");
    std::ofstream(path) << "[OPTIONS]\n";
    return path;
  }
  // A page that opens the flat map and runs body.
  std::string FlatPage(const std::string& body) {
    return "plugin.LoadEx('" + FlatProject() + "', '', '', false);\n"
           "host.idle(2);\n" +
           body;
  }

  // A page's body; unless the body's site is to stay to the end, the page
  // then checks that frames go on, logging "frames 4".
  struct tCase {
    const char* what;
    std::string body;
    std::string logs;  // what the body logs, one line each
    bool siteStays = false;
  };
  void RunCases(const tCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const tCase& c = cases[i];
      SCOPED_TRACE(c.what);
      const std::string page = Page("page.js", FlatPage(c.body + (c.siteStays ? "" : kFramesGoOn)));
      const orvtest::tToolRun run = RunPoisoned("--page " + page + " --timeout 100");
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(run.out, c.logs + (c.siteStays ? "" : "frames 4\n")) << run.err;
      EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
    }
  }
};

// A site that throws when the plug-in calls it: the error reaches the page
// from the idle during which the frame raised it, the page catches it, and
// the plug-in draws on.
TEST_F(PageErrors, WhatASiteThrowsLeavesThePluginDrawing) {
  // Three idles under the hostile site, each error caught; the log says
  // what was caught, once a distinct message.
  const std::string idles =
      "var caught = {};\n"
      "for (var i = 0; i < 3; i++) try { host.idle(1); } catch (e) { caught[String(e)] = 1; }\n"
      "host.log(Object.keys(caught).join(' | '));\n";
  const tCase cases[] = {
      {"a Proxy whose every read throws",
       "plugin.setEventSite(new Proxy({}, { get: function () { throw new Error('trap'); } }));\n" + idles,
       "Error: trap\n"},
      {"a handler that throws",
       "plugin.setEventSite({ OnFrame: function () { throw new TypeError('no frame for me'); } });\n" + idles,
       "TypeError: no frame for me\n"},
      {"a getter that throws",
       "plugin.setEventSite({ get OnFrame() { throw new Error('getter'); } });\n" + idles, "Error: getter\n"},
      {"a handler that throws no error", "plugin.setEventSite({ OnFrame: function () { throw 'text'; } });\n" + idles,
       "text\n"},
  };
  RunCases(cases, std::size(cases));
}

// Odd values set as the site from inside a handler: the plug-in keeps or
// takes them, and nothing stays held at exit, though the odd
// site stays to the end (the plug-in's own scripting object as its site
// once kept itself alive). The handler counts the frames until then.
TEST_F(PageErrors, OddSitesSetInsideAHandlerHoldNothing) {
  // Values that are no objects are refused: the counting site stays and
  // hears all four frames; objects take its place after the second.
  const struct {
    const char* site;
    int counted;
  } sites[] = {{"null", 4},     {"5", 4},      {"'x'", 4},           {"undefined", 4},
               {"plugin", 2},   {"[1, 2]", 2}, {"function () {}", 2}};
  std::vector<tCase> cases;
  for (const auto& odd : sites)
    cases.push_back({odd.site,
                     std::string("var frames = 0;\n"
                                 "plugin.setEventSite({ OnFrame: function () {\n"
                                 "  if (++frames == 2) plugin.setEventSite(") +
                         odd.site + "); } });\n"
                                    "host.idle(4);\n"
                                    "host.log('frames ' + frames);\n",
                     "frames " + std::to_string(odd.counted) + "\n", true});
  // The plug-in as its site from the page's own script, too.
  cases.push_back({"the plug-in from the page", "plugin.setEventSite(plugin);\nhost.idle(2);\n", "", true});
  RunCases(cases.data(), cases.size());
}

// A handler that raises its own event again: the event is not delivered
// again inside its handler, so the page hears it once and goes on.
TEST_F(PageErrors, AnEventIsNotDeliveredInsideItsOwnHandler) {
  const tCase cases[] = {
      {"a click from inside the click handler",
       "var downs = 0;\n"
       "plugin.setEventSite({ OnLButtonDown: function () { downs++; host.click(30, 30, 0); } });\n"
       "host.click(20, 20, 0);\n"
       "host.log('downs ' + downs);\n",
       "downs 1\n"},
      {"a right click from inside the right click handler",
       "var rights = 0;\n"
       "plugin.setEventSite({ OnRButtonDown: function () { rights++; host.click(30, 30, 1); } });\n"
       "host.click(20, 20, 1);\n"
       "host.log('rights ' + rights);\n",
       "rights 1\n"},
      {"an idle from inside the frame handler",
       "var inner = 0;\n"
       "plugin.setEventSite({ OnFrame: function () { inner++; host.idle(1); } });\n"
       "host.idle(1);\n"
       "host.log('inner ' + inner);\n",
       "inner 1\n"},
  };
  RunCases(cases, std::size(cases));
}

// The watchdog, set short, names what had not returned: the page's own
// script (at its top or in a handler) or the plug-in's null event. The join
// of an array of 2^32 - 1 holes is one native step that the page engine's
// own time-out check does not interrupt; each page reaches its stall within
// moments of its start.
TEST_F(PageErrors, TheWatchdogBlamesWhatHadNotReturned) {
  const std::string stall = "var a = []; a.length = 4294967295; a.join('');\n";
  const struct {
    const char* what;
    std::string plugin;  // empty: the real one
    std::string page;
    std::string culprit;
  } cases[] = {
      {"the page's own join", "", "host.log('page runs');\n" + stall, "the page's own script had not returned ("},
      {"the page's join in its message handler", "",
       "host.log('page runs');\n"
       "plugin.setEventSite({ OnOrvandelMessage: function () {\n" + stall + "} });\n"
       "plugin.LoadEx('" + OptionsProject() + "', '', '', false);\n",
       "the page's own script had not returned (in its OnOrvandelMessage handler) ("},
      {"a plug-in whose null event never returns", "--plugin " HANGING_PLUGIN " ", "host.log('page runs');\nhost.idle(2);\n",
       "a call into the plug-in had not returned (in host.idle) ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = Page("stall.js", c.page);
    const orvtest::tToolRun run = Run(c.plugin + "--page " + page + " --timeout 1");
    EXPECT_EQ(run.code, 4) << run.err;
    EXPECT_EQ(run.out, "page runs\n") << run.err;
    EXPECT_NE(run.err.find("stall.js: timed out: the --timeout of 1 s passed while " + c.culprit), std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace page_errors_test
