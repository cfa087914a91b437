// Ear clipping of a 1,000-vertex simple polygon (star-shaped, radii
// wandering so that about half the corners are reflex): ours
// (CPrimitive2MakeTriangles::MakeTriangles) against a plain O(n^2) ear
// clipper written here: an index list, an ear test of every other vertex
// with three cross products, the clipped corner erased from the list. Both
// must make n - 2 triangles.
// The ellipsoid mesh of density 30 (64 meridians, 32 rings, 2050 vertices,
// 12288 triangle and 8320 line indices) built afresh, as every drawing of
// a sphere does, against filling the same three arrays from a table that
// holds the finished mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/primitives/mesh/MakeTriangles.h"
#include "app/primitives/solids/EllipsoidMesh.h"
#include "bench/support/BenchRatio.h"

namespace {

constexpr int kVertices = 1000;

// x, y, z vertices of the polygon (y = 0).
const std::vector<double>& Polygon() {
  static const std::vector<double> polygon = [] {
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> v;
    for (int i = 0; i < kVertices; ++i) {
      const double a = 2 * M_PI * (i + 0.9 * unit(rng)) / kVertices, r = 50 + 50 * unit(rng);
      v.insert(v.end(), {r * std::cos(a), 0.0, r * std::sin(a)});
    }
    return v;
  }();
  return polygon;
}

double Cross(const double* v, int a, int b, int c) {
  return (v[3 * b] - v[3 * a]) * (v[3 * c + 2] - v[3 * a + 2]) -
         (v[3 * b + 2] - v[3 * a + 2]) * (v[3 * c] - v[3 * a]);
}

// The plain ear clipper: the triangle count, or -1 when it gets stuck.
int PlainEarClip(const std::vector<double>& v, std::vector<unsigned short>& out) {
  const int n = int(v.size() / 3);
  std::vector<int> left(n);
  double area = 0;
  for (int i = 0; i < n; ++i) {
    left[i] = i;
    area += Cross(v.data(), 0, i, (i + 1) % n);
  }
  const double turn = area > 0 ? 1 : -1;
  out.clear();
  int i = 0, misses = 0;
  while (left.size() > 3) {
    const int m = int(left.size());
    const int a = left[(i + m - 1) % m], b = left[i % m], c = left[(i + 1) % m];
    bool ear = Cross(v.data(), a, b, c) * turn > 0;
    for (int k = 0; ear && k < m; ++k) {
      const int p = left[k];
      if (p == a || p == b || p == c) continue;
      ear = !(Cross(v.data(), a, b, p) * turn >= 0 && Cross(v.data(), b, c, p) * turn >= 0 &&
              Cross(v.data(), c, a, p) * turn >= 0);
    }
    if (ear) {
      out.insert(out.end(), {static_cast<unsigned short>(a), static_cast<unsigned short>(b),
                             static_cast<unsigned short>(c)});
      left.erase(left.begin() + (i % m));
      misses = 0;
    } else {
      if (++misses > m) return -1;
      i = (i + 1) % m;
    }
  }
  out.insert(out.end(), {static_cast<unsigned short>(left[0]), static_cast<unsigned short>(left[1]),
                         static_cast<unsigned short>(left[2])});
  return int(out.size() / 3);
}

bool Ours() {
  static std::vector<unsigned short> out(3 * (kVertices - 2));
  int count = 0;
  const int ok = CPrimitive2MakeTriangles::MakeTriangles(out.data(), kVertices, Polygon().data(), &count);
  benchmark::DoNotOptimize(out.data());
  return ok && count == 3 * (kVertices - 2);
}

bool Reference() {
  static std::vector<unsigned short> out;
  const int triangles = PlainEarClip(Polygon(), out);
  benchmark::DoNotOptimize(out.data());
  return triangles == kVertices - 2;
}

// The arrays of one ellipsoid mesh.
struct tEllipsoidArrays {
  tEllipsoidSizes sizes;
  std::vector<double> vertices;
  std::vector<unsigned short> triangles, lines;
  explicit tEllipsoidArrays(int count)
      : sizes(EllipsoidSizes(count, kSphereWhole)),
        vertices(3 * size_t(sizes.vertices)),
        triangles(size_t(sizes.triangleIndices)),
        lines(size_t(sizes.lineIndices)) {}
  bool Build() {
    return BuildEllipsoidMesh(sizes, kSphereWhole, 30, 20, 50, vertices.data(), triangles.data(), lines.data());
  }
};

constexpr int kDensity30 = (2 * 30 + 4) * (30 + 2);

bool EllipsoidOurs() {
  static tEllipsoidArrays out(kDensity30);
  const bool ok = out.Build();
  benchmark::DoNotOptimize(out.vertices.data());
  benchmark::DoNotOptimize(out.triangles.data());
  benchmark::DoNotOptimize(out.lines.data());
  return ok && out.sizes.vertices == 2050;
}

bool EllipsoidReference() {
  static tEllipsoidArrays table = [] {
    tEllipsoidArrays t(kDensity30);
    t.Build();
    return t;
  }();
  static tEllipsoidArrays out(kDensity30);
  std::copy(table.vertices.begin(), table.vertices.end(), out.vertices.begin());
  std::copy(table.triangles.begin(), table.triangles.end(), out.triangles.begin());
  std::copy(table.lines.begin(), table.lines.end(), out.lines.begin());
  benchmark::DoNotOptimize(out.vertices.data());
  benchmark::DoNotOptimize(out.triangles.data());
  benchmark::DoNotOptimize(out.lines.data());
  return true;
}

void BM_EllipsoidMesh(benchmark::State& state) {
  for (auto _ : state)
    if (!EllipsoidOurs()) state.SkipWithError("the ellipsoid mesh failed");
}
BENCHMARK(BM_EllipsoidMesh)->Unit(benchmark::kMicrosecond);

void BM_EllipsoidFromTable(benchmark::State& state) {
  for (auto _ : state) EllipsoidReference();
}
BENCHMARK(BM_EllipsoidFromTable)->Unit(benchmark::kMicrosecond);

void BM_MakeTriangles(benchmark::State& state) {
  for (auto _ : state)
    if (!Ours()) state.SkipWithError("MakeTriangles failed");
}
BENCHMARK(BM_MakeTriangles)->Unit(benchmark::kMillisecond);

void BM_PlainEarClipper(benchmark::State& state) {
  for (auto _ : state)
    if (!Reference()) state.SkipWithError("the plain ear clipper failed");
}
BENCHMARK(BM_PlainEarClipper)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!Ours() || !Reference()) {
    std::fprintf(stderr, "bench_shapes: a clipper did not make %d triangles\n", kVertices - 2);
    return 1;
  }
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"MakeTriangles of a 1,000-vertex simple polygon", "a plain O(n^2) ear clipper written in the bench", Ours,
        Reference},
       {"ellipsoid mesh build of density 30",
        "filling the same vertex and index arrays from a precomputed table", EllipsoidOurs, EllipsoidReference}},
      15, 0.2);
}
