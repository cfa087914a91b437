// Cutting building roofs along the terrain's block grid: the terrain-textured
// building builder making the block polygons of 200 roofs of 12 corners at
// three levels, against Clipper intersecting the same roofs with the same
// block squares. Both single-threaded.
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "bench/buildings/RoofCutting.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"

namespace {

constexpr int kRoofs = 200, kRoofCorners = 12, kCutLevels = 3;
// Corners reach about 20,150 pixels, so scaled values run to about 2e10: too large for 32 bits,
// well within Clipper's 64-bit cInt.
constexpr double kClipperScale = 1e6;  // Clipper's integer units

// Handed to the parser as its terrain source. At one metre a pixel, ground coordinates are also
// pixel coordinates, which lets the Clipper side use them unconverted.
int FlatTerrain(TerrainBuildingParams* out) {
  *out = TerrainBuildingParams{};
  out->depth = 20;
  out->metresPerPixel = 1;
  return 0;
}

// One roof in the form the parser takes: vertices holds x, y, z triples, ground the matching x, z
// pairs, and indices the corner order of the single face.
struct Roof {
  std::vector<double> vertices, ground;
  std::vector<unsigned short> indices;
  LomixFaceMaterial2 material;
  double pivot[3] = {0, 0, 0};
};

// Star-shaped roofs of 12 corners, 150 to 300 pixels across, flat at 10 m.
std::vector<Roof> MakeRoofs() {
  // The fixed seed gives both sides the same roofs on each run with the same standard library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> centre(1000, 20000), radius(75, 150), jitter(0.6, 1.0);
  std::vector<Roof> roofs(kRoofs);
  for (Roof& r : roofs) {
    const double cx = centre(rng), cz = centre(rng), R = radius(rng);
    for (int i = 0; i < kRoofCorners; ++i) {
      // Corners step 30 degrees at 0.6 to 1.0 of R, so the outline can be concave but does not
      // cross itself.
      const double t = 2 * M_PI * i / kRoofCorners, k = R * jitter(rng);
      const double x = cx + k * std::cos(t), z = cz + k * std::sin(t);
      r.vertices.insert(r.vertices.end(), {x, 10, z});
      r.ground.insert(r.ground.end(), {x, z});
      r.indices.push_back((unsigned short)i);
    }
    r.material.red = r.material.green = r.material.blue = r.material.alpha = 1;
    r.material.corners = kRoofCorners;
    r.material.texCoordOffset = 0;
    r.pivot[0] = cx, r.pivot[2] = cz;
  }
  return roofs;
}

const std::vector<Roof>& Roofs() {
  static const std::vector<Roof> roofs = MakeRoofs();
  return roofs;
}

}  // namespace

bool CutRoofsOurs() {
  CTerrainBuildingParser::SetTerrainParamsSource(&FlatTerrain);
  CTerrainBuildingParser::SetTerrainTexturesEnabled([] { return 1; });
  for (const Roof& c : Roofs()) {
    // The parser takes non-const pointers, so it works on a copy and the shared roofs stay
    // unchanged for the other side. The copying is part of the measured time.
    Roof r = c;
    LomixFaceMaterial2* faces[1] = {&r.material};
    CTerrainBuildingParser parser;
    CPrimitive* mesh = nullptr;
    const int result = parser.LoadBuildingMesh2(&mesh, 1, faces, kRoofCorners, r.vertices.data(), kRoofCorners,
                                                r.indices.data(), kRoofCorners, r.ground.data(), r.pivot);
    // Freed before the check so that the early return does not leak it; a null mesh is harmless
    // here.
    delete mesh;
    // One roof with a level count other than 4 fails the whole call, so a run that did less
    // cutting is not taken for a fast one.
    if (result != 0 || parser.LevelsUsed() != kCutLevels + 1) return false;
  }
  return true;
}

// The roof against each block square its box touches (with the builder's
// 6-pixel margin) at the three levels.
bool CutRoofsClipper() {
  size_t pieces = 0;
  for (const Roof& r : Roofs()) {
    ClipperLib::Path subject;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < kRoofCorners; ++i) {
      const double x = r.ground[2 * i], y = r.ground[2 * i + 1];
      subject.push_back({ClipperLib::cInt(std::llround(x * kClipperScale)), ClipperLib::cInt(std::llround(y * kClipperScale))});
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Centres start at 1000 and radii end at 150, so these bounds stay positive: the casts round
    // down and the shifts below never see a negative value.
    const int bx0 = int(x0) - 6, by0 = int(y0) - 6, bx1 = int(x1) + 6, by1 = int(y1) + 6;
    for (int L = 0; L < kCutLevels; ++L) {
      // Block sides are 64, 128 and 256 pixels.
      const int s = 6 + L;
      for (int by = by0 >> s; by <= by1 >> s; ++by)
        for (int bx = bx0 >> s; bx <= bx1 >> s; ++bx) {
          const auto c = [](double v) { return ClipperLib::cInt(std::llround(v * kClipperScale)); };
          // Block index back to pixel edges: at s = 6, pixel 1000 lies in block 15, whose edges
          // are 960 and 1024.
          const double a = bx << s, b = by << s, e = (bx + 1) << s, f = (by + 1) << s;
          const ClipperLib::Path square = {{c(a), c(b)}, {c(e), c(b)}, {c(e), c(f)}, {c(a), c(f)}};
          // A new clipper for each square, because added paths accumulate and earlier squares
          // would otherwise join the clip region.
          ClipperLib::Clipper clipper;
          clipper.AddPath(subject, ClipperLib::ptSubject, true);
          clipper.AddPath(square, ClipperLib::ptClip, true);
          ClipperLib::Paths solution;
          clipper.Execute(ClipperLib::ctIntersection, solution);
          // A concave roof can leave several pieces in one square, and a square reached only
          // through the margin leaves none.
          pieces += solution.size();
        }
    }
  }
  benchmark::DoNotOptimize(pieces);
  return pieces > 0;
}

namespace {

void BM_RoofCutting_Ours(benchmark::State& state) {
  for (auto _ : state)
    if (!CutRoofsOurs()) state.SkipWithError("a roof was not cut at three levels");
}
void BM_RoofCutting_Clipper(benchmark::State& state) {
  for (auto _ : state) CutRoofsClipper();
}
BENCHMARK(BM_RoofCutting_Ours);
BENCHMARK(BM_RoofCutting_Clipper);

}  // namespace
