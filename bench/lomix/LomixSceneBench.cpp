// The cost of a scene in the frame: the frame with 1,000 objects of every
// scene kind (draped polygons, 3D polylines, circles, crosses, buildings,
// labels, models, terrain holes), placed through the engine interface as the
// scene tools place them, against the bare terrain frame at the same camera,
// on the same window in the same run (paired rounds). Then the same for
// 1,000 objects of one kind at a time, printed as the cost of each kind over
// the bare frame. A frame is LomixRender then LomixViewRender (which reads
// the frame back, so it waits for the rasteriser) over the flat cell
// database, after every block the camera needs was decoded and every
// painted object drawn into the terrain. Labels need the toolkit's fonts:
// run under xvfb-run without a display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/xwrite/XWriter.h"
#include "tools/mpt/scene/SceneGrid.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "wximpl/util/LayerInit.h"

namespace {

using mptscene::eSceneKind;

constexpr int kObjects = 1000;
constexpr int kWidth = 512, kHeight = 384;
constexpr int kFrames = 6;  // timed frames per measure
constexpr int kRounds = 7;
constexpr double kMinNearClip = 2;

// An oblique view over the middle of the flat map, the grid of objects
// filling most of it.
const _MPTVIEWPOINT kCamera{512, 700, -80, -40, 180, 0};

const eSceneKind kKinds[] = {eSceneKind::kPolygon, eSceneKind::kPolyline, eSceneKind::kCircle,
                             eSceneKind::kPoint,   eSceneKind::kBuilding, eSceneKind::kLabel,
                             eSceneKind::kModel,   eSceneKind::kHole};

// One set of objects measured: none (the bare frame), all kinds, or one.
struct tSet {
  std::string name;
  std::vector<eSceneKind> kinds;
};

class CSceneBench {
 public:
  CSceneBench() : m_session(Options()) {
    if (WxImplInitialize() != 1 || !WxImplHasGui()) {
      std::fprintf(stderr, "bench_lomixscene: needs an X display (run under xvfb-run)\n");
      return;
    }
    m_model = m_folder.file("cube.x");
    if (!WriteXFile(m_model, CubeScene(32))) {
      Fail("cannot write " + m_model);
      return;
    }
    if (m_session.Start() != 0 || m_session.Load(viewdbs::Folder() + "/" + viewdbs::kFlatName) != 0) {
      Fail(m_session.Error());
      return;
    }
    GetRenderTimings().dataFromDiskCapMs = 120000;
    LomixMPTGetDataFromDisk(1);
    m_ok = Complete();
  }
  ~CSceneBench() {
    mptscene::RemoveScene(m_calls, &m_placed);
    m_session.Unload();
    m_session.Stop();
    WxImplUninitialize();
  }
  bool Ok() const { return m_ok; }

  // The seconds of one frame with the set's objects in the world; placing
  // them (when another set is in) and the frames until they are drawn stay
  // out of the time. Negative on failure.
  double FrameSeconds(const tSet& set) {
    if (!m_ok || !Use(set)) return -1;
    bool ok = true;
    const double seconds = orvbench::Seconds([&] {
      for (int f = 0; f < kFrames && ok; ++f) ok = Frame();
    });
    return ok ? seconds / kFrames : -1;
  }

 private:
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = kWidth;
    o.height = kHeight;
    return o;
  }
  void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_lomixscene: %s\n", why.c_str());
    m_ok = false;
  }
  bool Frame() {
    _MPTVIEWPOINT vp = kCamera;
    if (LomixRender(&vp, nullptr, kMinNearClip) != 0) return false;
    LomixViewRender();
    return true;
  }
  // Frames until the view is complete and painted objects are in the
  // terrain blocks again.
  bool Complete() {
    for (int i = 0; i < 3; ++i)
      if (m_session.DrawComplete(kCamera) != 0) {
        Fail(m_session.Error());
        return false;
      }
    return true;
  }
  bool Use(const tSet& set) {
    if (m_current == &set) return true;
    mptscene::RemoveScene(m_calls, &m_placed);
    m_current = nullptr;
    if (!set.kinds.empty()) {
      mptscene::tGridScene grid;
      grid.kinds = set.kinds;
      grid.count = kObjects;
      grid.x0 = 112, grid.x1 = 912, grid.y0 = -112, grid.y1 = -912;
      grid.ground = [](double x, double) {
        return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * x / viewdbs::kFlatSide;
      };
      grid.model = m_model;
      std::string error;
      if (mptscene::PlaceScene(mptscene::GridScene(grid), "", m_calls, &m_placed, &error) != 0) {
        Fail(set.name + ": " + error);
        return false;
      }
    }
    if (!Complete()) return false;
    m_current = &set;
    return true;
  }

  orvtest::TempDir m_folder;
  orvtest::LomixSession m_session;
  mptscene::tSceneCalls m_calls = mptscene::LomixSceneCalls();
  std::string m_model;
  std::vector<mptscene::tPlacedObject> m_placed;
  const tSet* m_current = nullptr;
  bool m_ok = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  std::vector<tSet> sets = {{"bare", {}}, {"all kinds", std::vector<eSceneKind>(std::begin(kKinds), std::end(kKinds))}};
  for (eSceneKind k : kKinds) sets.push_back({mptscene::SceneKindName(k), {k}});
  CSceneBench bench;
  if (!bench.Ok()) return 1;
  std::vector<orvbench::PairedRounds::Measure> measures;
  for (const tSet& s : sets) measures.push_back([&bench, &s](int) { return bench.FrameSeconds(s); });
  orvbench::PairedRounds rounds;
  if (!rounds.Run(kRounds, measures)) {
    std::fprintf(stderr, "bench_lomixscene: a measure failed\n");
    return 1;
  }
  const double bare = rounds.MedianSeconds(0);
  std::printf("frame at %dx%d, median of %d rounds:\n", kWidth, kHeight, rounds.Rounds());
  std::printf("  %-10s %9.2f ms\n", "bare", bare * 1e3);
  for (size_t i = 1; i < sets.size(); ++i) {
    const double s = rounds.MedianSeconds(i);
    std::printf("  %-10s %9.2f ms  (+%.2f ms over bare, %.2f us per object)\n", sets[i].name.c_str(), s * 1e3,
                (s - bare) * 1e3, (s - bare) * 1e6 / kObjects);
  }
  orvbench::PrintRatio("scene frame", "bare frame", rounds.MedianRatio(1, 0));
  return 0;
}
