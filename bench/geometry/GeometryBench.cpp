// Polygon geometry and block filling against references, on the same input:
// - MakeTriangles of 64-corner concave polygons against the GLU tessellator
//   collecting triangles (an edge-flag callback keeps it to plain triangles);
// - IsPointInsidePolygon on a 1,000-corner polygon against Boost.Geometry's
//   within, on the same points;
// - DrawClippedPoly filling 100 polygons of 50 corners, each into a 64 x 64
//   block, against cairo filling the same polygons without antialiasing into
//   a 64 x 64 image surface; both single-threaded.
//
// The benchmark table gives each measure's mean over its own run. The ratio
// lines come from paired rounds after it: each round times one batch of ours
// and one of the reference back to back, so both meet the same load from the
// rest of the machine, and the median of the rounds' ratios is printed
// (bench/support/PairedRounds.h).
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "bench/support/GluTriangles.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/math/Constants.h"
#include "engine/objects/raster/PolyFill.h"
#include "tests/support/clip/BoostGeometry.h"


namespace {

using Ring = std::vector<dPoint2D>;

// A star-shaped ring about (cx, cy): corners at increasing angles, no two more
// than half a turn apart, with radii drawn from [r0, r1] (concave when the
// radii differ).
Ring Star(std::mt19937& rng, int n, double cx, double cy, double r0, double r1) {
  std::uniform_real_distribution<double> jitter(0, 0.5), radius(r0, r1);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * (i + jitter(rng)) / n, r = radius(rng);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

PolyLine2D Polygon(const Ring& ring) {
  PolyLine2D p(int(ring.size()), 0);
  for (const dPoint2D& q : ring) p.AddPoint(q.x, q.y, 0);
  return p;
}

// --- the measures: each Run() is one batch over the same input ----------

const std::vector<Ring>& ConcaveRings() {
  static const std::vector<Ring> rings = [] {
    std::mt19937 rng(64);
    std::vector<Ring> r;
    for (int i = 0; i < 50; ++i) r.push_back(Star(rng, 64, 0, 0, 0.3, 1.0));
    return r;
  }();
  return rings;
}

class OursTriangulate {
 public:
  OursTriangulate() : m_triangles(3 * 64) {
    for (const Ring& r : ConcaveRings()) m_polygons.push_back(Polygon(r));
  }
  // The triangles made.
  long long Run() {
    long long count = 0;
    for (const PolyLine2D& p : m_polygons) {
      int n = 0;
      p.MakeTriangles(m_triangles.data(), &n);
      count += n;
      benchmark::DoNotOptimize(m_triangles.data());
    }
    return count;
  }
  size_t Items() const { return m_polygons.size(); }

 private:
  std::vector<PolyLine2D> m_polygons;
  std::vector<int> m_triangles;
};

class GluTriangulate {
 public:
  GluTriangulate() {
    for (const Ring& r : ConcaveRings()) {
      std::vector<GLdouble> c;
      for (const dPoint2D& p : r) c.insert(c.end(), {p.x, p.y, 0});
      m_coords.push_back(c);
    }
  }
  long long Run() {
    long long count = 0;
    for (std::vector<GLdouble>& c : m_coords) {
      count += m_tess.Triangulate(c);
      benchmark::DoNotOptimize(m_tess.Corners().data());
    }
    return count;
  }
  size_t Items() const { return m_coords.size(); }

 private:
  orvbench::GluTriangles m_tess;
  std::vector<std::vector<GLdouble>> m_coords;
};


struct tInsideCase {
  Ring ring;
  std::vector<dPoint2D> points;
};

const tInsideCase& InsideCase() {
  static const tInsideCase c = [] {
    std::mt19937 rng(1000);
    tInsideCase k;
    k.ring = Star(rng, 1000, 0, 0, 0.5, 1.0);
    std::uniform_real_distribution<double> coordinate(-1.1, 1.1);
    for (int i = 0; i < 256; ++i) k.points.push_back({coordinate(rng), coordinate(rng)});
    return k;
  }();
  return c;
}

class OursInside {
 public:
  OursInside() : m_polygon(Polygon(InsideCase().ring)) {}
  // The points inside.
  long long Run() {
    long long inside = 0;
    for (const dPoint2D& p : InsideCase().points) inside += m_polygon.IsPointInsidePolygon(p.x, p.y, 1e-10) == 1;
    benchmark::DoNotOptimize(inside);
    return inside;
  }
  size_t Items() const { return InsideCase().points.size(); }

 private:
  PolyLine2D m_polygon;
};

class BoostWithin {
 public:
  BoostWithin() {
    for (const dPoint2D& p : InsideCase().ring) bg::append(m_polygon.outer(), BPoint(p.x, p.y));
    bg::correct(m_polygon);
    for (const dPoint2D& p : InsideCase().points) m_points.emplace_back(p.x, p.y);
  }
  long long Run() {
    long long inside = 0;
    for (const BPoint& p : m_points) inside += bg::within(p, m_polygon);
    benchmark::DoNotOptimize(inside);
    return inside;
  }
  size_t Items() const { return m_points.size(); }

 private:
  BPolygon m_polygon;
  std::vector<BPoint> m_points;
};

// 100 polygons of 50 corners over the 64 x 64 block, some reaching beyond it.
const std::vector<Ring>& FillRings() {
  static const std::vector<Ring> rings = [] {
    std::mt19937 rng(50);
    std::uniform_real_distribution<double> centre(8, 56), size(6, 40);
    std::vector<Ring> r;
    for (int i = 0; i < 100; ++i) {
      const double s = size(rng);
      r.push_back(Star(rng, 50, centre(rng), centre(rng), 0.4 * s, s));
    }
    return r;
  }();
  return rings;
}

constexpr uint32_t kOpaqueColour = 0xFF3080C0;

class OursFill {
 public:
  OursFill() : m_colours(kBlockPixels), m_heights(kBlockPixels) {
    for (const Ring& r : FillRings()) m_polygons.push_back(Polygon(r));
  }
  long long Run() {
    for (const PolyLine2D& p : m_polygons) {
      int value = 0, format = kHeightFormat16;
      DrawClippedPoly(m_colours.data(), m_heights.data(), &p, kOpaqueColour, kFillColour, &value, &format);
      benchmark::DoNotOptimize(m_colours.data());
    }
    return 0;
  }
  size_t Items() const { return m_polygons.size(); }

 private:
  std::vector<PolyLine2D> m_polygons;
  std::vector<uint32_t> m_colours;
  std::vector<uint16_t> m_heights;
};

class CairoFill {
 public:
  CairoFill()
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBlockSide, kBlockSide)), m_cr(cairo_create(m_surface)) {
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(m_cr, 0x30 / 255.0, 0x80 / 255.0, 0xC0 / 255.0);
  }
  ~CairoFill() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  CairoFill(const CairoFill&) = delete;
  CairoFill& operator=(const CairoFill&) = delete;
  long long Run() {
    for (const Ring& r : FillRings()) {
      cairo_move_to(m_cr, r[0].x, r[0].y);
      for (size_t i = 1; i < r.size(); ++i) cairo_line_to(m_cr, r[i].x, r[i].y);
      cairo_close_path(m_cr);
      cairo_fill(m_cr);
    }
    cairo_surface_flush(m_surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(m_surface));
    return 0;
  }
  size_t Items() const { return FillRings().size(); }

 private:
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

// A benchmark of one measure; the counter "result" is what its batch made
// (triangles, points inside), equal between ours and the reference.
template <class Measure>
void Bench(benchmark::State& state) {
  Measure measure;
  long long result = 0;
  for (auto _ : state) result = measure.Run();
  state.SetItemsProcessed(state.iterations() * int64_t(measure.Items()));
  state.counters["result"] = double(result);
}

// The ratio from paired rounds (bench/support/PairedRounds.h), each round
// timing enough batches of both for a few milliseconds.
template <class Ours, class Reference>
void PrintPairedRatio(const char* what, const char* reference, int rounds) {
  Ours ours;
  Reference ref;
  ours.Run();
  ref.Run();
  const int batches = orvbench::CallsFor([&] { ours.Run(); }, 0.002);
  auto timeBatches = [batches](auto& measure) {
    return orvbench::Seconds([&] {
      for (int b = 0; b < batches; ++b) measure.Run();
    });
  };
  orvbench::PairedRounds paired;
  paired.Run(rounds, {[&](int) { return timeBatches(ours); }, [&](int) { return timeBatches(ref); }});
  orvbench::PrintRatio(what, reference, paired.MedianRatio(0, 1));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_MakeTriangles", Bench<OursTriangulate>);
  benchmark::RegisterBenchmark("BM_GluTess", Bench<GluTriangulate>);
  benchmark::RegisterBenchmark("BM_IsPointInsidePolygon", Bench<OursInside>);
  benchmark::RegisterBenchmark("BM_BoostWithin", Bench<BoostWithin>);
  benchmark::RegisterBenchmark("BM_BlockFill", Bench<OursFill>);
  benchmark::RegisterBenchmark("BM_CairoFill", Bench<CairoFill>);
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  constexpr int kRounds = 31;
  PrintPairedRatio<OursTriangulate, GluTriangulate>("MakeTriangles", "gluTess", kRounds);
  PrintPairedRatio<OursInside, BoostWithin>("IsPointInsidePolygon", "boost within", kRounds);
  PrintPairedRatio<OursFill, CairoFill>("block fill", "cairo", kRounds);
  return 0;
}
