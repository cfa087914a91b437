// The ear clipper and the flattening of a 3D face (EarClip.h).
#include "engine/core/geometry/EarClip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

bool Same(const dPoint2D& a, const dPoint2D& b) { return a.x == b.x && a.y == b.y; }

// The working copy: the numbers of the corners the duplicates rule keeps.
std::vector<int> WorkingCorners(const dPoint2D* p, int n, eEarDuplicates rule) {
  std::vector<int> w;
  w.reserve(std::size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    if (rule != eEarDuplicates::kKeepAll) {
      if (!w.empty() && Same(p[i], p[w.back()])) continue;
      // Corners A B C A A show how the rules differ: kRepeatsAndSecond drops number 3 and keeps 0
      // 1 2 4, kRepeatsAndLast drops 4 as a repeat of 3 and keeps 0 1 2 3, and kRepeatsAndClosing
      // also takes off 3 after the loop, leaving 0 1 2.
      const int closing = rule == eEarDuplicates::kRepeatsAndSecond ? n - 2 : n - 1;
      if (rule != eEarDuplicates::kRepeatsAndClosing && i == closing && !w.empty() && Same(p[i], p[w.front()]))
        continue;
    }
    w.push_back(i);
  }
  if (rule == eEarDuplicates::kRepeatsAndClosing && w.size() > 1 && Same(p[w.back()], p[w.front()])) w.pop_back();
  return w;
}

// The tolerance is an area, not a length. (0, 0), (1, 0), (0, 1) has area -0.5 and so turns -1:
// with y upwards, 1 is clockwise.
int Turn(const dPoint2D& a, const dPoint2D& b, const dPoint2D& c, double tolerance) {
  const double area = triangle2D_area(a, b, c);
  return area > tolerance ? 1 : (area < -tolerance ? -1 : 0);
}

// Whether q lies in the triangle (a, b, c) turning turn, edges and corners
// included. A flat triangle covers nothing.
bool InTriangle(const dPoint2D& q, const dPoint2D& a, const dPoint2D& b, const dPoint2D& c, int turn) {
  // With turn 0 the products below would be 0 and pass, so a flat triangle would seem to hold
  // every point.
  if (turn == 0) return false;
  return triangle2D_area(a, b, q) * turn >= 0 && triangle2D_area(b, c, q) * turn >= 0 &&
         triangle2D_area(c, a, q) * turn >= 0;
}

// Clips one polygon: m_w holds the numbers of the corners not yet cut and shrinks until three are
// left. m_first marks where this run's triangles begin in the caller's vector.
class Clipper {
 public:
  Clipper(const dPoint2D* p, int dir, const tEarClipOptions& o, std::vector<int>* out)
      : m_p(p), m_dir(dir), m_o(o), m_out(out), m_first(out->size()) {}

  eEarResult Run(std::vector<int> w) {
    m_w = std::move(w);
    int m = int(m_w.size());
    if (m < 3) return eEarResult::kTooFewCorners;
    if (m_o.blockers == eEarBlockers::kReflexNotAtCorner) {
      m_convex.resize(std::size_t(m));
      for (int q = 0; q < m; ++q) m_convex[std::size_t(q)] = ConvexAt(q);
    }
    int s = m_o.afterCut == eEarAfterCut::kRestart ? Restart(m) : 0;
    int wrong = 0, rejected = 0;
    while (m > 3) {
      // In C++ % keeps the sign, so adding m again is what takes a step of -1 from corner 0 to m -
      // 1.
      s = ((s + m_o.step) % m + m) % m;
      const int turn = Turn(P(s), P((s + 1) % m), P((s + 2) % m), m_o.tolerance);
      if (turn != m_dir) {
        if (++wrong >= m) return GiveUp(m_o.onWrongTurns, eEarResult::kWrongTurns);
        continue;
      }
      if (m_o.giveUp == eEarGiveUp::kWrongTurnsInARow) wrong = 0;
      if (Blocked(s, m, turn)) {
        if (m_o.giveUp == eEarGiveUp::kFailuresPerCut) {
          if (++wrong >= m) return GiveUp(m_o.onRejections, eEarResult::kRejections);
        } else {
          // rejected returns to 0 only at a cut, not at a wrong turn. As the test comes before the
          // count, 5 corners allow six rejections and the seventh gives up.
          if (rejected > m) return GiveUp(m_o.onRejections, eEarResult::kRejections);
          ++rejected;
        }
        continue;
      }
      const int mid = (s + 1) % m;
      // Emit looks the corner numbers up in m_w, so it has to run before the erase.
      if (Turn(P(s), P(mid), P((s + 2) % m), 0) != 0) Emit(s, mid, (s + 2) % m);
      m_w.erase(m_w.begin() + mid);
      if (!m_convex.empty()) m_convex.erase(m_convex.begin() + mid);
      --m;
      wrong = rejected = 0;
      switch (m_o.afterCut) {
        case eEarAfterCut::kKeepIndex: break;
        case eEarAfterCut::kFollowCorner:
          // True only when the cut corner was number 0: with 5 corners and s at 4, the others move
          // down and the corner of s becomes number 3.
          if (mid < s) --s;
          break;
        case eEarAfterCut::kRestart: s = Restart(m); break;
      }
      if (!m_convex.empty()) {
        const int at = ((s % m) + m) % m;
        m_convex[std::size_t(at)] = ConvexAt(at);
        m_convex[std::size_t((at + 1) % m)] = ConvexAt((at + 1) % m);
      }
    }
    // Exactly three corners are left here. kClipped is returned even when they turn the other way
    // and write nothing.
    if (m_o.lastAlways || Turn(P(0), P(1), P(2), 0) == m_dir) Emit(0, 1, 2);
    return eEarResult::kClipped;
  }

 private:
  const dPoint2D& P(int q) const { return m_p[m_w[std::size_t(q)]]; }

  // The s whose first step leads to the candidate centred on corner 0.
  int Restart(int m) const { return ((-1 - m_o.step) % m + m) % m; }

  bool ConvexAt(int q) const {
    const int m = int(m_w.size());
    return m_dir != 0 && Turn(P((q - 1 + m) % m), P(q), P((q + 1) % m), 0) == m_dir;
  }

  bool Blocked(int s, int m, int turn) const {
    const dPoint2D &a = P(s), &b = P((s + 1) % m), &c = P((s + 2) % m);
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    for (int k = 3; k < m; ++k) {
      const int q = (s + k) % m;
      if (m_o.blockers == eEarBlockers::kReflexNotAtCorner && m_convex[std::size_t(q)]) continue;
      const dPoint2D& o = P(q);
      if (o.x < minX || o.x > maxX || o.y < minY || o.y > maxY) continue;
      // A polygon may pass through one point twice. The twin of a or c counts as inside the
      // triangle, so under kAll it blocks the ear.
      if (m_o.blockers != eEarBlockers::kAll && (Same(o, a) || Same(o, c))) continue;
      if (m_o.blockers == eEarBlockers::kReflexNotAtCorner && Same(o, b)) continue;
      if (InTriangle(o, a, b, c, turn)) return true;
    }
    return false;
  }

  void Emit(int a, int b, int c) {
    m_out->insert(m_out->end(), {m_w[std::size_t(a)], m_w[std::size_t(b)], m_w[std::size_t(c)]});
  }

  eEarResult GiveUp(eEarOnGiveUp what, eEarResult why) {
    // Cuts back to the length found at entry, so triangles already in the vector from earlier
    // polygons stay.
    if (what == eEarOnGiveUp::kDropAll) m_out->resize(m_first);
    if (what == eEarOnGiveUp::kFanRest)
      for (std::size_t k = 1; k + 1 < m_w.size(); ++k) m_out->insert(m_out->end(), {m_w[0], m_w[k], m_w[k + 1]});
    return why;
  }

  const dPoint2D* m_p;
  int m_dir;
  const tEarClipOptions& m_o;
  std::vector<int>* m_out;
  std::size_t m_first;
  std::vector<int> m_w;
  std::vector<char> m_convex;  // per working corner, with the reflex-only blockers
};

}  // namespace

eEarResult ClipEars(const dPoint2D* p, int n, int dir, const tEarClipOptions& options, std::vector<int>* triangles) {
  return Clipper(p, dir, options, triangles).Run(WorkingCorners(p, n, options.duplicates));
}

std::vector<dPoint2D> FlattenToPlane(int n, const std::function<const double*(int)>& corner, eFlattenRule rule) {
  std::vector<dPoint2D> out;
  if (n < 1) return out;
  int ia = 0, ib = 2;
  if (rule == eFlattenRule::kByExtent) {
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = corner(0)[k];
    for (int i = 1; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], corner(i)[k]);
        hi[k] = std::max(hi[k], corner(i)[k]);
      }
    const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    if (ex == 0 && ey == 0 && ez == 0) return out;
    // Both tests are strict, so a tie for the smallest extent falls to (x, z): extents 4, 4, 4
    // give that, while 10, 5, 1 give (x, y).
    if (ey > ez && ex > ez) {
      ib = 1;
    } else if (ex < ey && ex < ez) {
      ia = 1;
      ib = 2;
    }
  } else {
    double N[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
      // a and b are read together, so corner must not return the same reused buffer for both.
      const double* a = corner(i);
      const double* b = corner((i + 1) % n);
      N[0] += (a[1] - b[1]) * (a[2] + b[2]);
      N[1] += (a[2] - b[2]) * (a[0] + b[0]);
      N[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const int drop = std::fabs(N[0]) >= std::fabs(N[1]) && std::fabs(N[0]) >= std::fabs(N[2]) ? 0
                     : std::fabs(N[1]) >= std::fabs(N[2])                                    ? 1
                                                                                             : 2;
    // The cyclic order ties turns to the normal: the square (0, 0), (1, 0), (1, 1), (0, 1) at z 0
    // sums to N[2] = 2, drops z and turns -1 in (x, y). A positive largest component gives -1 on
    // the other axes too.
    ia = (drop + 1) % 3;
    ib = (drop + 2) % 3;
  }
  out.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) out[std::size_t(i)] = {corner(i)[ia], corner(i)[ib]};
  return out;
}
