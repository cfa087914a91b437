// The scene file's reader: what each kind of line gives, and that a bad line
// is refused with its number and the reason.
#include "tools/mpt/scene/SceneReader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using mptscene::eSceneKind;
using mptscene::kSceneVertexBudget;
using mptscene::ParseScene;
using mptscene::SceneObjectVertices;
using mptscene::tSceneError;
using mptscene::tSceneObject;

// Parses a scene text that should hold exactly one object and returns it. The checks are EXPECT
// rather than ASSERT because gtest's ASSERT macros return without a value and so cannot be used in
// a function that returns an object. A failure therefore carries on into the caller's own checks.
tSceneObject ParseOne(const std::string& line) {
  std::vector<tSceneObject> objects;
  tSceneError error;
  EXPECT_TRUE(ParseScene(line, &objects, &error)) << line << ": line " << error.line << ": " << error.message;
  EXPECT_EQ(objects.size(), 1u) << line;
  // After a failed parse the list may be empty, and indexing it would be undefined behaviour. The
  // caller gets a default object instead, and its field checks run on that.
  return objects.empty() ? tSceneObject{} : objects[0];
}

TEST(SceneReader, ReadsEveryKindWithItsFields) {
  // A point is written x,height,y, so the middle number is the height: 3.5,10,49.25 gives x 3.5,
  // height 10 and y 49.25.
  tSceneObject polygon = ParseOne("polygon fill=#3070ffc0 line=#ffffff drape=1 width=2 2,0,48 3,0,48 3.5,10,49.25");
  EXPECT_EQ(polygon.kind, eSceneKind::kPolygon);
  ASSERT_EQ(polygon.points.size(), 3u);
  EXPECT_DOUBLE_EQ(polygon.points[2].x, 3.5);
  EXPECT_DOUBLE_EQ(polygon.points[2].height, 10);
  EXPECT_DOUBLE_EQ(polygon.points[2].y, 49.25);
  // ASSERT, because both colours are optional and the lines below dereference them.
  ASSERT_TRUE(polygon.fill && polygon.outline);
  // Each pair of hex digits becomes a fraction of 255: 30 is 48 / 255, about 0.188, ff is exactly
  // 1, and the fourth pair, c0, is an opacity of 192 / 255, about 0.753.
  EXPECT_DOUBLE_EQ(polygon.fill->red, 0x30 / 255.0);
  EXPECT_DOUBLE_EQ(polygon.fill->green, 0x70 / 255.0);
  EXPECT_DOUBLE_EQ(polygon.fill->blue, 1.0);
  EXPECT_DOUBLE_EQ(polygon.fill->opacity, 0xc0 / 255.0);
  EXPECT_DOUBLE_EQ(polygon.outline->opacity, 1.0);  // #rrggbb is opaque
  EXPECT_EQ(polygon.drape, 1);
  EXPECT_DOUBLE_EQ(polygon.width, 2);

  // No fill and no drape are given here: the fill must stay an empty optional, not become some
  // default colour, and the drape must read as 0.
  tSceneObject line = ParseOne("polyline line=#ff0000 pattern=0xff00ff00 width=3 0,100,0 1,100,1");
  EXPECT_EQ(line.kind, eSceneKind::kPolyline);
  ASSERT_TRUE(line.pattern.has_value());
  EXPECT_EQ(*line.pattern, 0xff00ff00u);
  EXPECT_FALSE(line.fill.has_value());
  EXPECT_EQ(line.drape, 0);
  // A pattern may be decimal as well as hex, and both forms end up as the same 32-bit number.
  EXPECT_EQ(*ParseOne("polyline pattern=255 0,0,0 1,0,1").pattern, 255u);

  tSceneObject circle = ParseOne("circle at=5,0,45 radius=2000 segments=64 fill=#00ff00");
  EXPECT_EQ(circle.kind, eSceneKind::kCircle);
  EXPECT_DOUBLE_EQ(circle.at.x, 5);
  EXPECT_DOUBLE_EQ(circle.at.y, 45);
  EXPECT_DOUBLE_EQ(circle.radius, 2000);
  EXPECT_EQ(circle.segments, 64);
  // Segments may be left out, unlike at and radius, whose absence is refused in the bad line cases
  // below.
  EXPECT_EQ(ParseOne("circle at=0,0,0 radius=1").segments, 36);  // the default

  tSceneObject point = ParseOne("point at=1,2,3 style=1 line=#ffff00 width=4");
  EXPECT_EQ(point.kind, eSceneKind::kPoint);
  EXPECT_EQ(point.style, 1);

  tSceneObject building = ParseOne("building height=60 fill=#d0b090 0,0,0 0.01,0,0 0.01,0,0.01");
  EXPECT_EQ(building.kind, eSceneKind::kBuilding);
  EXPECT_DOUBLE_EQ(building.height, 60);
  EXPECT_EQ(building.points.size(), 3u);

  // After C++ has resolved its own escapes, the reader sees \" and \n as two characters each. It
  // must turn them into a plain quote and a single line feed; the change to CR LF happens only
  // when the label is placed. The quotes also let the text and the frame path contain spaces.
  tSceneObject label = ParseOne(
      "label at=2.35,400,48.86 text=\"Paris \\\"centre\\\"\\nFrance\" colour=#ff0000 background=#203050ff "
      "frame=\"frames/blue frame.png\" frameindex=2 align=1,2 scale=0.5");
  EXPECT_EQ(label.kind, eSceneKind::kLabel);
  EXPECT_EQ(label.text, "Paris \"centre\"\nFrance");
  EXPECT_DOUBLE_EQ(label.textColour.red, 1);
  EXPECT_DOUBLE_EQ(label.textColour.green, 0);
  EXPECT_DOUBLE_EQ(label.background.opacity, 1);
  EXPECT_EQ(label.frame, "frames/blue frame.png");
  EXPECT_EQ(label.frameIndex, 2);
  // The first number of align is the vertical one, so 1,2 gives vertical 1 and horizontal 2.
  EXPECT_EQ(label.verticalAlign, 1);
  EXPECT_EQ(label.horizontalAlign, 2);
  EXPECT_DOUBLE_EQ(label.scale, 0.5);

  tSceneObject model = ParseOne("model file=models/house.x at=7,0,46 scale=50 orientation=0,45,-10");
  EXPECT_EQ(model.kind, eSceneKind::kModel);
  EXPECT_EQ(model.file, "models/house.x");
  EXPECT_DOUBLE_EQ(model.scale, 50);
  // An orientation is kept in the same three members as a point, in the order written: pitch in x,
  // yaw in height, roll in y. For 0,45,-10 the yaw of 45 is therefore found in height and the roll
  // of -10 in y.
  EXPECT_DOUBLE_EQ(model.orientation.height, 45);
  EXPECT_DOUBLE_EQ(model.orientation.y, -10);

  tSceneObject hole = ParseOne("hole 1,0,1 2,0,1 2,0,2 1,0,2");
  EXPECT_EQ(hole.kind, eSceneKind::kHole);
  EXPECT_EQ(hole.points.size(), 4u);
}

// Comments, blank lines and Windows line ends are skipped; objects keep the
// order and the line numbers of the file.
TEST(SceneReader, KeepsFileOrderAndLineNumbersAcrossCommentsAndBlankLines) {
  const std::string text =
      "# a scene\r\n"
      "\r\n"
      "point at=0,0,0   # the origin\r\n"
      "   \t\n"
      "  # indented comment\n"
      "hole 0,0,0 1,0,0 1,0,1\n"
      "label at=0,0,0 text=\"a # is no comment in a text\"";
  std::vector<tSceneObject> objects;
  tSceneError error;
  ASSERT_TRUE(ParseScene(text, &objects, &error)) << error.line << ": " << error.message;
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].kind, eSceneKind::kPoint);
  EXPECT_EQ(objects[0].line, 3);
  EXPECT_EQ(objects[1].kind, eSceneKind::kHole);
  EXPECT_EQ(objects[1].line, 6);
  EXPECT_EQ(objects[2].line, 7);
  EXPECT_EQ(objects[2].text, "a # is no comment in a text");

  // The list still holds the three objects from above, so this also checks that a parse empties
  // its output first. An empty text is a valid scene with no objects.
  ASSERT_TRUE(ParseScene("", &objects, &error));
  EXPECT_TRUE(objects.empty());
}

// Counts the engine's own calls judge are left to them: a polygon of two
// points reads, so that placing it reports the interface's own error.
TEST(SceneReader, LeavesPointCountsToTheInterfaceCalls) {
  // These reads must succeed even with too few points, or none for the hole. A refusal in the
  // reader would keep the call from ever being made, and its own error code and text would be
  // lost.
  EXPECT_EQ(ParseOne("polygon 0,0,0 1,0,0").points.size(), 2u);
  EXPECT_TRUE(ParseOne("building height=10 0,0,0").points.size() == 1u);
  EXPECT_TRUE(ParseOne("hole").points.empty());
}

// One refused scene text. Only a part of the message is compared, so the wording around it can
// change without touching the table.
struct tBadLine {
  const char* text;
  int line;          // the line the error names
  const char* says;  // part of the message
};

TEST(SceneReader, RefusesBadLinesWithTheirNumberAndReason) {
  // Numbers fail in two ways. Words such as nan, inf, 0x10 and 1e999, which is past the range of a
  // double, are not accepted as a point at all. 1e300 is a valid double, so it gets as far as the
  // range check and its different message. Limits are mostly tried just outside the edge: drape 4
  // where 3 is the highest, width 100001 where 100000 is, 2 segments where 3 is the lowest, and
  // pattern 4294967296, which is 2 to the power 32 and needs a 33rd bit.
  const tBadLine cases[] = {
      {"triangle 0,0,0 1,0,0 1,0,1", 1, "unknown object 'triangle'"},
      {"# fine\npoint at=0,0,0\nPolygon 0,0,0 1,0,0 1,0,1", 3, "unknown object 'Polygon'"},
      {"fill=#ffffff 0,0,0", 1, "unknown object 'fill=#ffffff'"},
      {"polygon 0,0,0 1,0 1,0,1", 1, "'1,0': expected a point"},
      {"polygon 0,0,0 1,0,0,4 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 a,0,0 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 nan,0,0 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 inf,0,0 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 0x10,0,0 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 1e999,0,0 1,0,1", 1, "expected a point"},
      {"polygon 0,0,0 1e300,0,0 1,0,1", 1, "each number from -10000000 to 10000000"},
      {"label at=2,1e300,48 text=\"x\"", 1, "each number from -10000000 to 10000000"},
      {"label at=2,0,48 text=\"x\" background=#000000ff", 1, "a black background is never painted"},
      {"label at=2,0,48 text=\"x\" background=#000000", 1, "a black background is never painted"},
      {"polygon 0,0,0 ,0,0 1,0,1", 1, "expected a point"},
      {"polygon fill=#12345 0,0,0", 1, "expected a colour"},
      {"polygon fill=123456 0,0,0", 1, "expected a colour"},
      {"polygon fill=#gg0000 0,0,0", 1, "expected a colour"},
      {"polygon fill=#ff0000 fill=#00ff00 0,0,0", 1, "field fill given twice"},
      {"polygon pattern=0xff 0,0,0", 1, "polygon has no field pattern"},
      {"polygon drape=4 0,0,0", 1, "expected a drawing mode 0 to 3"},
      {"polygon drape=1.5 0,0,0", 1, "expected a drawing mode"},
      {"polygon width=0 0,0,0", 1, "expected a width"},
      {"polygon width=100001 0,0,0", 1, "at most 100000 metres"},
      {"polygon fill= 0,0,0", 1, "field fill has no value"},
      {"polygon =1 0,0,0", 1, "a field without a name"},
      {"polyline pattern=0x1ffffffff 0,0,0 1,0,0", 1, "expected a 32-bit pattern"},
      {"polyline pattern=4294967296 0,0,0 1,0,0", 1, "expected a 32-bit pattern"},
      {"polyline pattern=-1 0,0,0 1,0,0", 1, "expected a 32-bit pattern"},
      {"circle radius=10", 1, "circle needs field at"},
      {"circle at=0,0,0", 1, "circle needs field radius"},
      {"circle at=0,0,0 radius=0", 1, "expected a radius above 0"},
      {"circle at=0,0,0 radius=5 segments=2", 1, "expected 3 to 4096 segments"},
      {"circle at=0,0,0 radius=5 segments=100000", 1, "expected 3 to 4096 segments"},
      {"circle at=0,0,0 radius=5 1,1,1", 1, "circle takes no points"},
      {"point at=0,0,0 style=2", 1, "expected style 0"},
      {"building 0,0,0 1,0,0 1,0,1", 1, "building needs field height"},
      {"building height=-5 0,0,0 1,0,0 1,0,1", 1, "expected a height above 0"},
      {"label at=0,0,0", 1, "label needs field text"},
      {"label at=0,0,0 text=\"open", 1, "a text without its closing quote"},
      {"label at=0,0,0 text=\"bad \\t escape\"", 1, "unknown escape \\t"},
      {"label at=0,0,0 text=x align=3,0", 1, "expected vertical,horizontal alignments"},
      {"label at=0,0,0 text=x align=1", 1, "expected vertical,horizontal alignments"},
      {"label at=0,0,0 text=x frameindex=-1", 1, "expected a frame index"},
      {"label at=0,0,0 text=x scale=0", 1, "expected a scale above 0"},
      {"model at=0,0,0", 1, "model needs field file"},
      {"model file=a.x at=0,0,0 orientation=0,0", 1, "expected pitch,yaw,roll"},
      {"model file=/ at=0,0,0", 1, "expected a model file, not a folder"},
      {"model file=\"models/\" at=0,0,0", 1, "expected a model file, not a folder"},
      {"hole radius=3 0,0,0", 1, "hole has no field radius"},
      {"point at=0,0,0\n\npoint at=0,0,0\x01", 3, "a control character"},
      };
  // Each case starts with a new list and a new error, so the line, message and object count
  // checked below come from that parse alone.
  for (const tBadLine& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<tSceneObject> objects;
    tSceneError error;
    EXPECT_FALSE(ParseScene(c.text, &objects, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    // The lines before the bad one were read (each case has one object
    // line before a bad third line).
    EXPECT_EQ(objects.size(), c.line == 1 ? 0u : 1u);
  }
}

TEST(SceneReader, RefusesANulByteInTheText) {
  std::vector<tSceneObject> objects;
  tSceneError error;
  // The length is passed because a string built from the bare literal would end at the NUL and
  // hold only 22 characters. The 25 are the 21 up to and including the opening quote, then a, NUL,
  // b and the closing quote. When changing the text, change the count with it.
  const std::string text("label at=0,0,0 text=\"a\0b\"", 25);
  EXPECT_FALSE(ParseScene(text, &objects, &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_NE(error.message.find("control character"), std::string::npos) << error.message;
}

// A scene whose objects together pass the vertex budget is refused at the
// line where the total passed it; up to the budget it is read. Circles of
// 4,096 segments: 244 fit in the budget of a million, the 245th passes it.
TEST(SceneReader, RefusesAScenePastItsVertexBudgetAtTheLineThatPassesIt) {
  const std::string circle = "circle at=2,0,48 radius=10 segments=4096\n";
  // Integer division rounds down: 1,000,000 / 4096 gives 244 circles, which use 999,424 vertices
  // and leave 576.
  const int64_t fit = kSceneVertexBudget / 4096;
  std::string text = "# many circles\n";
  for (int64_t i = 0; i < fit; ++i) text += circle;
  std::vector<tSceneObject> objects;
  tSceneError error;
  ASSERT_TRUE(ParseScene(text, &objects, &error)) << error.message;
  EXPECT_EQ(int64_t(objects.size()), fit);
  // The point still fits in what the 244 circles leave, so the refusal must come at the circle
  // after it, which would bring the total above 1,003,520.
  text += "point at=2,0,48\n" + circle;
  EXPECT_FALSE(ParseScene(text, &objects, &error));
  // The comment line, the 244 circles, the point and the last circle make 247 lines, which is fit
  // + 3.
  EXPECT_EQ(error.line, int(fit) + 3);
  EXPECT_NE(error.message.find(std::to_string(kSceneVertexBudget)), std::string::npos) << error.message;

  // A building counts each base corner twice, once for the base and once for the roof, just as
  // placing it passes six points for three corners. Five corners therefore count as 10.
  tSceneObject building;
  building.kind = eSceneKind::kBuilding;
  building.points.resize(5);
  tSceneObject cross;
  cross.kind = eSceneKind::kPoint;
  cross.style = 1;
  EXPECT_EQ(SceneObjectVertices(building), 10);
  EXPECT_EQ(SceneObjectVertices(cross), 4);
}

TEST(SceneReader, ReadsAFileAndNamesAFileItCannotRead) {
  orvtest::TempDir dir;
  const std::string path = dir.file("scene.txt");
  ASSERT_TRUE(orvtest::WriteFile(path, "point at=1,2,3\ncircle at=0,0,0 radius=4\n"));
  std::vector<tSceneObject> objects;
  tSceneError error;
  ASSERT_TRUE(mptscene::ReadSceneFile(path, &objects, &error)) << error.message;
  EXPECT_EQ(objects.size(), 2u);

  // The second path is a folder. On Linux, opening a folder for reading can succeed and only the
  // read then fails, yet it has to be reported in the same way as a missing file.
  for (const std::string& bad : {dir.file("missing.txt"), dir.path()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(mptscene::ReadSceneFile(bad, &objects, &error));
    // Lines are numbered from 1, so 0 says that the error belongs to the file and not to a line in
    // it.
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.message.find("cannot open " + bad), std::string::npos) << error.message;
  }
}

// Generated scenes are written with FormatSceneObject: its lines read back
// to the same records, texts with quotes, breaks and backslashes included.
TEST(SceneReader, WritesObjectsAsLinesThatReadBack) {
  // The values include ones that are easily lost in writing: fractions such as 0.1 and 2000.125, a
  // partly transparent colour, a file name with a space, and a text with a quote, a line break and
  // a backslash.
  const char* lines[] = {
      "polygon fill=#3070ffc0 line=#ffffff drape=1 width=2.5 2,0,48 3,0,48 3.5,10,49.25",
      "polyline line=#ff0000 pattern=0xff00ff00 0.1,100,0 1,100,1",
      "circle at=5,0,45 radius=2000.125 segments=64 fill=#00ff00",
      "point at=1,2,3 style=1",
      "building height=60 fill=#d0b090 0,0,0 0.01,0,0 0.01,0,0.01",
      "label at=2.35,400,48.86 text=\"a \\\"b\\\"\\nc\\\\d\" background=#203050ff frame=f.png frameindex=2 align=1,2",
      "model file=\"my models/house.x\" at=7,0,46 scale=50 orientation=0,45,-10",
      "hole 1,0,1 2,0,1 2,0,2",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    tSceneObject first = ParseOne(line);
    const std::string written = mptscene::FormatSceneObject(first);
    tSceneObject again = ParseOne(written);
    // Equal second and first writings show that the format is stable, but a field dropped by the
    // first writing would be missing from both. That is why the fields below are compared with the
    // object read from the original line.
    EXPECT_EQ(mptscene::FormatSceneObject(again), written);
    EXPECT_EQ(again.points.size(), first.points.size());
    EXPECT_EQ(again.text, first.text);
    EXPECT_EQ(again.file, first.file);
    EXPECT_EQ(again.pattern, first.pattern);
    EXPECT_EQ(again.fill.has_value(), first.fill.has_value());
    // Some of the lines have no fill, and an empty optional must not be dereferenced.
    if (first.fill) {
      EXPECT_DOUBLE_EQ(again.fill->opacity, first.fill->opacity);
    }
  }
}

// The example the README gives under "Scene files" reads, with one object of
// every kind.
TEST(SceneReader, ReadsTheReadmeExample) {
  const std::string readme = orvtest::ReadFile(ORV_SOURCE_DIR "/README.md");
  const size_t section = readme.find("## Scene files");
  ASSERT_NE(section, std::string::npos);
  // The example writes its scene with a here-document: the lines between
  // "<<'EOF'" and "EOF".
  const std::string start = "<<'EOF'\n", end = "\nEOF\n";
  // The search begins at the section's heading, so a here-document earlier in the README is not
  // taken by mistake.
  const size_t open = readme.find(start, section);
  ASSERT_NE(open, std::string::npos);
  const size_t close = readme.find(end, open);
  ASSERT_NE(close, std::string::npos);
  std::vector<tSceneObject> objects;
  tSceneError error;
  const size_t first = open + start.size();
  // close is the position of the line end before EOF, and the + 1 keeps that line end in the
  // scene. With first at 100 and close at 150, 51 characters are taken. Line numbers in an error
  // count from the example's first line, not the README's.
  ASSERT_TRUE(ParseScene(readme.substr(first, close + 1 - first), &objects, &error))
      << "example line " << error.line << ": " << error.message;
  // A set keeps one entry per kind, so the example may repeat a kind, but leaving one out brings
  // the size below 8.
  std::set<eSceneKind> kinds;
  for (const tSceneObject& o : objects) kinds.insert(o.kind);
  EXPECT_EQ(kinds.size(), 8u) << "every kind of object";
}

}  // namespace
