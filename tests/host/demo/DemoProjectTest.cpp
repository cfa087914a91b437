// The demo project through the host program, headless: makedemo's page
// opens the project makedemo writes over the wide flat cell database, waits
// for a complete view and saves it, asks the tree for the project's groups
// and objects, deletes a group and saves again, flies to the cube and hides
// and shows it, then imports a layer of one square twice. makedemo's probe
// table (the shapes field's fills, the imagery layer's two colours, the
// buildings' walls and roof, the dome's wires and the line of sight's lines)
// is read where the camera the page logged for each view puts its points;
// the packed project draws the same pictures; the faulty twin loads and
// draws its clean objects as the clean project does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/project/makedemo/MakeDemo.h"

namespace {

using hosttest::LoadPicture;
using hosttest::ReadText;
using hosttest::tPicture;

constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;  // the field of one spreads over the larger side
constexpr int kTolerance = 4;

// "name=value" lines the page logged; the last of a name wins.
std::map<std::string, std::string> Logged(const std::string& out) {
  std::map<std::string, std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t blank = line.find('=');
    if (blank != std::string::npos) lines[line.substr(0, blank)] = line.substr(blank + 1);
    start = end + 1;
  }
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const makedemo::tExtent kExtent{0, 0, viewdbs::kWideWidth, -viewdbs::kWideHeight};

// One run of the page: the host's output, what the page logged, the events
// and the two pictures.
struct tRun {
  orvtest::tToolRun tool;
  std::map<std::string, std::string> log;
  std::string events;
  tPicture overhead, deleted, oblique, analysis, cube, hidden, shown, vehicle0, vehicle10;
};

// The demo's files in a folder: the wide flat cell database, the project
// makedemo writes over it and its faulty twin, and a layer of one square
// whose serial the project already gives the blue plot (the page imports it
// twice after its views).
void WriteDemoFiles(const orvtest::TempDir& folder) {
  ::mkdir(folder.file("home").c_str(), 0700);
  const std::string copy = "cp " + viewdbs::Folder() + "/" + viewdbs::kWideName + " " + folder.file(viewdbs::kWideName);
  ASSERT_EQ(std::system(copy.c_str()), 0);
  for (bool faulty : {false, true}) {
    makedemo::tOptions options;
    options.database = folder.file(viewdbs::kWideName);
    options.extent = kExtent;
    options.faulty = faulty;
    std::string error;
    ASSERT_TRUE(makedemo::Write(folder.path(), options, &error)) << error;
  }
  std::ofstream(folder.file("extra.ovh"), std::ios::binary)
      << "[2D_PRIMITIVES]\n0 = "
      << makedemo::Place("1 1 0 0 0 90 90 90 2 4 @x.86 0 @y.80 @x.90 0 @y.80 @x.90 0 @y.84 @x.86 0 @y.84", kExtent)
      << " (InTr) <{><}> 0 1 (Dscrip) <{>Extra plot<}> (SN) 103\n";
}

// One run of the page over the project in the folder, the host's home being
// the folder's "home"; its pictures are "<name>-<view>.png" there.
// The page runs on the plug-in's fixed frame clock and counts frames, so
// what it shows does not depend on how long a frame takes to draw. The
// time-out only guards against a page that hangs: far above a run's own
// length on the busiest machine.
constexpr const char* kGuardSeconds = "1800";

tRun RunPage(const orvtest::TempDir& folder, const std::string& project, const std::string& name) {
  const std::string page = folder.file(name + ".js");
  // After the page's views the layer is imported twice at the root: each
  // import's group is named after the file, the second with the tree's
  // next name index (the project's is 3); the page logs the serial text
  // of the square in each.
  const std::string import = "plugin.LoadFlyLayer('" + folder.file("extra.ovh") + "', 0);\n";
  std::ofstream(page, std::ios::binary)
      << makedemo::PageText(folder.file(project), folder.file(name), kExtent) << import << import
      << "var groups = ['extra', 'extra ##4'];\n"
         "for (var i = 0; i < groups.length; i++)\n"
         "  host.log('import:' + groups[i] + '=' + plugin.GetLomixObjectID(plugin.FindItem(groups[i] + "
         "'\\\\Extra plot')));\n";
  tRun run;
  run.tool = hosttest::RunHost(folder, "--page " + page + " --size 640x480 --timeout " + kGuardSeconds +
                                            " --events " + folder.file(name + "-events.txt"));
  run.log = Logged(run.tool.out);
  run.events = ReadText(folder.file(name + "-events.txt"));
  run.overhead = LoadPicture(folder.file(name + "-overhead.png"));
  run.deleted = LoadPicture(folder.file(name + "-deleted.png"));
  run.oblique = LoadPicture(folder.file(name + "-oblique.png"));
  run.analysis = LoadPicture(folder.file(name + "-analysis.png"));
  run.cube = LoadPicture(folder.file(name + "-cube.png"));
  run.hidden = LoadPicture(folder.file(name + "-cube-hidden.png"));
  run.shown = LoadPicture(folder.file(name + "-cube-shown.png"));
  run.vehicle0 = LoadPicture(folder.file(name + "-vehicle-0s.png"));
  run.vehicle10 = LoadPicture(folder.file(name + "-vehicle-10s.png"));
  // ORV_SAVE_PICTURES keeps the run's pictures in the working folder, to be
  // looked at.
  if (std::getenv("ORV_SAVE_PICTURES")) {
    EXPECT_EQ(std::system(("cp " + folder.file(name) + "-*.png .").c_str()), 0);
    std::ofstream(name + ".log", std::ios::binary) << run.tool.out << run.tool.err << run.events;
  }
  return run;
}

// The run of the clean project as it is written, which several cases read:
// made once per process, in a folder of its own that lasts until the
// process ends (a run costs many seconds of drawing; the page and the
// project are the same each time, so each run gives the same pictures).
struct tSharedRun {
  orvtest::TempDir folder;
  tRun run;
  bool tried = false, written = false;
};
const tSharedRun& CleanRun() {
  static tSharedRun shared;
  if (!shared.tried) {
    shared.tried = true;
    WriteDemoFiles(shared.folder);
    shared.written = !::testing::Test::HasFatalFailure();
    if (shared.written) shared.run = RunPage(shared.folder, "demo.ovh", "clean");
  }
  return shared;
}

class DemoProject : public hosttest::Host {
 protected:
  void SetUp() override {
    hosttest::Host::SetUp();
    // The fixed frame clock: the vehicle moves by the same step each frame.
    ::setenv("ORVANDEL_FRAME_SECONDS", std::to_string(makedemo::kFrameSeconds).c_str(), 1);
    WriteDemoFiles(dir);
  }

  tRun Run(const std::string& project, const std::string& name) { return RunPage(dir, project, name); }
  // The clean project's run; fails the case when its files could not be
  // written.
  const tRun& Clean() {
    const tSharedRun& shared = CleanRun();
    EXPECT_TRUE(shared.written) << "the demo's files were not written";
    return shared.run;
  }
};

// Where the camera straight down, north up, puts the ground point (x, y)
// of the ramp terrain.
void Project(const std::string& camera, double x, double y, int* sx, int* sy) {
  double cx = 0, cy = 0, height = 0;
  std::sscanf(camera.c_str(), "%lf %lf %lf", &cx, &cy, &height);
  const double ground = viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * x / viewdbs::kWideWidth;
  const double depth = height - ground;
  *sx = static_cast<int>(std::floor(kW / 2.0 + kZ * (x - cx) / depth));
  *sy = static_cast<int>(std::floor(kH / 2.0 - kZ * (y - cy) / depth));
}

// The same projection without rounding to a pixel: the window point of the
// ground point (x, y), its pixel centres at whole coordinates plus a half.
void ProjectExact(const std::string& camera, double x, double y, double* sx, double* sy) {
  double cx = 0, cy = 0, height = 0;
  std::sscanf(camera.c_str(), "%lf %lf %lf", &cx, &cy, &height);
  const double ground = viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * x / viewdbs::kWideWidth;
  const double depth = height - ground;
  *sx = kW / 2.0 + kZ * (x - cx) / depth;
  *sy = kH / 2.0 - kZ * (y - cy) / depth;
}

bool Near(const uint8_t* got, const unsigned char* want, int tolerance = kTolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(got[k] - want[k]) > tolerance) return false;
  return true;
}

// The window point of the world point (x, y, height) from the camera the
// page logged: "X Y HEIGHT" straight down and north up, or "X Y HEIGHT
// PITCH YAW ROLL" (degrees; yaw clockwise from north, pitch down below 0).
// False behind the camera.
bool ProjectView(const std::string& camera, double x, double y, double height, double* sx, double* sy) {
  double c[5] = {0, 0, 0, -90, 0};
  std::sscanf(camera.c_str(), "%lf %lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3], &c[4]);
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double pitch = c[3] * kDegree, yaw = c[4] * kDegree;
  const double d[3] = {x - c[0], y - c[1], height - c[2]};
  const double ahead[3] = {std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
  const double right[3] = {std::cos(yaw), -std::sin(yaw), 0};
  const double up[3] = {-std::sin(yaw) * std::sin(pitch), -std::cos(yaw) * std::sin(pitch), std::cos(pitch)};
  auto dot = [&d](const double* v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
  const double depth = dot(ahead);
  if (depth <= 0) return false;
  *sx = kW / 2.0 + kZ * dot(right) / depth;
  *sy = kH / 2.0 - kZ * dot(up) / depth;
  return true;
}

// FlyToObject brings the cube's pivot, the corner nearest the viewer
// between its two blue sides, to the window centre: just up and left of the
// centre is blue. Hidden, the ground shows there; shown again, the cube.
void ExpectCube(const tRun& run, const char* what) {
  const uint8_t blue[3] = {0, 0, 255};
  ASSERT_EQ(run.cube.width, kW) << what;
  ASSERT_EQ(run.hidden.width, kW) << what;
  ASSERT_EQ(run.shown.width, kW) << what;
  const int x = kW / 2 - 4, y = kH / 2 - 4;
  EXPECT_TRUE(Near(run.cube.At(x, y), blue)) << what << ": the cube is not at the centre after FlyToObject";
  EXPECT_FALSE(Near(run.hidden.At(x, y), blue)) << what << ": SetVisibility(0) leaves the cube drawn";
  EXPECT_TRUE(Near(run.shown.At(x, y), blue)) << what << ": SetVisibility(1) does not show the cube again";
}

// makedemo's probe table: each probe's colour at the window point of its
// world point (its height above the ramp's ground, or above 0) in its view,
// from the camera the page logged for that view; a line's colour somewhere
// within its reach. The overhead's probes again after the group is deleted:
// the deleted group's shapes gone, the others kept.
void ExpectFills(const tRun& run, const char* what) {
  const std::map<std::string, std::pair<const tPicture*, std::string>> views = {
      {"overhead", {&run.overhead, "camera"}},
      {"oblique", {&run.oblique, "camera-oblique"}},
      {"analysis", {&run.analysis, "camera-analysis"}}};
  ASSERT_EQ(run.deleted.width, kW) << what;
  for (const makedemo::tFill& fill : makedemo::Fills()) {
    const auto view = views.find(fill.view);
    ASSERT_NE(view, views.end()) << fill.name << ": no view " << fill.view;
    const tPicture& picture = *view->second.first;
    ASSERT_EQ(picture.width, kW) << what << ": " << fill.view;
    ASSERT_TRUE(run.log.count(view->second.second)) << what << ": " << view->second.second << "\n" << run.tool.out;
    const double x = makedemo::X(kExtent, fill.x), y = makedemo::Y(kExtent, fill.y);
    const double ground =
        fill.absolute ? 0 : viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * x / viewdbs::kWideWidth;
    const double height = ground + fill.height + fill.heightW * (kExtent.east - kExtent.west);
    double ex = 0, ey = 0;
    ASSERT_TRUE(ProjectView(run.log.at(view->second.second), x, y, height, &ex, &ey))
        << what << ": " << fill.name << " behind the camera";
    const int sx = static_cast<int>(std::floor(ex)), sy = static_cast<int>(std::floor(ey));
    ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < kW && sy < kH) << what << ": " << fill.name << " outside the view";
    auto found = [&](const tPicture& in) {
      for (int py = std::max(0, sy - fill.reach); py <= std::min(kH - 1, sy + fill.reach); ++py)
        for (int px = std::max(0, sx - fill.reach); px <= std::min(kW - 1, sx + fill.reach); ++px)
          if (Near(in.At(px, py), fill.rgb, fill.tolerance)) return true;
      return false;
    };
    const uint8_t* got = picture.At(sx, sy);
    EXPECT_TRUE(found(picture)) << what << ": " << fill.name << " at " << sx << "," << sy << " in the " << fill.view
                                << " reads " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]);
    if (std::string(fill.view) != "overhead") continue;
    const uint8_t* after = run.deleted.At(sx, sy);
    EXPECT_EQ(found(run.deleted), !fill.inDeletedGroup)
        << what << ": after the group is deleted, " << fill.name << " reads " << int(after[0]) << " " << int(after[1])
        << " " << int(after[2]);
  }
}

// The serial texts the page read through each named object's tree handle:
// every object the project loads has one of its own, none with serial 0
// (the twin's serials 4294967294 and -1 included); after the group Field
// is deleted the handles of its objects are no longer tree items (no
// text), and every other handle still gives its object's text.
void ExpectSerials(const tRun& run, const char* what) {
  std::map<std::string, std::string> owners;
  for (const makedemo::tRow& row : makedemo::Table()) {
    if (!row.name[0]) continue;
    const std::string path = makedemo::ItemPath(row);
    ASSERT_TRUE(run.log.count("id:" + path) && run.log.count("gone:" + path)) << what << ": " << path;
    const std::string& id = run.log.at("id:" + path);
    const bool loads = !row.faulty || row.serial == 4294967294u || std::string(row.name) == "Negative serial";
    if (loads && (!row.faulty || std::string(what) == "faulty")) {
      EXPECT_FALSE(id.empty()) << what << ": " << path << " has no serial text";
    }
    if (id.empty()) continue;
    const size_t mark = id.rfind('_');
    EXPECT_TRUE(mark != std::string::npos && std::strtoul(id.c_str() + mark + 1, nullptr, 10) != 0)
        << what << ": " << path << " has the serial text " << id;
    const auto [other, fresh] = owners.emplace(id, path);
    EXPECT_TRUE(fresh) << what << ": " << path << " and " << other->second << " share the serial text " << id;
    const bool deleted = path.rfind("Field\\", 0) == 0;
    EXPECT_EQ(run.log.at("gone:" + path), deleted ? std::string() : id)
        << what << ": " << path << (deleted ? " is still a tree item after Field was deleted" : " changed");
  }
}

// Objects made after the load get fresh serials: the layer's square, whose
// record repeats a serial of the project, has a serial text of its own in
// each of the two groups the imports made (the second named "extra ##4"
// beside the first), none with serial 0 and none of the project's.
void ExpectImport(const tRun& run, const char* what) {
  std::map<std::string, std::string> owners;
  for (const auto& [key, value] : run.log)
    if (key.rfind("id:", 0) == 0 && !value.empty()) owners[value] = key.substr(3);
  for (const char* group : {"extra", "extra ##4"}) {
    const std::string key = std::string("import:") + group;
    ASSERT_TRUE(run.log.count(key)) << what << ": " << key << "\n" << run.tool.out;
    const std::string& id = run.log.at(key);
    ASSERT_FALSE(id.empty()) << what << ": no square under the imported group " << group;
    const size_t mark = id.rfind('_');
    EXPECT_TRUE(mark != std::string::npos && std::strtoul(id.c_str() + mark + 1, nullptr, 10) != 0)
        << what << ": the square under " << group << " has the serial text " << id;
    const auto [other, fresh] = owners.emplace(id, group);
    EXPECT_TRUE(fresh) << what << ": the square under " << group << " has the serial text " << id << " of "
                       << other->second;
  }
}

// The vehicle Rover at 0 s and 10 s: its text label (the dark brown box of
// its TEXT record) stands with its bottom edge's middle on the projection of
// the vehicle's pose, which the fixed frame clock puts a step of the
// vehicle's speed further along its route each frame from the load (on the
// ramp's ground: a ground vehicle at 0 m above it). Between the two views it
// has driven (frames10 - frames0) steps east.
void ExpectVehicle(const tRun& run, const char* what) {
  const uint8_t back[3] = {89, 25, 12};
  const std::string& camera = run.log.at("camera");
  const makedemo::tVehicle& v = makedemo::kVehicle;
  const double step = v.speed * (kExtent.east - kExtent.west) * makedemo::kFrameSeconds;
  const struct {
    const char* view;
    const tPicture& picture;
    const char* frames;
  } views[] = {{"0 s", run.vehicle0, "frames0"}, {"10 s", run.vehicle10, "frames10"}};
  for (const auto& view : views) {
    ASSERT_EQ(view.picture.width, kW) << what << ": " << view.view;
    ASSERT_TRUE(run.log.count(view.frames)) << what << "\n" << run.tool.out;
    const int frames = std::atoi(run.log.at(view.frames).c_str());
    const double x = makedemo::X(kExtent, v.x0) + step * frames;
    ASSERT_LT(x, makedemo::X(kExtent, v.x1)) << what << ": the route ends before the " << view.view << " view";
    double sx = 0, sy = 0;
    ProjectExact(camera, x, makedemo::Y(kExtent, v.y0), &sx, &sy);
    const int px = static_cast<int>(sx), py = static_cast<int>(sy);
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, backs = 0;
    constexpr int kReach = 60;
    for (int y = std::max(0, py - kReach); y < std::min(kH, py + kReach); ++y)
      for (int at = std::max(0, px - kReach); at < std::min(kW, px + kReach); ++at)
        if (Near(view.picture.At(at, y), back)) {
          ++backs;
          x0 = std::min(x0, at), y0 = std::min(y0, y), x1 = std::max(x1, at), y1 = std::max(y1, y);
        }
    ASSERT_GT(backs, 200) << what << ", " << view.view << ": no vehicle label about " << px << "," << py;
    // The box's edges: its first column's and its last row's outer sides.
    const double middle = (x0 + x1 + 1) / 2.0, bottom = y1 + 1;
    EXPECT_NEAR(middle, sx, 2) << what << ", " << view.view << ": the label's middle against its pose";
    EXPECT_NEAR(bottom, sy, 2) << what << ", " << view.view << ": the label's bottom against its pose";
  }
}

// What the clean project shows, and the faulty twin for its clean objects:
// the fills, the cube, the start message and the load's end once (the
// start message again after each import), the named objects' serials and
// the imported squares' fresh ones, the tree
// paths (a locked group takes the objects a project puts into it; it
// refuses only objects made afterwards), the deleted group's items gone.
void ExpectAsTheTable(const tRun& run, const char* what) {
  ASSERT_EQ(run.tool.code, 0) << what << "\n" << run.tool.out << run.tool.err;
  ExpectFills(run, what);
  ExpectCube(run, what);
  ExpectVehicle(run, what);
  // The start message once at the end of the load (before the first
  // frame's OnloadFinished), and again at the end of each of the page's two
  // imports.
  const std::string start = "OnOrvandelMessage \"0_7\"";
  EXPECT_EQ(Count(run.events.substr(0, run.events.find("OnloadFinished")), start), 1u) << what << "\n" << run.events;
  EXPECT_EQ(Count(run.events, start), 3u) << what << "\n" << run.events;
  EXPECT_EQ(Count(run.events, "OnloadFinished"), 1u) << what << "\n" << run.events;
  for (const makedemo::tPath& item : makedemo::TreePaths()) {
    const std::string key = std::string("item:") + item.path;
    ASSERT_TRUE(run.log.count(key)) << what << ": " << key << "\n" << run.tool.out;
    EXPECT_EQ(run.log.at(key) != "0", item.found) << what << ": " << item.path << ": " << run.log.at(key);
  }
  EXPECT_EQ(run.log.at("after:Field"), "0") << what;
  EXPECT_EQ(run.log.at("after:Field\\Inner\\Plot"), "0") << what;
  ExpectSerials(run, what);
  ExpectImport(run, what);
}

// The number of the faulty twin's record of that name within its section.
int RecordNumber(const std::string& name) {
  const makedemo::tRow* wanted = nullptr;
  for (const makedemo::tRow& row : makedemo::Table())
    if (name == row.name) wanted = &row;
  int number = 0;
  for (const makedemo::tRow& row : makedemo::Table()) {
    if (&row == wanted) return number;
    if (std::string(row.section) == wanted->section) ++number;
  }
  return -1;
}

TEST_F(DemoProject, CleanProjectDrawsItsFieldAndItsTreeAnswersThePage) {
  ExpectAsTheTable(Clean(), "clean");
}

TEST_F(DemoProject, PackedProjectDrawsTheSamePictures) {
  const tRun& text = Clean();
  const orvtest::TempDir& folder = CleanRun().folder;
  ASSERT_EQ(text.tool.code, 0) << text.tool.out << text.tool.err;
  const tRun packed = Run("demo.FLY", "packed");
  ASSERT_EQ(packed.tool.code, 0) << packed.tool.out << packed.tool.err;
  EXPECT_EQ(ReadText(folder.file("clean-overhead.png")), ReadText(dir.file("packed-overhead.png")));
  for (const char* view : {"deleted", "oblique", "analysis", "cube", "cube-hidden"})
    EXPECT_EQ(ReadText(folder.file(std::string("clean-") + view + ".png")),
              ReadText(dir.file(std::string("packed-") + view + ".png")))
        << view;
  // The vehicle's views: taken at frame counts of the fixed frame clock, the
  // vehicle stands at the same place in both runs.
  for (const char* view : {"vehicle-0s", "vehicle-10s"})
    EXPECT_EQ(ReadText(folder.file(std::string("clean-") + view + ".png")),
              ReadText(dir.file(std::string("packed-") + view + ".png")))
        << view;
}

TEST_F(DemoProject, FaultyTwinLoadsAndDrawsItsCleanObjects) {
  const tRun run = Run("demo-faulty.ovh", "faulty");
  ExpectAsTheTable(run, "faulty");
  // One warning names the broken polyline, one the broken vehicle; the
  // other hostile records are skipped or answered without a word.
  const std::string said = run.tool.out + run.tool.err;
  EXPECT_EQ(Count(said, "message box"), 2u) << said;
  EXPECT_EQ(Count(said, "Polyline record " + std::to_string(RecordNumber("Broken track")) + " of the section 2D_PRIMITIVES"),
            1u)
      << said;
  EXPECT_EQ(Count(said, "DYNAMIC_OBJECTS record"), 1u) << said;
}

// A resource file the project names is missing (the picture label's
// marker.png): one warning names it and every object still loads and draws.
TEST_F(DemoProject, AMissingResourceFileWarnsOnceAndLosesNoObject) {
  ASSERT_EQ(std::remove(dir.file("marker.png").c_str()), 0);
  const tRun run = Run("demo.ovh", "nomarker");
  ExpectAsTheTable(run, "without marker.png");
  const std::string said = run.tool.out + run.tool.err;
  EXPECT_EQ(Count(said, "message box"), 1u) << said;
  EXPECT_EQ(Count(said, "marker.png\" of the project's BITMAPS section was not found"), 1u) << said;
}

// The label's text needs the GUI toolkit, which the plug-in starts on the
// display as it would in a browser. The text label Peak shows as its dark
// blue box with light letters about the projection of its pose, and a click
// on it fires its hot link's message (8) once. The camera of the page is
// the project's own start, so a second page that clicks where the first
// one's picture shows the label meets the same view.
TEST_F(DemoProject, TheTextLabelIsDrawnAndItsHotLinkAnswersAClick) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display != nullptr && *display != '\0') << "needs an X display (xvfb-run -a)";
  const tRun& run = Clean();
  ASSERT_EQ(run.tool.code, 0) << run.tool.out << run.tool.err;
  ASSERT_EQ(run.overhead.width, kW);
  const std::string& camera = run.log.at("camera");
  int px = 0, py = 0;
  Project(camera, makedemo::X(kExtent, .20), makedemo::Y(kExtent, .70), &px, &py);
  // The box's back colour (0.1 0.1 0.3 of the TEXT record) near the pose,
  // and the letters (light grey-blue) inside the box.
  const uint8_t back[3] = {25, 25, 76};
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1, backs = 0;
  constexpr int kReach = 100;
  for (int y = std::max(0, py - kReach); y < std::min(kH, py + kReach); ++y)
    for (int x = std::max(0, px - kReach); x < std::min(kW, px + kReach); ++x)
      if (Near(run.overhead.At(x, y), back)) {
        ++backs;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  ASSERT_GT(backs, 200) << "no label box about " << px << "," << py;
  int letters = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const uint8_t* c = run.overhead.At(x, y);
      letters += c[0] > 150 && std::abs(c[0] - c[1]) <= 4 && c[2] >= c[0];
    }
  EXPECT_GT(letters, 20) << "the label box at " << x0 << "," << y0 << " - " << x1 << "," << y1 << " has no text";
  EXPECT_EQ(Count(run.events, "OnOrvandelMessage \"0_8\""), 0u) << run.events;

  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const std::string page = dir.file("click.js");
  std::ofstream(page, std::ios::binary)
      // As the demo's page: frames of the fixed clock, by which the terrain
      // fades in too.
      << "var complete = false, frames = 0;\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; },\n"
         "                      OnFrame: function () { frames++; } });\n"
         "plugin.LoadEx('"
      << dir.file("demo.ovh")
      << "', '', '', false);\n"
         "host.runUntil(function () { return complete; });\n"
         "var since = frames;\n"
         "host.runUntil(function () { return frames - since >= "
      << makedemo::kFadeFrames << "; });\n"
         "var p = plugin.GetPositionEx(0x2000);\n"
         "host.log('camera=' + [p.X, p.Y, p.Height].join(' '));\n"
         "host.click("
      << cx << ", " << cy
      << ", 0);\n"
         "since = frames;\n"
         "host.runUntil(function () { return frames - since >= "
      << makedemo::kRestFrames << "; });\n";
  const orvtest::tToolRun clicked = hosttest::Host::Run("--page " + page + " --size 640x480 --timeout " +
                                                        kGuardSeconds + " --events " + dir.file("click-events.txt"));
  ASSERT_EQ(clicked.code, 0) << clicked.out << clicked.err;
  EXPECT_EQ(Logged(clicked.out).at("camera"), camera);
  const std::string events = ReadText(dir.file("click-events.txt"));
  EXPECT_EQ(Count(events, "OnOrvandelMessage \"0_8\""), 1u) << "clicked at " << cx << "," << cy << "\n" << events;
}

// Models the camera is sent to through the page that the loader must
// refuse or the camera must reach: one at "nan nan" does not load (a warning
// says so) and FlyToObject leaves the camera as it was; one of a pair attached to each
// other and one attached to itself are flown to where they stand, the view
// turning from straight down to the fly-to's look down at them.
TEST_F(DemoProject, FlyingToModelsOfHostileAttachmentsAndPlaces) {
  const std::string cube = "(MdlSrc) <{>" + dir.file("cube.x") + "<}>";
  const auto record = [&](const std::string& numbers, const std::string& rest) {
    return makedemo::Place("0 10 0 0 " + numbers + " 0 0 0 0 " + cube + rest, kExtent);
  };
  std::ofstream(dir.file("hostile.ovh"), std::ios::binary)
      << "[MPT]\nFileName=" << dir.file(viewdbs::kWideName) << "\n[START_POSITION]\n"
      << "X=" << makedemo::X(kExtent, 0.5) << "\nY=" << makedemo::Y(kExtent, 0.5)
      << "\nHeight=1500\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n[STATIC_3D_OBJECTS]\n"
      << "0 = " << record("nan nan", " (SN) 901") << "\n"
      << "1 = " << record("@x.15 @y.20", " (AO) 1 903 0 0 0 (SN) 902") << "\n"
      << "2 = " << record("@x.17 @y.20", " (AO) 1 902 0 0 0 (SN) 903") << "\n"
      << "3 = " << record("@x.85 @y.80", " (AO) 1 904 0 0 0 (SN) 904") << "\n";
  const std::string page = dir.file("hostile.js");
  std::ofstream(page, std::ios::binary)
      << "var complete = false;\n"
         "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
         "plugin.LoadEx('" << dir.file("hostile.ovh") << "', '', '', false);\n"
         "host.runUntil(function () { return complete; });\n"
         "function camera() { var p = plugin.GetPositionEx(0x2000);\n"
         "  return [p.X, p.Y, p.Height, p.Pitch + p.CameraDeltaPitch].join(' '); }\n"
         // A flight has ended when the camera stays put for 20 frames.
         "function settle() { var last = '', same = 0;\n"
         "  host.runUntil(function () { var now = camera(); same = now == last ? same + 1 : 0; last = now;\n"
         "    return same >= 20; }, 60000); }\n"
         "host.log('start=' + camera());\n"
         "plugin.FlyToObject('0_901', 0);\nsettle();\nhost.log('nan-camera=' + camera());\n"
         "plugin.FlyToObject('0_902', 0);\nsettle();\nhost.log('cycle-camera=' + camera());\n"
         "plugin.FlyToObject('0_904', 0);\nsettle();\nhost.log('self-camera=' + camera());\n";
  const orvtest::tToolRun run = hosttest::Host::Run("--page " + page + " --size 640x480 --timeout 120");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const std::map<std::string, std::string> log = Logged(run.out);
  EXPECT_EQ(Count(run.err, "not a number and is skipped"), 1u) << run.err;
  EXPECT_EQ(log.at("nan-camera"), log.at("start"));
  const struct {
    const char* name;
    double x, y;  // where the object stands (the pair: between its two)
    double reach;  // how far from there the camera may end, across the ground
  } flights[] = {{"cycle", 0.16, 0.20, 380}, {"self", 0.85, 0.80, 340}};
  for (const auto& f : flights) {
    SCOPED_TRACE(f.name);
    double c[4] = {0, 0, 0, 0};
    ASSERT_EQ(std::sscanf(log.at(std::string(f.name) + "-camera").c_str(), "%lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3]),
              4);
    EXPECT_LT(std::hypot(c[0] - makedemo::X(kExtent, f.x), c[1] - makedemo::Y(kExtent, f.y)), f.reach)
        << "the camera did not reach the object";
    EXPECT_NEAR(std::remainder(c[3] + 50, 360.0), 0, 1) << "the view does not look down at the object";
  }
}

}  // namespace
