// The application's in-process road against the engine under it, one run,
// at 1024 x 768 on the flat and the globe cell databases: a project opened
// with OnFileOpen and drawn by OnIdle until the page hears quality 100,
// against the engine fixture's Load and DrawComplete from the same
// viewpoint; then frames of the complete view: OnIdle (its one-millisecond
// sleep included) against LomixRender and LomixViewRender on the same
// context. Both sides fetch their blocks in the frame that asks for them.
// Prints, for each database,
//   ratio project open to complete view vs engine open to complete view
//   ratio idle frame vs engine frame
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFrames = 100;
constexpr double kMinNearClip = 2;  // metres, as the application passes it
constexpr int kIdleBound = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct tRoad {
  const char* name;
  const char* db;
  double x, y, height;  // the project's start position, straight down
};

struct tTimes {
  double openMs = 0;
  double frameMs = 0;
};

// The engine fixture: open and draw complete, then plain frames.
bool Engine(const std::string& path, const _MPTVIEWPOINT& camera, tTimes* out) {
  orvtest::tLomixOptions options;
  options.width = kWidth;
  options.height = kHeight;
  orvtest::LomixSession session(options);
  if (session.Start() != 0) return false;
  const Clock::time_point start = Clock::now();
  if (session.Load(path) != 0 || session.DrawComplete(camera) != 0) {
    std::fprintf(stderr, "bench_appload: the engine: %s\n", session.Error().c_str());
    return false;
  }
  out->openMs = Ms(Clock::now() - start);
  const Clock::time_point frames = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    _MPTVIEWPOINT vp = camera;
    LomixRender(&vp, nullptr, kMinNearClip);
    LomixViewRender();
  }
  out->frameMs = Ms(Clock::now() - frames) / kFrames;
  return true;
}

// The application: OnFileOpen, OnIdle until quality 100, then idle frames.
bool Application(const std::string& project, tTimes* out) {
  OffscreenWindow window(kWidth, kHeight);
  orvtest::QualitySink sink;
  _Module.SetSite(&sink);
  bool ok = false;
  {
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) == 1) {
      GetRenderTimings().dataFromDiskCapMs = 60000;
      LomixMPTGetDataFromDisk(1);
      const Clock::time_point start = Clock::now();
      ok = OVGetMain()->OnFileOpen(CString(project.c_str())) == 1;
      for (int i = 0; ok && sink.last != 100 && i < kIdleBound; ++i) app.OnIdle();
      ok = ok && sink.last == 100;
      out->openMs = Ms(Clock::now() - start);
      const Clock::time_point frames = Clock::now();
      for (int i = 0; ok && i < kFrames; ++i) app.OnIdle();
      out->frameMs = Ms(Clock::now() - frames) / kFrames;
      app.ExitInstance();
    }
  }
  _Module.SetSite(nullptr);
  return ok;
}

}  // namespace

int main() {
  setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  SetMessageBoxPresenter([](const char* text, const char*, long) {
    std::fprintf(stderr, "bench_appload: message: %s\n", text ? text : "");
    return 1;
  });
  orvtest::TempDir dir;
  const tRoad roads[] = {
      {"flat", viewdbs::kFlatName, 512, -512, orvtest::RampHeight(512) + 700},
      {"globe", viewdbs::kGlobeName, 16.875, 50.625, 6e6},
  };
  int code = 0;
  for (const tRoad& road : roads) {
    const std::string path = viewdbs::Folder() + "/" + road.db;
    const std::string project = dir.file(std::string(road.name) + ".ovh");
    char text[512];
    std::snprintf(text, sizeof text,
                  "[MPT]\nFileName=%s\n[START_POSITION]\nX=%.6f\nY=%.6f\nHeight=%.3f\nYaw=0\nPitch=0\n"
                  "CameraDeltaPitch=-90\n",
                  path.c_str(), road.x, road.y, road.height);
    std::ofstream(project, std::ios::binary) << text;
    // The application turns a view straight down to -89.9 degrees.
    const _MPTVIEWPOINT camera{road.x, road.height, road.y, -89.9, 0, 0};
    tTimes engine, app;
    if (!Engine(path, camera, &engine) || !Application(project, &app)) {
      std::fprintf(stderr, "bench_appload: the %s road failed\n", road.name);
      code = 1;
      continue;
    }
    std::printf("%s: engine open %.1f ms, frame %.2f ms; application open %.1f ms, frame %.2f ms\n", road.name,
                engine.openMs, engine.frameMs, app.openMs, app.frameMs);
    std::printf("ratio project open to complete view (%s) vs engine open to complete view: %.3f\n", road.name,
                engine.openMs / app.openMs);
    std::printf("ratio idle frame (%s) vs engine frame: %.3f\n", road.name, engine.frameMs / app.frameMs);
  }
  return code;
}
