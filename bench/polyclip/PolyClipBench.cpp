// Polygon clipping against a rectangle: ours (CClipPoly::PolygonClip) against
// Clipper (an intersection with the rectangle, coordinates scaled to integers
// outside the timed loop) and Boost.Geometry (intersection of a box and a
// polygon into a multi-polygon), on the same polygons and rectangle: star
// blobs crossing the rectangle many times, and combs whose teeth reach in
// through one edge (one piece a tooth).
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/core/clip/ClipPoly.h"
#include "engine/core/math/Constants.h"
#include "tests/support/clip/BoostGeometry.h"

namespace {

const dRect2D kRect = {-1, -1, 1, 1};
constexpr double kScale = 1e6;  // Clipper's integer units

// A blob around the origin whose radius wanders across the rectangle's
// border, so it crosses the rectangle many times.
std::vector<dPoint2D> Star(int n) {
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> radius(0.7, 1.7);
  std::vector<dPoint2D> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n, r = radius(rng);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Teeth reaching up into the rectangle through its lower edge from a base
// below it: one piece a tooth.
std::vector<dPoint2D> Comb(int teeth) {
  std::vector<dPoint2D> p;
  const double width = 2.0 / teeth;
  p.push_back({-1.2, -1.5});
  p.push_back({1.2, -1.5});
  for (int t = teeth - 1; t >= 0; --t) {
    const double x0 = -1 + t * width + width * 0.25, x1 = x0 + width * 0.5;
    p.push_back({x1, -1.2});
    p.push_back({x1, 0.5});
    p.push_back({x0, 0.5});
    p.push_back({x0, -1.2});
  }
  p.push_back({-1.2, -1.2});
  return p;
}

struct Shape {
  PolyLine2D ours;
  ClipperLib::Path clipper;
  BPolygon boost;
};

Shape& ShapeFor(const std::string& kind, int n) {
  static std::map<std::string, Shape> shapes;
  const std::string key = kind + std::to_string(n);
  auto it = shapes.find(key);
  if (it != shapes.end()) return it->second;
  Shape& s = shapes[key];
  const std::vector<dPoint2D> p = kind == "star" ? Star(n) : Comb(n);
  s.ours.SetData(static_cast<int>(p.size()), 1);
  for (size_t i = 0; i < p.size(); ++i) {
    s.ours.AddPoint(p[i].x, p[i].y, static_cast<int>(i));
    s.clipper.push_back({static_cast<ClipperLib::cInt>(std::llround(p[i].x * kScale)),
                         static_cast<ClipperLib::cInt>(std::llround(p[i].y * kScale))});
    bg::append(s.boost.outer(), BPoint(p[i].x, p[i].y));
  }
  bg::correct(s.boost);
  return s;
}

void Ours(benchmark::State& state, const std::string& kind) {
  Shape& s = ShapeFor(kind, static_cast<int>(state.range(0)));
  dRect2D rect = kRect;
  int pieces = 0;
  for (auto _ : state) {
    PolyLine2D* out = nullptr;
    pieces = CClipPoly().PolygonClip(&s.ours, &rect, &out);
    if (pieces > 0) delete[] out;
  }
  state.counters["pieces"] = pieces;
}

void Clipper(benchmark::State& state, const std::string& kind) {
  Shape& s = ShapeFor(kind, static_cast<int>(state.range(0)));
  const auto c = [](double v) { return static_cast<ClipperLib::cInt>(std::llround(v * kScale)); };
  const ClipperLib::Path rect = {{c(kRect.x1), c(kRect.y1)}, {c(kRect.x2), c(kRect.y1)}, {c(kRect.x2), c(kRect.y2)},
                                 {c(kRect.x1), c(kRect.y2)}};
  size_t pieces = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(s.clipper, ClipperLib::ptSubject, true);
    clipper.AddPath(rect, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctIntersection, solution);
    pieces = solution.size();
    benchmark::DoNotOptimize(solution.data());
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

void Boost(benchmark::State& state, const std::string& kind) {
  Shape& s = ShapeFor(kind, static_cast<int>(state.range(0)));
  const BBox box(BPoint(kRect.x1, kRect.y1), BPoint(kRect.x2, kRect.y2));
  size_t pieces = 0;
  for (auto _ : state) {
    BMulti out;
    bg::intersection(box, s.boost, out);
    pieces = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<orvbench::RatioPair> pairs;
  const std::vector<std::pair<std::string, std::vector<int>>> kinds = {{"star", {20, 1000, 10000}},
                                                                       {"comb", {5, 250, 2500}}};
  for (const auto& [kind, sizes] : kinds) {
    for (int n : sizes) {
      const std::string arg = "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("BM_Ours_" + kind).c_str(), Ours, kind)->Arg(n);
      benchmark::RegisterBenchmark(("BM_Clipper_" + kind).c_str(), Clipper, kind)->Arg(n);
      benchmark::RegisterBenchmark(("BM_Boost_" + kind).c_str(), Boost, kind)->Arg(n);
      const std::string what = "polygon clip, " + kind + " " + std::to_string(n) + (kind == "star" ? " points" : " teeth");
      pairs.push_back({what, "BM_Ours_" + kind + arg, "BM_Clipper_" + kind + arg, "Clipper"});
      pairs.push_back({what, "BM_Ours_" + kind + arg, "BM_Boost_" + kind + arg, "Boost.Geometry"});
    }
  }
  return orvbench::RunWithRatios(argc, argv, pairs);
}
