// Fuzz target of polygon clipping: the bytes become a rectangle and a 2D or 3D
// polygon, either from raw doubles (NaN, infinities, huge values) or from
// small grid integers (vertices and edges on the rectangle's edges and
// corners). Every successful clip must pass the invariants of ClipCheck; the
// segment functions are fed the same numbers.
//
// Byte 0: bit 0 3D, bit 1 grid integers, bit 2 no codes, bit 3 reversed order.
// Raw: 4 doubles of rectangle, then 2 or 3 doubles a point. Grid: 4 bytes of
// rectangle, then 2 or 3 bytes a point, each a value -8 .. 23.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/clip/ClipPoly.h"
#include "engine/core/clip/ClipPoly3D.h"
#include "tests/support/clip/ClipCheck.h"

namespace {

constexpr size_t kMaxPoints = 4096;

struct Reader {
  const uint8_t* data;
  size_t size;
  bool grid;
  size_t at = 0;

  bool More(size_t n) const { return at + n <= size; }
  double Next() {
    if (grid) return static_cast<double>(static_cast<int>(data[at++] % 32) - 8);
    double v;
    std::memcpy(&v, data + at, sizeof v);
    at += sizeof v;
    return v;
  }
  size_t Width() const { return grid ? 1 : sizeof(double); }
};

void Fail(const std::string& why) {
  std::fprintf(stderr, "polyclip: %s\n", why.c_str());
  std::abort();
}

template <class Point>
Point Make(Reader& r, bool three) {
  Point p{};
  double* c = reinterpret_cast<double*>(&p);
  for (int i = 0; i < (three ? 3 : 2); ++i) c[i] = r.Next();
  return p;
}

void FeedSegments(const std::vector<dPoint2D>& p, const dRect2D& rect) {
  if (p.size() < 4) return;
  double x1 = p[0].x, y1 = p[0].y, x2 = p[1].x, y2 = p[1].y;
  if (LineIntersect(x1, y1, 0, x2, y2, 0, rect.x1, rect.y1, rect.x2, rect.y2) == 1 &&
      !(x1 >= rect.x1 && x1 <= rect.x2 && y1 >= rect.y1 && y1 <= rect.y2 && x2 >= rect.x1 && x2 <= rect.x2 &&
        y2 >= rect.y1 && y2 <= rect.y2))
    Fail("LineIntersect left an end outside the rectangle");
  dPoint2D out;
  intersect2segments(&p[0], &p[1], &p[2], &p[3], &out, 0);
}

template <class Point, class Poly, class Clipper>
void Clip(const std::vector<Point>& points, dRect2D rect, bool codes) {
  Poly polygon(static_cast<int>(points.size()), codes ? 1 : 0);
  for (size_t i = 0; i < points.size(); ++i) {
    polygon.m_pPoints[i] = points[i];
    if (codes) polygon.m_pCodes[i] = static_cast<int>(i);
  }
  polygon.m_nCount = static_cast<int>(points.size());
  Poly* pieces = nullptr;
  const int count = Clipper().PolygonClip(&polygon, &rect, &pieces);
  if (count < -1) Fail("a result below -1");
  if (count <= 0) {
    if (pieces) Fail("output written without pieces");
    return;
  }
  // The input may cross itself, so a piece's orientation is not checked.
  const std::string why = clipcheck::CheckPieces(points, codes, rect, pieces, count, false);
  delete[] pieces;
  if (!why.empty()) Fail(why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const bool three = mode & 1, codes = !(mode & 4);
  Reader r{data + 1, size - 1, (mode & 2) != 0};
  if (!r.More(4 * r.Width())) return 0;
  dRect2D rect;
  rect.x1 = r.Next();
  rect.y1 = r.Next();
  rect.x2 = r.Next();
  rect.y2 = r.Next();
  if (r.grid) {
    if (rect.x1 > rect.x2) std::swap(rect.x1, rect.x2);
    if (rect.y1 > rect.y2) std::swap(rect.y1, rect.y2);
  }
  const size_t width = (three ? 3 : 2) * r.Width();
  if (three) {
    std::vector<dPoint3D> points;
    while (r.More(width) && points.size() < kMaxPoints) points.push_back(Make<dPoint3D>(r, true));
    if (mode & 8) std::reverse(points.begin(), points.end());
    Clip<dPoint3D, PolyLine3D, CClipPoly3D>(points, rect, codes);
  } else {
    std::vector<dPoint2D> points;
    while (r.More(width) && points.size() < kMaxPoints) points.push_back(Make<dPoint2D>(r, false));
    if (mode & 8) std::reverse(points.begin(), points.end());
    FeedSegments(points, rect);
    Clip<dPoint2D, PolyLine2D, CClipPoly>(points, rect, codes);
  }
  return 0;
}
