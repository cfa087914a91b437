// The camera's frame step against the height queries it must make: free
// flight over a globe database with keys held and the mouse steering, one
// CPlane::MainLoop per call, against the same three engine height queries
// (the surface with objects, the displayed mesh, the terrain data) at the
// points the step flew through, in the same order. The step's own work
// (rates, the flight's great-circle move, limits, the viewpoint) is what
// the ratio leaves; target: at least 0.8. The second line adds the one
// great-circle move a frame of free flight must make to the reference, so
// it shows what the step adds beyond the engine calls its road asks for.
//
// The third line is the render window's whole frame (CRenderWnd::Draw: the
// pick under the cursor, the camera step, the page's events, the render,
// the quality report and the finish, with the navigation control drawn over
// the top-right corner) over the globe with 1,000 draped polygons and
// 1,000 3D polylines made through the engine interface, the cursor over the
// view and the camera in free flight, at 1024 x 768,
// against the engine's own frame (LomixRender then LomixViewRender) of the
// viewpoints the window rendered, on the same context in the same run;
// target: at least 0.8.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/base/geometry/Geometry.h"
#include "app/view/Hud.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"
#include "bench/support/BenchRatio.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/carbon/CarbonState.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/scene/SceneGrid.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "wximpl/resource/Resource.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.2;
// The object mask of the surface query: buildings and other objects.
constexpr unsigned long kSurfaceObjects = 2;
// Selects the displayed mesh in the engine's height query.
double* const kDrawnMesh = reinterpret_cast<double*>(std::uintptr_t{1});
constexpr double kFrameSeconds = 0.02;
// The engine's least near clip, as the terrain bridge renders with it.
constexpr double kMinNearClip = 2.0;
// The primitives of the view frame: of each kind.
constexpr int kPrimitivesOfEachKind = 1000;

// One frame of the step's flight: where it started, how it flew, where it
// ended. The references replay the trail in the order the step wrote it.
struct tFrame {
  double x0, height0, y0, pitch, yaw, roll, distance;
  double x, height, y;
};
class CTrail {
 public:
  void Write(const tFrame& frame) { m_Frames[m_nWrite++ % kSize] = frame; }
  const tFrame& Read() { return m_Frames[m_nRead++ % kSize]; }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 16;
  std::vector<tFrame> m_Frames = std::vector<tFrame>(kSize);
  std::size_t m_nWrite = 0, m_nRead = 0;
};

// The viewpoints the window rendered; the reference renders them again in
// order, round and round over those written.
class CViewpoints {
 public:
  void Write(const _MPTVIEWPOINT& vp) { m_Views[m_nWrite++ % kSize] = vp; }
  _MPTVIEWPOINT Read() {
    const std::size_t written = m_nWrite < kSize ? m_nWrite : kSize;
    return written == 0 ? _MPTVIEWPOINT{} : m_Views[m_nRead++ % written];
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 12;
  std::vector<_MPTVIEWPOINT> m_Views = std::vector<_MPTVIEWPOINT>(kSize);
  std::size_t m_nWrite = 0, m_nRead = 0;
};

// 1,000 draped polygons and 1,000 3D polylines ahead of the camera.
bool PlacePrimitives(std::vector<mptscene::tPlacedObject>* placed) {
  mptscene::tGridScene grid;
  grid.kinds = {mptscene::eSceneKind::kPolygon, mptscene::eSceneKind::kPolyline};
  grid.count = 2 * kPrimitivesOfEachKind;
  grid.x0 = 9.8, grid.x1 = 10.2, grid.y0 = 45.02, grid.y1 = 45.3;
  std::string error;
  if (mptscene::PlaceScene(mptscene::GridScene(grid), "", mptscene::LomixSceneCalls(), placed, &error) != 0) {
    std::fprintf(stderr, "bench_view: cannot place the primitives: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The three height queries of a frame at its end point.
bool HeightQueries(const tFrame& frame) {
  _MPTVIEWPOINT at{frame.x, frame.height, frame.y, 0, 0, 0};
  double surface = 0, mesh = 0, data = 0;
  const bool ok = LomixMPTGetHeight(&at, &surface, 0, 0, nullptr, kSurfaceObjects, nullptr, nullptr) == 0;
  at.height = 0;
  LomixMPTGetHeight(&at, &mesh, 0, 0, kDrawnMesh, 0, nullptr, nullptr);
  LomixMPTGetHeight(&at, &data, 0, 0, nullptr, 0, nullptr, nullptr);
  benchmark::DoNotOptimize(surface + mesh + data);
  return ok;
}

bool BuildGlobe(const std::string& path) {
  const mpt::CRgbImage image = orvtest::MakeCellImage(1024, 512, 64);
  const mpt::CHeightGrid heights = orvtest::MakeTestHeights(1024, 512);
  mpt::tBuildOptions options;
  options.placement.globe = true;
  options.placement.west = -180;
  options.placement.east = 180;
  options.placement.south = -90;
  options.placement.north = 90;
  std::string error;
  if (mpt::BuildDatabase(image, &heights, options, path, nullptr, &error) != 0) {
    std::fprintf(stderr, "bench_view: cannot build the globe: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
  // The resource index, as the plug-in reads it at start-up: the
  // navigation control's pictures come from it.
  InitResource();
  SetMessageBoxPresenter([](const char*, const char*, long) { return 1; });
  char folder[] = "/tmp/orvbench-view-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string database = std::string(folder) + "/globe.mpt";
  const std::string project = std::string(folder) + "/view.ovh";
  if (!BuildGlobe(database)) return 1;
  std::ofstream(project, std::ios::binary) << "[MPT]\nFileName=" << database << "\n";

  int rc = 1;
  {
    OffscreenWindow window(kWidth, kHeight);
    COrvandelXApp app;
    if (app.InitInstance(window.Info(), nullptr) != 1 || OVGetMain()->OnFileOpen(CString(project.c_str())) != 1) {
      std::fprintf(stderr, "bench_view: the globe does not open\n");
      return 1;
    }
    LomixMPTGetDataFromDisk(1);
    CPlane* plane = OVGetPlane();
    CRenderWnd* view = OvGetSafeControl<CRenderWnd*>(0);
    plane->MovePosition(10, 45, 3000, 0, 0, 0, 0, -20);
    for (int i = 0; i < 30; ++i) app.OnIdle();
    if (!OVGetHud() || !OVGetHud()->m_Control.IsInitialised()) {
      std::fprintf(stderr, "bench_view: the navigation control is not drawn\n");
      return 1;
    }

    std::vector<mptscene::tPlacedObject> placed;
    if (!PlacePrimitives(&placed)) return 1;
    for (int i = 0; i < 30; ++i) app.OnIdle();

    // Accelerating and turning with the keys (held as a user holds them),
    // steered by the middle button up and to the left of the dead area in
    // free flight.
    SetKeyHeld('A', true);
    SetKeyHeld(37, true);
    view->SetKey('A', true);
    view->SetKey(37, true);
    view->m_nNavMode = 0;
    // The cursor over the view.
    QDPoint cursor;
    cursor.h = kWidth / 4;
    cursor.v = kHeight / 4;
    SetGlobalMouse(cursor);
    view->m_Cursor.SetClientSize(kWidth, kHeight);
    view->m_Cursor.m_nMouseX = kWidth / 4;
    view->m_Cursor.m_nMouseY = kHeight / 4;
    view->m_Cursor.m_bMiddleSteering = 1;
    // Frames of 20 ms, as the window's frame end measures them.
    CFixedFrameClock clock(kFrameSeconds);
    SetFrameClock(&clock);
    CTrail trail, trailWithMove;
    const auto step = [plane, &trail, &trailWithMove] {
      tFrame frame{plane->m_dX, plane->m_dHeight, plane->m_dY, 0, 0, 0, 0, 0, 0, 0};
      EndFrameTime();
      g_bMousePause = 0;
      plane->MainLoop();
      frame.pitch = plane->m_dPitch;
      frame.yaw = plane->m_dYaw;
      frame.roll = plane->m_dRoll;
      frame.distance = plane->m_dSpeed * kFrameSeconds;
      frame.x = plane->m_dX;
      frame.height = plane->m_dHeight;
      frame.y = plane->m_dY;
      trail.Write(frame);
      trailWithMove.Write(frame);
      return plane->GetViewPoint() != nullptr;
    };
    const auto queries = [&trail] { return HeightQueries(trail.Read()); };
    const auto queriesAndMove = [&trailWithMove] {
      const tFrame& frame = trailWithMove.Read();
      double x = frame.x0, height = frame.height0, y = frame.y0, yaw = frame.yaw;
      OvLomixGeoMove(&x, &height, &y, frame.pitch, &yaw, frame.roll, 0, 0, frame.distance, 0);
      benchmark::DoNotOptimize(x + height + y + yaw);
      return HeightQueries(frame);
    };
    CViewpoints views;
    const auto viewFrame = [view, plane, &views] {
      g_bMousePause = 0;
      view->Draw();
      views.Write(*plane->GetViewPoint());
      return true;
    };
    const auto engineFrame = [&views] {
      _MPTVIEWPOINT vp = views.Read();
      const bool ok = LomixRender(&vp, nullptr, kMinNearClip) == 0;
      LomixViewRender();
      return ok;
    };
    benchmark::RegisterBenchmark("view/frame", [&](benchmark::State& s) {
      for (auto _ : s) viewFrame();
    });
    benchmark::RegisterBenchmark("view/engine frame", [&](benchmark::State& s) {
      for (auto _ : s) engineFrame();
    });
    benchmark::RegisterBenchmark("camera/step", [&](benchmark::State& s) {
      for (auto _ : s) step();
    });
    benchmark::RegisterBenchmark("camera/height queries", [&](benchmark::State& s) {
      for (auto _ : s) queries();
    });
    rc = orvbench::RunWithPairedRatios(argc, argv,
                                       {{"camera step", "its height queries", step, queries},
                                        {"camera step", "its height queries and great-circle move", step,
                                         queriesAndMove},
                                        {"view frame", "engine frame", viewFrame, engineFrame}},
                                       kRounds, kRoundSeconds);
    SetFrameClock(nullptr);
    mptscene::RemoveScene(mptscene::LomixSceneCalls(), &placed);
    app.ExitInstance();
  }
  std::remove(database.c_str());
  std::remove(project.c_str());
  rmdir(folder);
  return rc;
}
