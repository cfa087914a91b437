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
//
// Then two whole projects loaded in an application as the project loader
// loads them (its tree section, then its objects, each made and drawn into
// the engine), over a flat database opened beforehand, each load in a
// process of its own, its own set-up untimed:
//   - sibling shapes: one group and that many polygons in it, 10,000 and
//     100,000;
//   - nested groups: each group line under the one before, one polygon in
//     the last group, 20,000 and 200,000;
// each against ten loads of its small project:
//
//   ratio project load linear, sibling shapes vs 10 x the small input's time: <value>
//   ratio project load linear, nested groups vs 10 x the small input's time: <value>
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
#if ORV_PROJECTLOAD_APP
#include <cstdlib>
#include <fstream>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/layers/tree/MyTreeCtrl.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/store/Army2.h"
#include "bench/app/InProcessRoad.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/mpt/ViewDbs.h"
#endif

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

// Paired rounds of one large load (timed by large) against ten small ones
// (timed by tenSmall); each answers its seconds, -1 when a load failed.
// Prints the ratio.
bool PrintPairedLinearity(const char* what, const std::function<double()>& large,
                          const std::function<double()>& tenSmall, int rounds) {
  orvbench::PairedRounds paired;
  const bool ran = paired.Run(rounds, {[&](int) { return large(); }, [&](int) { return tenSmall(); }});
  if (!ran) {
    std::fprintf(stderr, "%s: a load failed\n", what);
    return false;
  }
  std::fprintf(stderr, "%s: large %.4f s, 10 x small %.4f s\n", what, paired.MedianSeconds(0), paired.MedianSeconds(1));
  orvbench::PrintRatio(what, "10 x the small input's time", paired.MedianRatio(0, 1));
  return true;
}

bool PrintLinearity(const char* what, const std::function<bool(const tProject&)>& load, const tProject& small,
                    const tProject& large, int rounds) {
  return PrintPairedLinearity(
      what, [&] { return Time([&] { return load(large); }, 1); },
      [&] { return Time([&] { return load(small); }, kScale); }, rounds);
}

#if ORV_PROJECTLOAD_APP

// A polygon of the project's 2D shapes, a square metre on the ground of
// the flat database, in group line group at item index index.
std::string Polygon(int n, int group, int index) {
  const int x = 100 + n % 800, y = -100 - (n / 800) % 800;
  char line[256];
  std::snprintf(line, sizeof line,
                "%d = 1 1 0 0 0 230 40 40 2 4 %d 0 %d %d 0 %d %d 0 %d %d 0 %d (InTr2) %d %d 1\n", n, x, y, x + 1, y,
                x + 1, y - 1, x, y - 1, group, index);
  return line;
}

// One group and shapes polygons in it.
std::string SiblingShapes(const std::string& database, int shapes) {
  std::string text = "[MPT]\nFileName=" + database +
                     "\n[INFO_TREE]\nContainer = 0 <{>Tree<}> 0\nNameIndex = (INDEX) 1\n"
                     "0 = -1 <{>Shapes<}> 0 (Grp) 0 16777215\n[2D_PRIMITIVES]\n";
  for (int i = 0; i < shapes; ++i) text += Polygon(i, 0, i);
  return text;
}

// groups group lines, each under the one before, one polygon in the last.
std::string NestedGroups(const std::string& database, int groups) {
  std::string text = "[MPT]\nFileName=" + database + "\n" + TreeSection(groups);
  return text + "[2D_PRIMITIVES]\n" + Polygon(0, groups - 1, 0);
}

struct tAppProject {
  std::string path;
  int groups = 0;  // the groups the tree holds after the load
  int shapes = 0;  // the objects of the store
};

// One load of the project in an application of this process: the database
// opened first by a project naming only it (untimed), then the project's
// text read, its tree section and its objects loaded as the project loader
// loads them. The seconds, or false when something was missing.
bool LoadInApplication(const std::string& bare, const tAppProject& project, double* seconds) {
  OffscreenWindow window(320, 240);
  orvtest::QualitySink sink;
  _Module.SetSite(&sink);
  bool ok = false;
  {
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) == 1) {
      CMain* main = OVGetMain();
      CArmy2* army = OVGetArmy();
      auto* tree = dynamic_cast<CInfoTree*>(main ? main->GetControl(CONTROL_INFO_TREE) : nullptr);
      if (main && army && tree && main->OnFileOpen(CString(bare.c_str())) == 1) {
        *seconds = orvbench::Seconds([&] {
          COVProfile profile;
          if (!profile.SetFile(project.path.c_str())) return;
          main->m_bLoading = 1;
          tree->Load(profile, 0);
          army->m_bLoading = 1;
          army->m_bReady = 0;
          ok = army->Load(profile, 0) == 1;
          army->m_bLoading = 0;
          army->m_bReady = 1;
          main->m_bLoading = 0;
        });
        // Every group and shape is where the project puts it.
        ok = ok && army->GetCount() == project.shapes &&
             tree->m_TreeCtrl.GetCount() == static_cast<std::size_t>(project.groups + project.shapes);
        if (!ok)
          std::fprintf(stderr, "%s: %d objects, %zu tree items\n", project.path.c_str(), army->GetCount(),
                       tree->m_TreeCtrl.GetCount());
      }
      app.ExitInstance();
    }
  }
  _Module.SetSite(nullptr);
  return ok;
}

// The seconds of times loads, each in a process of its own; -1 when one
// failed.
double AppLoads(const std::string& bare, const tAppProject& project, int times) {
  double total = 0;
  for (int i = 0; i < times; ++i) {
    double seconds = 0;
    if (!orvbench::InChild([&](double* out) { return LoadInApplication(bare, project, out); }, &seconds)) return -1;
    total += seconds;
  }
  return total;
}

bool PrintAppLinearity(const char* what, const std::string& bare, const tAppProject& small, const tAppProject& large,
                       int rounds) {
  return PrintPairedLinearity(
      what, [&] { return AppLoads(bare, large, 1); }, [&] { return AppLoads(bare, small, kScale); }, rounds);
}

// The two whole projects, written into a folder of this run.
bool AppProjects() {
  if (!std::getenv("ORVANDEL_RESOURCES")) setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  orvtest::TempDir dir;
  const std::string database = viewdbs::Folder() + "/" + viewdbs::kFlatName;
  const std::string bare = dir.file("bare.ovh");
  std::ofstream(bare, std::ios::binary) << "[MPT]\nFileName=" << database << "\n";
  auto write = [&](const char* name, const std::string& text, int groups, int shapes) {
    tAppProject project;
    project.path = dir.file(name);
    project.groups = groups;
    project.shapes = shapes;
    std::ofstream(project.path, std::ios::binary) << text;
    return project;
  };
  constexpr int kSmallShapes = 10000, kSmallNested = 20000;
  const tAppProject siblingsSmall = write("siblings-small.ovh", SiblingShapes(database, kSmallShapes), 1, kSmallShapes);
  const tAppProject siblingsLarge =
      write("siblings-large.ovh", SiblingShapes(database, kSmallShapes * kScale), 1, kSmallShapes * kScale);
  const tAppProject nestedSmall = write("nested-small.ovh", NestedGroups(database, kSmallNested), kSmallNested, 1);
  const tAppProject nestedLarge =
      write("nested-large.ovh", NestedGroups(database, kSmallNested * kScale), kSmallNested * kScale, 1);
  constexpr int kAppRounds = 3;
  bool ok = PrintAppLinearity("project load linear, sibling shapes", bare, siblingsSmall, siblingsLarge, kAppRounds);
  ok = PrintAppLinearity("project load linear, nested groups", bare, nestedSmall, nestedLarge, kAppRounds) && ok;
  return ok;
}

#endif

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
#if ORV_PROJECTLOAD_APP
  ok = AppProjects() && ok;
#endif
  return ok ? 0 : 1;
}
