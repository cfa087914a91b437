// The rectangle and the square on a flat metric database: the outline of
// the current and of the older corner form, the square's anchoring, the
// dimension masks, the text rectangle's outline, records written and read
// back, and the scripting creator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/rect/RectShapeServices.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/primitives/base/ShapeFixture.h"

namespace {

class RectTest : public orvtest::ShapeTest {
 protected:
  void SetUp() override {
    orvtest::ShapeTest::SetUp();
    ResetIndexedNamesForTests();
    _MPTGEOCOORD coords{};
    std::strcpy(coords.units, "Meters");
    coords.x1 = -1e7;
    coords.x2 = 1e7;
    coords.y1 = 1e7;
    coords.y2 = -1e7;
    GeoDatabaseOpened(&coords);
    std::strcpy(view.extent.units, coords.units);
    view.extent.x1 = coords.x1;
    view.extent.x2 = coords.x2;
    view.extent.y1 = coords.y1;
    view.extent.y2 = coords.y2;
    InstallObjectStore(&army);
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    orvtest::ShapeTest::TearDown();
  }
  static std::vector<double> Outline(CPrimitive2Rect& rect) {
    double v[12];
    rect.CalcBasePoints(v);
    return std::vector<double>(v, v + 12);
  }
  static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "coordinate " << i;
  }
  CArmy2 army;
};

// The common part of a kind-2 record: no fill, black, height type 0.
std::string Common(int kind) { return std::to_string(kind) + " 0 0 0 0 0 0 0 0 "; }

TEST_F(RectTest, OutlinesOfTheCurrentAndTheCornerForm) {
  struct tRow {
    const char* name;
    std::string record;
    double x, z, length, width;
    std::vector<double> vertices;
  } rows[] = {
      {"width 10, length 4, yawed 30: the yaw is left to the engine",
       Common(2) + "0 0 0 0 0 0 (Ang) 30 (XZ) 100 200 (LnWd) 4 10 ", 100, 200, 4, 10,
       {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2}},
      {"corners (0, 0) and (4, 3) without length and width", Common(2) + "0 0 4 3 0 0 (Ang) 0 ", 2, 1.5, 3, 4,
       {-2, 0, -1.5, -2, 0, 1.5, 2, 0, 1.5, 2, 0, -1.5}},
  };
  for (tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    ASSERT_EQ(rect.Load(CString(row.record.c_str())), 1);
    const std::vector<double> outline = Outline(rect);
    EXPECT_NEAR(rect.m_dX, row.x, 1e-9);
    EXPECT_NEAR(rect.m_dY, row.z, 1e-9);
    EXPECT_NEAR(rect.m_dLength, row.length, 1e-9);
    EXPECT_NEAR(rect.m_dWidth, row.width, 1e-9);
    EXPECT_EQ(rect.m_bCornerForm, 0) << "the corner form is converted once";
    ExpectNear(outline, row.vertices, 1e-9);
  }
}

TEST_F(RectTest, TheCornerAngleStandsForTheYawOnlyWithoutAnAngPart) {
  CPrimitive2Rect with, without;
  with.SetRedraw(0);
  without.SetRedraw(0);
  ASSERT_EQ(with.Load(CString((Common(2) + "0 0 4 3 25 0 (Ang) 10 (LnWd) 3 4 ").c_str())), 1);
  ASSERT_EQ(without.Load(CString((Common(2) + "0 0 4 3 25 0 (LnWd) 3 4 ").c_str())), 1);
  EXPECT_EQ(with.m_dYaw, 10);
  EXPECT_EQ(with.m_dCornerAngle, 0);
  EXPECT_EQ(without.m_dYaw, 25);
  EXPECT_EQ(without.m_dCornerAngle, 25);
}

TEST_F(RectTest, SquareIsTheLongerSideAnchoredAtTheThirdVertex) {
  struct tRow {
    const char* name;
    double width, length, cornerAngle;
    std::vector<double> vertices;
  } rows[] = {
      {"side 2, corner angle 0", 2, 2, 0, {-1, 0, 3, 1, 0, 3, 1, 0, 1, -1, 0, 1}},
      {"side 2, corner angle 90", 2, 2, 90, {3, 0, -1, 1, 0, -1, 1, 0, 1, 3, 0, 1}},
      {"width 4 and length 2 give side 4", 4, 2, 0, {-2, 0, 5, 2, 0, 5, 2, 0, 1, -2, 0, 1}},
  };
  for (tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Square square;
    square.SetRedraw(0);
    square.m_dWidth = row.width;
    square.m_dLength = row.length;
    square.m_dCornerAngle = row.cornerAngle;
    // The degree constant of the corner form is a little short of pi / 180.
    ExpectNear(Outline(square), row.vertices, 1e-4);
  }
}

TEST_F(RectTest, SetDimensionsChangesOnlyTheMaskedSides) {
  struct tRow {
    unsigned long flags;
    double width, length;
  } rows[] = {{1, 7, 4}, {2, 10, 9}, {3, 7, 9}, {4, 10, 4}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.flags);
    CPrimitive2Rect rect;
    rect.m_dWidth = 10;
    rect.m_dLength = 4;
    unsigned long flags = row.flags;
    rect.SetDimensions(7, 9, 5, flags);
    double w = -1, l = -1, h = -1;
    rect.GetDimensions(w, l, h);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(l, row.length);
    EXPECT_EQ(h, 0.0) << "a rectangle has no height";
  }
}

TEST_F(RectTest, TextRectangleReversesTheOutlineAndHidesIt) {
  CPrimitive2Rect rect;
  rect.m_dWidth = 10;
  rect.m_dLength = 4;
  rect.m_TextureFileName = "&&Hello";
  ASSERT_TRUE(rect.Draw());
  const auto polygons = entries.Calls("PrimitiveAddVector");
  ASSERT_FALSE(polygons.empty());
  EXPECT_EQ(rect.m_OutlineOpacity, 0.0);
  double v[12] = {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2};
  rect.RearrangeVerticesForTextRect(v);
  ExpectNear(std::vector<double>(v, v + 12), {5, 0, 2, -5, 0, 2, -5, 0, -2, 5, 0, -2}, 0);
}

TEST_F(RectTest, WrittenRecordsReadBackToTheSameShape) {
  struct tRow {
    const char* name;
    int kind;
    int heightType;
    const char* texture;
  } rows[] = {
      {"rectangle above the terrain", 2, 0, ""},
      {"absolute rectangle", 2, 3, ""},
      {"flat rectangle keeps its relative height", 2, 1, ""},
      {"text rectangle", 2, 0, "&&Hello"},
      {"square", 3, 0, ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<CPrimitive2Rect> written(row.kind == 3 ? new CPrimitive2Square : new CPrimitive2Rect);
    written->SetRedraw(0);
    written->m_nHeightType = row.heightType;
    written->m_TextureFileName = row.texture;
    written->m_dWidth = 200;
    written->m_dLength = 100;
    written->SetPosition(1000, 2000, 25, 30, 0, 0);
    const CString record = written->GetStringToSave();
    std::unique_ptr<CPrimitive2Rect> read(row.kind == 3 ? new CPrimitive2Square : new CPrimitive2Rect);
    read->SetRedraw(0);
    ASSERT_EQ(read->Load(record), 1) << std::string(record);
    EXPECT_EQ(read->m_nKind, row.kind);
    EXPECT_EQ(read->m_nHeightType, row.heightType);
    EXPECT_NEAR(read->m_dX, 1000, 1e-6);
    EXPECT_NEAR(read->m_dY, 2000, 1e-6);
    EXPECT_NEAR(read->m_dYaw, 30, 1e-6);
    EXPECT_NEAR(read->GetHeight(CMoveable2::kHeightOwn, 0), 25, 1e-6);
    EXPECT_EQ(read->m_dWidth, 200);
    EXPECT_EQ(read->m_dLength, 100);
    EXPECT_EQ(std::string(read->m_TextureFileName), row.texture);
    ExpectNear(Outline(*read), Outline(*written), 1e-6);
  }
}

TEST_F(RectTest, ScriptCreatorTakesTheDefaultNameAndRegisters) {
  CPrimitive2Rect* rect = nullptr;
  EXPECT_EQ(CPrimitive2Rect::ComCreateRectangle(10, 20, 5, 200, 100, 0xFF, 0.5, 0xFF00, 0, 0, CString(), &rect), 0);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(std::string(rect->m_strName), "New Rect ##1");
  EXPECT_EQ(rect->m_dWidth, 200);
  EXPECT_EQ(rect->m_dLength, 100);
  EXPECT_EQ(rect->m_dX, 10);
  EXPECT_EQ(rect->m_dY, 20);
  EXPECT_EQ(army.GetCount(), 1);
  EXPECT_TRUE(rect->GetRedraw());
}

}  // namespace

namespace {

TEST_F(RectTest, CompassIsMadeOnceOutOfTheStoreWithItsPictureTurned) {
  CRectShapeServices services;
  InstallShapeServices(&services);
  CMoveable2* compass = army.GetCompass();
  ASSERT_NE(compass, nullptr);
  EXPECT_EQ(army.GetCompass(), compass) << "made once";
  EXPECT_EQ(army.GetCount(), 0) << "not a project object";
  auto* rect = dynamic_cast<CPrimitive2Rect*>(compass);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->m_TextureRotate, -90);
  EXPECT_EQ(rect->m_OutlineOpacity, 0.0);
  EXPECT_EQ(rect->m_dWidth, 128);
  EXPECT_EQ(rect->m_dLength, 128);
  EXPECT_EQ(rect->m_nHeightType, CMoveable2::kHeightAbsolute);
  InstallShapeServices(nullptr);
}

TEST_F(RectTest, SeamSetsTheCornerAngleOfRectanglesOnly) {
  CRectShapeServices services;
  CPrimitive2Square square;
  square.m_dCornerAngle = 40;
  services.SetCornerAngle(&square, 0.0);
  EXPECT_EQ(square.m_dCornerAngle, 0.0);
  orvtest::CTestShape other;
  services.SetCornerAngle(&other, 5.0);  // left alone, no crash
}

}  // namespace
