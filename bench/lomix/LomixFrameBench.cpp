// A frame through the engine interface (LomixRender, then LomixViewRender)
// against the same frame driven directly on the engine under it (the
// graphics manager's MoveInWorld, the objects manager's RenderScene, the
// graphics manager's ViewRender), on the same context in the same run, in
// paired rounds. Both walk one fixed camera path over the flat and the
// globe cell databases at 1024 x 768 and at 256 x 256, after every block
// the path needs was decoded, so what differs is the interface's own work
// per frame: the camera's ground clearance, the model downloads' step, the
// render size check, the refresh requests and, on a globe, the camera
// feedback parameter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kPathFrames = 8;
constexpr double kMinNearClip = 2;

struct tSetting {
  const char* db;
  bool globe;
  int width, height;
};

const tSetting kSettings[] = {
    {viewdbs::kFlatName, false, 1024, 768},
    {viewdbs::kFlatName, false, 256, 256},
    {viewdbs::kGlobeName, true, 1024, 768},
    {viewdbs::kGlobeName, true, 256, 256},
};

// The fixed path: oblique views turning over the middle of the flat map,
// or over the globe from 2,000 km.
std::vector<_MPTVIEWPOINT> Path(bool globe) {
  std::vector<_MPTVIEWPOINT> path;
  for (int k = 0; k < kPathFrames; ++k) {
    if (globe) path.push_back(_MPTVIEWPOINT{-40.0 + 10 * k, 2e6, 20.0 - 3 * k, -60, 15.0 * k, 0});
    else path.push_back(_MPTVIEWPOINT{300.0 + 50 * k, 450, -400.0 - 30 * k, -50, 20.0 * k, 0});
  }
  return path;
}

// One engine started on an offscreen window of the largest size; a setting
// loads its database (when another is loaded) and sizes the window, then
// draws its path until every frame of it is complete.
class CFrameScene {
 public:
  CFrameScene() : m_session(Options()) { m_ok = m_session.Start() == 0; }

  bool Prepare(const tSetting& s) {
    if (!m_ok) return false;
    if (m_current == &s) return true;
    if (m_current == nullptr || m_current->db != s.db) {
      if (m_session.Load(viewdbs::Folder() + "/" + s.db) != 0) return Fail(s);
    }
    m_session.Window().Resize(s.width, s.height);
    m_path = Path(s.globe);
    GetRenderTimings().dataFromDiskCapMs = 120000;
    LomixMPTGetDataFromDisk(1);
    for (const _MPTVIEWPOINT& camera : m_path) {
      // The interface's frame takes the window's size; the frames until the
      // view is complete decode every block the camera needs.
      _MPTVIEWPOINT vp = camera;
      if (LomixRender(&vp, nullptr, kMinNearClip) != 0) return Fail(s);
      if (m_session.DrawComplete(camera) != 0) return Fail(s);
    }
    m_current = &s;
    return true;
  }

  bool LomixFrames() {
    for (const _MPTVIEWPOINT& camera : m_path) {
      _MPTVIEWPOINT vp = camera;
      if (LomixRender(&vp, nullptr, kMinNearClip) != 0) return false;
      LomixViewRender();
    }
    return true;
  }

  bool DirectFrames() {
    CGraphicsManager* gm = g_pGraphicsManager;
    CLomixObjectsManager* objects = LomixObjects();
    for (const _MPTVIEWPOINT& camera : m_path) {
      _MPTVIEWPOINT vp = camera;
      if (gm->MoveInWorld(&vp, nullptr) != 0) return false;
      if (objects->RenderScene(nullptr) < 0) return false;
      gm->ViewRender();
    }
    return true;
  }

 private:
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = 1024;
    o.height = 768;
    return o;
  }
  bool Fail(const tSetting& s) {
    std::fprintf(stderr, "bench_lomixframe: %s at %dx%d: %s\n", s.db, s.width, s.height,
                 m_session.Error().c_str());
    m_ok = false;
    return false;
  }

  orvtest::LomixSession m_session;
  bool m_ok = false;
  const tSetting* m_current = nullptr;
  std::vector<_MPTVIEWPOINT> m_path;
};

}  // namespace

int main(int argc, char** argv) {
  CFrameScene scene;
  std::vector<orvbench::PairedRatio> pairs;
  for (const tSetting& s : kSettings) {
    const std::string what = std::string("lomix frame (") + (s.globe ? "globe " : "flat ") +
                             std::to_string(s.width) + "x" + std::to_string(s.height) + ")";
    pairs.push_back({what, "direct frame", [&scene, &s] { return scene.Prepare(s) && scene.LomixFrames(); },
                     [&scene, &s] { return scene.Prepare(s) && scene.DirectFrames(); }});
  }
  return orvbench::RunWithPairedRatios(argc, argv, pairs, 11, 0.3);
}
