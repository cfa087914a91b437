// The engine interface's queries against the code under them, in paired
// rounds. Geodesy: LomixGeoDist and LomixGeoMove on a globe database over a
// set of point pairs, against the same spherical movement model driven
// directly (CalcDist, then SetBase, MovePosition and GetNewPosition), which
// shows what the interface adds per call: the argument checks and the
// coordinate system's check that its model still fits the open database.
// The interface answers for the database open last, and the picking scene
// opens a flat one: each scene makes its own database the open one before
// it is measured (once a round; one side's switch is the other's too), and
// the two geodesy sides are checked to give the same answers with the
// picking scene open, so that both do the spherical work.
// Picking: LomixScreenToWorld over a drawn 1024 x 768 oblique view of a flat
// database holding 500 primitives drawn in 3D and 500 draped on the
// terrain, at 256 pixels, against the three questions it asks at the same
// pixels (the terrain engine's ray, the objects manager's and the extra-data
// manager's object tests), which shows what the interface adds: the resize
// check, the database's extent, the video objects' intersection and the
// combination of the answers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/picking/LomixPicking.h"
#include "engine/api/startup/LomixRenderSize.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/LatLongMove.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kQueries = 4096;

struct GeoQuery {
  double from[3], to[3];  // longitude, height, latitude
  double pitch, yaw, roll;
  double a, b, c;  // the move: right, up, forward
};

// Makes coords the open database's unless they are already.
void MakeOpen(const _MPTGEOCOORD& coords) {
  if (std::memcmp(&g_GeoCoords, &coords, sizeof coords) != 0) GeoDatabaseOpened(&coords);
}

struct GeoScene {
  GeoScene() {
    std::strcpy(globe.units, "LatLongGlobe");
    globe.x1 = -180, globe.y1 = 90, globe.x2 = 180, globe.y2 = -90;
    GeoDatabaseOpened(&globe);
    std::mt19937 random(4096);
    std::uniform_real_distribution<double> longitude(-180, 180), latitude(-80, 80),
        height(0, 5000), angle(-180, 180), pitch(-45, 45), step(-20000, 20000);
    queries.resize(kQueries);
    for (GeoQuery& q : queries) {
      q.from[0] = longitude(random), q.from[1] = height(random), q.from[2] = latitude(random);
      q.to[0] = longitude(random), q.to[1] = height(random), q.to[2] = latitude(random);
      q.pitch = pitch(random), q.yaw = angle(random), q.roll = 0;
      q.a = step(random), q.b = step(random) / 100, q.c = step(random);
    }
  }

  // Each sums every distance, moved coordinate and yaw, so that the work is
  // used and the two sides can be compared.
  double Interface() {
    MakeOpen(globe);
    double sum = 0;
    for (const GeoQuery& q : queries) {
      double d = 0;
      LomixGeoDist(&d, q.from, q.to);
      double x = q.from[0], y = q.from[1], z = q.from[2], yaw = q.yaw;
      LomixGeoMove(&x, &y, &z, q.pitch, &yaw, q.roll, q.a, q.b, q.c);
      sum += d + x + y + z + yaw;
    }
    return sum;
  }

  double Model() {
    MakeOpen(globe);
    double sum = 0;
    for (const GeoQuery& q : queries) {
      const Point3 from = {q.from[0], q.from[1], q.from[2]};
      const Point3 to = {q.to[0], q.to[1], q.to[2]};
      const double d = model.CalcDist(&from, &to);
      model.SetBase(&from, q.pitch, q.yaw, q.roll);
      model.MovePosition(q.a, q.b, q.c);
      Point3 moved;
      double yaw = 0;
      model.GetNewPosition(&moved, &yaw);
      sum += d + moved.x + moved.y + moved.z + yaw;
    }
    return sum;
  }

  _MPTGEOCOORD globe = {};
  std::vector<GeoQuery> queries;
  CLatLongMove model{0, 0};
};

GeoScene& TheGeoScene() {
  static GeoScene scene;
  return scene;
}

void BM_LomixGeoDistMove(benchmark::State& state) {
  GeoScene& scene = TheGeoScene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Interface());
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_LomixGeoDistMove)->Unit(benchmark::kMicrosecond);

void BM_MovementModelDistMove(benchmark::State& state) {
  GeoScene& scene = TheGeoScene();
  for (auto _ : state) benchmark::DoNotOptimize(scene.Model());
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_MovementModelDistMove)->Unit(benchmark::kMicrosecond);

constexpr int kPickMask = 0x17;
constexpr int kPrimitivesEach = 500;
constexpr int kPixelsAcross = 16;  // 16 x 16 pixels

// The flat cell database seen obliquely, its primitives, and the pixels.
struct PickScene {
  PickScene() : session(Options()) {}
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = 1024;
    o.height = 768;
    return o;
  }
  // 0, or 1 with the failure printed.
  int Open() {
    if (session.Start() != 0 || session.Load(viewdbs::Folder() + "/" + viewdbs::kFlatName) != 0) {
      std::fprintf(stderr, "bench_lomixquery: %s\n", session.Error().c_str());
      return 1;
    }
    flat = g_GeoCoords;
    std::mt19937 random(500);
    std::uniform_real_distribution<double> x(150, 870), y(-950, -250), size(4, 12);
    auto* in3D = static_cast<PrimObj*>(LomixObjects()->GetObject(6, 1));
    for (int i = 0; i < 2 * kPrimitivesEach; ++i) {
      const double cx = x(random), cy = y(random), h = size(random);
      const double ground = viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * cx / viewdbs::kFlatSide;
      const bool draped = i % 2 == 1;
      // Upright walls in 3D; squares on the ground to drape.
      std::vector<double> xyz =
          draped ? std::vector<double>{cx - h, ground, cy - h, cx + h, ground, cy - h, cx + h, ground, cy + h,
                                       cx - h, ground, cy + h}
                 : std::vector<double>{cx - h, ground, cy, cx + h, ground, cy, cx + h, ground + 2 * h, cy,
                                       cx - h, ground + 2 * h, cy};
      CPrimitive* p = nullptr;
      in3D->AddVector(&p, 4, xyz.data(), 1);
      if (!p) return 1;
      p->SetFillMode(draped ? kFillOutline : kFillSolid);
      p->Show(1);
      if (draped) {
        LomixObjects()->PrimitiveSetDrawingMode(p, 1);
        p->ClipRefresh(2);
      }
    }
    g_cLomixRenderSize.NeedResize();  // as the frame does first
    if (session.DrawComplete(_MPTVIEWPOINT{512, 420, -1150, -25, 0, 0}) != 0) {
      std::fprintf(stderr, "bench_lomixquery: %s\n", session.Error().c_str());
      return 1;
    }
    for (int j = 0; j < kPixelsAcross; ++j)
      for (int i = 0; i < kPixelsAcross; ++i)
        pixels.push_back({1024 * (2 * i + 1) / (2 * kPixelsAcross), 768 * (2 * j + 1) / (2 * kPixelsAcross)});
    return 0;
  }

  // Each sums the points and counts the objects found, so that the work is
  // used and the two sides can be compared.
  double Interface() {
    MakeOpen(flat);
    double sum = 0;
    for (const auto& px : pixels) {
      _LomixVec p{0, 0, 0};
      int type = kPickMask;
      void* object = nullptr;
      LomixScreenToWorld(px.first, px.second, &p, &type, &object, 1);
      sum += p.x + p.y + p.z + (object ? 1 : 0);
    }
    return sum;
  }

  double Direct() {
    MakeOpen(flat);
    double sum = 0;
    CLomixObjectsManager* objects = LomixObjects();
    CExtraDataManager* draped = LomixExtraData();
    for (const auto& px : pixels) {
      double pixel[2] = {double(px.first), double(px.second)}, p[3] = {0, 0, 0};
      const bool terrain = MPTScreenToWorld(pixel, p) == 0;
      int kinds = kPickMask;
      void* found = nullptr;
      double distance = terrain ? 0.0 : -1.0;
      objects->GetObjectAtScreenCoord(px.first, px.second, p, &kinds, &found, &distance, 1);
      int kinds2 = kPickMask;
      void* found2 = nullptr;
      double distance2 = 0;
      draped->GetObjectAtScreenCoord(px.first, px.second, p, &kinds2, &found2, &distance2);
      sum += (found || found2) ? 1 : 0;
    }
    return sum;
  }

  orvtest::LomixSession session;
  _MPTGEOCOORD flat = {};  // the flat database's coordinates, as it opened
  std::vector<std::pair<int, int>> pixels;
};

}  // namespace

int main(int argc, char** argv) {
  GeoScene& geo = TheGeoScene();
  PickScene picks;
  if (picks.Open() != 0) return 1;
  // Both sides must compute the same answers with the flat database open
  // too, or the ratio compares different work.
  const double ours = geo.Interface(), reference = geo.Model();
  if (ours != reference) {
    std::fprintf(stderr, "bench_lomixquery: the interface's geodesy answers %.17g, the model %.17g\n",
                 ours, reference);
    return 1;
  }
  // The pixels must meet objects, or the managers' tests cost nothing.
  if (const double found = picks.Direct(); found < kPixelsAcross) {
    std::fprintf(stderr, "bench_lomixquery: only %g of the pixels meet an object\n", found);
    return 1;
  }
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"GeoDist+GeoMove", "movement model", [&geo] {
          benchmark::DoNotOptimize(geo.Interface());
          return true;
        },
        [&geo] {
          benchmark::DoNotOptimize(geo.Model());
          return true;
        }},
       {"ScreenToWorld", "direct picks", [&picks] {
          benchmark::DoNotOptimize(picks.Interface());
          return true;
        },
        [&picks] {
          benchmark::DoNotOptimize(picks.Direct());
          return true;
        }}},
      15, 0.2);
}
