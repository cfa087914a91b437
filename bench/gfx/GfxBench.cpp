// The graphics manager's two per-frame workhorses against hand-written
// references doing the same work in the same run:
// - TransformVertex of 100,000 world points against an inline loop with the
//   same subtraction, three dot products and perspective scale;
// - the tile visibility pass over a 100 km flat map holding 100,000 objects
//   against testing every object's box against the six planes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

using orvtest::CNullGraphicsManager;

constexpr int kPoints = 100000;
constexpr int kObjects = 100000;
constexpr double kMapSide = 100000;

// Camera and points for both transform benchmarks. The fixed seed gives the same cloud on every
// run: 5,000 units to each side but only 500 up and down.
struct tPointScene {
  tPointScene() {
    gm.SetView(1024, 768, 1.0);
    const _MPTVIEWPOINT vp = {1000, 300, 2000, -10, 30, 0};
    gm.MoveInWorld(&vp, nullptr);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5000, 5000);
    for (int i = 0; i < kPoints; ++i) points.push_back({u(rng), u(rng) * 0.1, u(rng)});
  }
  struct P {
    double x, y, z;
  };
  CNullGraphicsManager gm;
  std::vector<P> points;
};

tPointScene& PointScene() {
  static tPointScene scene;
  return scene;
}

void BM_TransformVertex(benchmark::State& state) {
  tPointScene& s = PointScene();
  CGraphicsManager& gm = s.gm;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& p : s.points) {
      double sx, sy, depth, scale;
      gm.TransformVertex(p.x, p.y, p.z, &sx, &sy, &depth, &scale);
      // Using the outputs in a sum keeps the calls from being optimised away.
      sum += sx + sy + depth;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_HandTransform(benchmark::State& state) {
  tPointScene& s = PointScene();
  const CNullGraphicsManager& gm = s.gm;
  // Position, rotation and field come from the manager itself, so the loop projects through the
  // same camera as TransformVertex.
  const double* c = gm.m_CamPos;
  const auto& r = gm.m_Rot;
  const double focal = gm.m_ViewportWidth / gm.m_Field;
  const double cx = gm.m_ViewportWidth / 2, cy = gm.m_ViewportHeight / 2;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& p : s.points) {
      const double dx = p.x - c[0], dy = p.y - c[1], dz = p.z - c[2];
      const double x = r[0][0] * dx + r[0][1] * dy + r[0][2] * dz;
      // Negated so that a positive product with the second rotation row lands below cy in value.
      const double y = -(r[1][0] * dx + r[1][1] * dy + r[1][2] * dz);
      const double z = r[2][0] * dx + r[2][1] * dy + r[2][2] * dz;
      // Only points ahead of the camera are divided by depth. The others, z = 0 included, add
      // their camera coordinates unscaled, which avoids a division by zero.
      if (z > 0) {
        const double k = focal / z;
        sum += cx + k * x + cy + k * y + z;
      } else {
        sum += x + y + z;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The tiles are set up before objects are added, and the camera is placed before MoveFrustum. Each
// box goes both into the manager and into boxes, so both benchmarks test the same objects.
struct tTileScene {
  tTileScene() {
    gm.m_PolygonalEngine = 1;
    gm.InitTiles(0, kMapSide, 0, kMapSide, 0, 0);
    std::mt19937 rng(11);
    // Centres keep 10 units from the border and half-sizes stay below 10, so no box leaves the
    // map.
    std::uniform_real_distribution<double> at(10, kMapSide - 10), size(2, 10), height(0, 30);
    for (int i = 0; i < kObjects; ++i) {
      const double x = at(rng), y = at(rng), s = size(rng), h = height(rng);
      Box b = {{x - s, 0, y - s}, {x + s, h, y + s}};
      boxes.push_back(b);
      gm.AddPrimitiveToTile(b.min, b.max, nullptr, 0);
    }
    gm.SetView(1024, 768, 1.0);
    const _MPTVIEWPOINT vp = {kMapSide / 2, 500, kMapSide / 2, 0, 30, 0};  // along the ground
    gm.MoveInWorld(&vp, nullptr);
    gm.MoveFrustum();
  }
  struct Box {
    double min[3], max[3];
  };
  CNullGraphicsManager gm;
  std::vector<Box> boxes;
};

tTileScene& TileScene() {
  static tTileScene scene;
  return scene;
}

void BM_CheckTileVisible(benchmark::State& state) {
  tTileScene& s = TileScene();
  for (auto _ : state) {
    s.gm.CheckTileVisible(nullptr, 2);
    benchmark::DoNotOptimize(s.gm.m_VisitedObjects);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  // Read after the loop, so it is the count left by the last pass.
  state.counters["visited"] = s.gm.m_VisitedObjects;
}

// Every object's box, its corners relative to the camera (depth negated as
// on a flat right-handed map), against the six world planes.
void BM_BruteForcePlanes(benchmark::State& state) {
  tTileScene& s = TileScene();
  // Each plane is a normal and an offset: a point p is outside when normal * p - offset is
  // negative.
  const float(*planes)[4] = s.gm.m_WorldPlanes;
  const double* c = s.gm.m_CamPos;
  for (auto _ : state) {
    int visible = 0;
    for (const auto& b : s.boxes) {
      bool out = false;
      for (int k = 0; k < 6 && !out; ++k) {
        int outside = 0;
        for (int i = 0; i < 8; ++i) {
          // The bits of i pick the corner: i = 5 takes max x, min y and max z.
          const double x = ((i & 1) ? b.max[0] : b.min[0]) - c[0];
          const double y = ((i & 2) ? b.max[1] : b.min[1]) - c[1];
          const double z = -((i & 4) ? b.max[2] : b.min[2]) - c[2];
          outside += x * planes[k][0] + y * planes[k][1] + z * planes[k][2] - planes[k][3] < 0;
        }
        // A box is rejected only when all eight corners lie outside one and the same plane. One
        // that is outside several planes only in part still counts as visible, and the first
        // rejecting plane ends the search.
        out = outside == 8;
      }
      visible += !out;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_TransformVertex);
BENCHMARK(BM_HandTransform);
BENCHMARK(BM_CheckTileVisible);
BENCHMARK(BM_BruteForcePlanes);

}  // namespace

int main(int argc, char** argv) {
  // The second and third strings repeat the names of the benchmark functions registered above; a
  // renamed function needs the same change here.
  return orvbench::RunWithRatios(
      argc, argv,
      {{"TransformVertex 100k points", "BM_TransformVertex", "BM_HandTransform", "hand loop"},
       {"tile visibility pass 100k objects", "BM_CheckTileVisible", "BM_BruteForcePlanes",
        "brute-force planes"}});
}
