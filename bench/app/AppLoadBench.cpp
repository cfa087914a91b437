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

#include "bench/app/InProcessRoad.h"
#include "engine/api/terrain/LomixFrame.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFrames = 100;
constexpr double kMinNearClip = 2;  // metres, as the application passes it

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct tRoad {
  const char* name;
  const char* db;
  double x, y, height;  // the project's start position, straight down
};

// The engine fixture: open and draw complete, then plain frames.
bool Engine(const std::string& path, const _MPTVIEWPOINT& camera, orvbench::tInProcessTimes* out) {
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
    orvbench::tInProcessTimes engine, app;
    if (!Engine(path, camera, &engine) || !orvbench::RunInProcess(project, kWidth, kHeight, 1, kFrames, true, &app)) {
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
