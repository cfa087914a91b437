// The rectangle and the square on a flat metric database: the outline of
// the current and of the older corner form, the square's anchoring, the
// dimension masks, the text rectangle's outline, records written and read
// back, and the scripting creator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/rect/ContourMap.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/rect/RectShapeServices.h"
#include "tests/app/primitives/base/ShapeFixture.h"
#include "tests/app/primitives/base/ShapeTerrain.h"
#include "wximpl/gdi/FontCache.h"

namespace {

// The application as a record sees it: loading a project of a version.
class LoadingApp : public orvtest::FakeAppServices {
 public:
  // The version is an ordinary field so that a test can change it between loads. ContourMapRecords
  // sets it to 4.05.000, together with the loading flag, to reach the older reading of the fill
  // opacity.
  CString GetFlyFileVersion() override { return version; }
  CString version = "5.00.002";
};

// Gives the tests here a flat terrain, an empty store and recorded engine entries. A test usually
// holds drawing back with SetRedraw(0), sets up a shape, lets it draw with SetRedraw(1) and then
// reads either the shape's fields or the recorded calls.
class RectTest : public orvtest::ShapeTest {
 protected:
  void SetUp() override {
    orvtest::ShapeTest::SetUp();
    // The numbers behind default names outlive a single test.
    // ScriptCreatorTakesTheDefaultNameAndRegisters expects "New Rect ##1", which would depend on
    // the tests run before it if the numbering did not start afresh here.
    ResetIndexedNamesForTests();
    orvtest::OpenShapeTerrain(view);
    // The store is installed as a pointer to a member of the fixture, so it has to be taken out
    // again in TearDown, before the fixture is destroyed.
    InstallObjectStore(&army);
    // These entries answer 0, and the two that hand out handles get different values, 4 and 5, so
    // the terrain polygon and the gradient cannot be mistaken for one another.
    entries.Answer({"PrimitiveAddTerrainVectorGradient", "GradientCreate", "GradientRelease", "PrimitiveSetGradient",
                    "PrimitiveSetContureInfo"},
                   0);
    entries.handles["PrimitiveAddTerrainVectorGradient"] = orvtest::Handle(4);
    entries.handles["GradientCreate"] = orvtest::Handle(5);
  }
  // The store is emptied first, while it is still installed and the terrain is still open. The
  // base fixture goes last, as it came first in SetUp.
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    ResetShapeCreators();
    orvtest::CloseShapeTerrain();
    // The text rectangles' fonts: the platform's shut-down would empty the
    // cache, which a test never reaches.
    FontCacheEmpty();
    orvtest::ShapeTest::TearDown();
  }
  // CalcBasePoints fills twelve doubles: four vertices of x, y and z in turn. In the tables of
  // this file the middle value of each vertex is 0, so the shape lies in the x-z plane.
  static std::vector<double> Outline(CPrimitive2Rect& rect) {
    double v[12];
    rect.CalcBasePoints(v);
    return std::vector<double>(v, v + 12);
  }
  // The size is checked with ASSERT so that the loop cannot index past the shorter vector. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "coordinate " << i;
  }
  LoadingApp loading;
  CArmy2 army;
};

// The common part of a kind-2 record: no fill, black, height type 0.
std::string Common(int kind) { return std::to_string(kind) + " 0 0 0 0 0 0 0 0 "; }

// Checks that both record forms end as the same kind of outline, centred on the shape's own
// origin. Width runs along x and length along z: corners (0, 0) and (4, 3) give width 4 and length
// 3, hence half sides of 2 and 1.5.
TEST_F(RectTest, OutlinesOfTheCurrentAndTheCornerForm) {
  struct tRow {
    const char* name;
    std::string record;
    double x, z, length, width;
    std::vector<double> vertices;
    double tolerance = 1e-9;
  } rows[] = {
      {"width 10, length 4, yawed 30: the yaw is left to the engine",
       Common(2) + "0 0 0 0 0 0 (Ang) 30 (XZ) 100 200 (LnWd) 4 10 ", 100, 200, 4, 10,
       {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2}},
      {"corners (0, 0) and (4, 3) without length and width", Common(2) + "0 0 4 3 0 0 (Ang) 0 ", 2, 1.5, 3, 4,
       {-2, 0, -1.5, -2, 0, 1.5, 2, 0, 1.5, 2, 0, -1.5}},
      // Without "Ang" the corner angle turns the outline: worked by hand,
      // (-2, -1.5) (2, -1.5) (2, 1.5) (-2, 1.5) turned a quarter; a mirror
      // image would swap the signs of one axis. (The degree constant is
      // the original's, good to about 1e-7.)
      {"corners (0, 0) and (4, 3) turned 90 degrees", Common(2) + "0 0 4 3 90 0 ", 2, 1.5, 4, 3,
       {-1.5, 0, 2, -1.5, 0, -2, 1.5, 0, -2, 1.5, 0, 2}, 1e-6},
      // A half turn gives the unturned outline back; a mirror would not.
      {"corners (0, 0) and (4, 3) turned 180 degrees", Common(2) + "0 0 4 3 180 0 ", 2, 1.5, 3, 4,
       {-2, 0, -1.5, -2, 0, 1.5, 2, 0, 1.5, 2, 0, -1.5}, 1e-5},
  };
  for (tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    ASSERT_EQ(rect.Load(CString(row.record.c_str())), 1);
    // The outline is taken before the fields are compared, so the checks below see the shape as
    // CalcBasePoints leaves it, with the corner form already converted.
    const std::vector<double> outline = Outline(rect);
    // Without an XZ part the position is the midpoint of the corners: (0, 0) and (4, 3) give (2,
    // 1.5). The first row has one, and its 100 and 200 win over the zero corners.
    EXPECT_NEAR(rect.m_dX, row.x, 1e-9);
    EXPECT_NEAR(rect.m_dY, row.z, 1e-9);
    // A quarter turn swaps the two sides, so the 90 degree row expects length 4 and width 3, while
    // the half turn keeps 3 and 4. The turned rows carry a wider tolerance because their sides
    // come out of the rotation.
    EXPECT_NEAR(rect.m_dLength, row.length, row.tolerance);
    EXPECT_NEAR(rect.m_dWidth, row.width, row.tolerance);
    EXPECT_EQ(rect.m_bCornerForm, 0) << "the corner form is converted once";
    ExpectNear(outline, row.vertices, row.tolerance);
  }
}

// A "Pixel" drawing type in the client data switches the engine object's
// pixel drawing (parameter 32) on, and its absence off again.
TEST_F(RectTest, PixelDrawingTypeSwitchesTheEnginesPixelDrawing) {
  CPrimitive2Rect rect;
  ASSERT_EQ(rect.Load(CString((Common(2) + "0 0 4 3 0 0 (Ang) 0 (LnWd) 3 4 ").c_str())), 1);
  // Counts the recorded parameter calls whose last argument has bit 32 set. Other bits are
  // ignored, so a count of 0 says that no call asked for pixel drawing, not that there were no
  // calls.
  auto pixelSets = [this] {
    int on = 0;
    for (const orvtest::tLomixCall& call : entries.Calls("D3DSetObjectParams"))
      if (static_cast<unsigned long>(call.args.back()) & 32) ++on;
    return on;
  };
  // The recorder is emptied before each step, so each count covers that step alone and not the
  // drawing done by the load or the step before.
  entries.calls.clear();
  rect.SetClientData(CString("<DRAWINGTYPE>Pixel</DRAWINGTYPE>"), CString());
  EXPECT_EQ(rect.m_bPixelDrawing, 1);
  EXPECT_EQ(pixelSets(), 1);
  entries.calls.clear();
  // The setting has to be sent again on a redraw, not just when the client data changes, or the
  // redrawn object would lose it.
  rect.Draw();
  EXPECT_EQ(pixelSets(), 1) << "a redraw keeps it";
  entries.calls.clear();
  rect.SetClientData(CString("<DRAWINGTYPE>Line</DRAWINGTYPE>"), CString());
  EXPECT_EQ(rect.m_bPixelDrawing, 0);
  EXPECT_EQ(pixelSets(), 0);
}

// Both records carry the corner angle 25 and differ in the Ang part. With "(Ang) 10" the yaw is 10
// and the corner angle is dropped to 0; without it the 25 is kept and also becomes the yaw.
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

// The box runs from the first corner at the rectangle's height to the
// second, a fifth of the distance between the corners higher; the corners
// stay as they are, not sorted.
TEST_F(RectTest, TheBoxIsAFifthOfTheDiagonalHigh) {
  // The corner distances are 50, 50 and 13, so the boxes are 10, 10 and 2.6 high. The second row
  // gives the first row's corners in reverse, which a box that sorted them would return in the
  // wrong order.
  const struct {
    const char* corners;
    double x1, z1, x2, z2;
  } rows[] = {{"0 0 30 40", 0, 0, 30, 40}, {"30 40 0 0", 30, 40, 0, 0}, {"-5 10 7 15", -5, 10, 7, 15}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.corners);
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    ASSERT_EQ(rect.Load(CString((Common(2) + row.corners + " 0 0 (LnWd) 3 4 ").c_str())), 1);
    _LomixVec min{}, max{};
    rect.GetMinMaxBox(min, max);
    // The expected base is the rectangle's own height above the terrain, asked for after the load,
    // so the test does not depend on what height the record leads to.
    const double h = rect.GetHeight(CMoveable2::kHeightAboveTerrain, 0);
    EXPECT_EQ(min.x, row.x1);
    EXPECT_EQ(min.z, row.z1);
    EXPECT_EQ(max.x, row.x2);
    EXPECT_EQ(max.z, row.z2);
    EXPECT_EQ(min.y, h);
    EXPECT_NEAR(max.y, h + std::hypot(row.x2 - row.x1, row.z2 - row.z1) / 5, 1e-6) << "metres on the flat database";
  }
}

// The third vertex lies at half the width and half the length, and the square grows from there
// with the longer side. Width 4 and length 2 anchor it at (2, 1); side 4 then reaches x from -2 to
// 2 and z from 1 to 5. In the rows of side 2 the third vertex stays at (1, 1) whatever the corner
// angle.
TEST_F(RectTest, SquareIsTheLongerSideAnchoredAtTheThirdVertex) {
  struct tRow {
    const char* name;
    double width, length, cornerAngle;
    std::vector<double> vertices;
  } rows[] = {
      {"side 2, corner angle 0", 2, 2, 0, {-1, 0, 3, 1, 0, 3, 1, 0, 1, -1, 0, 1}},
      {"side 2, corner angle 90", 2, 2, 90, {3, 0, -1, 1, 0, -1, 1, 0, 1, 3, 0, 1}},
      {"width 4 and length 2 give side 4", 4, 2, 0, {-2, 0, 5, 2, 0, 5, 2, 0, 1, -2, 0, 1}},
      // The third and fourth quarter turns: k is 2 (the quadrant code moves
      // by a half turn) and 3 (it is mirrored).
      {"side 2, corner angle 180", 2, 2, 180, {-1, 0, 3, 1, 0, 3, 1, 0, 1, -1, 0, 1}},
      {"side 2, corner angle 225", 2, 2, 225, {1, 0, 3.828427, 2.414214, 0, 2.414213, 1, 0, 1, -0.414213, 0, 2.414214}},
      {"side 2, corner angle 270", 2, 2, 270, {3, 0, -1, 1, 0, -1, 1, 0, 1, 3, 0, 1}},
      {"side 2, corner angle 315", 2, 2, 315,
       {1, 0, -1.828427, -0.414213, 0, -0.414214, 1, 0, 1, 2.414214, 0, -0.414213}},
      {"side 2, corner angle 359", 2, 2, 359,
       {-0.964790, 0, -1.034601, -0.999695, 0, 0.965094, 1, 0, 1, 1.034905, 0, -0.999695}},
  };
  for (tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CPrimitive2Square square;
    square.SetRedraw(0);
    // The fields are set directly instead of through a record, so the corner angle reaches
    // CalcBasePoints as given.
    square.m_dWidth = row.width;
    square.m_dLength = row.length;
    square.m_dCornerAngle = row.cornerAngle;
    // The degree constant of the corner form is a little short of pi / 180.
    ExpectNear(Outline(square), row.vertices, 1e-4);
  }
}

// A number that cannot be used stops the load with an error, whether it stands in the common part,
// the corners, the angles or a tagged part. A tagged part that is present but unreadable must not
// fall back to the values used when it is absent: "(Ang) east" is an error, not a yaw from the
// corner angle.
TEST_F(RectTest, RecordsWithANonNumberAreRefused) {
  const std::string records[] = {
      Common(2) + "nan 0 4 3 0 0 (LnWd) 3 4 ",
      Common(2) + "0 0 4 3 inf 0 (LnWd) 3 4 ",
      Common(3) + "0 0 4 3 nan 0 (LnWd) 3 4 ",
      Common(3) + "0 0 4 3 0 -inf (LnWd) 3 4 ",
      "2 nan 0 0 0 0 0 0 0 0 0 4 3 0 0 (LnWd) 3 4 ",  // the fill opacity
      // A tagged part whose numbers cannot be read is no missing part.
      Common(2) + "0 0 4 3 0 0 (Ang) east (LnWd) 3 4 ",
      Common(2) + "0 0 4 3 0 0 (XZ) 2 nan (LnWd) 3 4 ",
      Common(2) + "0 0 4 3 0 0 (LnWd) 3 ",
      Common(3) + "0 0 4 3 0 0 (LnWd) 3 inf ",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    // The record's first character is its kind, which decides the class that reads it: 3 is the
    // square, and the other records here are rectangles.
    std::unique_ptr<CPrimitive2Rect> shape(record[0] == '3' ? new CPrimitive2Square : new CPrimitive2Rect);
    shape->SetRedraw(0);
    // A try block is used rather than EXPECT_THROW because the error's text is checked as well as
    // its type.
    try {
      shape->Load(CString(record.c_str()));
      // Reached when Load returns without throwing, whatever it returns, so a quiet failure code
      // does not count as a refusal.
      ADD_FAILURE() << "loaded";
    } catch (const CProfileError& error) {
      EXPECT_STREQ(error.Text(), "Error reading parameters");
    }
  }
}

// The angles lie far outside one turn: 3e9 does not fit a 32-bit int and 1e300 fits no built-in
// integer type. The outline is worked out by quadrant, so the angle has to be brought into range
// before it becomes a whole number. No particular vertices are expected, only finite ones.
TEST_F(RectTest, SquareOfAnyCornerAngleHasAFiniteOutline) {
  for (const double angle : {1e300, -1e300, 3e9, -3e9}) {
    SCOPED_TRACE(angle);
    CPrimitive2Square square;
    square.SetRedraw(0);
    square.m_dWidth = square.m_dLength = 2;
    square.m_dCornerAngle = angle;
    for (const double v : Outline(square)) EXPECT_TRUE(std::isfinite(v));
  }
}

// Bit 1 of the flags stands for the width and bit 2 for the length. The rectangle starts as 10 by
// 4 and is offered 7 by 9: flag 1 gives 7 by 4, flag 2 gives 10 by 9, flag 3 changes both and flag
// 4 neither.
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
    // The variables start at -1, a value no row expects, so a dimension that GetDimensions left
    // unwritten would fail the comparison. The height of 5 passed above is dropped and reads back
    // as 0.
    double w = -1, l = -1, h = -1;
    rect.GetDimensions(w, l, h);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(l, row.length);
    EXPECT_EQ(h, 0.0) << "a rectangle has no height";
  }
}

// A rectangle whose drawing fails, as a subclass's may.
class RefusedRect : public CPrimitive2Rect {
 public:
  // Counts the draws and reports failure. A draw made while the base class is being constructed
  // would not be counted, since the override is not in force until then.
  int Draw() override {
    ++draws;
    return 0;
  }
  int draws = 0;
};

// The width and length setters change their side alone and answer what the
// drawing that follows answered.
TEST_F(RectTest, WidthAndLengthSettersAnswerTheirDrawing) {
  CPrimitive2Rect rect;
  rect.m_dWidth = 10;
  rect.m_dLength = 4;
  // Drawing is not held back here, so each setter draws at once and returns that draw's answer, 1
  // for the plain rectangle.
  EXPECT_EQ(rect.SetWidth(7), 1);
  EXPECT_EQ(rect.SetLength(9), 1);
  EXPECT_EQ(rect.m_dWidth, 7);
  EXPECT_EQ(rect.m_dLength, 9);
  RefusedRect refused;
  EXPECT_EQ(refused.SetWidth(7), 0);
  EXPECT_EQ(refused.SetLength(9), 0);
  // One draw for each setter. The sides below are 7 and 9 although both draws failed: the new
  // value is stored and not taken back.
  EXPECT_EQ(refused.draws, 2);
  EXPECT_EQ(refused.m_dWidth, 7);
  EXPECT_EQ(refused.m_dLength, 9);
}

// The label the last text texture was made from.
struct tSeenLabel {
  // Stays 0 when no label was made, which is how the tests tell a plain drawing from a text one.
  int calls = 0;
  std::string text;
  double textRed = 0, textBlue = 0, backRed = 0, backBlue = 0, backOpacity = 0;
  int vertical = 0, horizontal = 0;
  bool font = false;
  std::string image, frame;  // "(none)" when not given
  // The record is global because SeeLabel is installed as a plain function and has no other place
  // to leave what it saw. Tests reset it before the drawing they look at. The frame index stays -1
  // when no frame is passed.
  int frameIndex = -1;
} g_seenLabel;

// Takes the place of the engine's label entry and notes its arguments. Texts and paths are copied
// into strings, so nothing is read through the label's pointers after the call. The two integer
// results are left unwritten, and the answer 0 is the one other tests give this entry.
int SeeLabel(void*, LomixFaceMaterial*, _LomixLabel* label, LomixLabelFrame* frame, int*, int*) {
  ++g_seenLabel.calls;
  g_seenLabel.text = label->text ? label->text : "";
  g_seenLabel.textRed = label->textRed;
  g_seenLabel.textBlue = label->textBlue;
  g_seenLabel.backRed = label->backRed;
  g_seenLabel.backBlue = label->backBlue;
  g_seenLabel.image = label->imagePath ? label->imagePath : "(none)";
  g_seenLabel.frame = frame && frame->image ? frame->image : "(none)";
  g_seenLabel.frameIndex = frame ? frame->frameIndex : -1;
  g_seenLabel.backOpacity = label->backOpacity;
  g_seenLabel.vertical = label->verticalCode;
  g_seenLabel.horizontal = label->horizontalCode;
  g_seenLabel.font = label->font != 0;
  return 0;
}

TEST_F(RectTest, TextRectangleDrawsItsTextOverTheReversedOutline) {
  const tLomixEntries* recording = &Lx();
  // The current table is copied and one entry exchanged, so the other calls are still recorded and
  // can be counted below.
  tLomixEntries seeing = *recording;
  seeing.PrimitiveSetTextureFromLabel = SeeLabel;
  SetLomixEntries(&seeing);
  g_seenLabel = {};
  CPrimitive2Rect rect;
  rect.SetRedraw(0);
  rect.m_dWidth = 10;
  rect.m_dLength = 4;
  // The leading "&&" marks the name as a text to draw rather than a texture file. What follows it,
  // "Hello", is the label's text.
  rect.m_TextureFileName = "&&Hello";
  // Turning drawing on draws the rectangle once, with sides and text already set; this is the
  // single label call expected below.
  rect.SetRedraw(1);
  const auto polygons = entries.Calls("PrimitiveAddVector");
  ASSERT_EQ(polygons.size(), 2u) << "the text rectangle's polygon replaces the plain one";
  SetLomixEntries(recording);
  ASSERT_EQ(g_seenLabel.calls, 1);
  EXPECT_EQ(g_seenLabel.text, "Hello");
  EXPECT_EQ(g_seenLabel.textRed, 0.1) << "dark grey";
  EXPECT_EQ(g_seenLabel.backRed, 1.0) << "on white";
  EXPECT_EQ(g_seenLabel.backOpacity, 1.0);
  EXPECT_EQ(g_seenLabel.vertical, 2);
  EXPECT_EQ(g_seenLabel.horizontal, 2);
  EXPECT_TRUE(g_seenLabel.font) << "Arial 12 from the store's fonts";
  EXPECT_EQ(entries.Count("PrimitiveSetTexture"), 0) << "no file texture for a text rectangle";
  EXPECT_EQ(rect.m_OutlineOpacity, 0.0) << "outline hidden";
  // Third, second, first, fourth vertex.
  double v[12] = {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2};
  rect.RearrangeVerticesForTextRect(v);
  ExpectNear(std::vector<double>(v, v + 12), {5, 0, 2, -5, 0, 2, -5, 0, -2, 5, 0, -2}, 0);
  // A plain rectangle keeps its order.
  CPrimitive2Rect plain;
  double w[12] = {-5, 0, -2, -5, 0, 2, 5, 0, 2, 5, 0, -2};
  plain.RearrangeVerticesForTextRect(w);
  // With the first and third vertices exchanged, as for a text rectangle, the first coordinate
  // would be 5.
  EXPECT_EQ(w[0], -5);
}

// A text rectangle of its own description draws the description's text,
// colours (bytes by 256), image and frame; without an image to place the
// text by, alignments 0 and 1 become -1 and -2 and the justification is
// kept to 0..2, in the description too; the engine's horizontal code
// carries the justification in its tens with the alignment's sign.
TEST_F(RectTest, TextRectangleOfItsOwnDescriptionFollowsItsAlignmentRules) {
  // The horizontal code is the justification times ten plus the alignment's size, with the
  // alignment's sign. Alignment -1 with justification 1 gives -11, -2 with 2 gives -22, 2 with 0
  // gives 2, and 0 with 2 gives 20. The vertical code is the corrected vertical alignment as it
  // stands.
  struct tRow {
    const char* name;
    int relative, horizontal, vertical, justification;
    int wantH, wantV, wantJ;    // the description after drawing
    int labelH, labelV;         // the engine's codes
  } rows[] = {
      {"placed by the image: kept", 1, 0, 1, 2, 0, 1, 2, 20, 1},
      {"no image: 0 and 0 become -1", 0, 0, 0, 1, -1, -1, 1, -11, -1},
      {"no image: 1 becomes -2, justification 5 kept to 2", 0, 1, 2, 5, -2, 2, 2, -22, 2},
      {"no image: 2 stays, justification -3 kept to 0", 0, 2, 1, -3, 2, -2, 0, 2, -2},
  };
  const tLomixEntries* recording = &Lx();
  tLomixEntries seeing = *recording;
  seeing.PrimitiveSetTextureFromLabel = SeeLabel;
  SetLomixEntries(&seeing);
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    g_seenLabel = {};
    LabelStruct description;
    description.text = "Gate 7";
    description.textColor = 0x0000FF;        // red
    description.backgroundColor = 0xFF0000;  // blue
    description.backgroundOpacity = 0.5;
    description.fontName = "Arial";
    description.fontSize = 16;
    description.fontStyle = 1;
    description.imageFile = "/data/pin.png";
    description.frameFile = "/data/frame.png";
    description.frameNumber = 3;
    description.textRelativeToImage = row.relative;
    description.textAlignHorizontal = row.horizontal;
    description.textAlignVertical = row.vertical;
    description.textJustification = row.justification;
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    rect.m_dWidth = 10;
    rect.m_dLength = 4;
    // Drawing is turned on before there is a text, so this draw makes no label. SetTextRect then
    // draws by itself, which accounts for the one call expected below.
    rect.SetRedraw(1);
    rect.SetTextRect(&description);
    // The description's text is also put into the texture name behind the "&&" mark, so the two
    // ways of making a text rectangle end in the same state.
    EXPECT_EQ(std::string(rect.m_TextureFileName), "&&Gate 7");
    ASSERT_EQ(g_seenLabel.calls, 1);
    EXPECT_EQ(g_seenLabel.text, "Gate 7");
    // The red byte is the lowest one of the colour: 0x0000FF gives red 255 / 256 and blue 0, and
    // the background 0xFF0000 the reverse.
    EXPECT_EQ(g_seenLabel.textRed, 255.0 / 256);
    EXPECT_EQ(g_seenLabel.textBlue, 0.0);
    EXPECT_EQ(g_seenLabel.backRed, 0.0);
    EXPECT_EQ(g_seenLabel.backBlue, 255.0 / 256);
    EXPECT_EQ(g_seenLabel.backOpacity, 0.5);
    EXPECT_EQ(g_seenLabel.image, "/data/pin.png");
    EXPECT_EQ(g_seenLabel.frame, "/data/frame.png");
    EXPECT_EQ(g_seenLabel.frameIndex, 3);
    EXPECT_TRUE(g_seenLabel.font);
    EXPECT_EQ(g_seenLabel.horizontal, row.labelH);
    EXPECT_EQ(g_seenLabel.vertical, row.labelV);
    ASSERT_NE(rect.m_pTextRect, nullptr);
    // The corrected values are written into the rectangle's own description, not just into the
    // label, so they are also what a later draw starts from.
    EXPECT_EQ(rect.m_pTextRect->alignHorizontal, row.wantH);
    EXPECT_EQ(rect.m_pTextRect->alignVertical, row.wantV);
    EXPECT_EQ(rect.m_pTextRect->justification, row.wantJ);
    // Drawing again changes nothing more.
    rect.Draw();
    // The correction has to leave its own results alone: a -1 or -2 stored by the first draw must
    // not be moved again by the second.
    EXPECT_EQ(g_seenLabel.horizontal, row.labelH);
    EXPECT_EQ(g_seenLabel.vertical, row.labelV);
  }
  // Without a description the rectangle is plain again.
  g_seenLabel = {};
  CPrimitive2Rect rect;
  LabelStruct description;
  description.text = "x";
  rect.SetTextRect(&description);
  // Passing null removes the description and the texture name together. If the name stayed, its
  // "&&" mark would still make this a text rectangle.
  rect.SetTextRect(nullptr);
  EXPECT_EQ(rect.m_pTextRect, nullptr);
  EXPECT_TRUE(rect.m_TextureFileName.IsEmpty());
  EXPECT_FALSE(rect.IsTextRect());
  EXPECT_EQ(g_seenLabel.calls, 1) << "only the first draw had a text";
  SetLomixEntries(recording);
}

// The description travels in the record's "RcTxr" part (the text of
// several lines on one line), all but the font size; a record whose part
// is cut short is refused through the reader's error.
TEST_F(RectTest, TextRectangleDescriptionIsWrittenAndReadBack) {
  entries.Answer({"PrimitiveSetTextureFromLabel"}, 0);
  LabelStruct description;
  // The line break is two control characters here but is written to the record as a backslash and
  // the letter n, and becomes a carriage return and line feed again on reading.
  description.text = "North gate\r\nclosed";
  description.textColor = 0x123456;
  description.backgroundColor = 0xABCDEF;
  description.backgroundOpacity = 0.25;
  // Font name and image path contain spaces on purpose. Strings are enclosed in "<{>" and "<}>" in
  // the record, so a space inside them does not end the value.
  description.fontName = "Times New Roman";
  description.fontSize = 20;
  description.fontStyle = 6;
  description.imageFile = "/data/a b.png";
  description.frameFile = "";
  description.frameNumber = 2;
  description.scale = 1.5;
  description.textRelativeToImage = 1;
  description.textAlignHorizontal = 1;
  description.textAlignVertical = 0;
  description.textJustification = 2;
  CPrimitive2Rect written;
  written.SetRedraw(0);
  written.m_dWidth = 30;
  written.m_dLength = 10;
  written.SetPosition(100, 200, 5, 0, 0, 0);
  written.SetTextRect(&description);
  const CString record = written.GetStringToSave();
  EXPECT_NE(std::string(record).find("(RcTxr) <{>North gate\\nclosed<}>"), std::string::npos) << std::string(record);
  CPrimitive2Rect read;
  read.SetRedraw(0);
  ASSERT_EQ(read.Load(record), 1) << std::string(record);
  ASSERT_NE(read.m_pTextRect, nullptr);
  const tRectText& d = *read.m_pTextRect;
  EXPECT_EQ(std::string(d.text), "North gate\r\nclosed");
  EXPECT_EQ(d.textColor, 0x123456u);
  EXPECT_EQ(d.backgroundColor, 0xABCDEFu);
  EXPECT_EQ(d.backgroundOpacity, 0.25);
  EXPECT_EQ(std::string(d.fontName), "Times New Roman");
  EXPECT_EQ(d.fontSize, 0) << "not stored";
  EXPECT_EQ(d.fontStyle, 6);
  EXPECT_EQ(std::string(d.imageFile), "/data/a b.png");
  EXPECT_TRUE(d.frameFile.IsEmpty());
  EXPECT_EQ(d.frameNumber, 2);
  EXPECT_EQ(d.scale, 1.5);
  EXPECT_EQ(d.textRelativeToImage, 1);
  EXPECT_EQ(d.alignHorizontal, 1);
  EXPECT_EQ(d.alignVertical, 0);
  EXPECT_EQ(d.justification, 2);
  // Cuts the description out of a record, from "(RcTxr)" up to the "(SHW)" part behind it, or to
  // the end if there is none. A record without a description gives an empty string, which would
  // not match the first record's part.
  auto part = [](const CString& r) {
    const std::string s(r);
    const size_t from = s.find("(RcTxr)");
    return from == std::string::npos ? std::string() : s.substr(from, s.find("(SHW)", from) - from);
  };
  EXPECT_EQ(part(read.GetStringToSave()), part(record)) << "written again the same";
  // Cut short after the font name.
  std::string cut(record);
  // The 21 is the length of the searched text: 15 characters of font name and two marks of 3. The
  // cut record thus ends just behind a complete string, with the values after it missing.
  cut = cut.substr(0, cut.find("<{>Times New Roman<}>") + 21);
  CPrimitive2Rect refused;
  refused.SetRedraw(0);
  EXPECT_THROW(refused.Load(CString(cut.c_str())), CProfileError);
}

// A new rectangle's corner angle faces the camera: the camera body's yaw,
// negated.
TEST_F(RectTest, NewRectangleFacesTheCamera) {
  for (double yaw : {0.0, 30.0, -135.0}) {
    // The yaw is set before the rectangle is made because the constructor reads it. The view's yaw
    // differs by 50, so at yaw 30 a rectangle that followed the view would get -80 instead of -30.
    view.cameraYaw = yaw;
    view.viewYaw = yaw + 50;  // the camera's own turn is not the body's
    CPrimitive2Rect rect;
    EXPECT_EQ(rect.m_dCornerAngle, yaw == 0 ? 0.0 : -yaw);
  }
}

// The label's measured size is not used: the text rectangle keeps its own
// length and width, whatever the text.
TEST_F(RectTest, TextRectangleKeepsItsOwnSizeWhateverTheText) {
  entries.Answer({"PrimitiveSetTextureFromLabel"}, 0);
  // One text is far shorter than the other, so a size taken from the text could not match 10 by 4
  // in both cases.
  for (const char* text : {"&&a", "&&a much longer text than the rectangle could hold"}) {
    SCOPED_TRACE(text);
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    rect.m_dWidth = 10;
    rect.m_dLength = 4;
    rect.m_TextureFileName = text;
    rect.SetRedraw(1);
    EXPECT_EQ(rect.m_dWidth, 10);
    EXPECT_EQ(rect.m_dLength, 4);
  }
}

// Writes a shape, reads the record into a new object of the same kind and compares fields and
// outline. Width and length must come back exactly; position, yaw and height may differ by the
// rounding of the written numbers.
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
    // The kind selects the class for writing and, below, for reading, as a record is read by an
    // object of its own kind.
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
    // The 25 given to SetPosition has to come back under height types 0, 1 and 3 alike.
    EXPECT_NEAR(read->GetHeight(CMoveable2::kHeightOwn, 0), 25, 1e-6);
    EXPECT_EQ(read->m_dWidth, 200);
    EXPECT_EQ(read->m_dLength, 100);
    EXPECT_EQ(std::string(read->m_TextureFileName), row.texture);
    ExpectNear(Outline(*read), Outline(*written), 1e-6);
  }
}

TEST_F(RectTest, ScriptCreatorTakesTheDefaultNameAndRegisters) {
  CPrimitive2Rect* rect = nullptr;
  // An empty name asks for the default one, and the answer 0 means success. The new rectangle is
  // handed back through the last argument and is also entered in the store, so the test does not
  // delete it; the store is unloaded in TearDown.
  EXPECT_EQ(CPrimitive2Rect::ComCreateRectangle(10, 20, 5, 200, 100, 0xFF, 0.5, 0xFF00, 0, 0, CString(), &rect), 0);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(std::string(rect->m_strName), "New Rect ##1");
  EXPECT_EQ(rect->m_dWidth, 200);
  EXPECT_EQ(rect->m_dLength, 100);
  EXPECT_EQ(rect->m_dX, 10);
  EXPECT_EQ(rect->m_dY, 20);
  EXPECT_EQ(army.GetCount(), 1);
  // The creator has to return the rectangle with drawing on, or later changes by a script would
  // not appear.
  EXPECT_TRUE(rect->GetRedraw());
}

}  // namespace

namespace {

TEST_F(RectTest, CompassIsMadeOnceOutOfTheStoreWithItsPictureTurned) {
  CRectShapeServices services;
  // The store does not build the compass itself but asks the installed shape services for it, so
  // they have to be in place before the first GetCompass.
  InstallShapeServices(&services);
  CMoveable2* compass = army.GetCompass();
  ASSERT_NE(compass, nullptr);
  EXPECT_EQ(army.GetCompass(), compass) << "made once";
  EXPECT_EQ(army.GetCount(), 0) << "not a project object";
  // The store returns the general object type; the cast confirms that a rectangle was made and
  // gives access to its texture and outline fields.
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
  // Starts at 40, so that the 0 set through the seam is a visible change.
  square.m_dCornerAngle = 40;
  services.SetCornerAngle(&square, 0.0);
  EXPECT_EQ(square.m_dCornerAngle, 0.0);
  orvtest::CTestShape other;
  services.SetCornerAngle(&other, 5.0);  // left alone, no crash
}

}  // namespace

namespace {

// Options 1 and 2 use a colour table, options 0 and 2 draw contour lines. A table is created for
// patterns 0 to 7 and for none beyond, however large the number. The outline shows in a single
// case: option 0 on a map that does not cover the whole terrain.
TEST_F(RectTest, ContourMapGradientForEachOption) {
  struct tRow {
    const char* name;
    int option, pattern, whole;
    double fillOpacity;
    bool table;
    int contours;
    double opacityByte, outlineAlpha;
  } rows[] = {
      {"new map: colour table 2, no contour lines", 1, 1, 0, 0.5, true, 0, 127, 0},
      {"option 0: contour lines only, outline shown", 0, 1, 0, 0.5, false, 1, 127, 0.75},
      {"option 2: both, outline hidden", 2, 1, 0, 1.0, true, 1, 255, 0},
      {"first built-in table", 1, 0, 0, 0.999, true, 0, 254, 0},
      {"last built-in table", 2, 7, 0, 0.5, true, 1, 127, 0},
      {"a table beyond them: no colour table", 1, 8, 0, 0.5, false, 0, 127, 0},
      {"the largest table number: no colour table", 1, 2147483647, 0, 0.5, false, 0, 127, 0},
      {"whole terrain, option 0: outline hidden", 0, 1, 1, 0.5, false, 1, 127, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    entries.calls.clear();
    CPrimitiveContourMap map;
    map.SetRedraw(0);
    map.m_nContourOption = row.option;
    map.m_nContourPattern = row.pattern;
    map.m_bWholeTerrain = row.whole;
    map.m_FillOpacity = row.fillOpacity;
    // The same 0.75 is set for each row, so an outline alpha of 0 in the result comes from the
    // drawing rules and not from the map's own setting.
    map.m_OutlineOpacity = 0.75;
    map.m_dContourInterval = 50;
    map.m_dWidth = 200;
    map.m_dLength = 100;
    map.SetRedraw(1);
    ASSERT_EQ(entries.Count("PrimitiveAddTerrainVectorGradient"), 1);
    EXPECT_EQ(entries.Count("GradientCreate"), row.table ? 1 : 0);
    // The opacity becomes a byte by multiplying by 255 and cutting off the fraction: 0.5 gives
    // 127.5 and so 127, and 0.999 gives 254.745 and so 254. Rounding would give 128 and 255.
    EXPECT_EQ(Tail("PrimitiveSetGradient", 1), std::vector<double>{row.opacityByte});
    // The three values are the interval, a 0 and the switch for contour lines. The interval of 50
    // is sent even when the lines are off.
    EXPECT_EQ(Tail("PrimitiveSetContureInfo", 3), (std::vector<double>{50, 0, double(row.contours)}));
    const std::vector<double> outline = Tail("PrimitiveSetOutlineColor", 4);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[1], 255.0 / 256) << "green outline";
    EXPECT_EQ(outline[3], row.outlineAlpha);
    // A map over the whole terrain has no place or turn of its own, so neither a pivot nor an
    // orientation is sent for it.
    EXPECT_EQ(entries.Count("PrimitiveSetPivot"), row.whole ? 0 : 1);
    EXPECT_EQ(entries.Count("PrimitiveSetOrientation"), row.whole ? 0 : 1);
  }
}

// The Contour part holds option, pattern, whole-terrain switch, interval and one further number,
// in that order: "2 4 1 25.5 7" reads as option 2, pattern 4, whole terrain, interval 25.5. The
// part may stand before the other tagged parts or be absent.
TEST_F(RectTest, ContourMapRecords) {
  struct tRow {
    const char* name;
    const char* version;
    std::string record;
    int option, pattern, whole;
    double interval, fillOpacity;
  } rows[] = {
      {"without a Contour part: the constructed values", nullptr,
       "9 0.5 0 0 0 0 0 0 2 0 0 0 0 0 20 (Ang) 0 (XZ) 5 5 (LnWd) 10 10 ", 1, 1, 0, 100, 0.5},
      {"Contour part before the others", nullptr,
       "9 0.3 0 0 0 0 0 0 2 0 0 0 0 0 20 (Contour) 2 4 1 25.5 7 (Ang) 0 (XZ) 5 5 (LnWd) 10 10 ", 2, 4, 1, 25.5,
       0.3},
      {"before 4.06: no fill reads as opaque", "4.05.000",
       "9 0 0 0 0 0 0 0 0 0 0 0 0 0 20 (Contour) 0 3 0 10 0 (XZ) 5 5 (LnWd) 10 10 ", 0, 3, 0, 10, 1.0},
      {"before 4.06: any fill reads as half", "4.05.000",
       "9 0.8 0 0 0 0 0 0 0 0 0 0 0 0 20 (Contour) 0 3 0 10 0 (XZ) 5 5 (LnWd) 10 10 ", 0, 3, 0, 10, 0.5},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows without a version are read as if no project were being loaded; the others as part of a
    // project of that version.
    loading.loading = row.version != nullptr;
    loading.version = row.version ? row.version : "5.00.002";
    CPrimitiveContourMap read;
    read.SetRedraw(0);
    ASSERT_EQ(read.Load(CString(row.record.c_str())), 1);
    // Loading is switched off before the second read, since the new record already holds converted
    // values. Read by the old rule again, the 1.0 made from "no fill" would turn into 0.5.
    loading.loading = false;
    EXPECT_EQ(read.m_nContourOption, row.option);
    EXPECT_EQ(read.m_nContourPattern, row.pattern);
    EXPECT_EQ(read.m_bWholeTerrain, row.whole);
    EXPECT_EQ(read.m_dContourInterval, row.interval);
    EXPECT_EQ(read.m_FillOpacity, row.fillOpacity);
    // Written and read back.
    CPrimitiveContourMap again;
    again.SetRedraw(0);
    ASSERT_EQ(again.Load(read.GetStringToSave()), 1);
    EXPECT_EQ(again.m_nContourOption, row.option);
    EXPECT_EQ(again.m_nContourPattern, row.pattern);
    EXPECT_EQ(again.m_bWholeTerrain, row.whole);
    EXPECT_EQ(again.m_dContourInterval, row.interval);
    // Compared with the first read and not with the table, which has no column for this number.
    EXPECT_EQ(again.m_nContourExtra, read.m_nContourExtra);
    EXPECT_EQ(again.m_FillOpacity, row.fillOpacity);
    EXPECT_EQ(again.m_dWidth, 10);
  }
}

}  // namespace

namespace {

// A contour interval that is not a number is refused: the record's reading
// warns (naming the value), the map is drawn with its colour table but
// without contour lines, and the engine never sees the value; the record
// keeps it as it was. A step of 0 or below goes to the engine as it is.
TEST_F(RectTest, ContourMapRefusesAnIntervalThatIsNotANumber) {
  std::vector<std::string> warnings;
  // Replaces the message box with a collector, so a warning can be counted and its text examined.
  // The 1 it returns stands for the user's answer.
  SetOvMessageBoxCall([&warnings](void*, const char* text, const char*, UINT) {
    warnings.emplace_back(text);
    return 1;
  });
  struct tRow {
    const char* name;
    const char* interval;
    bool refused;
  } rows[] = {
      {"zero", "0", false},
      {"negative", "-25", false},
      {"not a number", "nan", true},
      {"infinite", "inf", true},
      {"a small step", "0.5", false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    entries.calls.clear();
    CPrimitiveContourMap map;
    map.SetRedraw(0);
    // The row's text goes into the fourth place of the Contour part, the interval. Option 2 with
    // pattern 1 asks for both a colour table and contour lines, so losing one of them can be seen.
    const std::string record = std::string("9 0.5 0 0 0 0 0 0 2 0 0 0 0 0 20 (Contour) 2 1 0 ") + row.interval +
                               " 0 (XZ) 5 5 (LnWd) 10 10 ";
    // The load succeeds even for a refused interval, unlike the corners or sides of a rectangle,
    // where a value that is not a number ends it with an error.
    ASSERT_EQ(map.Load(CString(record.c_str())), 1);
    ASSERT_EQ(warnings.size(), row.refused ? 1u : 0u);
    if (row.refused) {
      EXPECT_NE(warnings[0].find("contour interval"), std::string::npos) << warnings[0];
    }
    map.SetRedraw(1);
    ASSERT_EQ(entries.Count("PrimitiveAddTerrainVectorGradient"), 1);
    EXPECT_EQ(entries.Count("GradientCreate"), 1) << "the colour table stays";
    const std::vector<double> info = Tail("PrimitiveSetContureInfo", 3);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[2], row.refused ? 0 : 1) << "contour lines";
    // A refused interval is replaced by 100, the value of a newly constructed map, in the call to
    // the engine. The finite ones pass unchanged, including 0 and -25.
    EXPECT_EQ(info[0], row.refused ? 100.0 : std::strtod(row.interval, nullptr));
    // The record is written back as it was read.
    CPrimitiveContourMap again;
    again.SetRedraw(0);
    ASSERT_EQ(again.Load(map.GetStringToSave()), 1);
    // The records are compared as text because a NaN is not equal to itself, so comparing the
    // intervals as numbers would fail even when the value was kept.
    EXPECT_EQ(std::string(again.GetStringToSave()), std::string(map.GetStringToSave()));
  }
  SetOvMessageBoxCall(nullptr);
}

}  // namespace
