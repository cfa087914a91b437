// Joining the sides of two neighbouring box meshes (CRectMesh::Connect).
//
// The fine mesh is the one of higher level, the coarse one the other. The
// moved mesh A is the fine one unless the coarse side is denser, then the
// coarse one; B stays fixed. Side coordinates of B are scaled into A's units
// (A's side is 1 long) and A's side starts at offset D along B's.
//
// Without snap the corners that both sides share are averaged in the model's
// frame. With snap every other side vertex of A that lies along B's side is
// placed on B's side polyline. Only vertices inside B's span move: the rest
// of a coarse side that is denser than its finer neighbours belongs to the
// other neighbours along it, and the walk along B never steps past B's
// closing entry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/render/terrain/mesh/RectMesh.h"

namespace {

constexpr double kCoordEpsilon = 1e-5;

// Whether two columns of the fine level are the same, taken round the
// fine mesh's column period when it has one.
bool SameColumn(int64_t a, int64_t b, int64_t period) {
  return period > 0 ? ((a - b) % period + period) % period == 0 : a == b;
}

// The side of the fine box that touches the coarse box, or -1.
int TouchingSide(const CRectMesh& fine, const CRectMesh& coarse, int64_t g) {
  const int64_t period = fine.m_ColumnPeriod;
  if (int64_t{coarse.m_Row} * g + g == fine.m_Row) return kRectSideTop;
  if (SameColumn(int64_t{coarse.m_Column} * g, int64_t{fine.m_Column} + 1, period)) return kRectSideRight;
  if (int64_t{coarse.m_Row} * g == int64_t{fine.m_Row} + 1) return kRectSideBottom;
  if (SameColumn(int64_t{coarse.m_Column} * g + g, fine.m_Column, period)) return kRectSideLeft;
  return -1;
}

// Index of a box along a side: its column on top and bottom, its row on the
// right and left.
int64_t IndexAlong(const CRectMesh& m, int side) { return (side & 1) ? m.m_Row : m.m_Column; }

}  // namespace

// One join, with everything Connect decided.
struct RectMeshJoin {
  CRectMesh* a;
  int sideA;
  CRectMesh* b;
  int sideB;
  double scale;  // B's coordinates into A's units
  double d;      // A's start along B's side, in A's units

  double NA(int i) const { return d + a->m_Side[sideA][i].coord; }
  double SB(int j) const { return b->m_Side[sideB][j].coord * scale; }
  int CountA() const { return a->m_SideCount[sideA]; }
  int CountB() const { return b->m_SideCount[sideB]; }

  bool Overlaps() const {
    if (CountA() <= 0 || CountB() <= 0) return false;
    const double lo = std::max(NA(0), SB(0));
    const double hi = std::min(NA(CountA()), SB(CountB()));
    return hi - lo > kCoordEpsilon;
  }
  bool StartShared() const { return std::fabs(NA(0) - SB(0)) <= kCoordEpsilon; }
  bool EndShared() const { return std::fabs(NA(CountA()) - SB(CountB())) <= kCoordEpsilon; }

  // Both vertices to the mean of their positions in the model's frame.
  void Average(int vertexA, int vertexB) const {
    float* pa = a->VertexPosition(vertexA);
    float* pb = b->VertexPosition(vertexB);
    for (int k = 0; k < 3; ++k) {
      const double mean = 0.5 * ((pa[k] + a->m_Centre[k]) + (pb[k] + b->m_Centre[k]));
      pa[k] = static_cast<float>(mean - a->m_Centre[k]);
      pb[k] = static_cast<float>(mean - b->m_Centre[k]);
    }
  }

  void Weld() const {
    if (StartShared()) Average(a->m_Side[sideA][0].vertex, b->m_Side[sideB][0].vertex);
    if (EndShared()) Average(a->m_Side[sideA][CountA()].vertex, b->m_Side[sideB][CountB()].vertex);
  }

  // Places every side vertex of A from first to last that lies along B's
  // side on B's polyline, moved from B's centre to A's: exactly B's vertex at
  // either end of a segment.
  void Snap() const {
    const CRectMesh::tSideEntry* ea = a->m_Side[sideA].data();
    const CRectMesh::tSideEntry* eb = b->m_Side[sideB].data();
    const int countB = CountB();
    const double lo = eb[0].coord * scale - kCoordEpsilon, hi = eb[countB].coord * scale + kCoordEpsilon;
    // A's side runs in increasing coordinate: the vertices before B's span
    // (a denser coarse side along a finer box) are skipped in one search.
    const int last = EndShared() ? CountA() - 1 : CountA();
    int i = StartShared() ? 1 : 0;
    if (i <= last && d + ea[i].coord < lo) {
      i = static_cast<int>(std::partition_point(ea + i, ea + last + 1,
                                                [&](const CRectMesh::tSideEntry& e) { return d + e.coord < lo; }) -
                           ea);
    }
    double shift[3];
    for (int k = 0; k < 3; ++k) shift[k] = b->m_Centre[k] - a->m_Centre[k];
    unsigned char* const bufferA = a->m_Vertices.data();
    const unsigned char* const bufferB = b->m_Vertices.data();
    const size_t strideA = static_cast<size_t>(a->m_VertexSize), strideB = static_cast<size_t>(b->m_VertexSize);
    int j = 0;
    double c = eb[0].coord * scale, f = eb[1].coord * scale;
    double inverse = (f > c) ? 1.0 / (f - c) : 0.0;
    for (; i <= last; ++i) {
      const double n = d + ea[i].coord;
      if (n > hi) break;
      while (j + 1 < countB && f <= n) {
        ++j;
        c = f;
        f = eb[j + 1].coord * scale;
        inverse = (f > c) ? 1.0 / (f - c) : 0.0;
      }
      const double w = (n - c) * inverse;
      const auto* p0 = reinterpret_cast<const float*>(bufferB + strideB * static_cast<size_t>(eb[j].vertex));
      const auto* p1 = reinterpret_cast<const float*>(bufferB + strideB * static_cast<size_t>(eb[j + 1].vertex));
      // At or beyond a segment end both ends are that vertex, so the sum
      // below is exactly its position: no branch on the weight.
      if (w <= 0.0) p1 = p0;
      if (w >= 1.0) p0 = p1;
      auto* pa = reinterpret_cast<float*>(bufferA + strideA * static_cast<size_t>(ea[i].vertex));
      const double x = p0[0] + (static_cast<double>(p1[0]) - p0[0]) * w + shift[0];
      const double y = p0[1] + (static_cast<double>(p1[1]) - p0[1]) * w + shift[1];
      const double z = p0[2] + (static_cast<double>(p1[2]) - p0[2]) * w + shift[2];
      pa[0] = static_cast<float>(x);
      pa[1] = static_cast<float>(y);
      pa[2] = static_cast<float>(z);
    }
  }

  // A's side records the level difference and its neighbouring sides'
  // states; B's side is marked as joined.
  void UpdateStates(int k) const {
    const int32_t before = a->m_SideState[(sideA + 3) % 4] & 0xFF;
    const int32_t after = a->m_SideState[(sideA + 1) % 4] & 0xFF;
    a->m_SideState[sideA] = k + 256 * before + 65536 * after;
    b->m_SideState[sideB] = (b->m_SideState[sideB] & ~0xFF) | 0xFF;
  }
};

// Decides the join of this mesh with other: which side moves, the scale and
// the offset. False when the meshes do not touch.
bool CRectMesh::PlanJoin(CRectMesh* other, RectMeshJoin& join, int& k) {
  if (!other || other == this) return false;
  CRectMesh* fine = this;
  CRectMesh* coarse = other;
  if (other->m_Level > m_Level) std::swap(fine, coarse);
  k = fine->m_Level - coarse->m_Level;
  if (k > 31) return false;
  const int64_t g = int64_t{1} << k;
  const int fineSide = TouchingSide(*fine, *coarse, g);
  if (fineSide < 0) return false;
  const int coarseSide = (fineSide + 2) % 4;
  const bool coarseMoves = coarse->m_SideCount[coarseSide] > g * fine->m_SideCount[fineSide];
  join = {fine, fineSide, coarse, coarseSide, static_cast<double>(g), 0.0};
  if (coarseMoves) join = {coarse, coarseSide, fine, fineSide, 1.0 / static_cast<double>(g), 0.0};
  join.d = static_cast<double>(IndexAlong(*join.a, join.sideA)) -
           static_cast<double>(IndexAlong(*join.b, join.sideB)) * join.scale;
  return join.Overlaps();
}

bool CRectMesh::MovesWhenConnected(CRectMesh* other) {
  if (!other || other == this) return false;
  const bool thisFine = m_Level >= other->m_Level;
  const CRectMesh& fine = thisFine ? *this : *other;
  const CRectMesh& coarse = thisFine ? *other : *this;
  const int k = fine.m_Level - coarse.m_Level;
  if (k > 31) return false;
  const int64_t g = int64_t{1} << k;
  const int fineSide = TouchingSide(fine, coarse, g);
  if (fineSide < 0) return false;
  const bool coarseMoves = coarse.m_SideCount[(fineSide + 2) % 4] > g * fine.m_SideCount[fineSide];
  // Touching along the side's line is enough here: Connect checks the overlap.
  return thisFine != coarseMoves;
}

int CRectMesh::Connect(void*, CRectMesh* other, int snap) {
  RectMeshJoin join{};
  int k = 0;
  if (!PlanJoin(other, join, k)) return kRectNotTouching;
  if (snap) {
    join.Snap();
  } else {
    join.Weld();
  }
  join.UpdateStates(k);
  return kRectConnected;
}
