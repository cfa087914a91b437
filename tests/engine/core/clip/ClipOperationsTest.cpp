// The clipper's named steps driven one by one, with the queries showing the
// chains and crossing records each step leaves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/clip/ClipEngine.h"
#include "engine/core/geometry/PolyLine2D.h"

namespace {

// A clipper over its own work arrays, with a cutting pass opened by hand.
class StepClipper : public ClipEngine<dPoint2D> {
 public:
  StepClipper() : ClipEngine<dPoint2D>(&work, true) {}
  using ClipEngine<dPoint2D>::BeginPass;
  using ClipEngine<dPoint2D>::EndPass;
  // The points of a current chain, with their codes.
  std::vector<dPoint2D> Points(const tChain* c) const {
    const dPoint2D* p = work.points[m_nCur].data() + c->first;
    return {p, p + c->count};
  }
  std::vector<int> Codes(const tChain* c) const {
    const int* p = work.codes[m_nCur].data() + c->first;
    return {p, p + c->count};
  }
  tClipWork<dPoint2D> work;
};

const dRect2D kRect = {0, 0, 10, 10};

int Count(const StepClipper& c) {
  int n = 0;
  for (const tChain* ch = c.GetFirstChain(); ch; ch = c.GetNextChain(ch)) ++n;
  return n;
}

void ExpectPoints(const std::vector<dPoint2D>& got, const std::vector<dPoint2D>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
  }
}

// A band through edge 0: one open chain from the entering crossing to the
// leaving one, both recorded on edge 0; the ring then closes along it.
TEST(ClipOperations, CuttingThroughOneEdgeLeavesOneOpenChainAndItsCrossings) {
  StepClipper c;
  const std::vector<dPoint2D> band = {{-5, 2}, {5, 2}, {5, 8}, {-5, 8}};
  const int codes[] = {10, 11, 12, 13};
  ASSERT_EQ(c.Init(band.data(), codes, 4, &kRect), 1);
  const tChain* ring = c.GetFirstChain();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->closed, 1);
  EXPECT_EQ(c.GetNextChain(ring), nullptr);
  ASSERT_EQ(c.PolygonClipEdge(0), 1);
  ASSERT_EQ(Count(c), 1);
  const tChain* chain = c.GetFirstChain();
  EXPECT_EQ(chain->closed, 0);
  EXPECT_EQ(chain->startEdge, 0);
  EXPECT_EQ(chain->endEdge, 0);
  EXPECT_EQ(chain->startCross, 0);
  EXPECT_EQ(chain->endCross, 1);
  ExpectPoints(c.Points(chain), {{0, 2}, {5, 2}, {5, 8}, {0, 8}});
  // Each point carries the code of the segment ending at it.
  EXPECT_EQ(c.Codes(chain), (std::vector<int>{0, 10, 11, 12}));
  const auto* r0 = c.GetFirstEdge(0);
  ASSERT_NE(r0, nullptr);
  const auto* r1 = c.GetNextEdge(0, r0);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(c.GetNextEdge(0, r1), nullptr);
  EXPECT_DOUBLE_EQ(r0->p.y, 2);
  EXPECT_DOUBLE_EQ(r1->p.y, 8);
  EXPECT_EQ(c.GetNextCorner(r0), nullptr);
  for (int e = 1; e < 4; ++e) {
    ASSERT_EQ(c.PolygonClipEdge(e), 1);
    EXPECT_EQ(c.GetFirstEdge(e), nullptr) << e;
  }
  for (int e = 0; e < 4; ++e) ASSERT_EQ(c.SortEdge(e), 1);
  c.ArrangeEdgePointers();
  ASSERT_EQ(c.CreatePolygons(), 1);
  PolyLine2D* pieces = nullptr;
  ASSERT_EQ(c.Emit(&pieces), 1);
  EXPECT_EQ(pieces[0].m_nCount, 4);
  delete[] pieces;
  c.Clean();
  EXPECT_EQ(c.GetFirstChain(), nullptr);
  EXPECT_EQ(c.GetFirstEdge(0), nullptr);
  EXPECT_EQ(c.work.capacity, 0);  // its own arrays are freed
  EXPECT_EQ(c.GetFirstEdge(4), nullptr);
  EXPECT_EQ(c.GetFirstEdge(-1), nullptr);
}

// A square over the rectangle's low corner: sorting edge 0 moves its low
// record to the corner and links it with a twin on edge 1, found from either
// side before and after edge 1 is sorted.
TEST(ClipOperations, ACornerRecordAndItsTwinFindEachOther) {
  StepClipper c;
  const std::vector<dPoint2D> square = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  ASSERT_EQ(c.Init(square.data(), nullptr, 4, &kRect), 1);
  for (int e = 0; e < 4; ++e) ASSERT_EQ(c.PolygonClipEdge(e), 1);
  ASSERT_EQ(c.SortEdge(0), 1);
  const auto* low = c.GetFirstEdge(0);
  ASSERT_NE(low, nullptr);
  EXPECT_DOUBLE_EQ(low->p.y, 0);
  const auto check = [&] {
    const auto* twin = c.GetNextCorner(low);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->cornerEdge, 0);
    EXPECT_DOUBLE_EQ(twin->p.x, 0);
    EXPECT_DOUBLE_EQ(twin->p.y, 0);
    EXPECT_EQ(c.GetNextCorner(twin), low);
    EXPECT_EQ(c.GetNextCorner(c.GetNextEdge(0, low)), nullptr);
  };
  check();
  // Edge 1 holds its own crossing (5, 0), made first, and the twin.
  ASSERT_EQ(c.SortEdge(1), 1);
  check();
  EXPECT_DOUBLE_EQ(c.GetFirstEdge(1)->p.x, 0);
}

// A pass built by hand: a chain started at a crossing, points added, ended on
// the edge; then a ring's last piece, which runs on into its first, put in
// front of it.
TEST(ClipOperations, ChainsAreStartedFilledEndedAndCombined) {
  StepClipper c;
  const std::vector<dPoint2D> tri = {{1, 1}, {9, 1}, {5, 9}};
  ASSERT_EQ(c.Init(tri.data(), nullptr, 3, &kRect), 1);
  const tChain parent = *c.GetFirstChain();
  c.BeginPass(1);
  c.StartChain(parent, -1, -1);  // the ring's first piece: points 0 and 1
  c.AddToChain({1, 1}, 1);
  c.AddToChain({9, 1}, 2);
  c.EndChain(1, 0);
  c.StartChain(parent, 1, 1);  // a middle piece
  c.AddToChain({5, 5}, 3);
  c.EndChain(1, 2);
  const dPoint2D tail[] = {{6, 6}, {7, 7}};
  const int tailCodes[] = {4, 5};
  c.StartChain(parent, 1, 3);  // the last piece, which runs on into point 0
  c.AddToChain(tail, tailCodes, 2);
  EXPECT_EQ(c.CombineChains(2), 0);   // no later chain to put in front of it
  EXPECT_EQ(c.CombineChains(-1), 0);
  ASSERT_EQ(c.CombineChains(0), 1);
  c.EndPass(1);
  ASSERT_EQ(Count(c), 2);
  const tChain* first = c.GetFirstChain();
  ExpectPoints(c.Points(first), {{6, 6}, {7, 7}, {1, 1}, {9, 1}});
  EXPECT_EQ(c.Codes(first), (std::vector<int>{4, 5, 1, 2}));
  EXPECT_EQ(first->startEdge, 1);
  EXPECT_EQ(first->startCross, 3);
  EXPECT_EQ(first->endEdge, 1);
  EXPECT_EQ(first->endCross, 0);
  EXPECT_EQ(first->closed, 0);
  const tChain* middle = c.GetNextChain(first);
  ExpectPoints(c.Points(middle), {{5, 5}});
  EXPECT_EQ(c.Codes(middle), (std::vector<int>{3}));
  EXPECT_EQ(middle->startCross, 1);
  EXPECT_EQ(middle->endCross, 2);
  EXPECT_EQ(c.GetNextChain(middle), nullptr);
}

}  // namespace
