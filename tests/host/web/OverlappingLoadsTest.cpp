// Loads that overlap, through the host as a page drives them, with the
// projects and layers served by a server of the test's own: an older
// asynchronous load still downloading when the page opens another project
// at once; a project opened from inside the load-finished event of the one
// before; a project opened from inside a layer import's progress message,
// and a layer imported from inside a whole load's. The newest request wins,
// each completed load tells the page once, and the object tree is never a
// mixture of two loads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mpt/ViewDbs.h"

namespace overlapping_loads_test {
namespace {

using orvtest::HostileHttpServer;
using orvtest::HostileWriter;

constexpr int kW = 160, kH = 120;
// The bound of every wait of the server's scripts (in steps of 20 ms): it
// only keeps a broken run from hanging.
constexpr int kHoldSteps = 3000;

// A project over the local globe database, the camera straight down at
// (lon, lat), with more sections after.
std::string ProjectText(double lon, double lat, const std::string& more = "") {
  return "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kGlobeName + "\n[START_POSITION]\nX=" +
         std::to_string(lon) + "\nY=" + std::to_string(lat) +
         "\nHeight=6000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n" + more;
}

// An object tree of one top group of that name.
std::string OneGroup(const std::string& name) {
  return "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n0 = -1 <{>" + name +
         "<}> 0 (Grp) 0 16777215\n";
}

// A polygon of that name on the ground, the first item of tree line 0.
std::string Shape(const std::string& name) {
  return "[2D_PRIMITIVES]\n0 = 1 1 0 0 0 230 40 40 2 4 17 0 50 18 0 50 18 0 49 17 0 49 0 (InTr2) 0 0 1 (Dscrip) <{>" +
         name + "<}>\n";
}

// A polygon of that name on the ground, record key of its section, in the
// group of tree line group.
std::string ShapeIn(int key, const std::string& name, int group) {
  return std::to_string(key) + " = 1 1 0 0 0 230 40 40 2 4 17 0 50 18 0 50 18 0 49 17 0 49 0 (InTr2) " + std::to_string(group) +
         " 0 1 (Dscrip) <{>" + name + "<}>\n";
}

// Whole replies of the given bodies, by the request's target; 404 for any
// other. The bodies are set before the server starts.
class Files {
 public:
  void Set(const std::string& target, std::string body) { m_bodies.emplace_back(target, std::move(body)); }
  bool Serve(HostileWriter& out, const std::string& target) const {
    for (const auto& [path, body] : m_bodies)
      if (path == target)
        return out.Send(HostileHttpServer::Head("Content-Length: " + std::to_string(body.size()))) && out.Send(body);
    return out.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }

 private:
  std::vector<std::pair<std::string, std::string>> m_bodies;
};

// The event site of a test that acts while the running load reads its
// objects: counts finished loads and, at the load's first "Buffering (3D
// Objects)" message, runs the actions once (nested counts it).
std::string OnceWhileObjectsAreRead(const std::string& actions) {
  return "var nested = 0;\n"
         "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
         "  OnOrvandelMessage: function (text, sender) {\n"
         "    if (nested == 0 && String(text).indexOf('Buffering (3D Objects)') >= 0) {\n"
         "      nested++;\n" +
         actions + "    } } });\n";
}

class OverlappingLoads : public hosttest::Host {
 protected:
  orvtest::tToolRun RunPage(const std::string& name, const std::string& text) {
    return orvtest::RunTool("ORVANDEL_DOWNLOAD_SECONDS=100 HOME=" + dir.file("home") +
                            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " --page " + Page(name, text) +
                            " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
                            " --timeout 150 --idle-ms 20");
  }
};

// The page's event site: counts frames and finished loads; where() logs the
// camera's longitude and latitude and the finished loads under a name;
// found() logs under a name, for each tree path, 1 when the tree has it.
constexpr const char* kSite =
    "var frames = 0, loaded = 0;\n"
    "function where(name) {\n"
    "  var p = plugin.GetPositionEx(0x2000);\n"
    "  host.log(name + ' ' + [p.X, p.Y, loaded].join(' '));\n"
    "}\n"
    "function found(name, paths) {\n"
    "  var seen = [];\n"
    "  for (var i = 0; i < paths.length; i++) seen.push(plugin.FindItem(paths[i]) != 0 ? 1 : 0);\n"
    "  host.log(name + ' ' + seen.join(' '));\n"
    "}\n";

// An asynchronous LoadEx of an address whose server holds the project
// back, then a synchronous LoadEx of another project: the newer project
// stays open once the older download could have arrived. The server tells
// the page through two layer imports when it has the download's request
// ("started") and when that request has ended, sent whole or dropped
// ("release"); then twenty frames give the idle handler its chance to open
// what arrived (one idle call would do). Then an asynchronous LoadEx
// followed at once by a synchronous one, before any idle call started the
// download: the address is never asked for. Before, the older download ran
// on (or started) and its project replaced the newer one.
TEST_F(OverlappingLoads, ANewerSynchronousLoadStopsAnOlderAsynchronousOne) {
  std::atomic<bool> seen{false}, active{false}, released{false};
  std::atomic<int> later{0};
  Files files;
  files.Set("/b.ovh", ProjectText(-60.0, -20.0));
  files.Set("/later.ovh", ProjectText(100.0, 30.0));
  files.Set("/marker.ovh", "[OBJECTS]\n");
  const std::string older = ProjectText(100.0, 30.0);
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) {
    if (target == "/older.ovh") {
      active = true;
      seen = true;
      // Blank lines, which the project reader passes over, until released
      // or the client leaves.
      bool open = out.Send(HostileHttpServer::Head(""));
      for (int step = 0; open && !released && step < kHoldSteps; ++step)
        open = out.Send(std::string(256, '\n')) && out.Pause(20);
      if (open) out.Send(older);
      active = false;
      return;
    }
    if (target == "/started.ovh")
      for (int step = 0; !seen && step < kHoldSteps && out.Pause(20); ++step) {
      }
    if (target == "/release.ovh") {
      released = true;
      for (int step = 0; active && step < kHoldSteps && out.Pause(20); ++step) {
      }
    }
    if (target == "/later.ovh") ++later;
    files.Serve(out, target == "/started.ovh" || target == "/release.ovh" ? "/marker.ovh" : target);
  });
  const std::string local = dir.file("a.ovh");
  ASSERT_TRUE(orvtest::WriteFile(local, ProjectText(16.875, 50.625)));
  const std::string page =
      std::string(kSite) +
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () { loaded++; } });\n"
      "plugin.LoadEx('" + local + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "plugin.LoadEx('" + server.Url("/older.ovh") + "', '', '', true);\n"
      "host.idle(1);\n"
      "plugin.LoadFlyLayer('" + server.Url("/started.ovh") + "', 0);\n"
      "plugin.LoadEx('" + server.Url("/b.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 1; });\n"
      "where('newer');\n"
      "plugin.LoadFlyLayer('" + server.Url("/release.ovh") + "', 0);\n"
      "frames = 0;\n"
      "host.runUntil(function () { return frames >= 20; });\n"
      "where('after');\n"
      "plugin.LoadEx('" + server.Url("/later.ovh") + "', '', '', true);\n"
      "plugin.LoadEx('" + local + "', '', '', false);\n"
      "frames = 0;\n"
      "host.runUntil(function () { return frames >= 20; });\n"
      "where('pending');\n";

  const orvtest::tToolRun run = RunPage("older.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  EXPECT_TRUE(seen);
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["newer"], (std::vector<double>{-60, -20, 2})) << run.out;
  const std::vector<double>& after = logged["after"];
  ASSERT_EQ(after.size(), 3u) << run.out;
  EXPECT_EQ(after[0], -60) << "the older project replaced the newer\n" << run.out;
  EXPECT_EQ(after[1], -20) << run.out;
  // An asynchronous load not started yet is forgotten as well: never asked
  // for, the project opened after it stays.
  const std::vector<double>& pending = logged["pending"];
  ASSERT_EQ(pending.size(), 3u) << run.out;
  EXPECT_NEAR(pending[0], 16.875, 1e-9) << run.out;
  EXPECT_NEAR(pending[1], 50.625, 1e-9) << run.out;
  EXPECT_EQ(later, 0);
}

// A handler of the load-finished event that opens another project: each
// of the two loads tells the page once. Before, the window cleared its
// first-frame mark after the event, wiping the mark the second load had
// just set: the page heard one event for two loads.
TEST_F(OverlappingLoads, AProjectOpenedInTheLoadFinishedEventHasItsOwnEvent) {
  Files files;
  files.Set("/a.ovh", ProjectText(16.875, 50.625));
  files.Set("/b.ovh", ProjectText(-60.0, -20.0));
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) { files.Serve(out, target); });
  const std::string page =
      std::string(kSite) +
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () {\n"
      "  loaded++;\n"
      "  if (loaded == 1) plugin.LoadEx('" + server.Url("/b.ovh") + "', '', '', false); } });\n"
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded >= 2 || frames >= 60; });\n"
      "frames = 0;\n"
      "host.runUntil(function () { return frames >= 10; });\n"
      "where('after');\n";

  const orvtest::tToolRun run = RunPage("finished.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  EXPECT_EQ(hosttest::Logged(run.out)["after"], (std::vector<double>{-60, -20, 2})) << run.out;
}

// A LoadEx from the message a layer import sends while it reads the
// layer's objects: the import ends whole, then the new project opens alone
// (its group at the top, nothing of the old project or of the layer left).
// Before, the new project opened under the running import: its groups
// landed inside the layer's group.
TEST_F(OverlappingLoads, AProjectOpenedDuringALayerImportOpensAfterIt) {
  Files files;
  files.Set("/a.ovh", ProjectText(16.875, 50.625, OneGroup("Alpha")));
  files.Set("/b.ovh", ProjectText(-60.0, -20.0, OneGroup("Beta")));
  files.Set("/layer.ovh", OneGroup("Inner") + Shape("Shape"));
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) { files.Serve(out, target); });
  const std::string page =
      std::string(kSite) +
      "var importing = false, nested = 0;\n"
      "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
      "  OnOrvandelMessage: function (text, sender) {\n"
      "    if (importing && nested == 0 && String(text).indexOf('Buffering (3D Objects)') >= 0) {\n"
      "      nested++;\n"
      "      plugin.LoadEx('" + server.Url("/b.ovh") + "', '', '', false);\n"
      "    } } });\n"
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "importing = true;\n"
      "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n"
      "importing = false;\n"
      "host.runUntil(function () { return loaded > 1; });\n"
      "where('after');\n"
      "var paths = ['Beta', 'Alpha', 'layer', 'layer\\\\Inner', 'layer\\\\Inner\\\\Shape', 'layer\\\\Beta'];\n"
      "found('tree ' + nested, paths);\n";

  const orvtest::tToolRun run = RunPage("layer.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["after"], (std::vector<double>{-60, -20, 2})) << run.out;
  // Asked once; the new project's group at the top and nothing else.
  EXPECT_EQ(logged["tree"], (std::vector<double>{1, 1, 0, 0, 0, 0, 0})) << run.out;
}


// The other way round: a LoadFlyLayer from the message a whole load sends
// while it reads the project's objects. The load ends whole, then the layer
// is imported: the project's shape in its group, the layer's in the
// layer's. Before, the layer was imported under the running load: its tree
// lines took the place of the project's, and the project's shape left its
// group.
TEST_F(OverlappingLoads, ALayerImportedDuringALoadFollowsIt) {
  Files files;
  files.Set("/a.ovh", ProjectText(16.875, 50.625, OneGroup("Alpha") + Shape("Outer")));
  files.Set("/layer.ovh", OneGroup("Inner") + Shape("Shape"));
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) { files.Serve(out, target); });
  const std::string page =
      std::string(kSite) +
      OnceWhileObjectsAreRead(
          "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n") +
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "var paths = ['Alpha', 'Alpha\\\\Outer', 'layer', 'layer\\\\Inner', 'layer\\\\Inner\\\\Shape',\n"
      "             'layer\\\\Inner\\\\Outer'];\n"
      "found('tree ' + nested, paths);\n";

  const orvtest::tToolRun run = RunPage("load.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  EXPECT_EQ(hosttest::Logged(run.out)["tree"], (std::vector<double>{1, 1, 1, 1, 1, 1, 0})) << run.out;
}

// A LoadFlyLayer after an asynchronous LoadEx, while that load is pending:
// once not started yet (right after the LoadEx), once downloading (after
// an idle call started it). Each time the layer is imported into the new
// project after it opens, as during a running synchronous load. Before, the
// layer went into the project open at the call, which the pending load
// then closed: the layer was gone.
TEST_F(OverlappingLoads, ALayerAskedForWhileAnAsynchronousLoadIsPendingLandsInIt) {
  Files files;
  files.Set("/a.ovh", ProjectText(-60.0, -20.0, OneGroup("Alpha")));
  files.Set("/b.ovh", ProjectText(100.0, 30.0, OneGroup("Beta")));
  files.Set("/layer.ovh", OneGroup("Inner") + Shape("Shape"));
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) { files.Serve(out, target); });
  const std::string local = dir.file("start.ovh");
  ASSERT_TRUE(orvtest::WriteFile(local, ProjectText(16.875, 50.625, OneGroup("Start"))));
  const std::string page =
      std::string(kSite) +
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () { loaded++; } });\n"
      "function tree(name, top) { found(name, [top, 'layer', 'layer\\\\Inner\\\\Shape', 'Start', 'Alpha']); }\n"
      "function settle(top) {\n"
      "  frames = 0;\n"
      "  host.runUntil(function () {\n"
      "    return (plugin.FindItem(top) != 0 && plugin.FindItem('layer') != 0 && frames >= 10) || frames >= 400; });\n"
      "  frames = 0;\n"
      "  host.runUntil(function () { return frames >= 10; });\n"
      "}\n"
      "plugin.LoadEx('" + local + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', true);\n"
      "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n"
      "settle('Alpha');\n"
      "tree('waiting', 'Alpha');\n"
      "plugin.LoadEx('" + server.Url("/b.ovh") + "', '', '', true);\n"
      "host.idle(1);\n"
      "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n"
      "settle('Beta');\n"
      "tree('downloading', 'Beta');\n";

  const orvtest::tToolRun run = RunPage("pending.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  // The new project's group, the layer with its shape, nothing of the
  // project open at the call.
  EXPECT_EQ(logged["waiting"], (std::vector<double>{1, 1, 1, 0, 1})) << run.out;
  EXPECT_EQ(logged["downloading"], (std::vector<double>{1, 1, 1, 0, 0})) << run.out;
}

// DeleteItem of a group from the message a running load sends while it
// reads the objects, and of a group of a layer being imported: what the
// page deleted stays deleted when the load has ended, with the objects of
// that group read after the deletion; the rest of the project is there.
// A layer asked for into the group before the deletion is not imported,
// and the page hears why. Before, the objects read after the deletion made
// the group and its sub-groups again by their paths, and the queued layer
// was dropped without a word.
TEST_F(OverlappingLoads, AGroupThePageDeletesDuringALoadStaysDeleted) {
  Files files;
  files.Set("/a.ovh",
            ProjectText(16.875, 50.625,
                        "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 3\n"
                        "0 = -1 <{>Alpha<}> 0 (Grp) 0 16777215\n1 = 0 <{>Sub<}> 0 (Grp) 0 16777215\n"
                        "2 = -1 <{>Keep<}> 0 (Grp) 0 16777215\n[2D_PRIMITIVES]\n" +
                            ShapeIn(0, "Outer", 0) + ShapeIn(1, "Inner", 1) + ShapeIn(2, "Kept", 2)));
  files.Set("/layer.ovh", OneGroup("Inner") + Shape("Shape"));
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) { files.Serve(out, target); });
  const std::string page =
      std::string(kSite) +
      "var phase = 0, done = 0;\n"
      "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
      "  OnOrvandelMessage: function (text, sender) {\n"
      "    if (String(text).indexOf('Buffering (3D Objects)') < 0 || done == phase) return;\n"
      "    done = phase;\n"
      "    if (phase == 1) {\n"
      "      var alpha = plugin.FindItem('Alpha');\n"
      "      host.log('seen ' + (alpha != 0 ? 1 : 0));\n"
      "      plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', alpha);\n"
      "      plugin.DeleteItem(alpha);\n"
      "    } else {\n"
      "      var inner = plugin.FindItem('layer\\\\Inner');\n"
      "      host.log('seenlayer ' + (inner != 0 ? 1 : 0));\n"
      "      plugin.DeleteItem(inner);\n"
      "    } } });\n"
      "phase = 1;\n"
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "phase = 2;\n"
      "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n"
      "var paths = ['Alpha', 'Alpha\\\\Sub', 'Alpha\\\\Outer', 'Alpha\\\\layer', 'Keep\\\\Kept',\n"
      "             'layer', 'layer\\\\Inner', 'layer\\\\Inner\\\\Shape'];\n"
      "found('tree', paths);\n";

  const orvtest::tToolRun run = RunPage("deleted.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["seen"], (std::vector<double>{1})) << run.out;
  ASSERT_EQ(logged["seenlayer"], (std::vector<double>{1})) << run.out;
  // The deleted groups are gone with what was read into them; the rest of
  // the project and the layer's own group are there.
  EXPECT_EQ(logged["tree"], (std::vector<double>{0, 0, 0, 0, 1, 1, 0, 0})) << run.out;
  EXPECT_NE(run.err.find("/layer.ovh\" was not imported"), std::string::npos) << run.err;
}

// Two layers asked for while a load reads its objects arrive after it, in
// the order asked and each once: the server sees their requests in that
// order, and each has its one group.
TEST_F(OverlappingLoads, LayersAskedDuringALoadArriveInTheirOrderEachOnce) {
  Files files;
  files.Set("/a.ovh", ProjectText(16.875, 50.625, OneGroup("Alpha") + Shape("Outer")));
  files.Set("/first.ovh", OneGroup("One"));
  files.Set("/second.ovh", OneGroup("Two"));
  std::mutex lock;
  std::vector<std::string> asked;
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) {
    {
      std::lock_guard<std::mutex> hold(lock);
      asked.push_back(target);
    }
    files.Serve(out, target);
  });
  const std::string page =
      std::string(kSite) +
      OnceWhileObjectsAreRead(
          "plugin.LoadFlyLayer('" + server.Url("/first.ovh") + "', 0);\n"
          "plugin.LoadFlyLayer('" + server.Url("/second.ovh") + "', 0);\n") +
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "var paths = ['first', 'first\\\\One', 'second', 'second\\\\Two'];\n"
      "found('tree ' + nested, paths);\n";

  const orvtest::tToolRun run = RunPage("two.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_EQ(hosttest::Logged(run.out)["tree"], (std::vector<double>{1, 1, 1, 1, 1})) << run.out;
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(asked, (std::vector<std::string>{"/a.ovh", "/first.ovh", "/second.ovh"}));
}

// A layer asked for while a load runs, then a newer project asked for: the
// layer was meant for the project being replaced and is dropped, never
// fetched and never in the newer project's tree.
TEST_F(OverlappingLoads, ALayerWaitingForAReplacedProjectIsDropped) {
  Files files;
  files.Set("/a.ovh", ProjectText(16.875, 50.625, OneGroup("Alpha") + Shape("Outer")));
  files.Set("/b.ovh", ProjectText(-60.0, -20.0, OneGroup("Beta")));
  files.Set("/layer.ovh", OneGroup("Inner"));
  std::atomic<int> layerAsked{0};
  HostileHttpServer server([&](HostileWriter& out, const std::string& target) {
    if (target == "/layer.ovh") ++layerAsked;
    files.Serve(out, target);
  });
  const std::string page =
      std::string(kSite) +
      OnceWhileObjectsAreRead(
          "plugin.LoadFlyLayer('" + server.Url("/layer.ovh") + "', 0);\n"
          "plugin.LoadEx('" + server.Url("/b.ovh") + "', '', '', false);\n") +
      "plugin.LoadEx('" + server.Url("/a.ovh") + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "where('after');\n"
      "var paths = ['Beta', 'layer', 'layer\\\\Inner', 'Alpha'];\n"
      "found('tree ' + nested, paths);\n";

  const orvtest::tToolRun run = RunPage("drop.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["after"].size(), 3u) << run.out;
  EXPECT_EQ(logged["after"][0], -60) << run.out;
  EXPECT_EQ(logged["after"][1], -20) << run.out;
  EXPECT_EQ(logged["tree"], (std::vector<double>{1, 1, 0, 0, 0})) << run.out;
  EXPECT_EQ(layerAsked.load(), 0);
}

}  // namespace
}  // namespace overlapping_loads_test
