// The primitive against plain references, single-threaded on both sides:
// - SetOrientation plus SetHeights of a 100,000-vertex ground-relative
//   polyline against a plain loop applying the same rotation and the same
//   terrain height lookup to a flat array of the same vertices;
// - CheckConvex of 200-corner concave outlines against the GLU tessellator on
//   the same outlines.
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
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

void BM_OrientAndHeights(benchmark::State& state) {
  World();
  const std::vector<double> v = Track();
  CPrimitive p(kVertices, v.data(), 0);
  int turn = 0;
  for (auto _ : state) {
    const double* t = kTurns[turn ^= 1];
    p.SetOrientation(t[0], t[1], t[2]);
    benchmark::DoNotOptimize(p.SetHeights(0));
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}

// The same work on a flat array: turn every vertex from the last
// orientation to the next about the centre, then stand it on the terrain,
// and take the box of the result (the primitive keeps its outline extent
// and box current through both calls; here one box of the single pass).
void BM_PlainLoop(benchmark::State& state) {
  World();
  std::vector<double> v = Track();
  std::vector<double> above(kVertices);
  double centre[3] = {0, 0, 0};
  for (int i = 0; i < kVertices; ++i) {
    above[size_t(i)] = v[3 * size_t(i) + 1] + kGroundBase;
    for (int k = 0; k < 3; ++k) centre[k] += v[3 * size_t(i) + k] / kVertices;
  }
  const double pivotAbove = centre[1] + kGroundBase;
  CMPTEngine* engine = CMPTEngine::Current();
  double last[3] = {0, 0, 0};
  int turn = 0;
  for (auto _ : state) {
    const double* t = kTurns[turn ^= 1];
    // Yaw(-yaw) Pitch(pitch) Roll(roll) times the inverse of the last.
    auto rotation = [](const double* a, double m[3][3]) {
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
    };
    double next[3][3], undo[3][3], m[3][3];
    rotation(t, next);
    rotation(last, undo);  // orthonormal: its transpose undoes it
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m[i][j] = next[i][0] * undo[j][0] + next[i][1] * undo[j][1] + next[i][2] * undo[j][2];
    for (int k = 0; k < 3; ++k) last[k] = t[k];
    double lowX = 1e300, lowY = 1e300, lowZ = 1e300, highX = -1e300, highY = -1e300, highZ = -1e300;
    for (int i = 0; i < kVertices; ++i) {
      double* p = &v[3 * size_t(i)];
      const double d[3] = {p[0] - centre[0], above[size_t(i)] - pivotAbove, p[2] - centre[2]};
      p[0] = centre[0] + m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2];
      above[size_t(i)] = pivotAbove + m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2];
      p[2] = centre[2] + m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2];
      _MPTVIEWPOINT point{};
      point.x = p[0];
      point.y = p[2];
      double h = 0;
      if (engine->GetHeight(&point, &h, 0, 0, nullptr) == 0) p[1] = h + above[size_t(i)];
      lowX = std::min(lowX, p[0]);
      lowY = std::min(lowY, p[1]);
      lowZ = std::min(lowZ, p[2]);
      highX = std::max(highX, p[0]);
      highY = std::max(highY, p[1]);
      highZ = std::max(highZ, p[2]);
    }
    benchmark::DoNotOptimize(v.data());
    double box[6] = {lowX, lowY, lowZ, highX, highY, highZ};
    benchmark::DoNotOptimize(box);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}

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

void BM_CheckConvex(benchmark::State& state) {
  World();
  std::vector<std::unique_ptr<CPrimitive>> outlines;
  for (const std::vector<double>& xz : Outlines()) {
    std::vector<double> v;
    for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], 0, xz[i + 1]});
    outlines.push_back(std::make_unique<CPrimitive>(kCorners, v.data(), 1));
  }
  long long triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (auto& p : outlines) {
      p->CheckConvex(0);
      triangles += p->m_nTriangles;
    }
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = double(triangles);
  state.SetItemsProcessed(state.iterations() * kOutlines);
}

void BM_GluTess(benchmark::State& state) {
  std::vector<std::vector<GLdouble>> coords;
  for (const std::vector<double>& xz : Outlines()) {
    std::vector<GLdouble> c;
    for (size_t i = 0; i < xz.size(); i += 2) c.insert(c.end(), {xz[i], xz[i + 1], 0});
    coords.push_back(c);
  }
  orvbench::GluTriangles tess;
  long long triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (std::vector<GLdouble>& c : coords) triangles += tess.Triangulate(c);
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = double(triangles);
  state.SetItemsProcessed(state.iterations() * kOutlines);
}

}  // namespace

BENCHMARK(BM_OrientAndHeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckConvex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluTess)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {{"orient+heights", "BM_OrientAndHeights", "BM_PlainLoop", "plain loop"},
                                  {"CheckConvex", "BM_CheckConvex", "BM_GluTess", "gluTess"}});
}
