// Polygon geometry and block filling against references, on the same input:
// - MakeTriangles of 64-corner concave polygons against the GLU tessellator
//   collecting triangles (an edge-flag callback keeps it to plain triangles);
// - IsPointInsidePolygon on a 1,000-corner polygon against Boost.Geometry's
//   within, on the same points;
// - DrawClippedPoly filling 100 polygons of 50 corners, each into a 64 x 64
//   block, against cairo filling the same polygons without antialiasing into
//   a 64 x 64 image surface; both single-threaded.
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/objects/raster/PolyFill.h"

namespace bg = boost::geometry;

namespace {

using Ring = std::vector<dPoint2D>;

// A star-shaped ring about (cx, cy): corners at increasing angles, no two more
// than half a turn apart, with radii drawn from [r0, r1] (concave when the
// radii differ).
Ring Star(std::mt19937& rng, int n, double cx, double cy, double r0, double r1) {
  std::uniform_real_distribution<double> jitter(0, 0.5), radius(r0, r1);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + jitter(rng)) / n, r = radius(rng);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

PolyLine2D Polygon(const Ring& ring) {
  PolyLine2D p(int(ring.size()), 0);
  for (const dPoint2D& q : ring) p.AddPoint(q.x, q.y, 0);
  return p;
}

// --- triangulation -----------------------------------------------------

const std::vector<Ring>& ConcaveRings() {
  static const std::vector<Ring> rings = [] {
    std::mt19937 rng(64);
    std::vector<Ring> r;
    for (int i = 0; i < 50; ++i) r.push_back(Star(rng, 64, 0, 0, 0.3, 1.0));
    return r;
  }();
  return rings;
}

void OursTriangulate(benchmark::State& state) {
  std::vector<PolyLine2D> polygons;
  for (const Ring& r : ConcaveRings()) polygons.push_back(Polygon(r));
  std::vector<int> triangles(3 * 64);
  long long count = 0;
  for (auto _ : state) {
    for (const PolyLine2D& p : polygons) {
      int n = 0;
      p.MakeTriangles(triangles.data(), &n);
      count += n;
      benchmark::DoNotOptimize(triangles.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(polygons.size()));
  state.counters["triangles"] = double(count) / double(state.iterations()) / double(polygons.size());
}

struct tGluCollect {
  std::vector<const GLdouble*> corners;  // three per triangle
};

void GLAPIENTRY OnVertex(void* vertex, void* data) {
  static_cast<tGluCollect*>(data)->corners.push_back(static_cast<const GLdouble*>(vertex));
}
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}  // its presence keeps the output to GL_TRIANGLES

void GluTriangulate(benchmark::State& state) {
  std::vector<std::vector<GLdouble>> coords;
  for (const Ring& r : ConcaveRings()) {
    std::vector<GLdouble> c;
    for (const dPoint2D& p : r) c.insert(c.end(), {p.x, p.y, 0});
    coords.push_back(c);
  }
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnEnd));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(OnEdgeFlag));
  gluTessNormal(tess, 0, 0, 1);
  tGluCollect collect;
  long long count = 0;
  for (auto _ : state) {
    for (std::vector<GLdouble>& c : coords) {
      collect.corners.clear();
      gluTessBeginPolygon(tess, &collect);
      gluTessBeginContour(tess);
      for (size_t i = 0; i < c.size(); i += 3) gluTessVertex(tess, &c[i], &c[i]);
      gluTessEndContour(tess);
      gluTessEndPolygon(tess);
      count += int64_t(collect.corners.size() / 3);
      benchmark::DoNotOptimize(collect.corners.data());
    }
  }
  gluDeleteTess(tess);
  state.SetItemsProcessed(state.iterations() * int64_t(coords.size()));
  state.counters["triangles"] = double(count) / double(state.iterations()) / double(coords.size());
}

// --- point in polygon --------------------------------------------------

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;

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

void OursInside(benchmark::State& state) {
  const tInsideCase& c = InsideCase();
  const PolyLine2D polygon = Polygon(c.ring);
  int inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const dPoint2D& p : c.points) inside += polygon.IsPointInsidePolygon(p.x, p.y, 1e-10) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(c.points.size()));
  state.counters["inside"] = inside;
}

void BoostWithin(benchmark::State& state) {
  const tInsideCase& c = InsideCase();
  BPolygon polygon;
  for (const dPoint2D& p : c.ring) bg::append(polygon.outer(), BPoint(p.x, p.y));
  bg::correct(polygon);
  std::vector<BPoint> points;
  for (const dPoint2D& p : c.points) points.emplace_back(p.x, p.y);
  int inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const BPoint& p : points) inside += bg::within(p, polygon);
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
  state.counters["inside"] = inside;
}

// --- block fill --------------------------------------------------------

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

void OursFill(benchmark::State& state) {
  std::vector<PolyLine2D> polygons;
  for (const Ring& r : FillRings()) polygons.push_back(Polygon(r));
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  for (auto _ : state) {
    for (const PolyLine2D& p : polygons) {
      int value = 0, format = kHeightFormat16;
      DrawClippedPoly(colours.data(), heights.data(), &p, kOpaqueColour, ::kFillColour, &value, &format);
      benchmark::DoNotOptimize(colours.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(polygons.size()));
}

void CairoFill(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBlockSide, kBlockSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 0x30 / 255.0, 0x80 / 255.0, 0xC0 / 255.0);
  const std::vector<Ring>& rings = FillRings();
  for (auto _ : state) {
    for (const Ring& r : rings) {
      cairo_move_to(cr, r[0].x, r[0].y);
      for (size_t i = 1; i < r.size(); ++i) cairo_line_to(cr, r[i].x, r[i].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(rings.size()));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_MakeTriangles", OursTriangulate);
  benchmark::RegisterBenchmark("BM_GluTess", GluTriangulate);
  benchmark::RegisterBenchmark("BM_IsPointInsidePolygon", OursInside);
  benchmark::RegisterBenchmark("BM_BoostWithin", BoostWithin);
  benchmark::RegisterBenchmark("BM_BlockFill", OursFill);
  benchmark::RegisterBenchmark("BM_CairoFill", CairoFill);
  return orvbench::RunWithRatios(argc, argv,
                                 {{"MakeTriangles", "BM_MakeTriangles", "BM_GluTess", "gluTess"},
                                  {"IsPointInsidePolygon", "BM_IsPointInsidePolygon", "BM_BoostWithin", "boost within"},
                                  {"block fill", "BM_BlockFill", "BM_CairoFill", "cairo"}});
}
