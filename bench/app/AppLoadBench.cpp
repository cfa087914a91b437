// The application's in-process road against the engine under it, one run,
// at 1024 x 768 on the flat and the globe cell databases: a project opened
// with OnFileOpen and drawn by OnIdle until the page hears quality 100,
// against the engine fixture's Load and DrawComplete from the same
// viewpoint; then frames of the complete view: OnIdle (its one-millisecond
// sleep included) against LomixRender and LomixViewRender on the same
// context, the application's, from its camera (the fixture's own frames,
// drawn with the engine's default settings, are printed beside them). Both
// wait for the same thing: the blocks stream in between frames (neither
// side fetches them in the frame), and the view is complete when the
// engine's resolution figure, read after a frame, says 100 (the application
// turns that figure into the page's quality). Each side runs in a process
// of its own.
// Prints, for each database, the steps of each side in each of nine runs,
// the spread of the runs' ratios and their medians (a run's frame ratio is
// itself the median over its rounds of idle and engine frames in turn):
//   ratio project open to complete view vs engine open to complete view
//   ratio idle frame vs engine frame
// Then the demo project (makedemo's, over the wide flat cell database): its
// load in an open application (the groups and every object read, made and
// drawn by the tree and the object store; OnFileOpen's whole open, the
// database and first frame included, is printed beside it) against reading
// its text alone with the project reader (every record of every section
// stepped over item by item), both on this one thread, the medians of nine
// runs:
//   ratio demo project load vs reading its text with the project reader alone
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/objects/control/ControlData.h"
#include "app/objects/store/Army2.h"
#include "bench/app/InProcessRoad.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/lomix/Lomix.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/project/makedemo/MakeDemo.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFrames = 60;
// Runs of each side, each in a process of its own: the time to a complete
// view follows when the streaming threads get the processor, and on a
// shared machine single opens spread by half either way.
constexpr int kRuns = 9;
constexpr double kMinNearClip = 2;  // metres, as the application passes it

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct tRoad {
  const char* name;
  const char* db;
  double x, y, height;  // the project's start position, straight down
};

struct tEngineTimes {
  double openMs = 0;   // Load to the complete view
  double loadMs = 0;   // Load alone
  int openFrames = 0;  // DrawComplete's frames
  double frameMs = 0;  // one frame of the complete view
};

// The engine fixture: open and draw complete, then plain frames.
bool Engine(const std::string& path, const _MPTVIEWPOINT& camera, tEngineTimes* out) {
  orvtest::tLomixOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.fetchInFrame = false;
  orvtest::LomixSession session(options);
  if (session.Start() != 0) return false;
  const Clock::time_point start = Clock::now();
  const bool loaded = session.Load(path) == 0;
  out->loadMs = Ms(Clock::now() - start);
  if (!loaded || session.DrawComplete(camera) != 0) {
    std::fprintf(stderr, "bench_appload: the engine: %s\n", session.Error().c_str());
    return false;
  }
  out->openMs = Ms(Clock::now() - start);
  out->openFrames = session.Frames();
  const Clock::time_point frames = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    _MPTVIEWPOINT vp = camera;
    LomixRender(&vp, nullptr, kMinNearClip);
    LomixViewRender();
  }
  out->frameMs = Ms(Clock::now() - frames) / kFrames;
  return true;
}

// Steps over the record in the profile's buffer item by item: the number
// of items.
long CountItems(COVProfile& profile) {
  long items = 0;
  try {
    CString item;
    for (;;) {
      profile.GetItemFromBuffer(item);
      ++items;
    }
  } catch (const CProfileError&) {
    // the end of the record
  }
  return items;
}

// Reads the project at path with the project reader alone: every numbered
// record of every section the demo has, and every keyed record of its
// analysis sections, each stepped over item by item. The number of items
// read; -1 when the file cannot be read.
long ReadProjectText(const std::string& path) {
  COVProfile profile;
  if (!profile.SetFile(path.c_str())) return -1;
  long items = 0;
  for (const char* section : {"INFO_TREE", "STATIC_3D_OBJECTS", "2D_PRIMITIVES", "3D_PRIMITIVES", "BITMAPS", "TEXT",
                              "LABELS", "DYNAMIC_OBJECTS", "INDEPENDENT_OBJECTS"}) {
    for (int line = 0;; ++line) {
      if (!profile.SetSection(section) || !profile.GetStringToBuffer(std::to_string(line).c_str())) break;
      items += CountItems(profile);
    }
  }
  for (const auto& [section, key] : {std::pair<const char*, const char*>{"THREAT_DOMES", "ThreatDome"},
                                     std::pair<const char*, const char*>{"LINE_OF_SIGHT", "LineOfSight"}}) {
    if (!profile.SetSection(section)) continue;
    CString record;
    while (profile.GetNextString(key, record)) {
      COVProfile reader;
      reader.SetBuffer(record);
      items += CountItems(reader);
    }
  }
  return items;
}

// The demo project's own load in an open application: its groups and
// every object read, made and drawn by the tree and the object store, as
// the project load runs them; the database is opened first by a project
// naming only it (untimed).
bool StoreLoad(const std::string& bare, const std::string& demo, double* ms) {
  OffscreenWindow window(kWidth, kHeight);
  orvtest::QualitySink sink;
  _Module.SetSite(&sink);
  bool ok = false;
  {
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) == 1) {
      COVProfile profile;
      CArmy2* army = OVGetArmy();
      CControlData* tree = OVGetMain()->GetControl(CONTROL_INFO_TREE);
      if (OVGetMain()->OnFileOpen(CString(bare.c_str())) == 1 && profile.SetFile(demo.c_str()) && army && tree) {
        const Clock::time_point start = Clock::now();
        tree->Load(profile, 0);
        army->m_bLoading = 1;
        army->m_bReady = 0;
        ok = army->Load(profile, 0) == 1;
        army->m_bLoading = 0;
        army->m_bReady = 1;
        *ms = Ms(Clock::now() - start);
      }
      app.ExitInstance();
    }
  }
  _Module.SetSite(nullptr);
  return ok;
}

// The demo project: its load against the reader alone.
bool DemoLoad(const std::string& folder) {
  makedemo::tOptions options;
  options.database = viewdbs::Folder() + "/" + viewdbs::kWideName;
  options.extent = {0, 0, viewdbs::kWideWidth, -viewdbs::kWideHeight};
  std::string error;
  if (!makedemo::Write(folder, options, &error)) {
    std::fprintf(stderr, "bench_appload: %s\n", error.c_str());
    return false;
  }
  const std::string project = folder + "/" + makedemo::BaseName(options) + ".ovh";
  const std::string bare = folder + "/bare.ovh";
  std::ofstream(bare, std::ios::binary) << "[MPT]\nFileName=" << options.database << "\n";
  std::vector<double> ratios;
  for (int run = 0; run < kRuns; ++run) {
    orvbench::tInProcessTimes app;
    if (!orvbench::InChild([&](orvbench::tInProcessTimes* out) {
          return orvbench::RunInProcess(project, kWidth, kHeight, 1, 1, out);
        }, &app)) {
      std::fprintf(stderr, "bench_appload: the demo project did not open\n");
      return false;
    }
    double loadMs = 0;
    if (!orvbench::InChild([&](double* out) { return StoreLoad(bare, project, out); }, &loadMs)) {
      std::fprintf(stderr, "bench_appload: the demo project's objects did not load\n");
      return false;
    }
    // The reader is far quicker than one open: many reads, the mean taken.
    constexpr int kReads = 200;
    long items = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kReads; ++i) items = ReadProjectText(project);
    const double readMs = Ms(Clock::now() - start) / kReads;
    if (items <= 0) {
      std::fprintf(stderr, "bench_appload: the demo project's text cannot be read\n");
      return false;
    }
    std::printf("demo: application open %.1f ms (OnFileOpen, the database and the first frame included), its "
                "groups and objects %.2f ms, reading the text %.3f ms (%ld items)\n",
                app.fileOpenMs, loadMs, readMs, items);
    ratios.push_back(readMs / loadMs);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("ratio demo project load vs reading its text with the project reader alone: %.3f\n",
              ratios[kRuns / 2]);
  return true;
}

}  // namespace

int main() {
  setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  SetMessageBoxPresenter([](const char* text, const char*, long) {
    std::fprintf(stderr, "bench_appload: message: %s\n", text ? text : "");
    return 1;
  });
  orvtest::TempDir dir;
  viewdbs::Folder();  // the databases are built here, before the sides run
  const tRoad roads[] = {
      {"flat", viewdbs::kFlatName, 512, -512, orvtest::RampHeight(512) + 700},
      {"globe", viewdbs::kGlobeName, 16.875, 50.625, 6e6},
  };
  int code = 0;
  for (const tRoad& road : roads) {
    const std::string path = viewdbs::Folder() + "/" + road.db;
    const std::string project = dir.file(std::string(road.name) + ".ovh");
    // The flight model's ceiling is raised above the globe's start height,
    // which the application would otherwise bring down to 30 km.
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s\n[START_POSITION]\nX=%.6f\nY=%.6f\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n[FLIGHT_MODEL]\nMax Altitude=100000000\n",
                  path.c_str(), road.x, road.y, road.height);
    std::ofstream(project, std::ios::binary) << text;
    // The application turns a view straight down to -89.9 degrees.
    const _MPTVIEWPOINT camera{road.x, road.height, road.y, -89.9, 0, 0};
    // Runs of both sides in turn; the ratios are the medians of the runs'
    // ratios, each run's two sides taken close together in time. A first
    // run of each side is not counted: the first process of a road alone
    // meets cold caches (the GL driver's and the database's pages), and
    // that would fall on whichever side runs first.
    std::vector<double> opens, frames;
    for (int run = -1; run < kRuns; ++run) {
      tEngineTimes engine;
      orvbench::tInProcessTimes app;
      const bool ok = orvbench::InChild([&](tEngineTimes* out) { return Engine(path, camera, out); }, &engine) &&
                      orvbench::InChild([&](orvbench::tInProcessTimes* out) {
                        return orvbench::RunInProcess(project, kWidth, kHeight, 1, kFrames, out, true);
                      }, &app);
      if (!ok) {
        std::fprintf(stderr, "bench_appload: the %s road failed\n", road.name);
        code = 1;
        break;
      }
      if (run < 0) continue;
      std::printf("%s: engine open %.1f ms (Load %.1f ms, %d frames), fixture frame %.2f ms; application open "
                  "%.1f ms (OnFileOpen %.1f ms, %d idle frames), idle frame %.2f ms, engine frame on its context "
                  "%.2f ms\n",
                  road.name, engine.openMs, engine.loadMs, engine.openFrames, engine.frameMs, app.openMs,
                  app.fileOpenMs, app.openFrames, app.frameMs, app.engineFrameMs);
      opens.push_back(engine.openMs / app.openMs);
      frames.push_back(app.frameRatio);
    }
    if (static_cast<int>(opens.size()) < kRuns) continue;
    std::sort(opens.begin(), opens.end());
    std::sort(frames.begin(), frames.end());
    std::printf("%s: over %d runs, open ratios %.3f to %.3f, frame ratios %.3f to %.3f\n", road.name, kRuns,
                opens.front(), opens.back(), frames.front(), frames.back());
    std::printf("ratio project open to complete view (%s) vs engine open to complete view: %.3f\n", road.name,
                opens[kRuns / 2]);
    std::printf("ratio idle frame (%s) vs engine frame: %.3f\n", road.name, frames[kRuns / 2]);
  }
  if (!DemoLoad(dir.path())) code = 1;
  return code;
}
