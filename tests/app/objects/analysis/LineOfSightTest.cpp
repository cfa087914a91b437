// Lines of sight: the "LOS" item's edge cases, the line sets drawn from it
// (green visible, red hidden, white stems), and records that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/objects/analysis/LineOfSight.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/ObjectsTest.h"
#include "tests/app/objects/analysis/FakeAnalysisEngine.h"

namespace orvtest {
namespace {

// Each test loads an "(LOS)" text record into a CLineOfSight and reads back its public fields,
// while the fixture's engine records the line sets made in place of drawing them. The engine's
// list of live primitives is shared state within a test: a refused record must leave it empty, and
// so must a destroyed object. Later tests save a record and load it again, hide the sets, and move
// the observer through a scripted pick.
class LineOfSightTest : public ObjectsTest {
 protected:
  // A missing line set comes back as null, so callers assert on the result before they read the
  // recorded colour or points.
  static tRecordedPrimitive* Of(CLomixPrimitiveVectors* lines) {
    return lines ? static_cast<tRecordedPrimitive*>(lines->GetInstance()) : nullptr;
  }
  FakeAnalysisEngine engine;
};

TEST_F(LineOfSightTest, ItemsMakeTheirLineSets) {
  struct tRow {
    const char* name;
    const char* record;
    bool visible, hidden;  // line sets made
    // With n = 2 each set holds one target and this is still false, so the form follows the number
    // of targets and not the lines in a set.
    bool single;           // the observer-target sets are single vectors
    // Two points for the observer and two for each target, 2 * (n + 1): n = 2 gives 6.
    size_t stemPoints;
  } const rows[] = {
      {"n = 0: one stem", "(LOS) 0 0 10 5 100 50 -200", false, false, false, 2},
      {"n = 1 visible", "(LOS) 1 0 10 5 100 50 -200 300 40 -200 1", true, false, true, 4},
      {"n = 1 hidden by 2", "(LOS) 1 0 10 5 100 50 -200 300 40 -200 2", false, true, true, 4},
      {"n = 2 one of each", "(LOS) 2 7 10 5 100 50 -200 300 40 -200 400 30 -250 1 0", true, true, false, 6},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CLineOfSight sight;
    ASSERT_EQ(sight.Load(CString(row.record)), 1);
    EXPECT_TRUE(sight.IsValid());
    EXPECT_EQ(sight.m_pVisibleLines != nullptr, row.visible);
    EXPECT_EQ(sight.m_pHiddenLines != nullptr, row.hidden);
    if (row.visible) {
      const tRecordedPrimitive* p = Of(sight.m_pVisibleLines.get());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->single, row.single);
      EXPECT_EQ((std::vector<double>(p->colour, p->colour + 4)), (std::vector<double>{0, 1, 0, 1}));
    }
    if (row.hidden) {
      const tRecordedPrimitive* p = Of(sight.m_pHiddenLines.get());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->single, row.single);
      EXPECT_EQ((std::vector<double>(p->colour, p->colour + 4)), (std::vector<double>{1, 0, 0, 1}));
    }
    const tRecordedPrimitive* stems = Of(sight.m_pStems.get());
    ASSERT_NE(stems, nullptr);
    // Points are stored flat as three numbers each, so 12 recorded values count as 4 points.
    EXPECT_EQ(stems->points.size() / 3, row.stemPoints);
    EXPECT_EQ((std::vector<double>(stems->colour, stems->colour + 4)), (std::vector<double>{1, 1, 1, 1}));
    // The observer stands at its point; its base lies its height lower.
    EXPECT_EQ(sight.m_dX, 100);
    EXPECT_EQ(sight.GetHeightType(), CMoveable2::kHeightAbsolute);
    // The base triples follow the observer and the targets. For n = 1 the index is 3 * 2 + 1 = 7,
    // the height of the third triple, and it must be 40.
    EXPECT_EQ(sight.m_pPoints[3 * (sight.m_nTargets + 1) + 1], 50 - 10);
  }
  // Each sight died at the end of its loop turn, so a set still listed here would have outlived
  // its owner.
  EXPECT_TRUE(engine.primitives.empty()) << "the line sets go with their object";
}

TEST_F(LineOfSightTest, WithoutTheItemTheObjectIsInvalidAndWritesNothing) {
  CLineOfSight sight;
  // A record without the item still loads with 1; only IsValid tells that there is nothing to
  // draw.
  ASSERT_EQ(sight.Load(CString("(SHW) 1")), 1);
  EXPECT_FALSE(sight.IsValid());
  EXPECT_EQ(S(sight.GetStringToSave()), "");
  EXPECT_EQ(sight.m_pStems, nullptr);
}

TEST_F(LineOfSightTest, MalformedCountsAndShortRecordsAreRefused) {
  // After the tag come four numbers, 3 * (n + 1) coordinates and n visibility values, so n = 2
  // needs 4 + 9 + 2 = 15. The huge counts must be refused although few numbers follow.
  const char* const records[] = {
      "(LOS) -3 0 10 5",
      "(LOS) 2000000000 0 10 5",
      "(LOS) 2000000000 0 10 5 1 2 3 4 5 6",
      "(LOS) 2 0 10 5 100 50 -200 300 40 -200",        // a target's point missing
      "(LOS) 2 0 10 5 100 50 -200 300 40 -200 400 30",  // a point cut short
      "(LOS) 2 0 10 5 100 50 -200 300 40 -200 400 30 -250 1",  // a visibility value missing
      "(LOS) 1 x 10 5 100 50 -200 300 40 -200 1",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    CLineOfSight sight;
    EXPECT_EQ(sight.Load(CString(record)), 0);
    EXPECT_FALSE(sight.IsValid());
    // The sight is still alive here, so an empty list means the refused load made no set, not that
    // a destructor removed it.
    EXPECT_TRUE(engine.primitives.empty());
  }
}

TEST_F(LineOfSightTest, RecordReadsBackAsWritten) {
  CLineOfSight sight;
  ASSERT_EQ(sight.Load(CString("(LOS) 2 7 10 5 100 50 -200 300 40 -200 400 30 -250 1 0")), 1);
  CLineOfSight again;
  ASSERT_EQ(again.Load(sight.GetStringToSave()), 1);
  EXPECT_EQ(again.m_pPoints, sight.m_pPoints);
  EXPECT_EQ(again.m_pVisible, sight.m_pVisible);
  EXPECT_EQ(again.m_dValue, 7);
}

TEST_F(LineOfSightTest, ShowHidesEveryLineSet) {
  CLineOfSight sight;
  ASSERT_EQ(sight.Load(CString("(LOS) 2 7 10 5 100 50 -200 300 40 -200 400 30 -250 1 0")), 1);
  sight.Show(0);
  for (auto* lines : {sight.m_pVisibleLines.get(), sight.m_pHiddenLines.get(), sight.m_pStems.get()})
    EXPECT_EQ(Of(lines)->shown, 0);
  EXPECT_EQ(sight.m_bShown, 0);
}

// Placing the observer under the mouse: it stands on the picked point,
// raised by its height, and a miss leaves it where it was and answers 0.
TEST_F(LineOfSightTest, PlacingUnderTheMouseTakesThePickedPointOrAnswersAMiss) {
  FakeViewServices view;
  CLineOfSight sight;
  ASSERT_EQ(sight.Load(CString("(LOS) 1 0 10 5 100 50 -200 300 40 -200 1")), 1);
  int askedX = 0, askedY = 0;
  view.pick = [&](int x, int y, double* point, int*, void**) {
    askedX = x;
    askedY = y;
    point[0] = 7;
    point[1] = 30;
    point[2] = 9;
    return true;
  };
  // x in the low, y in the high 16 bits, each signed.
  EXPECT_EQ(sight.PreCreateScreen2Terrain(static_cast<int>((0xFFFEu << 16) | 12u)), 1);
  EXPECT_EQ(askedX, 12);
  // The high half 0xFFFE is -2 as a signed 16-bit number; read unsigned it would be 65534.
  EXPECT_EQ(askedY, -2);
  EXPECT_EQ(sight.m_dX, 7);
  // The picked point is ordered x, height, y, so the object's y comes from the third value.
  EXPECT_EQ(sight.m_dY, 9);
  EXPECT_EQ(sight.GetHeightType(), CMoveable2::kHeightAbsolute);
  EXPECT_EQ(sight.m_dAbsHeight, 30 + 10);

  view.pick = nullptr;
  EXPECT_EQ(sight.PreCreateScreen2Terrain(5), 0);
  EXPECT_EQ(sight.m_dX, 7);
  // Still the 30 + 10 of the earlier hit: the miss must not touch the height either.
  EXPECT_EQ(sight.m_dAbsHeight, 40);
}

}  // namespace
}  // namespace orvtest
