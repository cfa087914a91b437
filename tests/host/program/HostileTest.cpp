// Pages and projects a hostile author would write, run through the host with
// the real plug-in: handlers that replace the event site under the event
// that called them, a plug-in call that never returns, and project files
// that are no regular files. Freed memory is poisoned, so that a sink used
// after it was freed ends the run instead of passing by chance.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

namespace hostile_test {
namespace {

using hosttest::Host;

// Freed blocks go straight back and are filled with a pattern.
constexpr const char* kPoisoned = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0 MALLOC_PERTURB_=165 ";

class Hostile : public Host {
 protected:
  orvtest::tToolRun RunPoisoned(const std::string& args) {
    return orvtest::RunTool(std::string(kPoisoned) + "HOME=" + dir.file("home") +
                            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " " + args);
  }
  std::string FlatProject(const std::string& name, const std::string& more = "") {
    const std::string path = dir.file(name);
    std::ofstream(path) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName << "\n" << more;
    return path;
  }
};

// Every handler replaces the site that is calling it, as a page that swaps
// its event object inside a handler does: the frame, the quality, the load,
// a click and a double click each reach a handler whose sink the page has
// just let go of.
TEST_F(Hostile, AHandlerReplacingItsOwnSiteEndsCleanly) {
  const std::string project = FlatProject("flat.ovh");
  const std::string page = Page("swap.js",
                                "var swaps = 0, clicks = 0;\n"
                                "function Site(n) {\n"
                                "  function swap() { swaps++; plugin.setEventSite(Site(n + 1)); }\n"
                                "  return { OnFrame: swap, OnRenderQualityChanged: swap, OnloadFinished: swap,\n"
                                "           OnOrvandelMessage: swap, OnLButtonDblClk: swap, OnRButtonDown: swap,\n"
                                "           OnLButtonDown: function () { clicks++; swap(); } };\n"
                                "}\n"
                                "plugin.setEventSite(Site(0));\n"
                                "plugin.LoadEx('" + project + "', '', '', false);\n"
                                "host.idle(6);\n"
                                "host.click(10, 12, 0);\n"
                                "host.click(20, 22, 1);\n"
                                "host.idle(2);\n"
                                "host.log('clicks ' + clicks + ', swapped ' + (swaps > 10));\n");
  const orvtest::tToolRun run = RunPoisoned("--page " + page + " --timeout 100");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "clicks 1, swapped true\n") << run.err;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
}

// A page that loads a project from inside the messages a running load sends
// it: the running load ends whole, the page's load follows it, and the view
// of the last project asked for completes. (Under the address sanitizer, a
// load freeing what the running one still uses is caught here.)
TEST_F(Hostile, ALoadAskedForDuringALoadFollowsIt) {
  const std::string project = FlatProject("flat.ovh");
  const std::string page = Page("nested.js",
                                "var nested = 0, complete = false;\n"
                                "plugin.setEventSite({\n"
                                "  OnOrvandelMessage: function () {\n"
                                "    if (nested < 3) { nested++; plugin.LoadEx('" + project + "', '', '', false); } },\n"
                                "  OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
                                "plugin.LoadEx('" + project + "', '', '', false);\n"
                                "host.runUntil(function () { return complete; });\n"
                                "host.log('nested ' + nested);\n");
  const orvtest::tToolRun run = RunPoisoned("--page " + page + " --timeout 100");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "nested 3\n") << run.err;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
}

// A call into the plug-in that never returns (its first null event): the
// host still ends at its time-out, with its exit code and the time-out
// named.
TEST_F(Hostile, TheTimeOutFiresWhileAPluginCallHasNotReturned) {
  const std::string page = Page("quiet.js", "host.log('page runs');\nhost.idle(2);\nhost.log('not reached');\n");
  const orvtest::tToolRun run = Run("--plugin " HANGING_PLUGIN " --page " + page + " --timeout 1");
  EXPECT_EQ(run.code, 4) << run.err;
  EXPECT_NE(run.err.find("timed out: the --timeout of 1 s passed while a call into the plug-in had not returned"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "page runs\n");
}

// A project that cannot be opened ends the run at once with exit 1 and the
// reason: missing, a folder, a pipe (which would wait for a writer).
TEST_F(Hostile, AProjectThatCannotBeOpenedEndsAtOnce) {
  const std::string fifo = dir.file("pipe.ovh");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string project;
    std::string reason;
  } cases[] = {
      {dir.file("absent.ovh"), "No such file or directory"},
      {dir.path(), "it is a folder"},
      {fifo, "it is not a regular file"},
  };
  for (const auto& c : cases) {
    const orvtest::tToolRun run = Run("--project " + c.project + " --timeout 100");
    EXPECT_EQ(run.code, 1) << c.project << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot open the project " + c.project + ": " + c.reason), std::string::npos) << run.err;
  }
}

// The plug-in as built finds its resources beside its file: run from a
// folder of its own without ORVANDEL_RESOURCES, the view has the navigation
// control. Without any string table (the variable naming an empty folder)
// the project still opens and every warning names its number: nothing ends
// the process.
TEST_F(Hostile, ThePluginAsBuiltFindsItsResources) {
  // A model entry that is no text: a warning of the string table.
  const std::string project = FlatProject("flat.ovh", "[MODELS]\n0 = 12 no string\n");
  ::mkdir(dir.file("empty").c_str(), 0700);
  const std::string env = "cd " + dir.path() + " && HOME=" + dir.file("home") + " ";
  const orvtest::tToolRun beside = orvtest::RunTool(
      env + "env -u ORVANDEL_RESOURCES " HOST_PATH " --project " + project + " --out " + dir.file("beside.png"));
  ASSERT_EQ(beside.code, 0) << beside.err;
  const orvtest::tToolRun none = orvtest::RunTool(env + "ORVANDEL_RESOURCES=" + dir.file("empty") + " " HOST_PATH +
                                                  " --project " + project + " --out " + dir.file("none.png"));
  ASSERT_EQ(none.code, 0) << none.err;
  EXPECT_NE(none.err.find("(its text is missing from the string table)"), std::string::npos) << none.err;
  // The navigation control's ring and its slider lie at the top right.
  const hosttest::tPicture with = hosttest::LoadPicture(dir.file("beside.png"));
  const hosttest::tPicture without = hosttest::LoadPicture(dir.file("none.png"));
  ASSERT_EQ(with.width, 640);
  ASSERT_EQ(without.width, 640);
  int differing = 0;
  for (int y = 10; y < 200; ++y)
    for (int x = 540; x < 635; ++x)
      if (std::abs(with.At(x, y)[0] - without.At(x, y)[0]) + std::abs(with.At(x, y)[2] - without.At(x, y)[2]) > 60)
        ++differing;
  EXPECT_GT(differing, 1000) << "the navigation control is not drawn";
}

// A pipe named as a model, by a model record, by the MODELS section or as a
// video, is refused with a warning naming it; the project loads without it
// and the view completes, where a plain open would wait for a writer for
// ever.
TEST_F(Hostile, APipeNamedAsAModelOrVideoIsRefused) {
  const std::string pipe = dir.file("model.x");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string section;
    std::string warning;
  } cases[] = {
      {"model record", "[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 500 -500 0 0 0 0 (MdlSrc) <{>" + pipe + "<}>\n",
       "Error loading 3D Model \"model.x\""},
      {"MODELS section", "[MODELS]\n0 = <{>" + pipe + "<}> 0\n[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 500 -500 0 0 0 0\n",
       "The file \"" + pipe + "\" of the project's MODELS section was not found"},
      {"video", "[VIDEO_ON_TERRAIN]\nVideoOnTerrain = 3 500 -500 100  0 -45 0 (VidObj) <{>" + pipe +
                    "<}> 40 0 255 500 1 128 7 <{><}> 0 0.5 0.25 0.75 60 1 0\n",
       "Error loading 3D Model \"model.x\""},
  };
  for (const auto& c : cases) {
    const std::string project = FlatProject("pipe.ovh", c.section);
    const orvtest::tToolRun run = Run("--project " + project + " --out " + dir.file("view.png") + " --timeout 100");
    EXPECT_EQ(run.code, 0) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << c.what << "\n" << run.err;
  }
}

TEST_F(Hostile, HelpPrintsTheWholeUsage) {
  const orvtest::tToolRun run = Run("--help");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* part : {"usage: orvandel-host", "--timeout SECONDS", "--events FILE", "exit codes: 0 done"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(Run("--page x.js -h").code, 0);
}

}  // namespace
}  // namespace hostile_test
