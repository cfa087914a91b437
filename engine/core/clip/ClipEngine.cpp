// ClipEngine: cutting, sorting and joining (see ClipEngine.h). The two
// clippers' own parts are in ClipPoly.cpp and ClipPoly3D.cpp.
#include "engine/core/clip/ClipEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <type_traits>

#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"

namespace {

constexpr double kTol = kGeomEpsilon;

double& At(dPoint2D& p, int axis) { return axis == 0 ? p.x : p.y; }
double& At(dPoint3D& p, int axis) { return axis == 0 ? p.x : p.y; }
double At(const dPoint2D& p, int axis) { return axis == 0 ? p.x : p.y; }
double At(const dPoint3D& p, int axis) { return axis == 0 ? p.x : p.y; }
double Z(const dPoint2D&) { return 0; }
double Z(const dPoint3D& p) { return p.z; }
void SetZ(dPoint2D&, double) {}
void SetZ(dPoint3D& p, double z) { p.z = z; }
// A point of the type of `like` at (x, y), with height z in 3D.
dPoint2D Make(const dPoint2D&, double x, double y, double) { return {x, y}; }
dPoint3D Make(const dPoint3D&, double x, double y, double z) { return {x, y, z}; }
// Coordinates beyond this size could overflow in the differences of a crossing.
constexpr double kLargest = 1e300;
bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kLargest; }
bool Usable(const dPoint2D& p) { return Usable(p.x) && Usable(p.y); }
bool Usable(const dPoint3D& p) { return Usable(p.x) && Usable(p.y) && Usable(p.z); }
// A strict order with NaN last, so that a height the plane cannot give never
// upsets the sort.
bool Before(double a, double b) { return std::isnan(a) ? false : (std::isnan(b) || a < b); }
bool Same(const dPoint2D& a, const dPoint2D& b) { return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol; }
bool Same(const dPoint3D& a, const dPoint3D& b) {
  return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol && std::fabs(a.z - b.z) < kTol;
}

// Edge e's line is across axis CrossAxis(e) (x for edges 0 and 2); its
// records are ordered along the other axis.
int CrossAxis(int edge) { return edge & 1; }
int AlongAxis(int edge) { return 1 - (edge & 1); }
double LineOf(const dRect2D& r, int edge) {
  switch (edge) {
    case 0: return r.x1;
    case 1: return r.y1;
    case 2: return r.x2;
    default: return r.y2;
  }
}
double LowOf(const dRect2D& r, int edge) { return (edge & 1) ? r.x1 : r.y1; }
double HighOf(const dRect2D& r, int edge) { return (edge & 1) ? r.x2 : r.y2; }

// The linked corners: edge 0 at its low end meets edge 1, edge 0 at its high
// end edge 3, edge 1 at its high end edge 2, edge 2 at its high end edge 3.
// The edges of a later cut hold no records beyond the earlier edges' lines, so
// no other corner arises.
int NeighbourAt(int edge, bool atHigh) {
  if (edge == 0) return atHigh ? 3 : 1;
  if (atHigh && (edge == 1 || edge == 2)) return edge + 1;
  return -1;
}

// The bounding box of n > 0 points; two sets of bounds, so that the
// comparisons of neighbouring points do not wait on each other.
template <class Point>
dRect2D BoundingBox(const Point* p, int n) {
  dRect2D a = {p[0].x, p[0].y, p[0].x, p[0].y}, b = a;
  int i = 1;
  for (; i + 1 < n; i += 2) {
    a = {std::min(a.x1, p[i].x), std::min(a.y1, p[i].y), std::max(a.x2, p[i].x), std::max(a.y2, p[i].y)};
    b = {std::min(b.x1, p[i + 1].x), std::min(b.y1, p[i + 1].y), std::max(b.x2, p[i + 1].x),
         std::max(b.y2, p[i + 1].y)};
  }
  if (i < n) a = {std::min(a.x1, p[i].x), std::min(a.y1, p[i].y), std::max(a.x2, p[i].x), std::max(a.y2, p[i].y)};
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

}  // namespace

template <class Point>
void tClipWork<Point>::Reserve(int n) {
  const long long need = 2LL * n;
  if (need < capacity) return;
  capacity = static_cast<int>(std::min<long long>(INT_MAX, std::max(need, 2LL * capacity)));
  for (int i = 0; i < 2; ++i) {
    chains[i].reserve(static_cast<size_t>(capacity));
    points[i].reserve(static_cast<size_t>(capacity));
    codes[i].reserve(static_cast<size_t>(capacity));
  }
  ringPoints.reserve(static_cast<size_t>(capacity));
  ringCodes.reserve(static_cast<size_t>(capacity));
}

template <class Point>
void tClipWork<Point>::Release() {
  *this = tClipWork<Point>();
}

template <class Point>
int ClipEngine<Point>::Init(const Point* points, const int* codes, int n, const dRect2D* rectangle) {
  if (!rectangle || n < 0 || (n > 0 && !points)) return kClipFailed;
  const dRect2D& r = *rectangle;
  if (!Usable(r.x1) || !Usable(r.y1) || !Usable(r.x2) || !Usable(r.y2) || r.x1 > r.x2 || r.y1 > r.y2)
    return kClipFailed;
  // The largest work array is 12 entries a point: every size must fit an int.
  if (n > INT_MAX / 12) return kClipFailed;
  for (int i = 0; i < n; ++i)
    if (!Usable(points[i])) return kClipFailed;
  if (n == 0) return 0;
  m_Box = BoundingBox(points, n);
  m_Rect = r;
  tClipWork<Point>& w = *m_pWork;
  w.Reserve(n);
  m_nCur = 0;
  w.chains[0].clear();
  if (w.points[0].size() < static_cast<size_t>(n)) {
    w.points[0].resize(static_cast<size_t>(n));
    w.codes[0].resize(static_cast<size_t>(n));
  }
  std::copy(points, points + n, w.points[0].begin());
  m_nUsed[0] = n;
  // Inside the clip each point carries the code of the segment that ends at it.
  int* inCodes = w.codes[0].data();
  inCodes[0] = codes ? codes[n - 1] : 0;
  for (int j = 1; j < n; ++j) inCodes[j] = codes ? codes[j - 1] : 0;
  w.chains[0].push_back({0, n, -1, -1, -1, -1, 1, 0});
  for (auto& e : w.edges) e.records.clear(), e.position.clear();
  w.ringPoints.clear();
  w.ringCodes.clear();
  w.ringCounts.clear();
  return 1;
}

template <class Point>
inline bool ClipEngine<Point>::Inside(Point& point) const {
  double& c = At(point, m_nAcross);
  const bool inside = m_bLowEdge ? c >= m_dLine - kTol : c <= m_dLine + kTol;
  if (inside && std::fabs(c - m_dLine) <= kTol) c = m_dLine;
  return inside;
}

template <class Point>
bool ClipEngine<Point>::InsideClipBoundary(Point* point, int edge) const {
  const double line = LineOf(m_Rect, edge);
  double& c = At(*point, CrossAxis(edge));
  const bool inside = edge < 2 ? c >= line - kTol : c <= line + kTol;
  if (inside && std::fabs(c - line) <= kTol) c = line;
  return inside;
}

// The result is built in registers and stored once: writing a point member
// by member through a reference picked at run time and reading it back whole
// stalls on every crossing.
template <class Point>
bool ClipEngine<Point>::IntersectWithBoundary(const Point& a, const Point& b, int edge, Point* out) const {
  const int across = CrossAxis(edge), along = AlongAxis(edge);
  const double line = LineOf(m_Rect, edge);
  const double a0 = At(a, across), b0 = At(b, across);
  if (a0 == line) return *out = a, true;
  if (b0 == line) return *out = b, true;
  const double extent = b0 - a0;
  if (std::fabs(extent) < kTol) return false;
  const double t = (line - a0) / extent;
  const double a1 = At(a, along), b1 = At(b, along);
  const double v = std::clamp(a1 + (b1 - a1) * t, std::min(a1, b1), std::max(a1, b1));
  const double z = std::clamp(Z(a) + (Z(b) - Z(a)) * t, std::min(Z(a), Z(b)), std::max(Z(a), Z(b)));
  *out = Make(a, across == 0 ? line : v, across == 0 ? v : line, z);
  return true;
}

template <class Point>
int ClipEngine<Point>::RecordCorner(int edge, const Point& p) {
  auto& records = m_pWork->edges[edge].records;
  const int id = static_cast<int>(records.size());
  records.push_back({p, 0, 0, 0, id, 0, -1, -1});
  return id;
}

// A crossing of segment a-b, one end inside and one outside.
template <class Point>
int ClipEngine<Point>::RecordCrossing(int edge, const Point& p, const Point& a, const Point& b) {
  const int id = RecordCorner(edge, p);
  const double line = LineOf(m_Rect, edge);
  auto outward = [&](const Point& q) { return edge < 2 ? line - At(q, CrossAxis(edge)) : At(q, CrossAxis(edge)) - line; };
  const Point& out = outward(a) > outward(b) ? a : b;
  const Point& in = &out == &a ? b : a;
  const int along = AlongAxis(edge);
  m_pWork->edges[edge].records[id].slope = (At(out, along) - At(in, along)) / (outward(out) - outward(in));
  return id;
}

template <class Point>
void ClipEngine<Point>::StartChain(const tChain& parent, int startEdge, int startCross) {
  m_pOutChains->push_back({m_nOut, 0, startCross, parent.endCross, startEdge, parent.endEdge, 0, 0});
}

template <class Point>
void ClipEngine<Point>::AddToChain(const Point* p, const int* codes, int n) {
  std::copy(p, p + n, m_pOutPoints + m_nOut);
  std::copy(codes, codes + n, m_pOutCodes + m_nOut);
  m_nOut += n;
}

template <class Point>
void ClipEngine<Point>::EndChain(int edge, int cross) {
  tChain& newest = m_pOutChains->back();
  newest.endEdge = edge;
  newest.endCross = cross;
  newest.closed = 0;
}

// The chains' counts are set when the pass ends, from where the next chain
// starts: moving the newest chain's points in front of `first`'s moves every
// chain between them on by the newest chain's length.
template <class Point>
int ClipEngine<Point>::CombineChains(int first) {
  if (!m_pOutChains) return 0;
  std::vector<tChain>& made = *m_pOutChains;
  const int last = static_cast<int>(made.size()) - 1;
  if (first < 0 || first >= last) return 0;
  tChain& head = made[first];
  const tChain& tail = made[last];
  const int moved = m_nOut - tail.first;
  std::rotate(m_pOutPoints + head.first, m_pOutPoints + tail.first, m_pOutPoints + m_nOut);
  std::rotate(m_pOutCodes + head.first, m_pOutCodes + tail.first, m_pOutCodes + m_nOut);
  for (int c = first + 1; c < last; ++c) made[c].first += moved;
  head.startEdge = tail.startEdge;
  head.startCross = tail.startCross;
  made.pop_back();
  return 1;
}

template <class Point>
int ClipEngine<Point>::PolygonClipEdge(int edge) {
  // Chains wholly and clearly inside the edge's line are left as they are.
  const double line = LineOf(m_Rect, edge);
  if ((edge == 0 && m_Box.x1 > line + kTol) || (edge == 1 && m_Box.y1 > line + kTol) ||
      (edge == 2 && m_Box.x2 < line - kTol) || (edge == 3 && m_Box.y2 < line - kTol))
    return 1;
  BeginPass(edge);
  for (const tChain& chain : m_pWork->chains[m_nCur]) {
    const int ok = chain.closed ? CutClosedChain(chain, edge) : CutOpenChain(chain, edge);
    if (!ok) return 0;
  }
  EndPass(edge);
  return 1;
}

template <class Point>
void ClipEngine<Point>::BeginPass(int edge) {
  tClipWork<Point>& w = *m_pWork;
  const int next = 1 - m_nCur;
  // Each point yields at most itself and one crossing.
  const size_t room = 2 * static_cast<size_t>(m_nUsed[m_nCur]) + 2;
  if (w.points[next].size() < room) {
    w.points[next].resize(room);
    w.codes[next].resize(room);
  }
  m_dLine = LineOf(m_Rect, edge);
  m_nAcross = CrossAxis(edge);
  m_bLowEdge = edge < 2;
  m_pOutPoints = w.points[next].data();
  m_pOutCodes = w.codes[next].data();
  m_nOut = 0;
  m_pOutChains = &w.chains[next];
  m_pOutChains->clear();
}

template <class Point>
void ClipEngine<Point>::EndPass(int edge) {
  // Each piece runs up to the next one's first point.
  std::vector<tChain>& made = *m_pOutChains;
  for (size_t c = 0; c < made.size(); ++c)
    made[c].count = (c + 1 < made.size() ? made[c + 1].first : m_nOut) - made[c].first;
  const int next = 1 - m_nCur;
  m_nUsed[next] = m_nOut;
  m_nCur = next;
  // The cut may have taken away what reached across a later edge (a comb's
  // base, cut off below, was all that reached past the sides): that edge's
  // pass is then skipped.
  if (m_nOut > 0 && edge < 3) m_Box = BoundingBox(m_pOutPoints, m_nOut);
}

// The untouched ring: wholly inside it stays closed; otherwise the cut starts
// after its last outside point, so that every piece starts by entering and
// ends by leaving, and the first piece is the one holding point 0.
template <class Point>
int ClipEngine<Point>::CutClosedChain(const tChain& chain, int edge) {
  Point* p = m_pWork->points[m_nCur].data() + chain.first;
  const int n = chain.count;
  int lastOutside = -1;
  for (int i = n - 1; i >= 0; --i)
    if (!Inside(p[i])) {
      lastOutside = i;
      break;
    }
  if (lastOutside < 0) {
    StartChain(chain, chain.startEdge, chain.startCross);
    m_pOutChains->back().closed = 1;
    AddToChain(p, m_pWork->codes[m_nCur].data() + chain.first, n);
    return 1;
  }
  return CutRun(chain, edge, lastOutside + 1, true);
}

// An open chain begins at its start crossing and ends at its end crossing; a
// piece that keeps either end keeps that crossing.
template <class Point>
int ClipEngine<Point>::CutOpenChain(const tChain& chain, int edge) {
  return CutRun(chain, edge, 0, false);
}

// Cuts the chain's points from `start` on (all of them, wrapping round for
// the ring, whose point before `start` is outside). Pieces are written to the
// next pass's buffers; their counts are set when the pass ends.
template <class Point>
int ClipEngine<Point>::CutRun(const tChain& chain, int edge, int start, bool ring) {
  Point* p = m_pWork->points[m_nCur].data() + chain.first;
  const int* code = m_pWork->codes[m_nCur].data() + chain.first;
  const int n = chain.count;
  bool prevInside = false;
  int prev = ring ? (start + n - 1) % n : -1;
  for (int step = 0, i = start % n; step < n; ++step, prev = i, i = (i + 1 == n ? 0 : i + 1)) {
    const bool inside = Inside(p[i]);
    if (inside == prevInside) {
      if (inside) AddToChain(p[i], code[i]);
      continue;
    }
    prevInside = inside;
    if (prev < 0) {  // the first point of an open chain, inside: the piece keeps its start
      StartChain(chain, chain.startEdge, chain.startCross);
      AddToChain(p[i], code[i]);
      continue;
    }
    Point cross;
    if (!IntersectWithBoundary(p[prev], p[i], edge, &cross)) return 0;
    if (inside) {
      StartChain(chain, edge, RecordCrossing(edge, cross, p[prev], p[i]));
      AddToChain(cross, 0);
      AddToChain(p[i], code[i]);
    } else {
      AddToChain(cross, code[i]);
      EndChain(edge, RecordCrossing(edge, cross, p[prev], p[i]));
    }
  }
  return 1;
}

template <class Point>
void ClipEngine<Point>::MoveRecord(int edge, int move, int other, double to) {
  auto& records = m_pWork->edges[edge].records;
  tCrossRecord<Point>& m = records[move];
  const tCrossRecord<Point>& o = records[other];
  const int along = AlongAxis(edge);
  const double span = At(o.p, along) - At(m.p, along);
  if (std::fabs(span) >= kTol) SetZ(m.p, Z(m.p) + (Z(o.p) - Z(m.p)) * (to - At(m.p, along)) / span);
  At(m.p, along) = to;
}

template <class Point>
int ClipEngine<Point>::AddCorner(int edge, int position, bool atHigh) {
  const int neighbour = NeighbourAt(edge, atHigh);
  auto& records = m_pWork->edges[edge].records;
  tCrossRecord<Point>& moved = records[position];
  if (neighbour < 0 || moved.cornerEdge >= 0) return 0;
  Point twin = moved.p;
  At(twin, CrossAxis(edge)) = LineOf(m_Rect, edge);
  At(twin, AlongAxis(edge)) = atHigh ? HighOf(m_Rect, edge) : LowOf(m_Rect, edge);
  if (m_pPlane && m_pPlane->Check()) SetZ(twin, m_pPlane->GetZ(twin.x, twin.y));
  const int id = RecordCorner(neighbour, twin);
  auto& twinRecord = m_pWork->edges[neighbour].records[id];
  twinRecord.cornerEdge = edge;
  twinRecord.cornerId = moved.id;
  moved.cornerEdge = neighbour;
  moved.cornerId = id;
  return 1;
}

template <class Point>
int ClipEngine<Point>::SortEdge(int edge) {
  tInterEdgeT<Point>& e = m_pWork->edges[edge];
  auto& records = e.records;
  const int n = static_cast<int>(records.size());
  if (n % 2) return 0;
  const int along = AlongAxis(edge);
  const double lo = LowOf(m_Rect, edge), hi = HighOf(m_Rect, edge);
  // A corner record lies at the very end of the edge: it comes before (at the
  // low end) or after (at the high end) a crossing at the same place. The
  // coordinates and slopes are never NaN; a corner's height may be.
  for (tCrossRecord<Point>& r : records) {
    r.key = At(r.p, along);
    r.rank = r.cornerEdge < 0 ? 0 : (r.key <= lo ? -1 : 1);
  }
  const auto before = [](const tCrossRecord<Point>& a, const tCrossRecord<Point>& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.slope != b.slope) return a.slope < b.slope;
    if (Before(Z(a.p), Z(b.p)) || Before(Z(b.p), Z(a.p))) return Before(Z(a.p), Z(b.p));
    return a.id < b.id;
  };
  // The order is total (ids differ), so records that came in sorted or in
  // reverse order (a polygon cut along its run) need no sort.
  if (!std::is_sorted(records.begin(), records.end(), before)) {
    if (std::is_sorted(records.rbegin(), records.rend(), before))
      std::reverse(records.begin(), records.end());
    else
      std::sort(records.begin(), records.end(), before);
  }
  e.position.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) e.position[records[i].id] = i;
  for (int i = 0; i < n; i += 2) {
    tCrossRecord<Point>& a = records[i];
    tCrossRecord<Point>& b = records[i + 1];
    if (At(b.p, along) < lo - kTol || At(a.p, along) > hi + kTol) {
      a.done = b.done = 1;
      continue;
    }
    // The 3D clipper leaves a pair whose two records lie within the tolerance
    // of each other where it is (no corner); the clamp below still holds it.
    const bool keep = std::is_same_v<Point, dPoint3D> && std::fabs(At(b.p, along) - At(a.p, along)) < kTol;
    if (!keep && At(a.p, along) < lo - kTol) {
      MoveRecord(edge, i, i + 1, lo);
      if (!AddCorner(edge, i, false)) return 0;
    }
    if (!keep && At(b.p, along) > hi + kTol) {
      MoveRecord(edge, i + 1, i, hi);
      if (!AddCorner(edge, i + 1, true)) return 0;
    }
    At(a.p, along) = std::clamp(At(a.p, along), lo, hi);
    At(b.p, along) = std::clamp(At(b.p, along), lo, hi);
  }
  return 1;
}

template <class Point>
void ClipEngine<Point>::ArrangeEdgePointers() {
  for (auto& e : m_pWork->edges) e.chainAt.assign(e.records.size(), -1);
  auto& chains = m_pWork->chains[m_nCur];
  for (int c = 0; c < static_cast<int>(chains.size()); ++c) {
    tChain& chain = chains[c];
    if (chain.startEdge >= 0) {
      tInterEdgeT<Point>& e = m_pWork->edges[chain.startEdge];
      chain.startCross = e.position[chain.startCross];
      e.chainAt[chain.startCross] = c;
    }
    if (chain.endEdge >= 0) chain.endCross = m_pWork->edges[chain.endEdge].position[chain.endCross];
  }
}

template <class Point>
void ClipEngine<Point>::AppendChainPoints(int index, int from) {
  tChain& chain = m_pWork->chains[m_nCur][index];
  chain.used = 1;
  const Point* p = m_pWork->points[m_nCur].data() + chain.first;
  const int* code = m_pWork->codes[m_nCur].data() + chain.first;
  m_pWork->ringPoints.insert(m_pWork->ringPoints.end(), p + from, p + chain.count);
  m_pWork->ringCodes.insert(m_pWork->ringCodes.end(), code + from, code + chain.count);
}

// From record `position` of edge e along its stretch to the partner record,
// appending the partner with the stretch's code, and on through corners.
// 0 when the ring is back at its start, 1 at a partner that is no corner
// (position is then the partner's), -1 when a walk cannot end.
template <class Point>
int ClipEngine<Point>::WalkEdge(int& edge, int& position, int ringEdge, int ringPosition) {
  for (int guard = 0; guard < 8; ++guard) {
    auto& records = m_pWork->edges[edge].records;
    records[position].done = 1;
    const int partner = position ^ 1;
    tCrossRecord<Point>& r = records[partner];
    r.done = 1;
    Point p = r.p;
    At(p, CrossAxis(edge)) = LineOf(m_Rect, edge);
    m_pWork->ringPoints.push_back(p);
    m_pWork->ringCodes.push_back(-(edge + 1));
    if (r.cornerEdge < 0) {
      position = partner;
      return 1;
    }
    position = m_pWork->edges[r.cornerEdge].position[r.cornerId];
    edge = r.cornerEdge;
    if (edge == ringEdge && position == ringPosition) return 0;
  }
  return -1;
}

// Walks from a chain's end (or an edge record) until the ring closes: at its
// first chain (a chain ring) or at its starting record (an edge ring).
template <class Point>
int ClipEngine<Point>::JoinFrom(int edge, int position, int firstChain, int ringEdge, int ringPosition) {
  auto& chains = m_pWork->chains[m_nCur];
  for (size_t guard = 0; guard <= chains.size(); ++guard) {
    if (edge < 0) return 0;
    const int walked = WalkEdge(edge, position, ringEdge, ringPosition);
    if (walked <= 0) return walked == 0;
    const int next = m_pWork->edges[edge].chainAt[position];
    if (next == firstChain) return 1;
    if (next < 0 || chains[next].used) return 0;
    AppendChainPoints(next, 1);
    edge = chains[next].endEdge;
    position = chains[next].endCross;
  }
  return 0;
}

template <class Point>
void ClipEngine<Point>::FinishRing(int first, bool untouched) {
  const int count = static_cast<int>(m_pWork->ringPoints.size()) - first;
  m_pWork->ringCounts.insert(m_pWork->ringCounts.end(), {first, count, untouched ? 1 : 0});
}

template <class Point>
int ClipEngine<Point>::CreatePolygons() {
  auto& chains = m_pWork->chains[m_nCur];
  for (int c = 0; c < static_cast<int>(chains.size()); ++c) {
    if (chains[c].used) continue;
    const int first = static_cast<int>(m_pWork->ringPoints.size());
    const bool closed = chains[c].closed;
    AppendChainPoints(c, closed ? 0 : 1);
    if (!closed && !JoinFrom(chains[c].endEdge, chains[c].endCross, c, -1, -1)) return 0;
    FinishRing(first, closed);
  }
  for (int e = 0; e < 4; ++e) {
    const auto& records = m_pWork->edges[e].records;
    for (int p = 0; p < static_cast<int>(records.size()); p += 2) {
      if (records[p].done) continue;
      const int first = static_cast<int>(m_pWork->ringPoints.size());
      if (!JoinFrom(e, p, -2, e, p)) return 0;
      FinishRing(first, false);
    }
  }
  return 1;
}

template <class Point>
int ClipEngine<Point>::RunClip() {
  for (int e = 0; e < 4; ++e)
    if (!PolygonClipEdge(e)) return 0;
  for (int e = 0; e < 4; ++e)
    if (!SortEdge(e)) return 0;
  ArrangeEdgePointers();
  return CreatePolygons();
}

// The points a ring's piece gets; 0 when the ring is left out: a cut ring of
// fewer than three points or lying on one edge line (no area). The untouched
// ring is kept whole, down to one point when all of its points coincide.
// A ring point is left out when it equals its cyclic successor; the flags go
// to the ring's keep flags.
template <class Point>
int ClipEngine<Point>::PiecePoints(int ring) {
  const int first = m_pWork->ringCounts[3 * ring], count = m_pWork->ringCounts[3 * ring + 1];
  const bool untouched = m_pWork->ringCounts[3 * ring + 2] != 0;
  const Point* p = m_pWork->ringPoints.data() + first;
  unsigned char* keep = m_pWork->ringKeep.data() + first;
  int kept = 0;
  for (int i = 0; i < count; ++i) kept += (keep[i] = !Same(p[i], p[i + 1 == count ? 0 : i + 1]));
  if (untouched) return count == 0 ? 0 : std::max(kept, 1);
  if (kept < 3) return 0;
  for (int e = 0; e < 4; ++e) {
    const double line = LineOf(m_Rect, e);
    const int across = CrossAxis(e);
    if (std::all_of(p, p + count, [&](const Point& q) { return At(q, across) == line; })) return 0;
  }
  return kept;
}

template <class Point>
void ClipEngine<Point>::Clean() {
  m_pPlane = nullptr;
  m_pOutChains = nullptr;
  m_nOut = 0;
  if (m_bReleaseAtClean) {
    m_pWork->Release();
    return;
  }
  // The point buffers keep their size: the next clip writes them without
  // clearing them first.
  tClipWork<Point>& w = *m_pWork;
  for (auto& c : w.chains) c.clear();
  for (auto& e : w.edges) e.records.clear(), e.position.clear(), e.chainAt.clear();
  w.ringPoints.clear();
  w.ringCodes.clear();
  w.ringCounts.clear();
}

template <class Point>
const tChain* ClipEngine<Point>::GetFirstChain() const {
  const auto& chains = m_pWork->chains[m_nCur];
  return chains.empty() ? nullptr : chains.data();
}

template <class Point>
const tChain* ClipEngine<Point>::GetNextChain(const tChain* chain) const {
  const auto& chains = m_pWork->chains[m_nCur];
  if (!chain || chain < chains.data() || chain + 1 >= chains.data() + chains.size()) return nullptr;
  return chain + 1;
}

template <class Point>
const tCrossRecord<Point>* ClipEngine<Point>::GetFirstEdge(int edge) const {
  if (edge < 0 || edge > 3) return nullptr;
  const auto& records = m_pWork->edges[edge].records;
  return records.empty() ? nullptr : records.data();
}

template <class Point>
const tCrossRecord<Point>* ClipEngine<Point>::GetNextEdge(int edge, const tCrossRecord<Point>* record) const {
  if (edge < 0 || edge > 3 || !record) return nullptr;
  const auto& records = m_pWork->edges[edge].records;
  if (record < records.data() || record + 1 >= records.data() + records.size()) return nullptr;
  return record + 1;
}

// The twin is found by its id: through the linked edge's sorted positions
// once that edge is sorted, directly before.
template <class Point>
const tCrossRecord<Point>* ClipEngine<Point>::GetNextCorner(const tCrossRecord<Point>* record) const {
  if (!record || record->cornerEdge < 0 || record->cornerEdge > 3) return nullptr;
  const tInterEdgeT<Point>& e = m_pWork->edges[record->cornerEdge];
  const int id = record->cornerId;
  if (id < 0 || id >= static_cast<int>(e.records.size())) return nullptr;
  const bool sorted = e.position.size() == e.records.size() && e.records[e.position[id]].id == id;
  const tCrossRecord<Point>& twin = sorted ? e.records[e.position[id]] : e.records[id];
  return twin.id == id ? &twin : nullptr;
}

namespace {

template <class Point>
void FreeStorage(std::vector<tPieceStorage<Point>>& storage) {
  for (tPieceStorage<Point>& s : storage) {
    delete[] s.points;
    delete[] s.codes;
  }
  storage.clear();
}

}  // namespace

// Every piece owns its point and code arrays, as a polyline does. They are
// allocated and filled first, then the piece array, which takes them over:
// small blocks are then served from the allocator's free lists of the
// previous clip's pieces before the one large request reorganises them.
// Both arrays are written whole, so neither is cleared first.
template <class Point>
template <class Poly>
int ClipEngine<Point>::Emit(Poly** pieces) {
  const int rings = static_cast<int>(m_pWork->ringCounts.size()) / 3;
  std::vector<int>& sizes = m_pWork->ringSizes;
  sizes.resize(static_cast<size_t>(rings));
  m_pWork->ringKeep.resize(m_pWork->ringPoints.size());
  int count = 0;
  for (int r = 0; r < rings; ++r) count += (sizes[r] = PiecePoints(r)) > 0;
  if (count == 0) return 0;
  std::vector<tPieceStorage<Point>>& storage = m_pWork->pieceStorage;
  storage.clear();
  storage.reserve(static_cast<size_t>(count));
  for (int r = 0; r < rings; ++r) {
    const int size = sizes[r];
    if (size == 0) continue;
    tPieceStorage<Point> s{new (std::nothrow) Point[static_cast<size_t>(size)], new (std::nothrow) int[static_cast<size_t>(size)]};
    storage.push_back(s);
    if (!s.points || !s.codes) return FreeStorage(storage), kClipFailed;
    const int first = m_pWork->ringCounts[3 * r], n = m_pWork->ringCounts[3 * r + 1];
    const Point* p = m_pWork->ringPoints.data() + first;
    const int* code = m_pWork->ringCodes.data() + first;
    // Each point takes the code of the ring's next point: the code of the
    // segment that starts at it.
    const unsigned char* keep = m_pWork->ringKeep.data() + first;
    int at = 0;
    for (int i = 0; i < n && at < size; ++i) {
      if (keep[i] || size == 1) {
        s.points[at] = p[i];
        s.codes[at++] = code[i + 1 == n ? 0 : i + 1];
      }
    }
    sizes[r] = at;  // always the size; the pieces never show unwritten slots
  }
  Poly* out = new (std::nothrow) Poly[static_cast<size_t>(count)];
  if (!out) return FreeStorage(storage), kClipFailed;
  for (int piece = 0, r = 0; r < rings; ++r) {
    if (sizes[r] == 0) continue;
    Poly& poly = out[piece];
    poly.m_pPoints = storage[static_cast<size_t>(piece)].points;
    poly.m_pCodes = storage[static_cast<size_t>(piece)].codes;
    poly.m_nCount = poly.m_nSize = sizes[r];
    ++piece;
  }
  storage.clear();
  *pieces = out;
  return count;
}

template class ClipEngine<dPoint2D>;
template class ClipEngine<dPoint3D>;
template struct tClipWork<dPoint2D>;
template struct tClipWork<dPoint3D>;
template int ClipEngine<dPoint2D>::Emit<PolyLine2D>(PolyLine2D**);
template int ClipEngine<dPoint3D>::Emit<PolyLine3D>(PolyLine3D**);
