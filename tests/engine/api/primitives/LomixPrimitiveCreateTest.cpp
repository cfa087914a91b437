// The primitive family's creating calls through the engine interface: every
// adding call's argument checks (each failing call makes nothing and leaves
// the caller's handle null, also when it held an old value), the spline and
// band samplers against an independent reference, and the primitives that
// change the terrain (holes, height modifications, gradients and their
// shared pseudo-colour tables).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveModelMesh.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "tests/engine/api/primitives/PrimitiveApiFixture.h"

namespace lomix_primitive_create_test {
namespace {

using primapi::PrimitiveApi;

// Points as the callers pass them: x, height, y.
double g_two[] = {0, 0, 0, 10, 0, 5};
// Three vertices: indices 0 to 2 in g_tri fit them, and the 3 in g_triOut is the first index past
// their end.
double g_three[] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
// The corners run round the square, so g_tri6 cuts it along the diagonal from corner 0 to corner 2
// into two triangles that cover it once.
double g_square[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
// Three roof corners at height 10, then the same three at height 0: eighteen doubles, exactly six
// points. The seven-point cases pass this array too, so they count on the number of points being
// refused before the points are read.
double g_building[] = {0, 10, 0, 10, 10, 0, 10, 10, 10, 0, 0, 0, 10, 0, 0, 10, 0, 10};
unsigned short g_tri[] = {0, 1, 2};
unsigned short g_tri6[] = {0, 1, 2, 0, 2, 3};
unsigned short g_triOut[] = {0, 1, 3};
// Every index here is within the square, so only the number of indices, four and no multiple of
// three, can be the reason for the refusal.
unsigned short g_four[] = {0, 1, 2, 0};
// Passed as the second index list beside a valid g_tri6. With four vertices the highest index is
// 3, so 4 is the smallest wrong one and shows that the second list is checked as well.
unsigned short g_edgesOut[] = {0, 4};
// The caption is what makes two tables the same one, so creating from this text twice must answer
// one shared table.
const char kTableA[] = "<PseudoColors><Caption>hills</Caption><Color height=\"0\" red=\"255\"/></PseudoColors>";
const char kNoCaption[] = "<PseudoColors><Color height=\"0\" red=\"255\"/></PseudoColors>";

// One adding call and the code it must answer. The call receives the address of a handle that
// already holds an old value; code 0 also means that exactly one object is made.
struct tAddCase {
  const char* name;
  std::function<int(void**)> call;
  int code;
};

// Limits are tested from both sides where a smaller and a larger input exist: an open line fails
// with one point (20016) and works with two, a closed one fails with two (20017) and works with
// three. TwoIndexedVertices breaks two rules, since index 2 is also past two vertices; its 20017
// fixes that the vertex count is checked before the indices.
std::vector<tAddCase> AddCases() {
  return {
      {"OpenLineOfOnePoint", [](void** h) { return LomixPrimitiveAddVector(h, 1, g_two, 0); }, 20016},
      {"OpenLineOfTwoPoints", [](void** h) { return LomixPrimitiveAddVector(h, 2, g_two, 0); }, 0},
      {"ClosedPolygonOfTwoPoints", [](void** h) { return LomixPrimitiveAddVector(h, 2, g_two, 1); }, 20017},
      {"ClosedPolygonOfThreePoints", [](void** h) { return LomixPrimitiveAddVector(h, 3, g_three, 1); }, 0},
      {"FlagTwoCountsAsClosed", [](void** h) { return LomixPrimitiveAddVector(h, 2, g_two, 2); }, 20017},
      {"SplineOfOnePoint", [](void** h) { return LomixPrimitiveAddSplineVector(h, 1, g_two, 0); }, 20016},
      {"ClosedSplineOfTwoPoints", [](void** h) { return LomixPrimitiveAddSplineVector(h, 2, g_two, 1); }, 20017},
      {"SplineOfTwoPoints", [](void** h) { return LomixPrimitiveAddSplineVector(h, 2, g_two, 0); }, 0},
      {"BandOfOnePoint", [](void** h) { return LomixPrimitiveAddWidthVector(h, 1, g_two, 0); }, 20016},
      {"BandOfTwoPoints", [](void** h) { return LomixPrimitiveAddWidthVector(h, 2, g_two, 0); }, 0},
      {"GradientOfTwoClosedPoints",
       [](void** h) { return LomixPrimitiveAddTerrainVectorGradient(h, 2, g_two, 1); }, 20017},
      {"GradientOfThreePoints", [](void** h) { return LomixPrimitiveAddTerrainVectorGradient(h, 3, g_three, 1); },
       0},
      {"IndexPastThreeVertices",
       [](void** h) { return LomixPrimitiveAddIndexedVector(h, 3, g_three, 3, g_triOut, 0, nullptr); }, 20024},
      {"FourIndices", [](void** h) { return LomixPrimitiveAddIndexedVector(h, 4, g_square, 4, g_four, 0, nullptr); },
       20022},
      {"SecondListPastTheVertices",
       [](void** h) { return LomixPrimitiveAddIndexedVector(h, 4, g_square, 6, g_tri6, 2, g_edgesOut); }, 20024},
      {"TwoIndexedVertices", [](void** h) { return LomixPrimitiveAddIndexedVector(h, 2, g_two, 3, g_tri, 0, nullptr); },
       20017},
      {"IndexedSquare", [](void** h) { return LomixPrimitiveAddIndexedVector(h, 4, g_square, 6, g_tri6, 0, nullptr); },
       0},
      {"ModificationIndexPastTheVertices",
       [](void** h) { return LomixPrimitiveAddTerrainModification(h, 3, g_three, 3, g_triOut, 1, 0); }, 20024},
      {"ModificationOfASquare",
       [](void** h) { return LomixPrimitiveAddTerrainModification(h, 4, g_square, 6, g_tri6, 1, 0); }, 0},
      {"BuildingOfFourPoints", [](void** h) { return LomixPrimitiveAddBuilding(h, 4, g_building); }, 20023},
      {"BuildingOfSevenPoints", [](void** h) { return LomixPrimitiveAddBuilding(h, 7, g_building); }, 20023},
      {"BuildingOfSixPoints", [](void** h) { return LomixPrimitiveAddBuilding(h, 6, g_building); }, 0},
      {"IndexedBuildingMakesNothing",
       [](void** h) { return LomixPrimitiveAddIndexedBuilding(h, 6, g_building, 0, nullptr, nullptr); }, 20010},
      {"BuildingMeshOfSevenPoints", [](void** h) { return LomixPrimitiveAddBuildingMesh(h, 7, g_building, nullptr); },
       20023},
      {"TerrainHoleOfTwoPoints", [](void** h) { return LomixPrimitiveAddTerrainHole(h, 2, g_two, 0); }, 20017},
      {"TerrainHoleOfThreePoints", [](void** h) { return LomixPrimitiveAddTerrainHole(h, 3, g_three, 0); }, 0},
      {"MeshOfNoType", [](void** h) { return LomixPrimitiveAddMesh(h, nullptr); }, 20005},
      {"Circle", [](void** h) { return LomixPrimitiveAddCircle(h, g_two, 5, 12); }, 0},
      {"Arc", [](void** h) { return LomixPrimitiveAddArc(h, g_two, 5, 3, 0, 1.5, 12); }, 0},
      {"Cross", [](void** h) { return LomixPrimitiveAddPoint(h, g_two, 1); }, 0},
      {"GradientTextWithoutCaption", [](void** h) { return LomixGradientCreate(h, kNoCaption); }, 20004},
  };
}

class AddingCall : public PrimitiveApi, public testing::WithParamInterface<tAddCase> {};

// Runs one row of AddCases. The object count is compared with its value before the call, so the
// test does not depend on what the fixture itself has made.
TEST_P(AddingCall, AnswersItsCodeAndMakesOneObjectOrNoneWithANullHandle) {
  const tAddCase& c = GetParam();
  const int before = Count();
  // The address of a local is a handle that is neither null nor a real primitive, so both a handle
  // left untouched and one cleared on failure can be told apart.
  int stale = 0;
  void* handle = &stale;  // an old value the call must not leave behind
  EXPECT_EQ(c.call(&handle), c.code);
  if (c.code != 0) {
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(Count(), before);
    return;
  }
  ASSERT_NE(handle, nullptr);
  // Without this check a call that answers 0 but never writes the handle would pass, and the
  // removal below would be given the address of an int.
  ASSERT_NE(handle, &stale);
  EXPECT_EQ(Count(), before + 1);
  EXPECT_EQ(LomixPrimitiveRemove(handle), 0);
  EXPECT_EQ(Count(), before);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Checks, AddingCall, testing::ValuesIn(AddCases()),
                         [](const testing::TestParamInfo<tAddCase>& info) { return std::string(info.param.name); });

// The uniform Catmull-Rom curve in its matrix form, independent of the
// weights the engine sums.
std::array<double, 3> Reference(double t, const double* p0, const double* p1, const double* p2, const double* p3) {
  std::array<double, 3> q{};
  // The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only bend it. At t = 1 the factors
  // of p0, p1 and p3 add up to zero and that of p2 to 2, which the leading 0.5 turns into p2
  // itself.
  for (int k = 0; k < 3; ++k)
    q[size_t(k)] = 0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t * t +
                          (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t * t * t);
  return q;
}

// Sample i fills the doubles 3i to 3i + 2. The tolerance is there because the engine's weights and
// the matrix form round differently in the last digits.
void ExpectPoint(const std::vector<double>& samples, int i, const std::array<double, 3>& want) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(samples[size_t(3 * i + k)], want[size_t(k)], 1e-12) << "sample " << i;
}

// An open spline has no neighbour before its first point or after its last one, so each end needs
// a made-up control point. This fixes which one is used and that the last given point is itself a
// sample.
TEST(SplineSampling, OpenSplineThroughTwoPointsUsesTheMirrorPointsAndEndsOnTheLast) {
  const double p[] = {1, 2, 3, 11, -4, 8};
  std::vector<double> s;
  ASSERT_TRUE(LomixSampleSpline(2, p, 0, &s));
  // One segment gives ten samples at t = 0 to 0.9, and the end point is added once: eleven points
  // of three doubles.
  ASSERT_EQ(s.size(), 3u * 11);
  // Each end point is the middle between its neighbour and the made-up point. Here the start is (2
  // - 11, 4 + 4, 6 - 8) = (-9, 8, -2) and the end is (22 - 1, -8 - 2, 16 - 3) = (21, -10, 13).
  const double start[] = {2 * p[0] - p[3], 2 * p[1] - p[4], 2 * p[2] - p[5]};
  const double end[] = {2 * p[3] - p[0], 2 * p[4] - p[1], 2 * p[5] - p[2]};
  for (int j = 0; j < 10; ++j) ExpectPoint(s, j, Reference(j / 10.0, start, p, p + 3, end));
  // The two ends are also compared with the given points directly, so they do not rest on
  // Reference; sample 10 lies outside the loop above.
  ExpectPoint(s, 0, {p[0], p[1], p[2]});
  ExpectPoint(s, 10, {p[3], p[4], p[5]});
}

// Closed flags 1 and 2 both wrap: three points give thirty samples from the
// first point round to it again, and only the caller's nine doubles are read
// (they end their allocation, so a read past them is a heap overflow).
TEST(SplineSampling, EveryClosedFlagWrapsRoundThreePointsWithinTheCallersArray) {
  const double given[] = {0, 0, 0, 10, 1, 0, 5, 2, 8};
  for (int flag : {1, 2}) {
    SCOPED_TRACE(flag);
    auto p = std::make_unique<double[]>(9);
    std::copy(given, given + 9, p.get());
    std::vector<double> s;
    ASSERT_TRUE(LomixSampleSpline(3, p.get(), flag, &s));
    // Three segments of ten samples each. The last one, sample 29, is at t = 0.9 on the way back
    // to the first point, which is not repeated here; the polygon made from the samples adds it,
    // giving 31 vertices.
    ASSERT_EQ(s.size(), 3u * 30);
    ExpectPoint(s, 0, {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
      // Segment i runs from point i to the next one, with the point before and the point after as
      // outer controls. Among three points those two are the same: segment 0 uses points 2, 0, 1,
      // 2 and segment 2 uses 1, 2, 0, 1.
      const double* c[4] = {p.get() + 3 * ((i + 2) % 3), p.get() + 3 * i, p.get() + 3 * ((i + 1) % 3),
                            p.get() + 3 * ((i + 2) % 3)};
      for (int j = 0; j < 10; ++j) ExpectPoint(s, 10 * i + j, Reference(j / 10.0, c[0], c[1], c[2], c[3]));
    }
  }
}

TEST(SplineSampling, CalcSplineStartsAtTheSecondControlPoint) {
  const double a[] = {1, 1, 1}, b[] = {2, 3, 4}, c[] = {5, 5, 5}, d[] = {9, 0, 9};
  double out[3];
  // At parameter 0 the result is b and at 1 it is c, whatever a and d are. Neighbouring segments
  // therefore join without a gap. The answer 0 is success.
  EXPECT_EQ(CalcSpline(0, a, b, c, d, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 2);
  EXPECT_DOUBLE_EQ(out[1], 3);
  EXPECT_DOUBLE_EQ(out[2], 4);
  EXPECT_EQ(CalcSpline(1, a, b, c, d, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 5);
}

TEST(BandOutline, RunsOutOnOneSideAndBackOnTheOther) {
  const double p[] = {0, 7, 0, 10, 8, 5, 20, 9, 0};
  std::vector<double> band;
  ASSERT_TRUE(LomixBandOutline(3, p, &band));
  // Each point is moved by 1 in x, to the lower side on the way out and to the higher side on the
  // way back, keeping its height and y. The point (10, 8, 5) appears as (9, 8, 5) in second place
  // and as (11, 8, 5) in fifth. These small whole numbers are exact in a double, so the vectors
  // can be compared for equality.
  const std::vector<double> want = {-1, 7, 0, 9, 8, 5, 19, 9, 0, 21, 9, 0, 11, 8, 5, 1, 7, 0};
  EXPECT_EQ(band, want);
}

TEST_F(PrimitiveApi, SplineAndBandPrimitivesHoldTheirSamples) {
  void* h = nullptr;
  ASSERT_EQ(LomixPrimitiveAddSplineVector(&h, 2, g_two, 0), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nVertices, 11);
  ASSERT_EQ(LomixPrimitiveAddSplineVector(&h, 3, g_three, 1), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nVertices, 31);  // the polygon closes on its first sample
  // Open or not, the band is a closed polygon of 2n points (and its closing
  // one).
  ASSERT_EQ(LomixPrimitiveAddWidthVector(&h, 2, g_two, 0), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nVertices, 5);
}

TEST_F(PrimitiveApi, ReshapingChecksTheVerticesBeforeTheHandle) {
  // Both the handle and the vertex count are wrong here, and the count's code is the one answered.
  // With enough points in the next call, the null handle is what remains to be refused.
  EXPECT_EQ(LomixPrimitiveSetVector(nullptr, 1, g_two, 0), 20016);
  EXPECT_EQ(LomixPrimitiveSetVector(nullptr, 2, g_two, 0), 20004);
  EXPECT_EQ(LomixPrimitiveSetSplineVector(nullptr, 2, g_two, 1), 20017);
  void* h = nullptr;
  ASSERT_EQ(LomixPrimitiveAddVector(&h, 2, g_two, 0), 0);
  // Reshaping may change the kind of outline: the open line of two points becomes a closed spline
  // of thirty samples and a closing vertex. It happens in the same object, so the count stays at
  // one.
  EXPECT_EQ(LomixPrimitiveSetSplineVector(h, 3, g_three, 1), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nVertices, 31);
  EXPECT_EQ(Count(), 1);
}

// The terrain already drawn under a new hole is redrawn at once (one
// after-change request), else the hole shows only when something else
// redraws those blocks.
TEST_F(PrimitiveApi, TerrainHoleIsPaintedLastAsAHoleAndRedrawsItsTerrainOnce) {
  void* h = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainHole(&h, 3, g_three, 0), 0);
  auto* p = static_cast<CPrimitive*>(h);
  EXPECT_EQ(p->m_nKind, kPrimTerrainHole);
  EXPECT_EQ(p->m_nDrawingMode, 1);
  EXPECT_EQ(p->m_fOrder, 999.0f);
  // A hole is held by the manager of the painted primitives, in keeping with its drawing mode 1,
  // although the caller never sets that mode.
  EXPECT_EQ(p->GetObjManager(), LomixObjects()->GetObject(kVisualPaintedPrimitives, 0));
  EXPECT_EQ(refreshes.Kinds(), std::vector<int>{2});
  // Inside a queueing batch the hole waits for the unlock like any change.
  refreshes.Clear();
  void* queued = nullptr;
  ASSERT_EQ(LomixPrimitiveSetLockMode(nullptr, 2, 0), 0);
  ASSERT_EQ(LomixPrimitiveAddTerrainHole(&queued, 3, g_three, 0), 0);
  EXPECT_TRUE(refreshes.Calls().empty());
  // Closing the batch sends the request that was held back, so the hole still causes one refresh
  // of kind 2, only later.
  ASSERT_EQ(LomixPrimitiveUnSetLockMode(nullptr, 0, 2), 0);
  EXPECT_EQ(refreshes.Kinds(), std::vector<int>{2});
}

TEST_F(PrimitiveApi, TerrainModificationCarriesItsModeAndRedrawsItsTerrainOnce) {
  void* h = nullptr;
  // The last two arguments, 3 and 2, are different on purpose of the checks below: they must
  // arrive as blend mode 3 and 2 ground vertices, and a swap would show.
  ASSERT_EQ(LomixPrimitiveAddTerrainModification(&h, 4, g_square, 6, g_tri6, 3, 2), 0);
  auto* p = static_cast<CPrimitive*>(h);
  EXPECT_EQ(p->m_nKind, kPrimTerrainModification);
  EXPECT_EQ(p->m_nDrawingMode, 1);
  EXPECT_GT(p->m_nFillMode, kFillOutline);  // filled
  ASSERT_NE(p->m_pGeoTexture, nullptr);
  EXPECT_EQ(p->m_pGeoTexture->m_nSourceMode, kGeoSourceElevation);
  EXPECT_NE(p->m_pGeoTexture->m_pPlug, nullptr);
  EXPECT_EQ(p->m_pGeoTexture->m_nBlendMode, 3);
  EXPECT_EQ(p->m_pGeoTexture->m_nGroundVertices, 2);
  EXPECT_EQ(refreshes.Kinds(), std::vector<int>{2});
  // Its removal redraws the terrain it changed.
  refreshes.Clear();
  EXPECT_EQ(LomixPrimitiveRemove(h), 0);
  // Removal asks with kind 8 instead of 2, and the list was cleared first, so this is the
  // removal's own single request.
  EXPECT_EQ(refreshes.Kinds(), std::vector<int>{8});
}

TEST_F(PrimitiveApi, GradientStartsWithFiftyMetreContoursAndNoTable) {
  void* h = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&h, 3, g_three, 1), 0);
  // The handle is converted to CPrimitive first and to the derived class second. A direct cast
  // from void* to CTerrainGrad would not adjust the address if the base were not at its start.
  auto* g = static_cast<CTerrainGrad*>(static_cast<CPrimitive*>(h));
  EXPECT_EQ(g->m_fIntervalMetres, 50.0f);
  EXPECT_EQ(g->m_fOffsetMetres, 0.0f);
  EXPECT_EQ(g->m_bContours, 1);
  EXPECT_EQ(g->m_nOpacity, 255);
  EXPECT_EQ(g->GetPesadu(), nullptr);
}

// An opacity strictly between 0 and 255 leaves only the upper seven bits of
// the fill colour's alpha; 0 and 255 keep the colour.
TEST_F(PrimitiveApi, GradientOpacityClearsTheColourOnlyBetweenTheEnds) {
  void* h = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&h, 3, g_three, 1), 0);
  auto* g = static_cast<CTerrainGrad*>(static_cast<CPrimitive*>(h));
  const struct {
    int opacity;
    uint32_t colour;
  } cases[] = {{0, 0xFF804020u}, {1, 0xFE000000u}, {128, 0xFE000000u}, {254, 0xFE000000u}, {255, 0xFF804020u}};
  for (const auto& c : cases) {
    // The colour is set again for each case because a case between the ends wipes it: 0xFF804020
    // keeps only the bits of 0xFE000000, so alpha FF becomes FE and red, green and blue become 0.
    g->m_dwFillColor = 0xFF804020u;
    EXPECT_EQ(LomixPrimitiveSetGradient(g, nullptr, static_cast<unsigned char>(c.opacity)), 0);
    EXPECT_EQ(g->m_dwFillColor, c.colour) << c.opacity;
    EXPECT_EQ(g->m_nOpacity, c.opacity);
  }
}

TEST_F(PrimitiveApi, GradientTablesOfOneCaptionAreSharedUntilTheLastGradientLetsGo) {
  void *t1 = nullptr, *t2 = nullptr, *a = nullptr, *b = nullptr;
  ASSERT_EQ(LomixGradientCreate(&t1, kTableA), 0);
  ASSERT_EQ(LomixGradientCreate(&t2, kTableA), 0);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1, t2);
  auto* table = static_cast<CPesadu*>(t1);
  // Taken after both creating calls, so it holds the callers' own references. The checks below
  // count from it, and each gradient that uses the table must add exactly one.
  const int callers = table->GetRefCount();
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&a, 3, g_three, 1), 0);
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&b, 3, g_three, 1), 0);
  LomixPrimitiveSetGradient(a, table, 255);
  LomixPrimitiveSetGradient(b, table, 255);
  EXPECT_EQ(table->GetRefCount(), callers + 2);
  // The two ways a gradient lets go of its table are tested in turn: here by being given none, and
  // below by being removed.
  LomixPrimitiveSetGradient(a, nullptr, 255);
  EXPECT_EQ(table->GetRefCount(), callers + 1);
  EXPECT_EQ(LomixPrimitiveRemove(b), 0);
  EXPECT_EQ(table->GetRefCount(), callers);
  // One release for each LomixGradientCreate above. By now neither gradient holds the table, so
  // these give back the last references and the pointer must not be used afterwards.
  CTerrainGrad::ReleasePesadu(table);
  CTerrainGrad::ReleasePesadu(table);
}

// A terrain under the building whose pixels are ground metres, terrain
// textures on, and a roof plane that never fits: the roof falls back to its
// plain colour and the builder warns.
int TerrainOfMetres(TerrainBuildingParams* out) {
  *out = TerrainBuildingParams{};
  out->depth = 20;
  out->metresPerPixel = 1;
  return 0;
}
int TexturesOn() { return 1; }
int PlaneNeverFits(const double*) { return 1; }

TEST_F(PrimitiveApi, ATexturedBuildingThatFellBackToColourIsMadeAndItsWarningReturned) {
  CTerrainBuildingParser::SetTerrainParamsSource(&TerrainOfMetres);
  CTerrainBuildingParser::SetTerrainTexturesEnabled(&TexturesOn);
  CTerrainBuildingParser::SetPlaneFaultForTesting(&PlaneNeverFits);
  // A box of four walls and a roof textured from the terrain under it.
  const double xs[4] = {100, 150, 150, 100}, zs[4] = {100, 100, 140, 140};
  // The base ring becomes vertices 0 to 3 at height 0 and the roof ring 4 to 7 at height 5, so the
  // corner above vertex i is 4 + i.
  std::vector<double> vertices, uvs;
  for (double h : {0.0, 5.0})
    for (int i = 0; i < 4; ++i) vertices.insert(vertices.end(), {xs[i], h, zs[i]});
  std::vector<unsigned short> indices;
  std::vector<LomixFaceMaterial2> materials(5);
  for (int i = 0; i < 5; ++i) {
    LomixFaceMaterial2& m = materials[size_t(i)];
    m.red = m.green = m.blue = 0.5, m.alpha = 1;
    m.corners = 4;
    if (i < 4) {
      // Wall i goes along the base to the next corner, up, and back along the roof. The remainder
      // closes the ring: wall 3 has the corners 3, 0, 4 and 7.
      indices.insert(indices.end(), {(unsigned short)i, (unsigned short)((i + 1) % 4),
                                     (unsigned short)(4 + (i + 1) % 4), (unsigned short)(4 + i)});
    } else {
      indices.insert(indices.end(), {4, 5, 6, 7});
      // Only the roof has texture coordinates, so its four pairs start at offset 0. They are the
      // ground x and y of its corners, which suit a terrain with one metre to a pixel.
      m.texCoordOffset = 0;
      for (int k = 0; k < 4; ++k) uvs.insert(uvs.end(), {xs[k], zs[k]});
    }
  }
  // The pointers lead into the materials vector, so it must have its final size before they are
  // taken and must not grow until the call is over.
  std::vector<LomixFaceMaterial2*> faces;
  for (auto& m : materials) faces.push_back(&m);
  double pivot[3] = {125, 0, 120};
  const int before = Count();
  void* h = nullptr;
  const int rc = LomixPrimitiveAddBuildingMesh2(&h, 5, faces.data(), 8, vertices.data(), int(indices.size()),
                                                indices.data(), int(uvs.size() / 2), uvs.data(), pivot);
  // Cleared before the checks, because a failing ASSERT leaves the test at once and these settings
  // would stay on for the tests that follow.
  CTerrainBuildingParser::SetPlaneFaultForTesting(nullptr);
  CTerrainBuildingParser::SetTerrainTexturesEnabled(nullptr);
  // A warning is a code other than 0 that still comes with a made object. A caller must therefore
  // look at the handle too, unlike the failing calls in AddCases, which leave it null.
  EXPECT_EQ(rc, 22003);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nKind, kPrimBuildingMesh);
  EXPECT_EQ(Count(), before + 1);
}

TEST_F(PrimitiveApi, ModelMeshesNeedALoadedType) {
  // The variable holds its own address, a value that is not null, so the check below proves that
  // the failed load wrote to it.
  void* type = &type;
  EXPECT_EQ(LomixPrimitiveLoadMesh(&type, "/nonexistent-folder", "no-such-model.x"), 40003);
  EXPECT_EQ(type, nullptr);  // stored even when nothing was loaded
  EXPECT_EQ(LomixPrimitiveDestroyMesh(nullptr), 0);
}


// ---- Numbers that are not finite ----

// Every creation and reshaping entry refuses NaN, infinities and a number
// so large that its products overflow, answers the argument error and
// makes nothing; the primitive reshaped keeps its points.
TEST_F(PrimitiveApi, NonFiniteNumbersAreRefusedAndMakeNothing) {
  const double bad[] = {std::nan(""), INFINITY, -INFINITY};
  // The target of the two reshaping calls. It is made from finite points, so its vertex count can
  // show whether a refused reshape changed it.
  void* kept = nullptr;
  ASSERT_EQ(LomixPrimitiveAddVector(&kept, 2, g_two, 0), 0);
  for (const double b : bad) {
    SCOPED_TRACE(b);
    // Each array has a single bad number, in the second height, the third x or the centre's
    // height, so a check that looks only at the first point or only at x and y would be caught.
    double two[] = {0, 0, 0, 10, b, 5};
    double three[] = {0, 0, 0, 10, 0, 0, b, 0, 10};
    double centre[] = {0, b, 0};
    double fine[] = {0, 0, 0};
    unsigned short tri[] = {0, 1, 2};
    const std::vector<std::pair<const char*, std::function<int(void**)>>> calls = {
        {"AddVector", [&](void** h) { return LomixPrimitiveAddVector(h, 2, two, 0); }},
        {"AddSplineVector", [&](void** h) { return LomixPrimitiveAddSplineVector(h, 3, three, 1); }},
        {"AddWidthVector", [&](void** h) { return LomixPrimitiveAddWidthVector(h, 2, two, 0); }},
        {"AddIndexedVector", [&](void** h) { return LomixPrimitiveAddIndexedVector(h, 3, three, 3, tri, 0, nullptr); }},
        {"AddCircle centre", [&](void** h) { return LomixPrimitiveAddCircle(h, centre, 10, 16); }},
        {"AddCircle radius", [&](void** h) { return LomixPrimitiveAddCircle(h, fine, b, 16); }},
        {"AddArc centre", [&](void** h) { return LomixPrimitiveAddArc(h, centre, 10, 10, 0, 1, 16); }},
        {"AddArc radius", [&](void** h) { return LomixPrimitiveAddArc(h, fine, 10, b, 0, 1, 16); }},
        {"AddArc angle", [&](void** h) { return LomixPrimitiveAddArc(h, fine, 10, 10, 0, b, 16); }},
        {"AddPoint", [&](void** h) { return LomixPrimitiveAddPoint(h, centre, 0); }},
        {"AddBuilding", [&](void** h) {
           // The shared building is copied so that the bad number does not stay in g_building for
           // other tests. Element 7 is the height of the third roof corner.
           double walls[18];
           std::copy(g_building, g_building + 18, walls);
           walls[7] = b;
           return LomixPrimitiveAddBuilding(h, 6, walls);
         }},
        {"AddTerrainHole", [&](void** h) { return LomixPrimitiveAddTerrainHole(h, 3, three, 0); }},
        {"AddTerrainModification",
         [&](void** h) { return LomixPrimitiveAddTerrainModification(h, 3, three, 3, tri, 1, 0); }},
        {"AddTerrainVectorGradient", [&](void** h) { return LomixPrimitiveAddTerrainVectorGradient(h, 3, three, 1); }},
        {"SetVector", [&](void**) { return LomixPrimitiveSetVector(kept, 2, two, 0); }},
        {"SetSplineVector", [&](void**) { return LomixPrimitiveSetSplineVector(kept, 3, three, 1); }},
    };
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      void* h = nullptr;
      EXPECT_EQ(call(&h), 20013);
      // For the two reshaping calls, which ignore h, this holds from the start; what they must
      // leave alone is checked on the kept primitive after the loop.
      EXPECT_EQ(h, nullptr);
    }
  }
  // After three bad values through sixteen calls each, the kept line is still the only object.
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(static_cast<CPrimitive*>(kept)->m_nVertices, 2);
  void* gradient = nullptr;
  ASSERT_EQ(LomixPrimitiveAddTerrainVectorGradient(&gradient, 3, g_three, 1), 0);
  EXPECT_EQ(LomixPrimitiveSetContureInfo(gradient, std::nan(""), 0, 1), 20013);
  EXPECT_EQ(LomixPrimitiveSetContureInfo(gradient, 10, INFINITY, 1), 20013);
  EXPECT_EQ(LomixPrimitiveSetContureInfo(nullptr, 10, 0, 1), 20004);
  EXPECT_EQ(LomixPrimitiveSetGradient(nullptr, nullptr, 255), 20004);
  // A primitive that is no gradient has no gradient fields to write: the
  // gradient calls refuse it and leave its fill colour alone.
  auto* line = static_cast<CPrimitive*>(kept);
  // Opacity 100 lies between the ends, so on a gradient it would wipe the colour. An unchanged
  // fill shows that the kind is checked before anything is written.
  const uint32_t fill = line->m_dwFillColor;
  EXPECT_EQ(LomixPrimitiveSetContureInfo(kept, 10, 0, 1), 20013);
  EXPECT_EQ(LomixPrimitiveSetGradient(kept, nullptr, 100), 20013);
  EXPECT_EQ(line->m_dwFillColor, fill);
}

// Circles, arcs and splines are bounded at 65,536 segments: one more is
// refused with the argument error before any memory is asked for (an int
// from the caller could ask for gigabytes).
TEST_F(PrimitiveApi, SegmentCountsAreBounded) {
  double centre[] = {0, 0, 0};
  // The largest count used near the limit is an open spline of 65,537 segments, which takes 65,538
  // points. The x values all differ, so no two neighbouring points coincide.
  std::vector<double> many(3 * size_t(65538), 0.0);
  for (size_t k = 0; k < many.size() / 3; ++k) many[3 * k] = double(k);
  struct tCase {
    const char* name;
    std::function<int(void**, int)> call;  // with the segments asked for
  };
  // Each call turns a number of segments into its own argument: a closed spline has as many
  // segments as points, an open one needs one point more.
  const tCase cases[] = {
      {"Circle", [&](void** h, int s) { return LomixPrimitiveAddCircle(h, centre, 10, s); }},
      {"Arc", [&](void** h, int s) { return LomixPrimitiveAddArc(h, centre, 10, 5, 0, 1, s); }},
      {"Closed spline", [&](void** h, int s) { return LomixPrimitiveAddSplineVector(h, s, many.data(), 1); }},
      {"Open spline", [&](void** h, int s) { return LomixPrimitiveAddSplineVector(h, s + 1, many.data(), 0); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = nullptr;
    // The splines name far more points than the array holds, so the refusal must come before any
    // point is read. Three times this count would also overflow a 32-bit int.
    EXPECT_EQ(c.call(&h, 2000000000), 20013);
    EXPECT_EQ(h, nullptr);
  }
  const int before = Count();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = nullptr;
    EXPECT_EQ(c.call(&h, 65537), 20013);
    EXPECT_EQ(Count(), before);
  }
  void* h = nullptr;
  // The limit itself is accepted, which together with the refusal of 65,537 above fixes the bound
  // exactly.
  EXPECT_EQ(LomixPrimitiveAddCircle(&h, centre, 10, 65536), 0);
  EXPECT_NE(h, nullptr);
  void* spline = nullptr;
  ASSERT_EQ(LomixPrimitiveAddVector(&spline, 2, g_two, 0), 0);
  // Reshaping keeps the same bound as creating, and the refused line still has its two vertices.
  EXPECT_EQ(LomixPrimitiveSetSplineVector(spline, 65537, many.data(), 1), 20013);
  EXPECT_EQ(static_cast<CPrimitive*>(spline)->m_nVertices, 2);
}

// A building's walls and screen box are made from its outline: reshaping
// one is refused with the argument error and leaves it as it was (before,
// the next frame wrote past its vertex array).
TEST_F(PrimitiveApi, ABuildingIsNotReshaped) {
  // Four roof corners at height 10 followed by the four base corners under them, in the same
  // order.
  double box[] = {0, 10, 0, 10, 10, 0, 10, 10, 10, 0, 10, 10, 0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  for (const auto& [name, n, points] : {std::tuple{"six points", 6, g_building}, std::tuple{"eight points", 8, box}}) {
    SCOPED_TRACE(name);
    void* h = nullptr;
    ASSERT_EQ(LomixPrimitiveAddBuilding(&h, n, points), 0);
    auto* building = static_cast<CPrimitive*>(h);
    const int vertices = building->m_nVertices;
    // A copy of the coordinates is needed: comparing through the saved pointer alone would compare
    // the array with itself. The vertex count is read from the object, which need not keep just
    // the n points given.
    std::vector<double> before(building->m_pVertices, building->m_pVertices + 3 * vertices);
    // Three closed points are a valid outline for a polygon, so the refusal can only come from the
    // target being a building.
    EXPECT_EQ(LomixPrimitiveSetVector(h, 3, g_three, 1), 20013);
    EXPECT_EQ(LomixPrimitiveSetSplineVector(h, 3, g_three, 1), 20013);
    EXPECT_EQ(building->m_nVertices, vertices);
    // The vertex pointer is read from the object again, so an array that had been replaced would
    // be noticed as well as one overwritten in place.
    EXPECT_EQ(std::vector<double>(building->m_pVertices, building->m_pVertices + 3 * vertices), before);
  }
}

}  // namespace
}  // namespace lomix_primitive_create_test
