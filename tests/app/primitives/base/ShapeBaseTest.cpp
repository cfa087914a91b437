// The shape base over a recording table of engine entries: what the
// appearance setters store and hand the bridge, the draw's texture rule,
// setters before the first draw, the height type round trip, the
// ignore-terrain-depth marker, the line-style table, the spline parameter
// and a ground-encoded height given to SetPosition.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/primitives/base/ShapeFixture.h"

namespace {

using orvtest::CTestShape;
using orvtest::Handle;

using ShapeBaseTest = orvtest::ShapeTest;

// Each row acts on its own shape and then checks both the shape's fields and the calls recorded by
// the fixture. With drawnFirst the shape already has its bridge, so the setters reach the engine
// entries at once; without it they can only store.
TEST_F(ShapeBaseTest, Appearance) {
  // This is 255 / 256, so a full 0xFF colour channel is expected to arrive as 0.99609375 and not
  // as 1.
  const double white = 0.99609375;
  struct tRow {
    const char* name;
    bool drawnFirst;
    std::function<void(CTestShape&)> act;
    std::function<void(CTestShape&, orvtest::ShapeTest&)> check;
  };
  const tRow rows[] = {
      {"fill opacity 2.0 stands for a half", false, [](CTestShape& s) { s.SetFillOpacity(2.0, 0); },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_FillOpacity, 0.5); }},
      {"fill opacity 50 percent", false, [](CTestShape& s) { s.SetFillOpacity(50, 1); },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_FillOpacity, 0.5); }},
      {"negative fill opacity switches the fill off", true,
       [](CTestShape& s) {
         // The half opacity comes first so that there is a fill to switch off. The negative value
         // is then stored as 0, not as -1, and the last fill mode sent is 0.
         s.SetFillOpacity(0.5, 0);
         s.SetFillOpacity(-1, 0);
       },
       [](CTestShape& s, orvtest::ShapeTest& t) {
         EXPECT_EQ(s.m_FillOpacity, 0);
         EXPECT_EQ(t.Tail("PrimitiveSetFillMode", 1), std::vector<double>{0});
       }},
      {"outline opacity 150 percent", false, [](CTestShape& s) { s.SetOutlineOpacity(150, 1); },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_OutlineOpacity, 1.0); }},
      {"outline opacity 150 is clamped", false, [](CTestShape& s) { s.SetOutlineOpacity(150, 0); },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_OutlineOpacity, 1.0); }},
      {"white reaches the bridge below one", true,
       [](CTestShape& s) {
         // The opacity is set before the colour, and the last colour call must still carry it: the
         // four arguments checked are the three channels followed by the opacity, 0.25 for the
         // outline and 0.5 for the fill.
         s.SetOutlineOpacity(0.25, 0);
         s.SetOutlineColor(0xFFFFFF);
         s.SetFillOpacity(0.5, 0);
         s.SetFillColor(0xFFFFFF);
       },
       [=](CTestShape&, orvtest::ShapeTest& t) {
         EXPECT_EQ(t.Tail("PrimitiveSetOutlineColor", 4), (std::vector<double>{white, white, white, 0.25}));
         EXPECT_EQ(t.Tail("PrimitiveSetFillColor", 4), (std::vector<double>{white, white, white, 0.5}));
       }},
      {"a texture fills an unfilled shape", false, [](CTestShape& s) { s.SetTextureFileName(CString("grass.png")); },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_FillOpacity, 1.0); }},
      {"a text texture is not applied as an image", true,
       [](CTestShape& s) { s.SetTextureFileName(CString("&&Hello")); },
       [](CTestShape&, orvtest::ShapeTest& t) { EXPECT_EQ(t.entries.Count("PrimitiveSetTexture"), 0); }},
      {"a name with && inside is an image", true, [](CTestShape& s) { s.SetTextureFileName(CString("a&&b.png")); },
       [](CTestShape&, orvtest::ShapeTest& t) {
         ASSERT_EQ(t.entries.Count("PrimitiveSetTexture"), 1);
         // Searching backwards from position 0 can match only at the very start, so this is a
         // prefix test that tolerates text after the name.
         EXPECT_EQ(t.Last("PrimitiveSetTexture").texts.at(0).rfind("a&&b.png", 0), 0u);
       }},
      {"before the first draw setters only store", false,
       [](CTestShape& s) {
         s.SetGroundObject(1);
         s.SetLineStyle(0xAAAAAAAA);
         s.Show(0);
       },
       [](CTestShape& s, orvtest::ShapeTest& t) {
         EXPECT_FALSE(s.IsValid());
         EXPECT_EQ(s.m_bGroundObject, 1);
         EXPECT_EQ(s.m_LineStyle, 0xAAAAAAAAu);
         EXPECT_EQ(s.m_bShown, 1) << "Show does nothing without a bridge";
         EXPECT_TRUE(t.entries.calls.empty());
         // The next draw applies them.
         s.Draw();
         EXPECT_EQ(t.Tail("PrimitiveSetLinePattern", 1), std::vector<double>{double(0xAAAAAAAAu)});
         EXPECT_EQ(t.Tail("D3DSetObjectParams", 1), std::vector<double>{0});  // the last: parameter 2 off
         // The first call ends in 1 and the last in 0, so the draw makes at least two calls to
         // this entry and their order matters here.
         EXPECT_EQ(t.entries.Calls("D3DSetObjectParams").at(0).args.back(), 1);
       }},
      {"height type 2 and back restores the relative height", false,
       [](CTestShape& s) {
         // The 35 given under type 0 has to survive the stay in type 2. There the height reads 0,
         // and the 99 passed must not replace the remembered value, so going back to type 0 brings
         // 35 again.
         s.SetHeightType(0, 0, 0);
         s.SetPosition(1, 2, 35, 0, 0, 0);
         s.SetHeightType(2, 0, 0);
         EXPECT_EQ(s.m_dHeight, 0);
         s.SetPosition(1, 2, 99, 0, 0, 0);
         EXPECT_EQ(s.m_dHeight, 0) << "on the terrain the height passed is ignored";
         s.SetHeightType(0, 0, 0);
       },
       [](CTestShape& s, orvtest::ShapeTest&) { EXPECT_EQ(s.m_dHeight, 35); }},
      {"a ground-encoded height is placed", true,
       [](CTestShape& s) {
         s.SetHeightType(0, 0, 0);
         s.SetPosition(10, 20, -8000010, 0, 0, 0);
       },
       [](CTestShape& s, orvtest::ShapeTest& t) {
         // The shape keeps -8000010 + 8000000 = -10, while the bridge gets the encoded number
         // unchanged. The entry takes the height between x and y, hence 10, -8000010, 20.
         EXPECT_EQ(s.m_dHeight, -10);
         EXPECT_EQ(t.Tail("PrimitiveSetPosition", 3), (std::vector<double>{10, -8000010, 20}));
       }},
      {"drawn on the terrain unless the flag says otherwise", true, [](CTestShape& s) { s.Draw(); },
       [](CTestShape&, orvtest::ShapeTest& t) { EXPECT_EQ(t.Tail("PrimitiveSetDrawingMode", 1), std::vector<double>{1}); }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The recording table lives for the whole test, so calls left by the previous row would
    // otherwise be counted in this one.
    entries.calls.clear();
    CTestShape shape;
    if (row.drawnFirst) {
      shape.Draw();
      // Drops the calls of the preparing draw, so that counts such as 0 or 1 texture calls refer
      // to the row's action alone.
      entries.calls.clear();
    }
    row.act(shape);
    row.check(shape, *this);
  }
}

TEST_F(ShapeBaseTest, TheIgnoreTerrainDepthMarkerSetsAndClearsParameterTwo) {
  // Both spellings of the marker must be recognised.
  for (const char* marker : {"IgnorTerrainZBuffer", "IgnoreTerrainZBuffer"}) {
    SCOPED_TRACE(marker);
    entries.calls.clear();
    const CString data = CString("<OBJECTPARAM>") + marker + "</OBJECTPARAM>";
    // Without a bridge only the flag is set; the draw passes it on.
    CTestShape early;
    early.SetClientData(data, CString());
    EXPECT_EQ(early.m_bIgnoreTerrainDepth, 1);
    EXPECT_EQ(entries.Count("D3DSetObjectParams"), 0);
    early.Draw();
    EXPECT_EQ(Tail("D3DSetObjectParams", 1), std::vector<double>{2});
    entries.calls.clear();
    CTestShape drawn;
    drawn.Draw();
    entries.calls.clear();
    drawn.SetClientData(data, CString());
    EXPECT_EQ(Tail("D3DSetObjectParams", 1), std::vector<double>{2});
    drawn.SetClientData(CString("<OBJECTPARAM>Other</OBJECTPARAM>"), CString());
    EXPECT_EQ(drawn.m_bIgnoreTerrainDepth, 0);
    EXPECT_EQ(Tail("D3DSetObjectParams", 1), std::vector<double>{0});
    // One call for setting and one for clearing, counted since the list was emptied after the
    // draw; a redundant call would fail here.
    EXPECT_EQ(entries.Count("D3DSetObjectParams"), 2);
  }
}

TEST_F(ShapeBaseTest, LineStyleTable) {
  // With toIndex 0 the index is the input and the pattern the result; with 1 it is the other way
  // round. The input keeps its value even when it is outside the table, as with 9 and -1.
  struct tRow {
    int toIndex, index;
    unsigned long pattern;
    int wantIndex;
    unsigned long wantPattern;
  } rows[] = {
      {0, 9, 0, 9, 0xFFFFFFFF},           // beyond the table: solid
      {0, 0, 0, 0, 0xFFFFFFFF},           // index 0: solid
      {0, 3, 0, 3, 0xF00FF00F},           // from the table
      {0, -1, 0, -1, 0xFFFFFFFF},         // below the table: solid
      {1, 7, 0x12345678, 0, 0x12345678},  // an unknown pattern: index 0
      {1, 0, 0xFF0C30FF, 8, 0xFF0C30FF},  // a known one
  };
  for (const tRow& row : rows) {
    // The helper writes its result into these arguments, so it works on copies and the row stays
    // unchanged.
    int index = row.index;
    unsigned long pattern = row.pattern;
    CPrimitive2::ConvertLineStyleHelper(row.toIndex, index, pattern);
    EXPECT_EQ(index, row.wantIndex) << row.index;
    EXPECT_EQ(pattern, row.wantPattern) << row.index;
  }
  CTestShape shape;
  shape.m_LineStyle = 0x99999999;
  // The member form reads the shape's own pattern and stores the index found, here 5.
  shape.ConvertLineStyleHelper(1);
  EXPECT_EQ(shape.m_nLineStyleIndex, 5);
}

TEST_F(ShapeBaseTest, TheSplineParameterTakesTheVariantsNumber) {
  // Fills the variant through its 64-bit member, so one helper can build a value of any type from
  // raw bits.
  auto variant = [](VARTYPE vt, long long bits) {
    VARIANT v{};
    v.vt = vt;
    v.llVal = bits;
    return v;
  };
  long long realBits = 0;
  const double real = 2.6;
  // Copies the bit pattern of 2.6; a plain conversion to an integer would store 2 instead.
  std::memcpy(&realBits, &real, sizeof real);
  struct tRow {
    const char* name;
    VARIANT value;
    int want;
  } rows[] = {
      {"a 32-bit integer", variant(3, 1), 1},
      {"a real, rounded", variant(5, realBits), 3},
      {"a boolean true", variant(11, 0xFFFF), -1},
      {"empty", variant(0, 7), 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CTestShape shape;
    shape.SetParam(CPrimitive2::kParamLineSpline, row.value);
    EXPECT_EQ(shape.m_bLineSpline, row.want);
    EXPECT_EQ(shape.draws, 1) << "the shape is drawn again";
    VARIANT out{};
    shape.GetParam(CPrimitive2::kParamLineSpline, &out);
    // The answer is a 32-bit integer whatever type was set. The comparison covers the 64-bit
    // member, so the -1 of the boolean row must come back sign-extended.
    EXPECT_EQ(out.vt, 3);
    EXPECT_EQ(out.llVal, row.want);
  }
}

TEST_F(ShapeBaseTest, DetachingHandsTheInstanceBackAndDropsTheBridge) {
  CTestShape shape;
  EXPECT_EQ(shape.DetachLomixObject(), nullptr);
  shape.Draw();
  ASSERT_TRUE(shape.IsValid());
  // Handle 1 is what the fixture answers for PrimitiveAddVector, so the draw created a plain
  // vector and detaching returns that same instance to the caller.
  EXPECT_EQ(shape.DetachLomixObject(), Handle(1));
  EXPECT_FALSE(shape.IsValid());
  EXPECT_EQ(entries.Count("PrimitiveRemove"), 0) << "a detached instance stays in the engine";
}

}  // namespace
