// The primitive against plain references, single-threaded on both sides:
// - SetOrientation plus SetHeights of a 100,000-vertex ground-relative
//   polyline against a plain loop applying the same rotation and the same
//   terrain height lookup to a flat array of the same vertices;
// - CheckConvex of 200-corner concave outlines against the GLU tessellator on
//   the same outlines.
//
// The benchmark table gives each measure's mean over its own run. The ratio
// lines come from paired rounds after it: ours and the reference timed back
// to back, and the median of the rounds' ratios
// (bench/support/PairedRounds.h).
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "bench/support/GluTriangles.h"
#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/engine/objects/primitive/TerrainDouble.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr int kVertices = 100000;
constexpr int kCorners = 200;
constexpr int kOutlines = 20;

// The flat world and the terrain every measure runs in.
struct tWorld {
  tWorld() : terrain(120) {
    g_pGraphicsManager = &gm;
    terrain.record = false;
  }
  orvtest::CNullGraphicsManager gm;
  primtest::CTerrainDouble terrain;
};

tWorld& World() {
  static tWorld world;
  return world;
}

// A wandering ground-relative polyline: (x, -8,000,000 + height above
// ground, z) triples.
std::vector<double> Track() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(-1, 1), above(0, 30);
  std::vector<double> v;
  double x = 0, z = 0;
  for (int i = 0; i < kVertices; ++i) {
    x += 1 + step(rng);
    z += step(rng);
    v.insert(v.end(), {x, -kGroundBase + above(rng), z});
  }
  return v;
}

// The two orientations the measures alternate between (pitch, yaw, roll).
constexpr double kTurns[2][3] = {{0.2, 0.9, -0.3}, {-0.1, 2.1, 0.4}};

// Each Run() below turns the track to the other orientation and stands it on
// the terrain again.
class OursTurn {
 public:
  OursTurn() : m_primitive(kVertices, Track().data(), 0) {}
  void Run() {
    const double* t = kTurns[m_turn ^= 1];
    m_primitive.SetOrientation(t[0], t[1], t[2]);
    benchmark::DoNotOptimize(m_primitive.SetHeights(0));
  }

 private:
  tWorld& m_world = World();  // before the primitive, which is made in it
  CPrimitive m_primitive;
  int m_turn = 0;
};

// The same work on a flat array: turn every vertex from the last
// orientation to the next about the centre, then stand it on the terrain,
// and take the box of the result (the primitive keeps its outline extent
// and box current through both calls; here one box of the single pass).
class PlainTurn {
 public:
  PlainTurn() : m_v(Track()), m_above(kVertices) {
    World();
    for (int i = 0; i < kVertices; ++i) {
      m_above[size_t(i)] = m_v[3 * size_t(i) + 1] + kGroundBase;
      for (int k = 0; k < 3; ++k) m_centre[k] += m_v[3 * size_t(i) + k] / kVertices;
    }
    m_pivotAbove = m_centre[1] + kGroundBase;
  }
  void Run() {
    const double* t = kTurns[m_turn ^= 1];
    double next[3][3], undo[3][3], m[3][3];
    Rotation(t, next);
    Rotation(m_last, undo);  // orthonormal: its transpose undoes it
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m[i][j] = next[i][0] * undo[j][0] + next[i][1] * undo[j][1] + next[i][2] * undo[j][2];
    for (int k = 0; k < 3; ++k) m_last[k] = t[k];
    CMPTEngine* engine = CMPTEngine::Current();
    const double* centre = m_centre;
    const double pivotAbove = m_pivotAbove;
    double* vertices = m_v.data();
    double* above = m_above.data();
    double lowX = 1e300, lowY = 1e300, lowZ = 1e300, highX = -1e300, highY = -1e300, highZ = -1e300;
    for (int i = 0; i < kVertices; ++i) {
      double* p = vertices + 3 * size_t(i);
      const double d[3] = {p[0] - centre[0], above[i] - pivotAbove, p[2] - centre[2]};
      p[0] = centre[0] + m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2];
      above[i] = pivotAbove + m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2];
      p[2] = centre[2] + m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2];
      _MPTVIEWPOINT point{};
      point.x = p[0];
      point.y = p[2];
      double h = 0;
      if (engine->GetHeight(&point, &h, 0, 0, nullptr) == 0) p[1] = h + above[i];
      lowX = std::min(lowX, p[0]);
      lowY = std::min(lowY, p[1]);
      lowZ = std::min(lowZ, p[2]);
      highX = std::max(highX, p[0]);
      highY = std::max(highY, p[1]);
      highZ = std::max(highZ, p[2]);
    }
    benchmark::DoNotOptimize(vertices);
    double box[6] = {lowX, lowY, lowZ, highX, highY, highZ};
    benchmark::DoNotOptimize(box);
  }

 private:
  // Yaw(-yaw) Pitch(pitch) Roll(roll) of a (pitch, yaw, roll).
  static void Rotation(const double* a, double m[3][3]) {
    const double cp = std::cos(a[0]), sp = std::sin(a[0]), cy = std::cos(-a[1]), sy = std::sin(-a[1]);
    const double cr = std::cos(a[2]), sr = std::sin(a[2]);
    const double yaw[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const double pitch[3][3] = {{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
    const double roll[3][3] = {{cr, sr, 0}, {-sr, cr, 0}, {0, 0, 1}};
    double yp[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) yp[i][j] = yaw[i][0] * pitch[0][j] + yaw[i][1] * pitch[1][j] + yaw[i][2] * pitch[2][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = yp[i][0] * roll[0][j] + yp[i][1] * roll[1][j] + yp[i][2] * roll[2][j];
  }

  std::vector<double> m_v;
  std::vector<double> m_above;
  double m_centre[3] = {0, 0, 0};
  double m_pivotAbove = 0;
  double m_last[3] = {0, 0, 0};
  int m_turn = 0;
};

// Star-shaped concave outlines of kCorners corners, as (x, z) pairs.
std::vector<std::vector<double>> Outlines() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> jitter(0, 0.5), radius(0.3, 1.0);
  std::vector<std::vector<double>> all;
  for (int o = 0; o < kOutlines; ++o) {
    std::vector<double> xz;
    for (int i = 0; i < kCorners; ++i) {
      const double a = 2 * kPi * (i + jitter(rng)) / kCorners, r = 100 * radius(rng);
      xz.insert(xz.end(), {r * std::cos(a), r * std::sin(a)});
    }
    all.push_back(xz);
  }
  return all;
}

// CheckConvex of every outline; Run() answers the triangles made.
class OursConvex {
 public:
  OursConvex() {
    World();
    for (const std::vector<double>& xz : Outlines()) {
      std::vector<double> v;
      for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], 0, xz[i + 1]});
      m_outlines.push_back(std::make_unique<CPrimitive>(kCorners, v.data(), 1));
    }
  }
  long long Run() {
    long long triangles = 0;
    for (auto& p : m_outlines) {
      p->CheckConvex(0);
      triangles += p->m_nTriangles;
    }
    benchmark::DoNotOptimize(triangles);
    return triangles;
  }

 private:
  std::vector<std::unique_ptr<CPrimitive>> m_outlines;
};

class GluConvex {
 public:
  GluConvex() {
    for (const std::vector<double>& xz : Outlines()) {
      std::vector<GLdouble> c;
      for (size_t i = 0; i < xz.size(); i += 2) c.insert(c.end(), {xz[i], xz[i + 1], 0});
      m_coords.push_back(c);
    }
  }
  long long Run() {
    long long triangles = 0;
    for (std::vector<GLdouble>& c : m_coords) triangles += m_tess.Triangulate(c);
    benchmark::DoNotOptimize(triangles);
    return triangles;
  }

 private:
  orvbench::GluTriangles m_tess;
  std::vector<std::vector<GLdouble>> m_coords;
};

void BM_OrientAndHeights(benchmark::State& state) {
  OursTurn ours;
  for (auto _ : state) ours.Run();
  state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_PlainLoop(benchmark::State& state) {
  PlainTurn plain;
  for (auto _ : state) plain.Run();
  state.SetItemsProcessed(state.iterations() * kVertices);
}

template <class Measure>
void BM_Outlines(benchmark::State& state) {
  Measure measure;
  long long triangles = 0;
  for (auto _ : state) triangles = measure.Run();
  state.counters["triangles"] = double(triangles);
  state.SetItemsProcessed(state.iterations() * kOutlines);
}

// The ratio of ours against the reference from paired rounds
// (bench/support/PairedRounds.h), each round timing the same number of
// runs of both, enough for a few milliseconds; the median times of one run
// are printed with it.
template <class Ours, class Reference>
void PrintPairedRatio(const char* what, const char* reference, int rounds) {
  Ours ours;
  Reference ref;
  ref.Run();
  const int runs = orvbench::CallsFor([&] { ours.Run(); }, 0.005);
  auto timeRuns = [runs](auto& measure) {
    return orvbench::Seconds([&] {
      for (int b = 0; b < runs; ++b) measure.Run();
    });
  };
  orvbench::PairedRounds paired;
  paired.Run(rounds, {[&](int) { return timeRuns(ours); }, [&](int) { return timeRuns(ref); }});
  std::printf("median of %d paired rounds of %d runs: %s %.3f ms, %s %.3f ms\n", rounds, runs, what,
              paired.MedianSeconds(0) / runs * 1e3, reference, paired.MedianSeconds(1) / runs * 1e3);
  orvbench::PrintRatio(what, reference, paired.MedianRatio(0, 1));
}

}  // namespace

BENCHMARK(BM_OrientAndHeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outlines<OursConvex>)->Name("BM_CheckConvex")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Outlines<GluConvex>)->Name("BM_GluTess")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  constexpr int kRounds = 101;
  PrintPairedRatio<OursTurn, PlainTurn>("orient+heights", "plain loop", kRounds);
  PrintPairedRatio<OursConvex, GluConvex>("CheckConvex", "gluTess", kRounds);
  return 0;
}
