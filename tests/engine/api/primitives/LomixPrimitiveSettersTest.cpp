// The primitive setters through the interface: which terrain redraws each
// asks for around its change (none for a primitive drawn in 3D; after, or
// before and after, for one painted into the terrain), visibility, fade
// distances, the angle conversions, user data and the building-only calls.
//
// The terrain's redraw requests are caught where the primitive hands its
// outline to the terrain engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "tests/support/lomix/RefreshPolyRecorder.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace lomix_primitive_setters_test {
namespace {

constexpr double kPi = std::numbers::pi;

// A primitive that notes the angles its turning operations receive and the
// distances of its fade.
class CNotingPrimitive : public CPrimitive {
 public:
  using CPrimitive::CPrimitive;
  // Each override notes its arguments and then runs the base operation, so a call through the
  // interface still changes the primitive as usual while the test can read what arrived.
  int SetOrientation(double p, double y, double r) override {
    Note("SetOrientation", p, y, r);
    return CPrimitive::SetOrientation(p, y, r);
  }
  int Rotate(double p, double y, double r) override {
    Note("Rotate", p, y, r);
    return CPrimitive::Rotate(p, y, r);
  }
  int RotateAngle(double p, double y, double r) override {
    Note("RotateAngle", p, y, r);
    return CPrimitive::RotateAngle(p, y, r);
  }
  // The fade has two distances, so the third noted value is a fixed 0 and means nothing.
  int SetFade(double a, double b) override {
    Note("SetFade", a, b, 0);
    return CPrimitive::SetFade(a, b);
  }
  // The outermost operation only (Rotate goes on to SetOrientation).
  void Note(const std::string& what, double a, double b, double c) {
    // The first call wins for the object's whole life, not per test step. To note a second
    // operation on the same primitive, clear call first or make a new primitive.
    if (!call.empty()) return;
    call = what;
    args[0] = a, args[1] = b, args[2] = c;
  }
  std::string call;
  double args[3] = {};
};

// The recorder and the graphics manager are members, so they exist before the constructor body
// points the global at gm and are still alive while the destructor body clears the globals.
// Keeping the resets in the destructor body matters: done any later, the global would briefly
// point at a destroyed manager.
class LomixPrimitiveSetters : public testing::Test {
 protected:
  LomixPrimitiveSetters() {
    g_pGraphicsManager = &gm;
    ResetClipRefresh();
    ResetLomixGlobals();
  }
  ~LomixPrimitiveSetters() override {
    ResetClipRefresh();
    ResetLomixGlobals();
    ResetGraphicsManagerGlobals();
  }
  // A filled 10 x 10 square; drawing mode 0 (3D) or painted into the
  // terrain.
  static std::unique_ptr<CNotingPrimitive> Square(int drawingMode) {
    // Five points for four corners: the last repeats the first to close the ring. Both modes below
    // are written straight into the fields, not through the setters, so making a square asks for
    // no redraw and the recorder starts empty.
    const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10, 0, 0, 0};
    auto p = std::make_unique<CNotingPrimitive>(5, v, 1);
    p->m_nFillMode = kFillSolid;
    p->m_nDrawingMode = drawingMode;
    return p;
  }
  // The kinds (2 after, 4 before) of the redraws the terrain engine was
  // asked for, in order.
  std::vector<int> Redraws() const { return recorder.Kinds(); }

  orvtest::CNullGraphicsManager gm;
  orvtest::RefreshPolyRecorder recorder;
};

// ---- The redraw each setter asks for ----

enum tRedrawColumn { kNone, kAfter, kBeforeAndAfter };

// One row of the setter table. The call takes the handle as its argument, so the same row can be
// run on a painted primitive, on one drawn in 3D and on null.
struct tSetterCase {
  const char* name;
  std::function<int(void*)> call;
  tRedrawColumn redraw;
};

// A quarter turn about the height axis: the middle row and column leave the height alone. The
// const_cast where it is used is there because the interface takes a plain double pointer.
const double kMatrix[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};

// Position, scale and turning change which ground is covered, so both the old and the new area
// must be drawn again; a colour changes only what is seen there, so one redraw afterwards is
// enough. The names become part of the test names, so they must be unique and hold only characters
// gtest accepts there.
const tSetterCase kSetterCases[] = {
    {"FillColor", [](void* h) { return LomixPrimitiveSetFillColor(h, 1, 0, 0, 1); }, kAfter},
    {"OutlineColor", [](void* h) { return LomixPrimitiveSetOutlineColor(h, 0, 1, 0, 1); }, kAfter},
    {"LineBackColor", [](void* h) { return LomixPrimitiveSetLineBackColor(h, 0, 0, 1, 1); }, kAfter},
    {"FillMode", [](void* h) { return LomixPrimitiveSetFillMode(h, 0); }, kAfter},
    {"PivotMode", [](void* h) { return LomixPrimitiveSetPivotMode(h, 1); }, kAfter},
    {"LinePattern", [](void* h) { return LomixPrimitiveSetLinePattern(h, 0xF0F0F0F0u); }, kAfter},
    {"Order", [](void* h) { return LomixPrimitiveSetOrder(h, 12.5); }, kAfter},
    {"Pivot", [](void* h) { return LomixPrimitiveSetPivot(h, 5, 0, 5); }, kBeforeAndAfter},
    {"Position", [](void* h) { return LomixPrimitiveSetPosition(h, 20, 0, 30); }, kBeforeAndAfter},
    {"MovePosition", [](void* h) { return LomixPrimitiveMovePosition(h, 1, 0, 2); }, kBeforeAndAfter},
    {"Scale", [](void* h) { return LomixPrimitiveScale(h, 2, 1, 2); }, kBeforeAndAfter},
    {"RotateMat", [](void* h) { return LomixPrimitiveRotateMat(h, const_cast<double*>(kMatrix)); },
     kBeforeAndAfter},
    {"Orientation", [](void* h) { return LomixPrimitiveSetOrientation(h, 0, 45, 0); }, kBeforeAndAfter},
    {"Rotate", [](void* h) { return LomixPrimitiveRotate(h, 0, 30, 0); }, kBeforeAndAfter},
    {"RotateAngle", [](void* h) { return LomixPrimitiveRotateAngle(h, 0, 0.5, 0); }, kBeforeAndAfter},
    {"LineWidth", [](void* h) { return LomixPrimitiveSetLineWidth(h, 3); }, kBeforeAndAfter},
    {"VisibilityDistance", [](void* h) { return LomixPrimitiveSetMinMaxVisibilityDistance(h, 10, 1000); }, kNone},
    {"TextureGeoInfo", [](void* h) { return LomixPrimitiveSetTextureGeoInfo(h, 0, 10, 10, 0); }, kAfter},
    {"Texture",
     [](void* h) {
       LomixFaceMaterial plain;  // no texture: any texture record is dropped
       return LomixPrimitiveSetTexture(h, &plain);
     },
     kNone},
    {"GeoTextureScaleAndOffset", [](void* h) { return LomixPrimitiveSetGeoTextureScaleAndOffset(h, 2, 5); }, kNone},
    {"TextureImageKeyColor", [](void* h) { return LomixPrimitiveSetTextureImageKeyColor(h, 1, 0xFF0000FFu); },
     kNone},
    {"TextureElevationNullValue", [](void* h) { return LomixPrimitiveSetTextureElevationNullValue(h, 1, -9999.f); },
     kNone},
};

class LomixPrimitiveSetterRedraw : public LomixPrimitiveSetters,
                                   public testing::WithParamInterface<tSetterCase> {};

// The redraw column is used as an index into the expected lists: kNone is 0 and picks the empty
// list, kAfter is 1, kBeforeAndAfter is 2. The enum and this array must therefore keep the same
// order. For the Position row the recorder must hold the before kind first and then the after
// kind.
TEST_P(LomixPrimitiveSetterRedraw, DrapedPrimitiveIsRedrawnAsItsChangeNeeds) {
  auto p = Square(1);
  ASSERT_EQ(GetParam().call(p.get()), 0);
  const std::vector<int> expected[] = {{}, {kRefreshAfterChange}, {kRefreshBeforeChange, kRefreshAfterChange}};
  EXPECT_EQ(Redraws(), expected[GetParam().redraw]);
}

// Here the row's redraw column is ignored: with drawing mode 0 even the rows that expect two
// redraws must give none.
TEST_P(LomixPrimitiveSetterRedraw, PrimitiveDrawnIn3DRedrawsNoTerrain) {
  auto p = Square(0);
  ASSERT_EQ(GetParam().call(p.get()), 0);
  EXPECT_TRUE(Redraws().empty());
}

TEST_P(LomixPrimitiveSetterRedraw, NullHandleIsRefused) {
  EXPECT_EQ(GetParam().call(nullptr), LOMIX_INSTANCE_IS_NULL);
  EXPECT_TRUE(Redraws().empty());
}

INSTANTIATE_TEST_SUITE_P(Setters, LomixPrimitiveSetterRedraw, testing::ValuesIn(kSetterCases),
                         [](const testing::TestParamInfo<tSetterCase>& info) { return info.param.name; });

// Outside a batch each move asks for two redraws, so five would make ten. Inside it the first move
// marks the old area and queues the primitive, the other four add nothing, and ending the batch
// makes the single redraw of the final area.
TEST_F(LomixPrimitiveSetters, SettersInsideABatchQueueThePrimitiveOnce) {
  auto p = Square(1);
  BeginClipRefreshBatch(kLockBatching);
  for (int i = 0; i < 5; ++i) LomixPrimitiveMovePosition(p.get(), 1, 0, 0);
  // Only the area it covered before the first move is marked at once.
  EXPECT_EQ(Redraws(), std::vector<int>{kRefreshBeforeChange});
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 1);
  EndClipRefreshBatch(kRefreshAfterChange);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Redraws(), (std::vector<int>{kRefreshBeforeChange, kRefreshAfterChange}));
}

// ---- What the setters hand the primitive ----

TEST_F(LomixPrimitiveSetters, AnglesReachThePrimitiveConverted) {
  // SetOrientation and Rotate take degrees and hand on radians, so 90 arrives as pi / 2 and -60 as
  // -pi / 3. RotateAngle does not scale its values but flips the sign of the first one: 0.25
  // arrives as -0.25, while 0.5 and -0.75 pass unchanged.
  struct {
    int (*call)(void*, double, double, double);
    double in[3];
    const char* operation;
    double out[3];
  } const cases[] = {
      {LomixPrimitiveSetOrientation, {90, 0, 0}, "SetOrientation", {kPi / 2, 0, 0}},
      {LomixPrimitiveSetOrientation, {-45, 180, 30}, "SetOrientation", {-kPi / 4, kPi, kPi / 6}},
      {LomixPrimitiveRotate, {0, 90, -60}, "Rotate", {0, kPi / 2, -kPi / 3}},
      {LomixPrimitiveRotateAngle, {0.25, 0.5, -0.75}, "RotateAngle", {-0.25, 0.5, -0.75}},
  };
  for (const auto& c : cases) {
    // A new square for each case, since a primitive keeps only the first operation it notes.
    auto p = Square(0);
    ASSERT_EQ(c.call(p.get(), c.in[0], c.in[1], c.in[2]), 0);
    EXPECT_EQ(p->call, c.operation);
    // Near pi neighbouring doubles lie about 4.4e-16 apart, so 1e-15 leaves room for a rounding
    // step or two in the conversion and no more.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p->args[i], c.out[i], 1e-15) << c.operation << " angle " << i;
  }
}

TEST_F(LomixPrimitiveSetters, NegativeVisibilityDistancesMeanNoLimitAndRedrawNothing) {
  // The square is painted, so an empty redraw list is down to the setter and not to the drawing
  // mode.
  auto p = Square(1);
  ASSERT_EQ(LomixPrimitiveSetMinMaxVisibilityDistance(p.get(), -5, 100), 0);
  EXPECT_EQ(p->call, "SetFade");
  // The -5 arrives as exactly -1, while the valid far distance of 100 passes through untouched.
  EXPECT_EQ(p->args[0], -1.0);
  EXPECT_EQ(p->args[1], 100.0);
  EXPECT_TRUE(Redraws().empty());
}

TEST_F(LomixPrimitiveSetters, OrderIsKeptAsAFloat) {
  auto p = Square(1);
  LomixPrimitiveSetOrder(p.get(), 0.1);
  // The comparison must be with 0.1f: the stored float widened to double is slightly above the
  // double 0.1, so comparing with that would fail.
  EXPECT_EQ(p->m_fOrder, 0.1f);
}

TEST_F(LomixPrimitiveSetters, RotateMatReadsTheMatrixRowByRow) {
  auto p = Square(0);
  // A quarter turn about the height axis: x becomes -z, z becomes x.
  const double turn[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  ASSERT_EQ(LomixPrimitiveRotateMat(p.get(), const_cast<double*>(turn)), 0);
  auto q = Square(0);
  const double (*m)[3] = reinterpret_cast<const double (*)[3]>(turn);
  // The second square is turned directly with the same nine numbers grouped into rows of three.
  // The matrix is not symmetric, so reading it by columns would turn the first square the other
  // way and the vertices would differ.
  q->RotateMat(m);
  for (int i = 0; i < 3 * p->m_nVertices; ++i) EXPECT_EQ(p->m_pVertices[i], q->m_pVertices[i]) << i;
  // A missing matrix has its own result code, distinct from the one for a null handle.
  EXPECT_EQ(LomixPrimitiveRotateMat(p.get(), nullptr), LOMIX_OBJECT_IS_NULL);
}

// ---- Visibility ----

TEST_F(LomixPrimitiveSetters, VisibilityRedrawsOnlyWhenItChanges) {
  struct {
    int drawingMode;
    int show;
    std::vector<int> redraws;
    int refresh2;
  } const cases[] = {
      {1, 1, {}, 0},                      // already shown
      {1, 0, {kRefreshBeforeChange}, 0},  // hidden: the area it covered
      {3, 0, {kRefreshBeforeChange}, 1},  // mode 3 also refreshes the whole terrain
      {0, 0, {}, 0},                      // drawn in 3D: no terrain redraw
  };
  for (const auto& c : cases) {
    auto p = Square(c.drawingMode);
    recorder.Clear();
    // This flag is a global that outlives the primitive, so it is cleared for each case; otherwise
    // the 1 left by the mode 3 case would show up in the next one.
    g_Refresh2 = 0;
    ASSERT_EQ(LomixPrimitiveSetVisible(p.get(), c.show), 0);
    EXPECT_EQ(p->m_bShow, c.show);
    EXPECT_EQ(Redraws(), c.redraws) << "mode " << c.drawingMode << " show " << c.show;
    EXPECT_EQ(g_Refresh2, c.refresh2) << "mode " << c.drawingMode << " show " << c.show;
  }
}

TEST_F(LomixPrimitiveSetters, ShowingAHiddenDrapedPrimitiveRedrawsItsAreaAfter) {
  auto p = Square(1);
  LomixPrimitiveSetVisible(p.get(), 0);
  // Drops the redraw that hiding asked for, so the list below holds only what showing adds.
  recorder.Clear();
  ASSERT_EQ(LomixPrimitiveSetVisible(p.get(), 1), 0);
  EXPECT_EQ(Redraws(), std::vector<int>{kRefreshAfterChange});
  LomixPrimitiveSetVisible(p.get(), 1);
  // Still one entry: showing it a second time changes nothing and asks for nothing.
  EXPECT_EQ(Redraws().size(), 1u);
  int visible = -1;
  EXPECT_EQ(LomixPrimitiveGetVisible(nullptr, &visible), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveSetVisible(nullptr, 1), LOMIX_INSTANCE_IS_NULL);
  // No frame is drawn in this test, so the field is set by hand.
  p->m_bVisible = 1;  // seen in the last frame
  EXPECT_EQ(LomixPrimitiveGetVisible(p.get(), &visible), 0);
  EXPECT_EQ(visible, 1);
}

// ---- User data, labels, buildings ----

TEST_F(LomixPrimitiveSetters, UserDataAndLabelAreKeptWithThePrimitive) {
  auto p = Square(0);
  int data = 0;
  void* out = nullptr;
  EXPECT_EQ(LomixPrimitiveSetUserData(p.get(), &data), 0);
  EXPECT_EQ(LomixPrimitiveGetUserData(p.get(), &out), 0);
  EXPECT_EQ(out, &data);
  auto label = Square(0);
  EXPECT_EQ(LomixPrimitiveAttachLabel(p.get(), label.get()), 0);
  // The label is kept as the very pointer given, and the test's own unique_ptr still owns it.
  EXPECT_EQ(p->m_pLabel, label.get());
  EXPECT_EQ(LomixPrimitiveSendToBack(p.get(), 7), 0);  // no manager lists it
  // A null handle is refused rather than followed.
  EXPECT_EQ(LomixPrimitiveSetUserData(nullptr, &data), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveGetUserData(nullptr, &out), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveAttachLabel(nullptr, label.get()), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveSendToBack(nullptr, 0), LOMIX_INSTANCE_IS_NULL);
}

TEST_F(LomixPrimitiveSetters, BuildingOnlyCallsAnswerByKindAndChangeNothing) {
  // The same square is tried as both kinds. On a building the calls succeed, yet the fill and
  // outline colours must stay as they were, even after a wall colour is given.
  for (const int kind : {kPrimVector, kPrimBuilding}) {
    auto p = Square(0);
    p->m_nKind = kind;
    const uint32_t fill = p->m_dwFillColor, outline = p->m_dwOutlineColor;
    const int expected = kind == kPrimBuilding ? 0 : LOMIX_ERR_NOT_A_BUILDING;
    int texture = 0;
    EXPECT_EQ(LomixBuildingSetWallTexture(p.get(), 1, &texture), expected);
    EXPECT_EQ(LomixBuildingSetShadedWalls(p.get(), 1), expected);
    EXPECT_EQ(LomixBuildingSetWallColor(p.get(), 1, 1, 0, 0, 1), expected);
    EXPECT_EQ(p->m_dwFillColor, fill);
    EXPECT_EQ(p->m_dwOutlineColor, outline);
  }
  EXPECT_EQ(LomixBuildingSetShadedWalls(nullptr, 1), LOMIX_INSTANCE_IS_NULL);
  EXPECT_TRUE(Redraws().empty());
}

TEST_F(LomixPrimitiveSetters, RemoveDuplicateEdgesGivesTheCountWhenAsked) {
  // A ring with a slit: the outline runs out along (10, 0)-(20, 0) and back.
  const double v[] = {0, 0, 0, 10, 0, 0, 20, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  auto p = std::make_unique<CPrimitive>(6, v, 1);
  auto twin = std::make_unique<CPrimitive>(6, v, 1);
  int count = -1;
  EXPECT_EQ(LomixPrimitiveRemoveDuplicateEdges(p.get(), &count), 0);
  // The expected count comes from running the operation directly on an identical primitive, so
  // this checks that the interface passes the number on, not what the number is.
  EXPECT_EQ(count, twin->RemoveDuplicateEdges());
  // The count is optional: a null pointer for it is accepted.
  EXPECT_EQ(LomixPrimitiveRemoveDuplicateEdges(p.get(), nullptr), 0);
  EXPECT_EQ(LomixPrimitiveRemoveDuplicateEdges(nullptr, &count), LOMIX_INSTANCE_IS_NULL);
}


// Every setter of numbers refuses NaN and the infinities with the argument
// error, redraws nothing and leaves the primitive as it was.
TEST_F(LomixPrimitiveSetters, NonFiniteNumbersAreRefusedAndChangeNothing) {
  // The bad number stands in a different argument from call to call, beside finite ones, so one
  // bad value is enough for the whole call to be refused.
  for (const double b : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    SCOPED_TRACE(b);
    const double matrix[9] = {1, 0, 0, 0, b, 0, 0, 0, 1};
    const std::vector<std::pair<const char*, std::function<int(void*)>>> calls = {
        {"SetOrder", [&](void* h) { return LomixPrimitiveSetOrder(h, b); }},
        {"SetPivot", [&](void* h) { return LomixPrimitiveSetPivot(h, 0, b, 0); }},
        {"SetPosition", [&](void* h) { return LomixPrimitiveSetPosition(h, b, 0, 0); }},
        {"MovePosition", [&](void* h) { return LomixPrimitiveMovePosition(h, 0, 0, b); }},
        {"Scale", [&](void* h) { return LomixPrimitiveScale(h, 1, b, 1); }},
        {"RotateMat", [&](void* h) { return LomixPrimitiveRotateMat(h, const_cast<double*>(matrix)); }},
        {"SetOrientation", [&](void* h) { return LomixPrimitiveSetOrientation(h, b, 0, 0); }},
        {"Rotate", [&](void* h) { return LomixPrimitiveRotate(h, 0, b, 0); }},
        {"RotateAngle", [&](void* h) { return LomixPrimitiveRotateAngle(h, 0, 0, b); }},
        {"SetLineWidth", [&](void* h) { return LomixPrimitiveSetLineWidth(h, b); }},
        {"SetMinMaxVisibilityDistance", [&](void* h) { return LomixPrimitiveSetMinMaxVisibilityDistance(h, 0, b); }},
        {"SetTextureGeoInfo", [&](void* h) { return LomixPrimitiveSetTextureGeoInfo(h, 0, 0, b, 1); }},
        {"SetGeoTextureScaleAndOffset", [&](void* h) { return LomixPrimitiveSetGeoTextureScaleAndOffset(h, b, 0); }},
    };
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      auto p = Square(1);
      const float order = p->m_fOrder;
      p->call.clear();
      EXPECT_EQ(call(p.get()), 20013);
      // With both a null handle and a bad number, the null handle decides the result.
      EXPECT_EQ(call(nullptr), LOMIX_INSTANCE_IS_NULL);
      EXPECT_TRUE(Redraws().empty());
      // An empty note shows that the call was refused before any turning or fade operation was
      // reached.
      EXPECT_EQ(p->call, "");
      EXPECT_EQ(p->m_fOrder, order);
      // Clears the refresh state so that one call cannot affect the check of the next.
      ResetClipRefresh();
    }
  }
}

// Colours out of range or not numbers are held to 0..1 (NaN counts as 0)
// rather than refused.
TEST_F(LomixPrimitiveSetters, ColoursThatAreNotNumbersAreClamped) {
  auto p = Square(0);
  EXPECT_EQ(LomixPrimitiveSetFillColor(p.get(), std::nan(""), INFINITY, -INFINITY, 1e300), 0);
  // Red is NaN and becomes 0, green is +infinity and becomes 1, blue is -infinity and becomes 0,
  // and alpha 1e300 becomes 1. Alpha sits in the top byte and green in the second lowest, which
  // gives FF 00 FF 00.
  EXPECT_EQ(p->m_dwFillColor, 0xFF00FF00u);
}

}  // namespace
}  // namespace lomix_primitive_setters_test
