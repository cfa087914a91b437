// The flat and the 3D arrow on a flat metric database: the five outlines
// against hand-computed vertices, styles and lengths that are ignored, the
// width-to-length rule, records written and read back, the 3D arrow's yaw
// from its end points, and a stored 3D style the outlines do not know.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/arrow/Arrow.h"
#include "tests/app/primitives/base/ShapeFixture.h"
#include "tests/app/primitives/base/ShapeTerrain.h"

namespace {

// The application as a record sees it: loading a project of a version.
class LoadingApp : public orvtest::FakeAppServices {
 public:
  CString GetFlyFileVersion() override { return version; }
  // The default lies past 4.05.000, from which a stored yaw is kept. A test that needs an older
  // project assigns another version before it loads.
  CString version = "5.00.002";
};

class ArrowTest : public orvtest::ShapeTest {
 protected:
  // The base fixture comes first, then the mesh entry point gets its answer and handle, so that a
  // 3D arrow can draw. The army is installed as the object store because the scripting creators
  // put their arrows there.
  void SetUp() override {
    orvtest::ShapeTest::SetUp();
    entries.Answer({"PrimitiveAddIndexedVector"}, 0);
    entries.handles["PrimitiveAddIndexedVector"] = orvtest::Handle(3);
    ResetIndexedNamesForTests();
    orvtest::OpenShapeTerrain(view);
    InstallObjectStore(&army);
  }
  // Undoes SetUp from the inside out: the army is unloaded while it is still the installed store,
  // and the base fixture goes last.
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    orvtest::CloseShapeTerrain();
    orvtest::ShapeTest::TearDown();
  }
  // An arrow 100 m long from (1000, 950) to (1000, 1050): due north.
  static void PointNorth(CPrimitive2Arrow& arrow) {
    // Writes the fields directly, so pivot, heading and length stay as they were until
    // CalcBasePoints derives them. Tests that need those values call Outline next.
    arrow.m_dTailX = 1000, arrow.m_dTailY = 950;
    arrow.m_dHeadX = 1000, arrow.m_dHeadY = 1050;
  }
  // The (x, z) pairs of the outline.
  static std::vector<double> Outline(CPrimitive2Arrow& arrow, int n) {
    // Three doubles per vertex, of which the middle one, the height, is dropped. The buffer always
    // has room for the largest outline, whatever n is; n only limits how many vertices are
    // returned and must not exceed kMaxVertices. Some callers ignore the result and want only the
    // pivot and heading that CalcBasePoints sets.
    double v[3 * CPrimitive2Arrow::kMaxVertices] = {};
    arrow.CalcBasePoints(v);
    std::vector<double> xz;
    for (int i = 0; i < n; ++i) xz.push_back(v[3 * i]), xz.push_back(v[3 * i + 2]);
    return xz;
  }
  static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    // Stops the helper before the loop could read past the shorter list. It ends only this
    // function, not the calling test.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "value " << i;
  }
  LoadingApp loading;
  CArmy2 army;
};

TEST_F(ArrowTest, OutlinesOfTheFiveStyles) {
  // Vertices are relative to the pivot, with the tail at z = -50 and the head at z = 50. In styles
  // 0 to 3 the barbs are 40 m long at 45 degrees: 40 * sin 45 = 28.28 sideways, and 50 - 28.28 =
  // 21.72 along the axis. In style 4 they are 60 m long at 36 degrees: 60 * sin 36 = 35.27 and 50
  // - 60 * cos 36 = 1.46.
  struct tRow {
    int style;
    std::vector<double> xz;
  } rows[] = {
      {0, {0, -50, 0, 50, -28.28, 21.72, 0, 50, 28.28, 21.72}},
      {1, {0, 21.72, 28.28, 21.72, 0, 50, -28.28, 21.72, 0, 21.72, 0, -50}},
      {2, {-10, 21.72, -28.28, 21.72, 0, 50, 28.28, 21.72, 10, 21.72, 10, -50, -10, -50, -10, 21.72, 10, 21.72}},
      {3, {0, -50, -10, -50, -10, 21.72, -28.28, 21.72, 0, 50, 28.28, 21.72, 10, 21.72, 10, -50}},
      {4, {0, -50, -15, -65, -3, 21.72, -35.27, 1.46, 0, 50, 35.27, 1.46, 3, 21.72, 15, -65}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.style);
    CPrimitive2Arrow arrow;
    arrow.SetRedraw(0);
    arrow.SetStyle(row.style);
    PointNorth(arrow);
    // The table's entry is used as the vertex count, so this also pins it: the rows hold 5, 6, 9,
    // 8 and 8 pairs, and another count fails the size check in ExpectNear.
    ExpectNear(Outline(arrow, CPrimitive2Arrow::nNumSegmentsInStyle[row.style]), row.xz, 0.01);
    // CalcBasePoints has set these from the end points: the pivot is their middle, (950 + 1050) /
    // 2 = 1000, and the length their distance.
    EXPECT_NEAR(arrow.m_dX, 1000, 1e-9);
    EXPECT_NEAR(arrow.m_dY, 1000, 1e-9);
    EXPECT_NEAR(arrow.m_dArrowLength, 100, 1e-9);
  }
}

TEST_F(ArrowTest, StylesOutsideTheTableAreIgnored) {
  // The flat arrow ignores a style outside 0 to 4 and keeps the 4 it was constructed with. The 3D
  // arrow offers just two styles, 0 and 1, stored as 3 and 4, so what GetStyle returns is the
  // stored style less 3. A request outside the two is clamped: -5 gives the wide arrow, 7 the
  // tapering one.
  struct tRow {
    const char* name;
    bool solid;
    int asked, stored, offered;
  } rows[] = {
      {"flat 2 is stored", false, 2, 2, 2},       {"flat 7 is ignored", false, 7, 4, 4},
      {"flat -1 is ignored", false, -1, 4, 4},    {"3D 0 is the wide arrow", true, 0, 3, 0},
      {"3D 7 is the tapering arrow", true, 7, 4, 1}, {"3D -5 is the wide arrow", true, -5, 3, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<CPrimitive2Arrow> arrow(row.solid ? new CPrimitive2Arrow3D : new CPrimitive2Arrow);
    arrow->SetRedraw(0);
    arrow->SetStyle(row.asked);
    EXPECT_EQ(arrow->m_nArrowStyle, row.stored);
    EXPECT_EQ(arrow->GetStyle(), row.offered);
  }
}

TEST_F(ArrowTest, DimensionsKeepPivotAndHeading) {
  // The flags choose which arguments count: 1 the width, 2 the length, 4 the extrusion height. The
  // width is 0.55 of the length, so a 100 m arrow is 55 m wide and a width of 110 asks for 110 /
  // 0.55 = 200 m. The extrusion passed is 7 in each row, and shows only where bit 4 is set.
  struct tRow {
    const char* name;
    unsigned long flags;
    double width, length, wantLength, wantObjectHeight;
  } rows[] = {
      {"width 110 makes it 200 m long", 1, 110, 0, 200, 1},
      {"length 30", 2, 0, 30, 30, 1},
      {"a new length of 0 is ignored", 2, 0, 0, 100, 1},
      {"no bit changes nothing", 0, 110, 30, 100, 1},
      {"bit 4 only changes the extrusion", 4, 110, 30, 100, 7},
      {"bits 2 and 4", 6, 0, 30, 30, 7},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Arrow3D arrow;
    arrow.SetRedraw(0);
    PointNorth(arrow);
    Outline(arrow, 8);  // pivot and heading from the end points
    double w = 0, l = 0, h = 0;
    arrow.GetDimensions(w, l, h);
    EXPECT_NEAR(w, 55, 1e-9);
    EXPECT_NEAR(l, 100, 1e-9);
    unsigned long flags = row.flags;
    arrow.SetDimensions(row.width, row.length, 7, flags);
    arrow.GetDimensions(w, l, h);
    EXPECT_NEAR(l, row.wantLength, 1e-6);
    EXPECT_EQ(h, row.wantObjectHeight);
    // A new length moves both ends by the same amount about the middle. At 200 m the head goes to
    // 1100 and the tail to 900; at 30 m they stand at 1015 and 985.
    EXPECT_NEAR((arrow.m_dHeadX + arrow.m_dTailX) / 2, 1000, 1e-6) << "same pivot";
    EXPECT_NEAR((arrow.m_dHeadY + arrow.m_dTailY) / 2, 1000, 1e-6);
    EXPECT_NEAR(arrow.m_dHeadX, 1000, 1e-6) << "still due north";
    EXPECT_GT(arrow.m_dHeadY, arrow.m_dTailY);
  }
}

TEST_F(ArrowTest, WrittenRecordsReadBackToTheSameArrow) {
  // The last column is the height expected after reading. The arrow on the terrain is given 12
  // like the others but comes back with 0.
  struct tRow {
    const char* name;
    bool solid;
    int style, heightType;
    double height;
  } rows[] = {
      {"flat, closed", false, 3, CMoveable2::kHeightFlat, 12},
      {"flat, open, on the terrain (no height)", false, 0, CMoveable2::kHeightOnTerrain, 0},
      {"flat, absolute", false, 4, CMoveable2::kHeightAbsolute, 12},
      {"3D, wide", true, 0, CMoveable2::kHeightAboveTerrain, 12},
      {"3D, tapering, absolute", true, 1, CMoveable2::kHeightAbsolute, 12},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<CPrimitive2Arrow> written(row.solid ? new CPrimitive2Arrow3D : new CPrimitive2Arrow);
    written->SetRedraw(0);
    written->SetStyle(row.style);
    written->m_nHeightType = row.heightType;
    PointNorth(*written);
    Outline(*written, 8);
    // The 3D arrow gets yaw 33 while its end points still run due north. Both must survive the
    // record: the ends at 950 and 1050, and the yaw as it was written.
    written->SetPosition(1000, 1000, 12, row.solid ? 33 : 0, 0, 0);
    if (row.solid) static_cast<CPrimitive2Arrow3D*>(written.get())->m_dObjectHeight = 20;
    const CString record = written->GetStringToSave();
    std::unique_ptr<CPrimitive2Arrow> read(row.solid ? new CPrimitive2Arrow3D : new CPrimitive2Arrow);
    EXPECT_EQ(read->Load(record), 1) << std::string(record);
    // Compared with the written arrow and not with the row, because a 3D arrow stores style 0 as 3
    // and style 1 as 4.
    EXPECT_EQ(read->m_nArrowStyle, written->m_nArrowStyle);
    EXPECT_EQ(read->m_nHeightType, row.heightType);
    EXPECT_NEAR(read->GetHeight(CMoveable2::kHeightOwn, 0), row.height, 1e-6);
    EXPECT_NEAR(read->m_dHeadY, 1050, 1e-6);
    EXPECT_NEAR(read->m_dTailY, 950, 1e-6);
    EXPECT_NEAR(read->m_dYaw, written->m_dYaw, 1e-6);
    if (row.solid) {
      EXPECT_EQ(static_cast<CPrimitive2Arrow3D*>(read.get())->m_dObjectHeight, 20);
    }
    EXPECT_TRUE(read->IsValid()) << "drawn";
  }
}

TEST_F(ArrowTest, FlatArrowWritesItsHeightTypeOneAsZero) {
  CPrimitive2Arrow arrow;
  arrow.SetRedraw(0);
  // After the common fields come the style 3, the end points (0, -50) and (0, 50), and the height
  // 0.
  ASSERT_EQ(arrow.Load(CString("5 0 0 0 0 0 0 0 0 3 0 -50 0 50 0 ")), 1);
  EXPECT_EQ(arrow.m_nHeightType, CMoveable2::kHeightFlat);
  const std::string text(arrow.GetStringToSave());
  // Searching backwards from position 0 can match only at the start, so this tests the record's
  // beginning.
  EXPECT_EQ(text.rfind("5 0.000000 0 0 0 0 0 0 0 ", 0), 0u) << text;
  // Writing the type as zero must not change the arrow itself, which is still flat afterwards.
  EXPECT_EQ(arrow.m_nHeightType, CMoveable2::kHeightFlat);
  // The arrow's part ends with its height, one blank before the next tag.
  const std::string part = "3 0.000000 -50.000000 0.000000 50.000000 0.000000";
  const size_t at = text.find(part);
  ASSERT_NE(at, std::string::npos) << text;
  // Exactly one blank and then the bracket: a second blank would put a blank where the bracket is
  // expected.
  EXPECT_EQ(text.substr(at + part.size(), 2), " (") << text;
}

// The scripting creators keep the height asked for at the head while
// measuring it at the pivot: the view's ground under the head and under the
// middle of the arrow tell the difference; an absolute height stays.
TEST_F(ArrowTest, CreatorsMeasureTheHeightAtThePivotOverTheViewsGround) {
  // A slope in both directions. Under the head at (1000, 1000) it gives 100 + 50 = 150.
  auto ground = [](double x, double y) { return x / 10 + y / 20; };
  // The closure holds its own copy of ground, because the view outlives this test's body and may
  // still ask for heights in TearDown.
  view.ground = [ground](double x, double y, double* h) {
    *h = ground(x, y);
    return true;
  };
  for (int type : {CMoveable2::kHeightAboveTerrain, CMoveable2::kHeightAbsolute}) {
    SCOPED_TRACE(type);
    CPrimitive2Arrow* flat = nullptr;
    // Success is 0, and the new arrow comes back through the last argument. The test does not
    // delete it: it stands in the installed army, which TearDown unloads.
    ASSERT_EQ(CPrimitive2Arrow::ComCreateArrow(1000, 1000, 5, 300, 100, 3, 0xFF, 1, 0xFF, type, 0, CString(), &flat),
              0);
    CPrimitive2Arrow3D* solid = nullptr;
    ASSERT_EQ(CPrimitive2Arrow3D::ComCreate3DArrow(1000, 1000, 5, 300, 100, 4, 20, 0xFF, 1, 0xFF, type, 0, CString(),
                                                   &solid),
              0);
    for (CPrimitive2Arrow* arrow : {flat, static_cast<CPrimitive2Arrow*>(solid)}) {
      ASSERT_NE(arrow, nullptr);
      const double middle = ground((1000 + arrow->m_dTailX) / 2, (1000 + arrow->m_dTailY) / 2);
      // Guards the test itself: on level ground, a height measured at the head and one measured at
      // the pivot would be the same, and the check below would prove nothing.
      ASSERT_GT(std::abs(ground(1000, 1000) - middle), 1) << "the ground slopes under the arrow";
      if (type == CMoveable2::kHeightAbsolute) {
        EXPECT_EQ(arrow->m_dAbsHeight, 5);
      } else {
        // The head's absolute height is kept and measured again from the ground at the middle.
        // With 150 under the head and, say, 147 under the middle, a height of 5 becomes 5 + 150 -
        // 147 = 8.
        EXPECT_NEAR(arrow->m_dHeight, 5 + ground(1000, 1000) - middle, 1e-9);
      }
    }
  }
}

TEST_F(ArrowTest, SolidArrowTakesItsYawFromTheEndPoints) {
  // Creation: head at (1000, 1000), pointing along yaw 300.
  CPrimitive2Arrow3D* created = nullptr;
  ASSERT_EQ(CPrimitive2Arrow3D::ComCreate3DArrow(1000, 1000, 0, 300, 100, 0, 20, 0xFF, 1, 0xFF, 0, 0, CString(),
                                                 &created),
            0);
  ASSERT_NE(created, nullptr);
  EXPECT_NEAR(created->m_dYaw, 300, 1e-6);
  EXPECT_NEAR(created->m_dArrowLength, 100, 1e-6);
  EXPECT_EQ(created->m_dObjectHeight, 20);
  // The creator has put the arrow into the store, and only once.
  EXPECT_EQ(army.GetCount(), 1);

  // A record with yaw 30 keeps it from 4.05.000 on; older projects derive
  // it from the end points (due north).
  CPrimitive2Arrow3D north;
  north.SetRedraw(0);
  PointNorth(north);
  Outline(north, 8);
  // Turns the arrow to 30 but leaves the end points due north, so the record holds two different
  // headings and the yaw read back tells which one was used.
  north.SetPosition(north.m_dX, north.m_dY, 0, 30, 0, 0);
  const CString record = north.GetStringToSave();
  CPrimitive2Arrow3D derivedYaw;
  derivedYaw.SetRedraw(0);
  // Unlike the direct writes in PointNorth, this setter derives the yaw at once. Tail and head x
  // are untouched, so the arrow points north as the record's end points do.
  derivedYaw.SetHeadY(1050);  // the yaw the end points give
  const double dueNorth = derivedYaw.m_dYaw;
  // 4.05.000 is itself the first version that keeps the stored yaw, and 4.04.009 falls below it.
  struct tRow {
    const char* version;
    double yaw;
  } rows[] = {{"4.05.000", 30}, {"5.00.002", 30}, {"4.04.009", dueNorth}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.version);
    // Both must be set before Load, which asks the application for the project's version. The flag
    // is cleared again at the end of the row.
    loading.loading = true;
    loading.version = row.version;
    CPrimitive2Arrow3D read;
    ASSERT_EQ(read.Load(record), 1);
    EXPECT_NEAR(read.m_dYaw, row.yaw, 1e-6);
    loading.loading = false;
  }
}

TEST_F(ArrowTest, UnknownStoredSolidStyleDrawsWithTheConstructedStyle) {
  // Stored style 9: ignored, the arrow keeps style 4 and draws its prism.
  CPrimitive2Arrow3D arrow;
  ASSERT_EQ(arrow.Load(CString("5 0 0 0 0 0 0 0 0 9 0 -50 0 50 0 10 0 0 0 ")), 1);
  EXPECT_EQ(arrow.m_nArrowStyle, 4);
  EXPECT_TRUE(arrow.IsValid());
  // The fake records the calls made to it, so an entry here shows that loading handed a mesh over,
  // not merely that the style was corrected.
  const auto mesh = entries.Calls("PrimitiveAddIndexedVector");
  ASSERT_FALSE(mesh.empty());
  // Room for 16 vertices, of which the loop below reads the first 8, the outline itself.
  double v[48] = {};
  arrow.CalcBasePoints(v);
  // The same numbers as style 4 in OutlinesOfTheFiveStyles, since this record's arrow is also 100
  // m long.
  const std::vector<double> want = {0, -50, -15, -65, -3, 21.72, -35.27, 1.46, 0, 50, 35.27, 1.46, 3, 21.72, 15, -65};
  std::vector<double> got;
  for (int i = 0; i < 8; ++i) got.push_back(v[3 * i]), got.push_back(v[3 * i + 2]);
  ExpectNear(got, want, 0.01);
  // Even a style set on the object directly does not end the process.
  arrow.m_nArrowStyle = 9;
  // Assigning the field goes round the check in SetStyle, so Draw has to cope with a style past
  // the five known ones. It still succeeds, and it leaves style 4 in the field.
  EXPECT_TRUE(arrow.Draw());
  EXPECT_EQ(arrow.m_nArrowStyle, 4);
}

}  // namespace
