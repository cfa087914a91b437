// Whether loading a project grows linearly with what it holds: a project of
// a tree section of nested groups (each group line under the one before)
// and a value continued over many lines, loaded from memory as the project
// loader reads them (the tree section into a real object tree, the value
// as a text), small (2,000 groups, 6 MB) and ten times as large (20,000
// groups, 60 MB). The reference is ten loads of the small project, measured
// in the same paired rounds; a ratio of 1 is linear, and a loader that
// grows with the square of its input gives about 0.1.
//
//   ratio project load linear vs 10 x the small input's time: <value>
//
// and the same for the tree section and the continued value alone, and for
// a flat tree section: as many groups, all under one parent group.
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/tree/InfoTree.h"
#include "bench/support/PairedRounds.h"
#include "wximpl/string/String.h"

namespace {

constexpr int kSmallGroups = 2000;
constexpr std::size_t kSmallValueBytes = std::size_t(6) << 20;
constexpr int kScale = 10;
constexpr std::size_t kValueLine = 100;  // characters of each continued line

std::string TreeSection(int groups) {
  std::string text = "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n";
  char line[96];
  for (int i = 0; i < groups; ++i) {
    std::snprintf(line, sizeof line, "%d = %d <{>Group %d<}> 0 (Grp) 0 16777215\n", i, i - 1, i);
    text += line;
  }
  return text;
}

// Every group but the first one under the first one.
std::string FlatTreeSection(int groups) {
  std::string text = "[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n0 = -1 <{>Parent<}> 0\n";
  char line[96];
  for (int i = 1; i < groups; ++i) {
    std::snprintf(line, sizeof line, "%d = 0 <{>Group %d<}> 0 (Grp) 0 16777215\n", i, i);
    text += line;
  }
  return text;
}

std::string ContinuedValue(std::size_t bytes) {
  std::string text = "[DATA]\nValue = ";
  text.reserve(bytes + bytes / kValueLine * 2 + 64);
  for (std::size_t done = 0; done < bytes; done += kValueLine) {
    for (std::size_t i = 0; i < kValueLine - 1; ++i) text += static_cast<char>('a' + (done / kValueLine + i) % 26);
    text += "\\\n";
  }
  return text + "end\n";
}

struct tProject {
  std::string tree;
  std::string flat;
  std::string value;
  int groups = 0;
  std::size_t valueBytes = 0;
};

bool LoadTree(const tProject& project) {
  COVProfile profile;
  if (!profile.SetFile(project.tree.data(), project.tree.size())) return false;
  CInfoTree tree;
  return tree.Load(profile, 0) == 1 && static_cast<int>(tree.m_GroupArrays.at(0).size()) == project.groups;
}

bool LoadFlatTree(const tProject& project) {
  COVProfile profile;
  if (!profile.SetFile(project.flat.data(), project.flat.size())) return false;
  CInfoTree tree;
  return tree.Load(profile, 0) == 1 && static_cast<int>(tree.m_GroupArrays.at(0).size()) == project.groups &&
         tree.m_TreeCtrl.GetCount() == static_cast<std::size_t>(project.groups);
}

bool LoadValue(const tProject& project) {
  COVProfile profile;
  if (!profile.SetFile(project.value.data(), project.value.size()) || !profile.SetSection("DATA")) return false;
  CString value;
  return profile.GetString("Value", value) && static_cast<std::size_t>(value.GetLength()) > project.valueBytes / 2;
}

double Time(const std::function<bool()>& load, int times) {
  bool ok = true;
  const double seconds = orvbench::Seconds([&] {
    for (int i = 0; i < times; ++i) ok = load() && ok;
  });
  return ok ? seconds : -1;
}

// Paired rounds of ten small loads and one large load; prints the ratio.
bool PrintLinearity(const char* what, const std::function<bool(const tProject&)>& load, const tProject& small,
                    const tProject& large, int rounds) {
  orvbench::PairedRounds paired;
  const bool ran = paired.Run(rounds, {[&](int) { return Time([&] { return load(large); }, 1); },
                                       [&](int) { return Time([&] { return load(small); }, kScale); }});
  if (!ran) {
    std::fprintf(stderr, "%s: a load failed\n", what);
    return false;
  }
  std::fprintf(stderr, "%s: large %.4f s, 10 x small %.4f s\n", what, paired.MedianSeconds(0), paired.MedianSeconds(1));
  orvbench::PrintRatio(what, "10 x the small input's time", paired.MedianRatio(0, 1));
  return true;
}

}  // namespace

int main() {
  CSuppressMessages::m_bSuppressMessages = 1;
  // Both sizes take their memory from the kept heap, as a viewer that loads
  // project after project does: without this the allocator maps the large
  // input's buffers afresh each time (they pass its largest mapping
  // threshold) while it reuses the small one's, and the ratio would compare
  // the system's page faults rather than the loading.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  InstallGroups();
  tProject small, large;
  small.groups = kSmallGroups;
  small.valueBytes = kSmallValueBytes;
  large.groups = kSmallGroups * kScale;
  large.valueBytes = kSmallValueBytes * kScale;
  for (tProject* p : {&small, &large}) {
    p->tree = TreeSection(p->groups);
    p->flat = FlatTreeSection(p->groups);
    p->value = ContinuedValue(p->valueBytes);
  }
  constexpr int kRounds = 5;
  bool ok = PrintLinearity(
      "project load linear", [](const tProject& p) { return LoadTree(p) && LoadValue(p); }, small, large, kRounds);
  ok = PrintLinearity("project load linear, tree section", LoadTree, small, large, kRounds) && ok;
  ok = PrintLinearity("project load linear, continued value", LoadValue, small, large, kRounds) && ok;
  ok = PrintLinearity("project load linear, flat tree section", LoadFlatTree, small, large, kRounds) && ok;
  return ok ? 0 : 1;
}
