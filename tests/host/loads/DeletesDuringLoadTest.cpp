// Groups a page deletes from the messages of a running load, through the
// host as a page drives it: what the page deleted stays deleted, and no
// group it kept goes with it, in this load or in the next one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace deletes_during_load_test {
namespace {

constexpr int kW = 160, kH = 120;

// A project over the local globe database with more sections after.
std::string ProjectText(const std::string& more) {
  return "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kGlobeName +
         "\n[START_POSITION]\nX=16.875\nY=50.625\nHeight=6000000\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n"
         "[FLIGHT_MODEL]\nMax Altitude=100000000\n" +
         more;
}

// An object tree of top groups of these names, in order.
std::string Groups(const std::vector<std::string>& names) {
  std::string text =
      "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) " + std::to_string(names.size()) + "\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += std::to_string(i) + " = -1 <{>" + names[i] + "<}> 0 (Grp) 0 16777215\n";
  return text;
}

// A polygon of that name on the ground, record key of its section, in the
// group of tree line group.
std::string ShapeIn(int key, const std::string& name, int group) {
  return std::to_string(key) + " = 1 1 0 0 0 230 40 40 2 4 17 0 50 18 0 50 18 0 49 17 0 49 0 (InTr2) " +
         std::to_string(group) + " 0 1 (Dscrip) <{>" + name + "<}>\n";
}

// The same polygon with its group named by path, in the older tree item
// form.
std::string ShapeAt(int key, const std::string& name, const std::string& path) {
  return std::to_string(key) + " = 1 1 0 0 0 230 40 40 2 4 17 0 50 18 0 50 18 0 49 17 0 49 0 (InTr) <{>" + path +
         "<}> 0 1 (Dscrip) <{>" + name + "<}>\n";
}

// The page's event site helpers: found() logs under a name, for each tree
// path, 1 when the tree has it.
constexpr const char* kFound =
    "function found(name, paths) {\n"
    "  var seen = [];\n"
    "  for (var i = 0; i < paths.length; i++) seen.push(plugin.FindItem(paths[i]) != 0 ? 1 : 0);\n"
    "  host.log(name + ' ' + seen.join(' '));\n"
    "}\n";

class DeletesDuringLoad : public hosttest::Host {
 protected:
  std::string Project(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(orvtest::WriteFile(path, text));
    return path;
  }
  orvtest::tToolRun RunPage(const std::string& name, const std::string& text) {
    return Run("--page " + Page(name, text) + " --size " + std::to_string(kW) + "x" + std::to_string(kH) +
               " --timeout 150 --idle-ms 20");
  }
};

// Two sibling groups of one name, each with its shape: the page deletes
// the first from the load's "Buffering (3D Objects)" message, before the
// shapes are read. The second stays with its own shape, the first one's
// shape is not read into it (nor anywhere else), and the other group is
// there. Before, the first group's shape was read into the second (the
// first group of that path), and the end of the load deleted the second by
// that path, with both shapes.
TEST_F(DeletesDuringLoad, ASiblingOfTheDeletedGroupsNameStaysWithItsOwnObjects) {
  const std::string project =
      Project("dup.ovh", ProjectText(Groups({"Dup", "Dup", "Keep"}) + "[2D_PRIMITIVES]\n" + ShapeIn(0, "First", 0) +
                                     ShapeIn(1, "Second", 1) + ShapeIn(2, "Kept", 2)));
  const std::string page =
      std::string(kFound) +
      "var loaded = 0, done = 0;\n"
      "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
      "  OnOrvandelMessage: function (text) {\n"
      "    if (done || String(text).indexOf('Buffering (3D Objects)') < 0) return;\n"
      "    done = 1;\n"
      "    var first = plugin.FindItem('Dup');\n"
      "    plugin.DeleteItem(first);\n"
      "    var second = plugin.FindItem('Dup');\n"
      "    host.log('deleted ' + (first != 0 ? 1 : 0) + ' ' + (second != 0 && second != first ? 1 : 0));\n"
      "  } });\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "found('tree', ['Dup', 'Dup\\\\Second', 'Dup\\\\First', 'First', 'Keep\\\\Kept']);\n";

  const orvtest::tToolRun run = RunPage("dup.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["deleted"], (std::vector<double>{1, 1})) << run.out;
  EXPECT_EQ(logged["tree"], (std::vector<double>{1, 1, 0, 0, 1})) << run.out;
}

// Records of the older form name their group by path: after the page
// deleted the first "Dup", the paths "Dup" and "Dup\Sub" lead to the
// second one. What they name belongs to the deleted group (a path always
// led to the first of the name), so none of it joins the kept namesake or
// makes a group under it, while the kept group's own shape, named by its
// table line, stays there. Before, the older records' shapes and their
// new "Sub" group stayed in the kept "Dup".
TEST_F(DeletesDuringLoad, RecordsNamingTheDeletedGroupsPathDoNotJoinItsNamesake) {
  const std::string project =
      Project("old.ovh", ProjectText(Groups({"Dup", "Dup", "Keep"}) + "[2D_PRIMITIVES]\n" + ShapeIn(0, "Second", 1) +
                                     ShapeAt(1, "Top", "Dup") + ShapeAt(2, "Deep", "Dup\\Sub") +
                                     ShapeAt(3, "Kept", "Keep")));
  const std::string page =
      std::string(kFound) +
      "var loaded = 0, done = 0;\n"
      "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
      "  OnOrvandelMessage: function (text) {\n"
      "    if (done || String(text).indexOf('Buffering (3D Objects)') < 0) return;\n"
      "    done = 1;\n"
      "    plugin.DeleteItem(plugin.FindItem('Dup'));\n"
      "  } });\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "found('tree', ['Dup\\\\Second', 'Dup\\\\Top', 'Dup\\\\Sub', 'Top', 'Deep', 'Keep\\\\Kept']);\n";

  const orvtest::tToolRun run = RunPage("old.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  EXPECT_EQ(logged["tree"], (std::vector<double>{1, 0, 0, 0, 0, 1})) << run.out;
}

// A group deleted from the message that clears the message bar after a
// layer import (the last event of that import, its objects all read) is
// deleted then, and nothing of it reaches the next load: the next project's
// group of that name stays with its shape. Before, the deletion was noted
// for a re-delete that had already run, and the end of the next load
// deleted that project's group of the name.
TEST_F(DeletesDuringLoad, ADeletionAfterALoadsObjectsDoesNotReachTheNextLoad) {
  const std::string first =
      Project("a.ovh", ProjectText(Groups({"Buildings", "Keep"}) + "[2D_PRIMITIVES]\n" + ShapeIn(0, "House", 0) +
                                   ShapeIn(1, "Kept", 1)));
  const std::string layer = Project("layer.ovh", Groups({"Inner"}) + "[2D_PRIMITIVES]\n" + ShapeIn(0, "Shape", 0));
  const std::string next =
      Project("b.ovh", ProjectText(Groups({"Buildings"}) + "[2D_PRIMITIVES]\n" + ShapeIn(0, "Tower", 0)));
  const std::string page =
      std::string(kFound) +
      "var loaded = 0, armed = 0;\n"
      "plugin.setEventSite({ OnloadFinished: function () { loaded++; },\n"
      "  OnOrvandelMessage: function (text) {\n"
      "    if (!armed || String(text) != ' ') return;\n"
      "    armed = 0;\n"
      "    var group = plugin.FindItem('Buildings');\n"
      "    plugin.DeleteItem(group);\n"
      "    host.log('cleared ' + (group != 0 ? 1 : 0) + ' ' + (plugin.FindItem('Buildings') != 0 ? 1 : 0));\n"
      "  } });\n"
      "plugin.LoadEx('" + first + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "armed = 1;\n"
      "plugin.LoadFlyLayer('" + layer + "', 0);\n"
      "found('imported', ['layer\\\\Inner\\\\Shape', 'Buildings', 'Keep\\\\Kept']);\n"
      "loaded = 0;\n"
      "plugin.LoadEx('" + next + "', '', '', false);\n"
      "host.runUntil(function () { return loaded > 0; });\n"
      "found('next', ['Buildings', 'Buildings\\\\Tower', 'Keep']);\n";

  const orvtest::tToolRun run = RunPage("cleared.js", page);
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  auto logged = hosttest::Logged(run.out);
  ASSERT_EQ(logged["cleared"], (std::vector<double>{1, 0})) << run.out;
  EXPECT_EQ(logged["imported"], (std::vector<double>{1, 0, 1})) << run.out;
  EXPECT_EQ(logged["next"], (std::vector<double>{1, 1, 0})) << run.out;
}

}  // namespace
}  // namespace deletes_during_load_test
