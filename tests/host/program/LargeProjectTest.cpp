// Projects of the two shapes whose load once grew with the square of their
// size, opened through the host with the real plug-in: many sibling shapes
// in one group, and a long chain of nested groups (each tree line under the
// line before) with one shape in the last group. The page finds every shape
// where the project put it, and shapes deleted from the head, the middle
// and the tail of the group's run go while their neighbours stay; the view
// goes on drawing and nothing is left at exit. (How the load's cost grows
// is measured by bench_projectload, not here.)
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/host/program/HostFixture.h"
#include "tests/support/mpt/ViewDbs.h"

namespace large_project_test {
namespace {

constexpr int kSiblings = 3000;
constexpr int kDepth = 3000;

// A red square of 4 m on the ground of the flat map, named, at item index
// index of group line group.
std::string Polygon(int n, int group, int index, const std::string& name) {
  const int x = 20 + 8 * (n % 120), y = -20 - 8 * (n / 120);
  char line[320];
  std::snprintf(line, sizeof line,
                "%d = 1 1 0 0 0 230 40 40 2 4 %d 0 %d %d 0 %d %d 0 %d %d 0 %d (InTr2) %d %d 1 (Dscrip) <{>%s<}>\n", n,
                x, y, x + 4, y, x + 4, y - 4, x, y - 4, group, index, name.c_str());
  return line;
}

std::string Name(int i) { return "P" + std::to_string(i); }

// Line 0 the group of the siblings; lines 1 .. kDepth the chain.
std::string ProjectText() {
  std::string text = "[MPT]\nFileName=" + viewdbs::Folder() + "/" + viewdbs::kFlatName +
                     "\n[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n"
                     "0 = -1 <{>Shapes<}> 0 (Grp) 0 16777215\n";
  for (int i = 1; i <= kDepth; ++i)
    text += std::to_string(i) + " = " + std::to_string(i == 1 ? -1 : i - 1) + " <{>G" + std::to_string(i) +
            "<}> 0 (Grp) 0 16777215\n";
  text += "[2D_PRIMITIVES]\n";
  for (int i = 0; i < kSiblings; ++i) text += Polygon(i, 0, i, Name(i));
  return text + Polygon(kSiblings, kDepth, 0, "Deep");
}

std::string DeepPath() {
  std::string path;
  for (int i = 1; i <= kDepth; ++i) path += "G" + std::to_string(i) + "\\\\";
  return path + "Deep";
}

class LargeProject : public hosttest::Host {};

TEST_F(LargeProject, SiblingShapesAndDeeplyNestedGroupsLoadWhole) {
  const std::string project = dir.file("large.ovh");
  std::ofstream(project, std::ios::binary) << ProjectText();
  const std::string page = Page(
      "large.js",
      "var complete = false;\n"
      "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
      "plugin.LoadEx('" + project + "', '', '', false);\n"
      "host.runUntil(function () { return complete; });\n"
      "function found(path) { return plugin.FindItem(path) != 0 ? 1 : 0; }\n"
      "var missing = 0;\n"
      "for (var i = 0; i < " + std::to_string(kSiblings) + "; i++) missing += 1 - found('Shapes\\\\P' + i);\n"
      "host.log('missing ' + missing);\n"
      "var deep = plugin.FindItem('" + DeepPath() + "');\n"
      "host.log('deep ' + (deep != 0 ? 1 : 0) + ' ' + (plugin.GetLomixObjectID(deep) != 0 ? 1 : 0));\n"
      "var gone = [0, 1500, 2999];\n"
      "for (var g = 0; g < gone.length; g++) plugin.DeleteItem(plugin.FindItem('Shapes\\\\P' + gone[g]));\n"
      "host.idle(3);\n"
      "var after = [];\n"
      "var probe = [0, 1, 1499, 1500, 1501, 2998, 2999];\n"
      "for (var p = 0; p < probe.length; p++) after.push(probe[p] + ':' + found('Shapes\\\\P' + probe[p]));\n"
      "host.log('after ' + after.join(' '));\n");
  const orvtest::tToolRun run = Run("--page " + page + " --timeout 250");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "missing 0\n"
            "deep 1 1\n"
            "after 0:0 1:1 1499:1 1500:0 1501:1 2998:1 2999:0\n")
      << run.err;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
}

}  // namespace
}  // namespace large_project_test
