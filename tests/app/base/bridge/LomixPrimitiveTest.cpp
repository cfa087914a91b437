// The primitive bridge over a recording table of engine entries: the height
// conventions, the densified lines (with their bound for lengths that are
// not numbers), planar aiming and moving in pivot mode, which failures are
// silent or count as success, what textures hand the engine, the texture
// name cut, and the gradients with their palette documents.
#include "app/base/bridge/LomixPrimitive.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/Palettes.h"
#include "tests/app/base/bridge/LomixObjectBridgeFixture.h"

namespace {

// Checks the primitive bridge from two sides: the geometry it works out itself, and the calls it
// makes to a recording engine. The geometry tests pass plain coordinates as x, height, y and look
// at numbers that the bridge changes in place or returns in a new array. The engine tests set
// answers and handles first and then read the recorded arguments. The last test needs no bridge:
// it parses the palette documents with Expat, whose three handlers share one tParsed.
class LomixPrimitiveTest : public orvtest::ObjectBridgeTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ground-relative height is stored lowered by 8000000, so 10 becomes -7999990, and a bridge of
// the other convention turns that back into 10. A height already in the wanted form stays as it
// is, which makes a second pass harmless. -3999999 still counts as unmarked and is lowered to
// -11999999.
TEST_F(LomixPrimitiveTest, HeightsTakeTheBridgesConvention) {
  struct tRow {
    int groundRelative;
    double in, out;
  } rows[] = {
      {1, 10, -7999990}, {1, -7999990, -7999990}, {0, -7999990, 10}, {0, 10, 10}, {1, -3999999, -11999999},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.in);
    CLomixPrimitiveVectors bridge(nullptr, row.groundRelative, 0, 0);
    double point[3] = {5, row.in, 6};
    // Works in place on the given number of points, and only the middle value of each may change.
    bridge.CustomizeHeight(1, point);
    EXPECT_EQ(point[1], row.out);
    EXPECT_EQ(point[0], 5);
    EXPECT_EQ(point[2], 6);
  }
}

// An open segment gives one point more than it has pieces: 1000 m in six pieces gives 7, and the
// most, 21 pieces, gives 22 however long the segment is. A closed line does not repeat its first
// point, so the triangle with its uncut sides stays at 3. A segment whose length is not finite is
// left in one piece, so the line with the bad middle point keeps its 3 points.
TEST_F(LomixPrimitiveTest, BreakLinesCutsSegmentsIntoBoundedPieces) {
  struct tRow {
    const char* name;
    std::vector<double> points;  // x, height, y
    int closed;
    int count;
  } rows[] = {
      {"1000 m", {0, 0, 0, 0, 0, 1000}, 0, 7},
      {"5000 m: the most pieces", {0, 0, 0, 0, 0, 5000}, 0, 22},
      {"1e12 m", {0, 0, 0, 1e12, 0, 0}, 0, 22},
      {"closed 100 m triangle", {0, 0, 0, 100, 0, 0, 50, 0, 86.6}, 1, 3},
      {"one point", {0, 0, 0}, 0, 0},
      {"a coordinate not a number", {0, 0, 0, kNaN, 0, 0, 0, 0, 100}, 0, 3},
      {"an infinite coordinate", {0, 0, 0, std::numeric_limits<double>::infinity(), 0, 0}, 1, 2},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CLomixPrimitiveVectors bridge(nullptr, 1, 0, 1);
    // Starts at a value that no row expects, so a count that is never written shows up.
    int count = -1;
    double* out = nullptr;
    bridge.BreakLines(int(row.points.size() / 3), row.points.data(), row.closed, &count, &out);
    EXPECT_EQ(count, row.count);
    EXPECT_EQ(out == nullptr, row.count == 0);
    // The array belongs to the caller. It is null when there are no points, which delete[]
    // accepts.
    delete[] out;
  }
}

TEST_F(LomixPrimitiveTest, BreakLinesFollowsTheLineAndKeepsItsEnds) {
  CLomixPrimitiveVectors bridge(nullptr, 1, 0, 1);
  // Two heights with the ground mark, 10 and 30, so the line climbs 20 over 1000.
  const double points[] = {0, -7999990, 0, 0, -7999970, 1000};
  int count = 0;
  double* out = nullptr;
  bridge.BreakLines(2, points, 0, &count, &out);
  // Stops here on a wrong count, since the reads below go up to index 20, the last value of the
  // seventh point.
  ASSERT_EQ(count, 7);
  // The pieces are the 3D length's sixths, moved along the aim.
  const double length = std::hypot(1000.0, 20.0);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(out[3 * i], 0, 1e-9);
    // The step is a sixth of the sloping length, about 1000.2, but is laid out in the plane: point
    // 3 lies at about 500.1, not at 500. Its height is -7999980, half of the climb.
    EXPECT_NEAR(out[3 * i + 2], length * i / 6, 1e-9);
    EXPECT_NEAR(out[3 * i + 1], -7999990 + 20.0 * i / 6, 1e-6) << "the height keeps its ground mark";
  }
  // The last point is compared exactly because it is the given end itself and not the result of a
  // sixth step, which would land at about 1000.2.
  EXPECT_EQ(out[18], 0);
  EXPECT_EQ(out[19], -7999970);
  EXPECT_EQ(out[20], 1000);
  delete[] out;
}

// Heading 0 points along growing y and 90 along growing x, and the opposite x direction comes out
// as -90, not 270. In the third row a move of 50 from x 100 at -90 therefore ends at x 50.
TEST_F(LomixPrimitiveTest, PivotModeAimsAndMovesInThePlane) {
  struct tRow {
    double x1, y1, x2, y2;
    double heading;
    double movedX, movedY;  // after 50 m from the first point
  } rows[] = {
      {0, 0, 0, 100, 0, 0, 50},
      {0, 100, 0, 0, 180, 0, 50},
      {100, 0, 0, 0, -90, 50, 0},
      {0, 0, 100, 0, 90, 50, 0},
  };
  CLomixPrimitiveVectors bridge(nullptr, 0, 0, 1);
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.heading);
    EXPECT_DOUBLE_EQ(bridge.InternalDist(row.x1, row.y1, row.x2, row.y2), 100);
    // A plane distance of 100 and a height difference of 75 give 125.
    EXPECT_DOUBLE_EQ(bridge.InternalDist3(row.x1, 0, row.y1, row.x2, 75, row.y2), 125);
    // Both start at 7, which no row expects, so an output that GeoAim leaves alone is noticed.
    double elevation = 7, heading = 7;
    bridge.GeoAim(row.x1, 0, row.y1, row.x2, 0, row.y2, &elevation, &heading);
    EXPECT_EQ(elevation, 0);
    EXPECT_EQ(heading, row.heading);
    double x = row.x1, h = 0, y = row.y1;
    bridge.GeoMove(&x, &h, &y, elevation, &heading, 0, 0, 0, 50);
    // An exact comparison: the sine of 180 degrees worked out in floating point is not quite 0,
    // and even that tiny remainder would fail here.
    EXPECT_EQ(x, row.movedX);
    EXPECT_EQ(y, row.movedY);
  }
  EXPECT_TRUE(entries.calls.empty()) << "pivot mode asked the engine's geodesy";
}

// Three kinds of refusal are told apart by their code: 20016 from a vector is returned quietly,
// 22003 from a building counts as success, and 20004 is shown. The bridge is not silenced, so an
// empty list of messages is the bridge's own decision.
TEST_F(LomixPrimitiveTest, CreationFailuresAndWarnings) {
  CLomixPrimitiveVectors bridge(&callback, 0, 0, 0);
  double points[6] = {0, 0, 0, 10, 0, 0};
  // A vector the engine refuses: false, no message, no primitive.
  entries.Answer({"PrimitiveAddVector", "PrimitiveAddSplineVector"}, 20016);
  EXPECT_FALSE(bridge.AddVector(1, points, 0, 0));
  // The last argument 1 sends the same points to the spline entry; the count of 1 below shows that
  // the first call did not go there.
  EXPECT_FALSE(bridge.AddVector(1, points, 0, 1));
  EXPECT_EQ(entries.Count("PrimitiveAddSplineVector"), 1);
  EXPECT_EQ(bridge.GetInstance(), nullptr);
  EXPECT_EQ(bridge.GetLastResult(), 20016);
  EXPECT_TRUE(shown.empty());
  // A textured building that ends with a warning still counts.
  entries.Answer({"PrimitiveAddBuildingMesh2", "PrimitiveRemove"}, 22003);
  entries.handles["PrimitiveAddBuildingMesh2"] = Handle(4);
  // Succeeds despite the code 22003, and the handle is kept like that of any other creation.
  EXPECT_TRUE(bridge.AddBuildingMesh2(0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(bridge.GetInstance(), Handle(4));
  EXPECT_TRUE(shown.empty());
  // Any other failure is shown and leaves no primitive.
  entries.Answer({"PrimitiveAddBuildingMesh2"}, 20004);
  EXPECT_FALSE(bridge.AddBuildingMesh2(0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr));
  // The old building was removed before the new one was tried, so a failed creation does not bring
  // it back.
  EXPECT_EQ(bridge.GetInstance(), nullptr);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(entries.Count("PrimitiveRemove"), 1) << "the building was removed before the next creation";
  // Only these two pairs are counted, so other notices from the failed creations do not matter
  // here.
  const std::pair<void*, void*> made{nullptr, Handle(4)}, gone{Handle(4), nullptr};
  EXPECT_EQ(std::count(callback.changes.begin(), callback.changes.end(), made), 1);
  EXPECT_EQ(std::count(callback.changes.begin(), callback.changes.end(), gone), 1);
}

// Tilings below 1e-06 are raised to it first and negated afterwards. So -3 becomes 1e-06 and then
// -1e-06, while 4 becomes -4; in the other order the 4 would turn into -4 and be raised to 1e-06.
TEST_F(LomixPrimitiveTest, TexturesRaiseAndNegateTheirTiling) {
  entries.Answer({"PrimitiveSetTexture"}, 0);
  struct tRow {
    const char* file;
    double u, v;
    int negate;
    std::string material;  // texture u v angle as the engine gets it
  } rows[] = {
      {"wall.png", 0, 2, 0, "wall.png 1e-06 2 0.5"},
      {"wall.png", -3, 1e-9, 1, "wall.png -1e-06 -1e-06 0.5"},
      {"wall.png", 4, 5, 1, "wall.png -4 -5 0.5"},
      {"", 4, 5, 1, "(null) 0 0 0"},
  };
  CLomixPrimitiveVectors bridge(nullptr, 0, 0, 0);
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.material);
    entries.calls.clear();
    EXPECT_TRUE(bridge.SetTexture(row.file, row.u, row.v, row.negate, 0.5));
    ASSERT_EQ(entries.Count("PrimitiveSetTexture"), 1);
    EXPECT_EQ(entries.Calls("PrimitiveSetTexture")[0].texts, (std::vector<std::string>{row.material}));
  }
}

// The engine's text for the texture-name test.
const char* g_geoText = nullptr;
// Takes the place of one engine entry. A plain function pointer carries no state of its own, so
// the text comes through the global; the four numbers are left untouched, and the id 3 is what the
// bridge has to return.
int GeoInfo(void*, int* id, double*, double*, double*, double*, char** name) {
  *id = 3;
  *name = const_cast<char*>(g_geoText);
  return 0;
}

// The name is cut at its first | or ], and the mark stays with the part that is kept:
// /data/img.tif|UTM|33 gives |UTM|33. A text that begins with < is kept whole although it holds a
// |. Without a mark, or without any text, the name ends up empty.
TEST_F(LomixPrimitiveTest, TextureNamesKeepTheirPartFromTheMark) {
  // A copy of the entries in force with one of them replaced. The table is handed over by address,
  // so it has to live as long as the bridge uses it.
  tLomixEntries table = Lx();
  table.PrimitiveGetTextureGeoInfo = GeoInfo;
  SetLomixEntries(&table);
  struct tRow {
    const char* engine;
    const char* name;
  } rows[] = {
      {"/data/img.tif|UTM|33", "|UTM|33"},
      {"/data/img.tif]x", "]x"},
      {"<source a|b>", "<source a|b>"},
      {"/data/img.tif", ""},
      {nullptr, ""},
  };
  CLomixPrimitiveVectors bridge(nullptr, 0, 0, 0);
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    g_geoText = row.engine;
    double a = 0, b = 0, c = 0, d = 0;
    // Filled beforehand, so the rows that expect an empty name prove that the old one is
    // overwritten.
    CString name("old");
    EXPECT_EQ(bridge.GetTextureGeoInfo(a, b, c, d, name), 3);
    EXPECT_STREQ(name, row.name);
  }
}

TEST_F(LomixPrimitiveTest, GradientsTakeTheirPaletteDocument) {
  entries.Answer({"PrimitiveAddTerrainVectorGradient", "GradientCreate", "GradientRelease", "PrimitiveSetGradient",
                  "PrimitiveSetContureInfo", "PrimitiveRemove"},
                 0);
  entries.handles["PrimitiveAddTerrainVectorGradient"] = Handle(5);
  entries.handles["GradientCreate"] = Handle(6);
  double points[9] = {0, 5, 0, 10, 5, 0, 5, 5, 10};
  CLomixPrimitiveVectors bridge(nullptr, 1, 0, 0);
  ASSERT_TRUE(bridge.AddVectorGradient(3, points, 1, 9, 4, 100, 128));
  // 5 - 8000000 gives -7999995, written into the caller's own array.
  EXPECT_EQ(points[1], -7999995) << "heights take the bridge's convention";
  EXPECT_EQ(entries.Count("GradientCreate"), 0);
  // Palette 9 has no document, so no table is made and the engine gets 0 in its place, together
  // with the 128.
  EXPECT_EQ(entries.Calls("PrimitiveSetGradient")[0].args, (std::vector<double>{HandleArg(5), 0, 128}));
  EXPECT_EQ(entries.Calls("PrimitiveSetContureInfo")[0].args, (std::vector<double>{HandleArg(5), 100, 0, 4}));
  // The points were marked by the first call and go in again as they are, since marked heights are
  // not lowered twice.
  ASSERT_TRUE(bridge.AddVectorGradient(3, points, 1, 2, 4, 100, 128));
  ASSERT_EQ(entries.Count("GradientCreate"), 1);
  EXPECT_EQ(entries.Calls("GradientCreate")[0].texts, (std::vector<std::string>{GetPaletteDocument(2)}));
  // The calls were not cleared, so index 1 is the second creation, now with the table's handle
  // where the first had 0.
  EXPECT_EQ(entries.Calls("PrimitiveSetGradient")[1].args[1], HandleArg(6));
  // The gradient holds the table; the reference the bridge was handed goes back.
  ASSERT_EQ(entries.Count("GradientRelease"), 1);
  EXPECT_EQ(entries.Calls("GradientRelease")[0].args, (std::vector<double>{HandleArg(6)}));
  // A failed table is not shown.
  entries.answers["GradientCreate"] = 20004;
  // The creation fails as a whole when its table cannot be made, even though the primitive's own
  // entry answers 0.
  EXPECT_FALSE(bridge.AddVectorGradient(3, points, 1, 1, 4, 100, 128));
  EXPECT_TRUE(shown.empty());
}

// A palette document read back by an XML parser: the elements' texts by
// their path, in order.
struct tParsed {
  // The elements open at this moment, outermost first. Start adds to it and End takes away, so a
  // node's value is found under /PseudoColors/Data/Node/Val.
  std::vector<std::string> path;
  // The characters since the last start or end tag.
  std::string text;
  std::vector<std::pair<std::string, std::string>> values;  // path, text
  bool shadow = false;
};

void XMLCALL Start(void* data, const XML_Char* name, const XML_Char**) {
  auto* p = static_cast<tParsed*>(data);
  p->path.push_back(name);
  // Drops the line breaks and indents that stood between the parent's tag and this one.
  p->text.clear();
  if (std::string(name) == "Shadow") p->shadow = true;
}
void XMLCALL End(void* data, const XML_Char*) {
  auto* p = static_cast<tParsed*>(data);
  std::string joined;
  for (const std::string& part : p->path) joined += "/" + part;
  // The text without the layout around it.
  const std::size_t first = p->text.find_first_not_of(" \n");
  const std::string text =
      first == std::string::npos ? std::string() : p->text.substr(first, p->text.find_last_not_of(" \n") - first + 1);
  // Elements that only hold other elements have nothing but layout left here and are not recorded.
  if (!text.empty()) p->values.emplace_back(joined, text);
  p->text.clear();
  p->path.pop_back();
}
// Appends, because Expat may deliver the text of one element in several pieces, and s does not end
// with a zero.
void XMLCALL Chars(void* data, const XML_Char* s, int n) { static_cast<tParsed*>(data)->text.append(s, n); }

TEST_F(LomixPrimitiveTest, PaletteDocumentsAreThePseudoColourTables) {
  struct tRow {
    int palette;
    const char* caption;
    int nodes;
    const char* max;
    const char* min;
    const char* firstColour;
    const char* lastColour;
    bool shadow;
  } rows[] = {
      {1, "OVS -1", 9, "9000.000000", "-1500.000000", "420042", "5204FF", false},
      {2, "OVS - Orvandel-3", 25, "7200.000000", "0.000000", "FF8200", "00FFFF", false},
      {3, "OVS - 2 new", 19, "7001.000000", "-1500.000000", "FF0000", "840084", false},
      {4, "OVS - 2", 11, "9000.000000", "-1500.000000", "FFFFFF", "000042", false},
      {5, "OVS - 3 new", 26, "11307.000000", "-1500.000000", "FFFFFF", "840084", false},
      {6, "OVS - 4 new", 26, "11307.000000", "-1500.000000", "FFFFFF", "840084", false},
      {7, "OVS - 6 new", 25, "720.000000", "-100.000000", "FF8200", "00FFFF", false},
      {8, "OVS - Orvandel1", 6, "10500.000000", "-525.000000", "FFFFFF", "848200", true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.palette);
    const std::string text = GetPaletteDocument(row.palette);
    // A search from the end that may only start at position 0, so it succeeds just when the
    // document begins with this text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\n"
                         "<?xml-stylesheet type=\"text/xsl\" href=\"Pseudo.xsl\"?>\n<!--",
                         0),
              0u);
    tParsed parsed;
    // The parser knows the declared encoding by its other name.
    XML_Parser parser = XML_ParserCreate("ISO-8859-1");
    XML_SetUserData(parser, &parsed);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Chars);
    // The final 1 says that no more text follows, so a document with an unclosed element fails
    // instead of waiting for more.
    const bool ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    // Freed before the check, since a failed ASSERT leaves the test at once.
    XML_ParserFree(parser);
    ASSERT_TRUE(ok);
    std::vector<std::string> values, colours;
    std::string caption, max, min, num;
    for (const auto& [path, value] : parsed.values) {
      if (path == "/PseudoColors/Caption") caption = value;
      if (path == "/PseudoColors/Range/Max") max = value;
      if (path == "/PseudoColors/Range/Min") min = value;
      if (path == "/PseudoColors/Data/Num") num = value;
      if (path == "/PseudoColors/Data/Node/Val") values.push_back(value);
      if (path == "/PseudoColors/Data/Node/Color") colours.push_back(value);
    }
    EXPECT_EQ(caption, row.caption);
    EXPECT_EQ(num, std::to_string(row.nodes));
    // Both sizes are checked before front and back are used, which need at least one element.
    ASSERT_EQ(int(values.size()), row.nodes);
    ASSERT_EQ(int(colours.size()), row.nodes);
    // The range has to repeat the table's own ends: the highest value comes first and the lowest
    // last.
    EXPECT_EQ(max, values.front());
    EXPECT_EQ(min, values.back());
    EXPECT_EQ(max, row.max);
    EXPECT_EQ(min, row.min);
    EXPECT_EQ(colours.front(), row.firstColour);
    EXPECT_EQ(colours.back(), row.lastColour);
    // Compared as numbers, strictly falling, so a repeated value fails too. As texts, 9000.000000
    // would count as greater than 10500.000000.
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(std::stod(values[i - 1]), std::stod(values[i]));
    EXPECT_EQ(parsed.shadow, row.shadow);
  }
  EXPECT_EQ(GetPaletteDocument(0), "");
  EXPECT_EQ(GetPaletteDocument(9), "");
}

}  // namespace
