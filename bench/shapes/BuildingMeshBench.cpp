// The style-1 mesh of a 200-corner building with a pitched, textured roof:
// the mesh assembly that Draw3D does before it hands the mesh to the engine
// (roof merging and pieces, slope triangles, indices, texture coordinates,
// materials, raised vertices) against copying the finished mesh's arrays
// with memcpy. The steps are measured one by one as well, to show where
// the time goes. Geodesy on a projected terrain in metres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/primitives/building/BuildingMesh.h"
#include "app/primitives/building/BuildingRoof.h"
#include "bench/support/BenchRatio.h"
#include "engine/core/geo/GeoDatabase.h"

namespace {

constexpr int kCorners = 200;

struct tBench {
  tBench() {
    _MPTGEOCOORD coords{};
    std::strcpy(coords.units, "Meters");
    coords.x1 = -1e7;
    coords.x2 = 1e7;
    coords.y1 = 1e7;
    coords.y2 = -1e7;
    GeoDatabaseOpened(&coords);
    // A clockwise ring of 200 corners, 60 m across, whose radius wanders.
    for (int i = 0; i < kCorners; ++i) {
      const double a = -2 * M_PI * i / kCorners, r = 30 + 3 * std::sin(7 * a);
      xz.insert(xz.end(), {r * std::cos(a), r * std::sin(a)});
    }
    for (int ring = 0; ring < 2; ++ring)
      for (int i = 0; i < kCorners; ++i) vertices.insert(vertices.end(), {xz[2 * i], ring ? 0.0 : 20.0, xz[2 * i + 1]});
    faces.assign(kCorners + 1, CFace(0, 0, "", 1, 1, 0, 0x9EB1A6));
    faces[0] = CFace(1, 0, "tiles.png", 4, 4, 0, 0);
    marks.assign(kCorners, -1);
    BuildingRoof::InitAngularTop(xz.data(), kCorners, nullptr, roofOutline);
    src.n = kCorners;
    src.vertices = vertices.data();
    src.faces = faces.data();
    src.xz = xz.data();
    src.marks = marks.data();
    src.pitched = true;
    src.buildingHeight = 20;
    src.top = 23;
    Reset();
  }
  // The outline as the roof made it (the meshing merges it in place).
  void Reset() {
    outline = roofOutline;
    src.outline = outline.data();
  }

  std::vector<double> xz, vertices, roofOutline, outline;
  std::vector<CFace> faces;
  std::vector<int> marks;
  BuildingMesh::tBuildingMeshSource src;
  BuildingMesh::tBuildingMesh mesh;
};

tBench& Bench() {
  static tBench bench;
  return bench;
}

bool Ours() {
  tBench& b = Bench();
  b.Reset();
  const bool ok = BuildingMesh::BuildMesh(b.src, b.mesh);
  benchmark::DoNotOptimize(b.mesh.indices.data());
  return ok && b.mesh.faces.size() > size_t(kCorners);
}

// The copy of the finished arrays: vertices, indices, coordinates, the
// face pointers and the materials.
bool Reference() {
  static tBench& b = Bench();
  static const BuildingMesh::tBuildingMesh finished = [] {
    BuildingMesh::tBuildingMesh m;
    Bench().Reset();
    BuildingMesh::BuildMesh(Bench().src, m);
    return m;
  }();
  static std::vector<double> vertices(finished.vertices.size()), pairs(finished.pairs.size());
  static std::vector<unsigned short> indices(finished.indices.size());
  static std::vector<LomixFaceMaterial2*> faces(finished.faces.size());
  static std::vector<LomixFaceMaterial2> materials(finished.materials.size());
  std::memcpy(vertices.data(), finished.vertices.data(), vertices.size() * sizeof(double));
  std::memcpy(pairs.data(), finished.pairs.data(), pairs.size() * sizeof(double));
  std::memcpy(indices.data(), finished.indices.data(), indices.size() * sizeof(unsigned short));
  std::memcpy(faces.data(), finished.faces.data(), faces.size() * sizeof(LomixFaceMaterial2*));
  for (size_t i = 0; i < materials.size(); ++i)
    std::memcpy(&materials[i], &finished.materials[i], sizeof(LomixFaceMaterial2));
  benchmark::DoNotOptimize(materials.data());
  (void)b;
  return !indices.empty();
}

void BM_BuildMesh(benchmark::State& state) {
  for (auto _ : state)
    if (!Ours()) state.SkipWithError("the mesh was not built");
}
BENCHMARK(BM_BuildMesh)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFinishedMesh(benchmark::State& state) {
  for (auto _ : state) Reference();
}
BENCHMARK(BM_MemcpyFinishedMesh)->Unit(benchmark::kMicrosecond);

// Where the time goes: the steps one by one.
void BM_StepMergeAndSplitRoof(benchmark::State& state) {
  tBench& b = Bench();
  for (auto _ : state) {
    b.Reset();
    BuildingMesh::tRoofParts roof;
    BuildingRoof::MinimizeRoof(b.outline.data(), kCorners, roof.pieces);
    benchmark::DoNotOptimize(roof.pieces.rings.data());
  }
}
BENCHMARK(BM_StepMergeAndSplitRoof)->Unit(benchmark::kMicrosecond);

void BM_StepSlopeTriangles(benchmark::State& state) {
  tBench& b = Bench();
  for (auto _ : state)
    benchmark::DoNotOptimize(BuildingRoof::SlopeTriangles(b.xz.data(), b.roofOutline.data(), kCorners));
}
BENCHMARK(BM_StepSlopeTriangles)->Unit(benchmark::kMicrosecond);

BuildingMesh::tRoofParts Parts() {
  tBench& b = Bench();
  b.Reset();
  BuildingMesh::tRoofParts roof;
  BuildingRoof::MinimizeRoof(b.outline.data(), kCorners, roof.pieces);
  roof.slopes = BuildingRoof::SlopeTriangles(b.xz.data(), b.outline.data(), kCorners);
  return roof;
}

void BM_StepIndices(benchmark::State& state) {
  const BuildingMesh::tRoofParts roof = Parts();
  std::vector<unsigned short> indices;
  for (auto _ : state) {
    BuildingMesh::BuildIndices(Bench().src, roof, indices);
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_StepIndices)->Unit(benchmark::kMicrosecond);

void BM_StepTextureCoordinates(benchmark::State& state) {
  const BuildingMesh::tRoofParts roof = Parts();
  std::vector<double> pairs;
  for (auto _ : state) {
    BuildingMesh::BuildSidesXZVertices(Bench().src, roof, pairs);
    benchmark::DoNotOptimize(pairs.data());
  }
}
BENCHMARK(BM_StepTextureCoordinates)->Unit(benchmark::kMicrosecond);

void BM_StepRaisedVertices(benchmark::State& state) {
  tBench& b = Bench();
  std::vector<double> out;
  for (auto _ : state) {
    BuildingRoof::CreateTopVers(b.vertices.data(), kCorners, b.xz.data(), b.roofOutline.data(), 23, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_StepRaisedVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!Ours() || !Reference()) {
    std::fprintf(stderr, "bench_shapes_building: the mesh of %d corners was not built\n", kCorners);
    return 1;
  }
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"Draw3D of a 200-corner pitched building", "copying its finished mesh arrays with memcpy", Ours, Reference}},
      15, 0.2);
}
