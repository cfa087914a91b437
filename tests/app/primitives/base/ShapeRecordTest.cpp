// The common part of a shape record: the leading items with their version
// rules, the options and their fallbacks, records that cannot be read
// (dropped by the store, which reads on), and records written and read
// back.
#include <gtest/gtest.h>

#include <string>

#include "app/base/project/OVProfile.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "tests/app/primitives/base/ShapeFixture.h"

namespace {

using orvtest::CTestShape;

// The application as the record sees it: loading or not, with a file
// version.
class LoadingApp : public orvtest::FakeAppServices {
 public:
  // The table test sets this for each row: kCurrent or kOlder, or an empty text when the row is
  // not loading a project.
  CString GetFlyFileVersion() override { return version; }
  CString version;
};

// The images a.png, b.png and c.png are added to the store in this order because records name a
// texture by its place in the list, counted from 0: index 1 gives b.png, 2 gives c.png, and 7 is
// out of range and gives no name.
class ShapeRecordTest : public orvtest::ShapeTest {
 protected:
  void SetUp() override {
    orvtest::ShapeTest::SetUp();
    InstallObjectStore(&army);
    for (const char* image : {"a.png", "b.png", "c.png"}) army.AddImage(CString(image));
  }
  // The store is emptied while it is still installed, then uninstalled, since army is a member of
  // the fixture and the installed pointer would outlive it. The base class is torn down last, in
  // the reverse of SetUp.
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    orvtest::ShapeTest::TearDown();
  }
  LoadingApp loading;
  CArmy2 army;
};

// The two versions stand on either side of a rule change. Height type 3 stays 3 in a current
// project and becomes 2 in an older one; an older contour map reads fill 0 as 1.0 and 0.3 as 0.5.
constexpr const char* kCurrent = "4.06.000";
constexpr const char* kOlder = "4.05.000";

// Each row is loaded into a fresh shape and all its fields are compared, also those the record
// does not mention, so the rows pin the defaults as well: outline opacity 1.0, line style
// 0xFFFFFFFF, no texture.
TEST_F(ShapeRecordTest, RecordsGiveTheirAppearance) {
  struct tRow {
    const char* name;
    const char* version;  // null: not loading a project
    int kind;
    const char* record;
    // What Load returns. A failure in the common items leaves the shape as it was constructed, as
    // in "0 2 0 x", where the fill code 2 never arrives; a failure in the later (SHW) part comes
    // after the common items were stored.
    int answer;
    // The record's second item is a code as well as a fraction: 2 stands for half filled and reads
    // as 0.5, while 0.25 reads as itself.
    double fillOpacity;
    // Colours hold red in the low byte, then green, then blue, with each component taken modulo
    // 256. The components 256 257 -1 become 0, 1 and 255, which gives 0xFF0100.
    unsigned long lineColor, fillColor;
    int heightType;
    double lineWidth;
    unsigned long backColor;
    // In percent, read from the top byte of the second (LW) number, whose lower three bytes are
    // the back colour. -16777216 is 0xFF000000, so the byte 255 gives 100 and the colour is 0.
    int backOpacity;
    double outlineOpacity;
    const char* texture;
    // Written in the record as a signed number: -1431655766 has the bits of 0xAAAAAAAA.
    unsigned long lineStyle;
    double order;
  };
  const tRow rows[] = {
      {"polyline common items, no options", kCurrent, 0, "0 2 0 255 0 100 100 100 0 (SHW) 1", 1, 0.5, 0x00FF00,
       0x646464, 0, 0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
      {"height type 7 in a current project", kCurrent, 0, "0 0 0 0 0 0 0 0 7", 1, 0, 0, 0, 0, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"height type 3 in a current project", kCurrent, 0, "0 0 0 0 0 0 0 0 3", 1, 0, 0, 0, 3, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"height type 3 in an older project", kOlder, 0, "0 0 0 0 0 0 0 0 3", 1, 0, 0, 0, 2, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"height type 0 in an older project", kOlder, 0, "0 0 0 0 0 0 0 0 0", 1, 0, 0, 0, 0, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"older contour map without fill", kOlder, 9, "9 0 0 0 0 0 0 0 0", 1, 1.0, 0, 0, 0, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"older contour map with fill 0.3", kOlder, 9, "9 0.3 0 0 0 0 0 0 0", 1, 0.5, 0, 0, 0, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"colour components wrap at 256", kCurrent, 0, "0 0.25 256 257 -1 1 2 3 1", 1, 0.25, 0xFF0100, 0x030201, 1,
       0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
      {"LW 1.5 with opacity 255 in the top byte", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (LW) 1.5 -16777216", 1, 0, 0, 0,
       0, 1.5, 0, 100, 1.0, "", 0xFFFFFFFF, 0},
      {"Texture index out of range", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (Texture) 7 0 1 1 0", 1, 0, 0, 0, 0, 0, 0, 0,
       1.0, "", 0xFFFFFFFF, 0},
      {"Texture index in range", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (Texture) 1 0 1 1 0", 1, 0, 0, 0, 0, 0, 0, 0, 1.0,
       "b.png", 0xFFFFFFFF, 0},
      {"TxrSrc, then Texture wins", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (TxrSrc) <{>x.png<}> 0 1 1 0 (Texture) 2 0 1 1 0",
       1, 0, 0, 0, 0, 0, 0, 0, 1.0, "c.png", 0xFFFFFFFF, 0},
      {"unreadable Texture empties the name", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (TxrSrc) <{>x.png<}> 0 (Texture) 0 z",
       1, 0, 0, 0, 0, 0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
      {"Opc 3.5 is not clamped", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (Opc) 3.5 1", 1, 0, 0, 0, 0, 0, 0, 0, 3.5, "",
       0xFFFFFFFF, 0},
      {"unreadable Opc", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (Opc) x", 1, 0, 0, 0, 0, 0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
      {"LS and Order", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (Order) 4.5 (LS) -1431655766", 1, 0, 0, 0, 0, 0, 0, 0, 1.0,
       "", 0xAAAAAAAA, 4.5},
      {"unreadable Order resets the line width group", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (LW) 2 255 (Order) x", 1, 0,
       0, 0, 0, 0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
      {"unreadable common items", kCurrent, 0, "0 2 0 x", 0, 0.0, 0x00FF00, 0x646464, 2, 0, 0, 0, 1.0, "",
       0xFFFFFFFF, 0},
      {"a word for SHW", kCurrent, 0, "0 0 0 0 0 0 0 0 0 (SHW) yes", 0, 0, 0, 0, 0, 0, 0, 0, 1.0, "", 0xFFFFFFFF, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    loading.version = row.version ? row.version : "";
    loading.loading = row.version != nullptr;
    CTestShape shape;
    // The kind has to be set before Load, because the fill rules differ for kind 9, the contour
    // map, and the constructor leaves 0.
    shape.m_nKind = row.kind;
    EXPECT_EQ(shape.Load(CString(row.record)), row.answer);
    EXPECT_EQ(shape.m_FillOpacity, row.fillOpacity);
    EXPECT_EQ(shape.m_LineColor, row.lineColor);
    EXPECT_EQ(shape.m_FillColor, row.fillColor);
    EXPECT_EQ(shape.m_nHeightType, row.heightType);
    EXPECT_EQ(shape.m_LineWidth, row.lineWidth);
    EXPECT_EQ(shape.m_LineBackColor, row.backColor);
    EXPECT_EQ(shape.m_LineBackColorOpacity, row.backOpacity);
    EXPECT_EQ(shape.m_OutlineOpacity, row.outlineOpacity);
    EXPECT_EQ(std::string(shape.m_TextureFileName), row.texture);
    EXPECT_EQ(shape.m_LineStyle, row.lineStyle);
    EXPECT_EQ(shape.m_Order, row.order);
  }
}

// The first record fails in the common items, the second in the moveable part behind them, so both
// ways for Load to answer 0 are covered. The third must load although two before it were dropped.
TEST_F(ShapeRecordTest, AnUnreadableRecordIsDroppedAndTheNextOneLoads) {
  // All three records begin with kind 0, so the creator registered here makes the shape for them,
  // and it is the shape's own Load that refuses the first two.
  RegisterShapeCreator(1000, 0, [](int treeKind) -> CMoveable2* { return new CTestShape(treeKind); });
  const std::string text =
      "[2D_PRIMITIVES]\n0 = 0 2 0 x\n1 = 0 0 0 0 0 0 0 0 0 (SHW) yes\n2 = 0 0.75 1 2 3 4 5 6 0 (SHW) 1\n";
  COVProfile profile;
  ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
  EXPECT_EQ(army.LoadPrimitiveObjects(profile), 1);
  ASSERT_EQ(army.GetCount(), 1);
  // Objects are counted from 1 in the store, so this is the one survivor and not the second
  // object.
  auto* shape = dynamic_cast<CTestShape*>(army.GetObject(1));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->m_FillOpacity, 0.75);
  EXPECT_EQ(shape->m_FillColor, 0x060504u);
  EXPECT_TRUE(shape->IsValid()) << "drawn once it joined the store";
}

// Fields are set to values that differ from the defaults, written, and read into a second shape,
// so a field lost on the way shows up. The colours have three different bytes, which also reveals
// swapped components.
TEST_F(ShapeRecordTest, WrittenRecordsReadBackToTheSameAppearance) {
  struct tRow {
    const char* name;
    int kind;
    double fillOpacity;
    int backOpacity, wantBackOpacity;
    const char* texture;
    unsigned long lineStyle;
    int spline;
  } rows[] = {
      {"half filled, back opacity 50 reads as 50", 0, 0.5, 50, 50, "", 0xFFFFFFFF, 0},
      {"contour map keeps 0.5", 9, 0.5, 100, 100, "b.png", 0xC3C3C3C3, 1},
      {"a new texture joins the image list", 0, 0.3, 0, 0, "new.png", 0xFF0000FF, 1},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CTestShape written;
    written.m_nKind = row.kind;
    written.m_FillOpacity = row.fillOpacity;
    written.m_LineColor = 0x123456;
    written.m_FillColor = 0xABCDEF;
    written.m_nHeightType = 3;
    written.m_LineWidth = 2.25;
    written.m_LineBackColor = 0x0A0B0C;
    written.m_LineBackColorOpacity = row.backOpacity;
    written.m_OutlineOpacity = 0.75;
    written.m_TextureFileName = row.texture;
    written.m_TilingMethod = 1;
    written.m_TextureScaleX = 2;
    written.m_TextureScaleY = 3;
    written.m_TextureRotate = 45;
    written.m_LineStyle = row.lineStyle;
    written.m_Order = 6;
    written.m_bLineSpline = row.spline;
    const CString record = written.GetStringToSave();
    const std::string text(record);
    // Half filled is written as the code 2, the counterpart of the reading rule, but a contour map
    // (kind 9) is left out of this check. Searching backwards from position 0 tests that the text
    // starts with the pattern.
    if (row.kind != 9 && row.fillOpacity == 0.5) {
      EXPECT_EQ(text.rfind("0 2.000000 ", 0), 0u) << text;
    }
    // 50 percent of 255 is 127.5, written as 128. With the colour below it the number is
    // 0x800A0B0C, which is -2146825460 as a signed value.
    if (row.backOpacity == 50) {
      EXPECT_NE(text.find("(LW) 2.250000 -2146825460 "), std::string::npos) << "128 in the top byte: " << text;
    }
    CTestShape read;
    read.m_nKind = row.kind;
    ASSERT_EQ(read.Load(record), 1) << text;
    EXPECT_EQ(read.m_FillOpacity, row.fillOpacity);
    EXPECT_EQ(read.m_LineColor, written.m_LineColor);
    EXPECT_EQ(read.m_FillColor, written.m_FillColor);
    EXPECT_EQ(read.m_nHeightType, 3);
    EXPECT_EQ(read.m_LineWidth, 2.25);
    EXPECT_EQ(read.m_LineBackColor, 0x0A0B0Cu);
    EXPECT_EQ(read.m_LineBackColorOpacity, row.wantBackOpacity);
    EXPECT_EQ(read.m_OutlineOpacity, 0.75);
    EXPECT_EQ(std::string(read.m_TextureFileName), row.texture);
    // The tiling, scales and rotation are compared when there is a texture name; the first row has
    // none.
    if (*row.texture) {
      EXPECT_EQ(read.m_TilingMethod, 1);
      EXPECT_EQ(read.m_TextureScaleX, 2);
      EXPECT_EQ(read.m_TextureScaleY, 3);
      EXPECT_EQ(read.m_TextureRotate, 45);
    }
    EXPECT_EQ(read.m_LineStyle, row.lineStyle);
    EXPECT_EQ(read.m_Order, 6);
    EXPECT_EQ(read.m_bLineSpline, row.spline);
  }
}

}  // namespace

namespace {

// The line back colour's opacity is kept in whole percent: every percent
// written and read again is itself, so saving a project never wears it
// down; and the byte of a foreign record settles after its first reading.
TEST_F(ShapeRecordTest, BackOpacityOfEveryPercentSurvivesWritingAndReading) {
  // One percent is 2.55 steps of the stored byte, so no two percents share a byte and rounding can
  // bring each one back: 50 is written as 128, which reads as 50.2 and rounds to 50.
  for (int percent = 0; percent <= 100; ++percent) {
    SCOPED_TRACE(percent);
    CTestShape written;
    written.m_nKind = 0;
    written.m_LineBackColorOpacity = percent;
    CTestShape read;
    read.m_nKind = 0;
    ASSERT_EQ(read.Load(written.GetStringToSave()), 1);
    EXPECT_EQ(read.m_LineBackColorOpacity, percent);
    // From the first reading on, the record reads and writes back the same.
    CTestShape again;
    again.m_nKind = 0;
    ASSERT_EQ(again.Load(read.GetStringToSave()), 1);
    EXPECT_EQ(std::string(again.GetStringToSave()), std::string(read.GetStringToSave()));
  }
}

}  // namespace
