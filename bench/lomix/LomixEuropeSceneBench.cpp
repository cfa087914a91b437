// The frame with a scene of 1,000 objects over Europe on the globe, placed
// through the engine interface, against the bare terrain frame at the same
// camera, on the same window in the same run (paired rounds): 250 draped
// polygons of 8 to 12 corners about half a degree wide, 250 lines of 20
// points at 5,000 m, 250 text labels with a frame picture and 250
// buildings 15 km high, at 1024 x 768 with 32-bit texels, from two
// cameras: 300 km up looking 30 degrees down over 10 E 45 N, and straight
// down from 3,000 km over 10 E 50 N. Then each family alone, printed as its
// cost over the bare frame. A frame is LomixRender then LomixViewRender
// (which reads the frame back, so it waits for the rasteriser) over the
// globe cell database, after every block the camera needs was decoded and
// every painted object drawn into the terrain.
//
//   bench_lomixeurope [--png FOLDER] [--rounds N] [--no-families] [--db GLOBE.mpt]
//                     [--set FAMILY+FAMILY ...] [--camera 0|1]
//
// --png writes each camera's frame with the whole scene as PNG into FOLDER
// (europe-300km.png, europe-3000km.png) and with each family alone
// (europe-300km-label.png, ...), to compare pictures between trees.
// --db draws over another globe database than the globe cell database
// (the demo's earth.mpt, say); --no-families times only the whole scene;
// --set times a set of families named by their scene words as well;
// --camera times one camera only (0 the oblique view, 1 the overhead one).
// Labels need the toolkit's fonts: run under xvfb-run without a display.
// Prints, for each camera:
//   ratio frame with 1,000 objects vs bare frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/framewrite/FrameWriter.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "wximpl/util/LayerInit.h"

namespace {

using mptscene::eSceneKind;
using mptscene::tSceneObject;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPerFamily = 250;
constexpr int kFrames = 4;  // timed frames per measure
constexpr double kMinNearClip = 2;

struct tCamera {
  const char* name;
  _MPTVIEWPOINT vp;  // longitude, height, latitude, pitch, yaw, roll
  const char* png;
};

const tCamera kCameras[] = {
    {"300 km, 30 degrees down", {10, 300000, 45, -30, 0, 0}, "europe-300km.png"},
    {"3,000 km, straight down", {10, 3000000, 50, -90, 0, 0}, "europe-3000km.png"},
};

const eSceneKind kFamilies[] = {eSceneKind::kPolygon, eSceneKind::kPolyline, eSceneKind::kLabel,
                                eSceneKind::kBuilding};

// A small generator of repeatable numbers (the scene is the same each run).
class CRandom {
 public:
  double Next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(m_state >> 11) / 9007199254740992.0;
  }
  double In(double lo, double hi) { return lo + (hi - lo) * Next(); }

 private:
  unsigned long long m_state = 0x9E3779B97F4A7C15ull;
};

// The 1,000 objects: each family on its own 16 x 16 grid over Europe
// (5 W to 25 E, 36 N to 60 N), the four grids offset from one another.
std::vector<tSceneObject> EuropeScene(const std::string& framePath) {
  std::vector<tSceneObject> objects;
  CRandom random;
  constexpr int kSide = 16;
  constexpr double kLon0 = -5, kLon1 = 25, kLat0 = 36, kLat1 = 60;
  const double cw = (kLon1 - kLon0) / kSide, ch = (kLat1 - kLat0) / kSide;
  int line = 0;
  for (int f = 0; f < 4; ++f) {
    for (int i = 0; i < kPerFamily; ++i) {
      const double cx = kLon0 + (i % kSide + 0.25 + 0.5 * (f % 2)) * cw;
      const double cy = kLat0 + (i / kSide + 0.25 + 0.5 * (f / 2)) * ch;
      tSceneObject o;
      o.kind = kFamilies[f];
      o.line = ++line;
      switch (o.kind) {
        case eSceneKind::kPolygon: {
          const int corners = 8 + static_cast<int>(random.Next() * 5) % 5;
          for (int k = 0; k < corners; ++k) {
            const double a = 2 * M_PI * k / corners;
            const double r = 0.25 * random.In(0.8, 1.0);
            o.points.push_back({cx + r * std::cos(a) / std::cos(cy * M_PI / 180), 0, cy + r * std::sin(a)});
          }
          o.fill = mptscene::tSceneColour{0.2, 0.45, 1, 0.6};
          o.outline = mptscene::tSceneColour{1, 1, 1, 1};
          o.drape = 1;
          break;
        }
        case eSceneKind::kPolyline:
          for (int k = 0; k < 20; ++k)
            o.points.push_back({cx - 0.3 + 0.6 * k / 19, 5000, cy + 0.15 * std::sin(k * 0.7 + i)});
          o.outline = mptscene::tSceneColour{1, 0.9, 0.2, 1};
          break;
        case eSceneKind::kLabel:
          o.at = {cx, 2000, cy};
          o.text = "Place " + std::to_string(i);
          o.textColour = mptscene::tSceneColour{1, 1, 1, 1};
          o.background = mptscene::tSceneColour{0.1, 0.2, 0.3, 1};
          o.frame = framePath;
          // A label's picture is scale metres a pixel at a metre from the
          // camera: about its own size from a few hundred km (the engine
          // caps its growth nearer).
          o.scale = 1000;
          break;
        case eSceneKind::kBuilding: {
          const double r = 0.05;
          o.points = {{cx - r, 0, cy - r}, {cx + r, 0, cy - r}, {cx + r, 0, cy + r}, {cx - r, 0, cy + r}};
          o.height = 15000;
          o.fill = mptscene::tSceneColour{0.82, 0.69, 0.56, 1};
          break;
        }
        default:
          break;
      }
      objects.push_back(std::move(o));
    }
  }
  return objects;
}

// One set of objects measured: none (the bare frame), all families, or one.
struct tSet {
  std::string name;
  std::vector<eSceneKind> kinds;
};

class CEuropeBench {
 public:
  explicit CEuropeBench(const std::string& db) : m_session(Options()) {
    if (WxImplInitialize() != 1 || !WxImplHasGui()) {
      std::fprintf(stderr, "bench_lomixeurope: needs an X display (run under xvfb-run)\n");
      return;
    }
    const std::string frame = m_folder.file("frame.png");
    std::string error;
    if (!mpt::SavePngRgb(frame, framewrite::FrameImage(3, 0x3060A0), &error)) {
      Fail("cannot write " + frame + ": " + error);
      return;
    }
    m_scene = EuropeScene(frame);
    if (m_session.Start() != 0 || m_session.Load(db.empty() ? viewdbs::Folder() + "/" + viewdbs::kGlobeName : db) != 0) {
      Fail(m_session.Error());
      return;
    }
    // 32-bit texels: the terrain's colours as decoded.
    if (g_pGraphicsManager != nullptr) g_pGraphicsManager->m_TrueColourTerrain = 1;
    GetRenderTimings().dataFromDiskCapMs = 120000;
    LomixMPTGetDataFromDisk(1);
    m_ok = true;
  }
  ~CEuropeBench() {
    mptscene::RemoveScene(m_calls, &m_placed);
    m_session.Unload();
    m_session.Stop();
    WxImplUninitialize();
  }
  bool Ok() const { return m_ok; }

  // The seconds of one frame from the camera with the set's objects in the
  // world; placing them (when another set is in) and the frames until the
  // view is complete stay out of the time. Negative on failure.
  double FrameSeconds(const tCamera& camera, const tSet& set) {
    if (!m_ok || !Use(camera, set)) return -1;
    bool ok = true;
    const double seconds = orvbench::Seconds([&] {
      for (int f = 0; f < kFrames && ok; ++f) ok = Frame(camera);
    });
    return ok ? seconds / kFrames : -1;
  }

  bool WritePng(const tCamera& camera, const tSet& set, const std::string& path) {
    if (!m_ok || !Use(camera, set) || !Frame(camera)) return false;
    return m_session.Frame().WritePng(path);
  }

 private:
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = kWidth;
    o.height = kHeight;
    return o;
  }
  void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_lomixeurope: %s\n", why.c_str());
    m_ok = false;
  }
  static bool Frame(const tCamera& camera) {
    _MPTVIEWPOINT vp = camera.vp;
    if (LomixRender(&vp, nullptr, kMinNearClip) != 0) return false;
    LomixViewRender();
    return true;
  }
  // Frames until the view is complete and painted objects are in the
  // terrain blocks again.
  bool Complete(const tCamera& camera) {
    for (int i = 0; i < 3; ++i)
      if (m_session.DrawComplete(camera.vp) != 0) {
        Fail(m_session.Error());
        return false;
      }
    return true;
  }
  bool Use(const tCamera& camera, const tSet& set) {
    if (m_set == &set && m_camera == &camera) return true;
    if (m_set != &set) {
      mptscene::RemoveScene(m_calls, &m_placed);
      m_set = nullptr;
      std::vector<tSceneObject> objects;
      for (const tSceneObject& o : m_scene)
        for (eSceneKind k : set.kinds)
          if (o.kind == k) objects.push_back(o);
      std::string error;
      if (!objects.empty() && mptscene::PlaceScene(objects, "", m_calls, &m_placed, &error) != 0) {
        Fail(set.name + ": " + error);
        return false;
      }
    }
    if (!Complete(camera)) return false;
    m_set = &set;
    m_camera = &camera;
    return true;
  }

  orvtest::TempDir m_folder;
  orvtest::LomixSession m_session;
  mptscene::tSceneCalls m_calls = mptscene::LomixSceneCalls();
  std::vector<tSceneObject> m_scene;
  std::vector<mptscene::tPlacedObject> m_placed;
  const tSet* m_set = nullptr;
  const tCamera* m_camera = nullptr;
  bool m_ok = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string pngFolder;
  int rounds = 7;
  bool families = true;
  std::string db;
  std::vector<std::string> extra;
  int onlyCamera = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) pngFolder = argv[++i];
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--no-families") == 0) families = false;
    else if (std::strcmp(argv[i], "--db") == 0 && i + 1 < argc) db = argv[++i];
    else if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) extra.push_back(argv[++i]);
    else if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) onlyCamera = std::atoi(argv[++i]);
  }
  if (onlyCamera >= static_cast<int>(std::size(kCameras))) {
    std::fprintf(stderr, "bench_lomixeurope: --camera takes 0 or 1\n");
    return 2;
  }
  std::vector<tSet> sets = {{"bare", {}}, {"all", std::vector<eSceneKind>(std::begin(kFamilies), std::end(kFamilies))}};
  if (families)
    for (eSceneKind k : kFamilies) sets.push_back({mptscene::SceneKindName(k), {k}});
  // Sets of several families: "label+building".
  for (const std::string& e : extra) {
    tSet set{e, {}};
    for (eSceneKind k : kFamilies)
      if (e.find(mptscene::SceneKindName(k)) != std::string::npos) set.kinds.push_back(k);
    sets.push_back(set);
  }
  CEuropeBench bench(db);
  if (!bench.Ok()) return 1;
  for (const tCamera& camera : kCameras) {
    if (onlyCamera >= 0 && &camera != &kCameras[onlyCamera]) continue;
    for (size_t i = 1; i < sets.size() && !pngFolder.empty(); ++i) {
      std::string name = camera.png;
      if (i > 1) name.insert(name.size() - 4, "-" + sets[i].name);
      if (!bench.WritePng(camera, sets[i], pngFolder + "/" + name)) {
        std::fprintf(stderr, "bench_lomixeurope: cannot write %s\n", name.c_str());
        return 1;
      }
    }
    std::vector<orvbench::PairedRounds::Measure> measures;
    for (const tSet& s : sets) measures.push_back([&bench, &s, &camera](int) { return bench.FrameSeconds(camera, s); });
    orvbench::PairedRounds paired;
    if (!paired.Run(rounds, measures)) {
      std::fprintf(stderr, "bench_lomixeurope: a measure failed\n");
      return 1;
    }
    const double bare = paired.MedianSeconds(0);
    std::printf("%s, frame at %dx%d, median of %d rounds:\n", camera.name, kWidth, kHeight, paired.Rounds());
    std::printf("  %-10s %9.2f ms\n", "bare", bare * 1e3);
    for (size_t i = 1; i < sets.size(); ++i) {
      const double s = paired.MedianSeconds(i);
      std::printf("  %-10s %9.2f ms  (+%.2f ms over bare)\n", sets[i].name.c_str(), s * 1e3, (s - bare) * 1e3);
    }
    const std::string what = std::string("frame with 1,000 objects (") + camera.name + ")";
    orvbench::PrintRatio(what.c_str(), "bare frame", paired.MedianRatio(1, 0));
  }
  return 0;
}
