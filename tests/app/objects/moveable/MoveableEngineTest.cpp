// Scene objects over the flat cell database (its ground a ramp from 0 m in
// the west to 400 m in the east) through the real engine and the terrain
// bridge: heights in every type asked of every type, drawing and the
// streamed-layer parameter, detaching from the engine instance, the
// engine's report of a replaced instance, and, through the real OpenGL
// path, an object that follows a moving target at its offsets for 60
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// The database keeps whole metres: its ground lies within a metre of the
// ramp.
constexpr double kGroundStep = 1.0;

double RampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

// A test object drawn as a square of side 2 * half around its pivot, at its
// absolute height, in one colour; the square is made again where the
// object is placed, through the bridge that reports the new instance.
class Marker : public orvtest::TestAttachment {
 public:
  Marker(double half, double r, double g, double b) : m_bridge(GetLomixCallback(), 0, 0, 0), m_half(half) {
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    SetHeightType(kHeightAbsolute, 0, 0);
  }
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override {
    orvtest::TestAttachment::SetPosition(x, y, height, yaw, pitch, roll);
    double points[12];
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      points[3 * k] = x + corners[k][0] * m_half;
      points[3 * k + 1] = height;
      points[3 * k + 2] = y + corners[k][1] * m_half;
    }
    if (!m_bridge.AddVector(4, points, 1, 0)) return 0;
    m_bridge.SetFillColor(m_colour[0], m_colour[1], m_colour[2], 1);
    instance = m_bridge.GetInstance();
    return 1;
  }

 private:
  CLomixPrimitiveVectors m_bridge;
  double m_half;
  double m_colour[3];
};

class MoveableEngineTest : public ::testing::Test {
 protected:
  MoveableEngineTest() : window(kWidth, kHeight) {}
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    CLomixGeneral::ResetForTests();
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 0;
    });
    view.nativeWindow = window.Info();
    view.clientWidth = kWidth;
    view.clientHeight = kHeight;
    app.lomixGeneral = &bridge;
    ASSERT_EQ(bridge.Init(), 1);
    ASSERT_EQ(bridge.LoadTerrainFile(lomixdb::Db(viewdbs::kFlatName).c_str()), 0);
    bridge.GetTerrainCoords(&view.extent);
    ASSERT_EQ(DrawComplete(), 0);
  }
  void TearDown() override {
    // The objects' engine instances go while the engine still runs.
    store.entries.clear();
    if (CLomixGeneral::m_bTerrainLoaded) bridge.UnLoadTerrainFile();
    bridge.Close();
    SetMessageBoxPresenter(nullptr);
    CLomixGeneral::ResetForTests();
    CSerialNum::ResetForTests();
  }

  // Frames until the view is complete.
  int DrawComplete() {
    GetRenderTimings().dataFromDiskCapMs = 60000;
    LomixMPTGetDataFromDisk(1);
    for (int frame = 0; frame < 200; ++frame) {
      if (Frame() != 0) return 1;
      double percent = 0;
      bridge.GetTerrainResolutionPercent(&percent);
      if (percent >= 100) return 0;
    }
    return 1;
  }
  int Frame() {
    _MPTVIEWPOINT vp = camera;
    bridge.SetCameraPosition(&vp, nullptr);
    const int rc = bridge.Render(&vp, nullptr);
    bridge.DrawView(0);
    return rc;
  }
  // A primitive of the engine to stand for an object's instance.
  void* Primitive() {
    double points[9] = {500, 300, -500, 510, 300, -500, 510, 300, -510};
    void* handle = nullptr;
    EXPECT_EQ(LomixPrimitiveAddVector(&handle, 3, points, 1), 0);
    return handle;
  }
  void Save(const std::string& tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    SwappedFrame(window.Port()).WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag +
                                         ".png");
  }

  orvtest::RecordingApp app;
  orvtest::RecordingView view;
  orvtest::FakeObjectTree tree;
  orvtest::TestStore store;
  OffscreenWindow window;
  CLomixGeneral bridge;
  _MPTVIEWPOINT camera{512, RampHeight(512) + 700, -512, -90, 0, 0};
  std::vector<std::string> shown;
};

TEST_F(MoveableEngineTest, HeightsInEveryTypeAskedOfEveryTypeOverTheRamp) {
  const double x = 600, y = -512, ground = RampHeight(x);
  enum Member { kNone, kRelative, kAbsolute };
  struct tRow {
    int own, asked;
    double answer;  // with the stored height 50 and the absolute 500
    Member overwritten;
  };
  const tRow rows[] = {
      {0, 0, 50, kNone},           {0, 3, 50 + ground, kAbsolute}, {0, 999, 50, kNone},
      {1, 0, 50, kNone},           {1, 3, 50 + ground, kAbsolute}, {1, 999, 50, kNone},
      {2, 0, 50, kNone},           {2, 3, 50 + ground, kAbsolute}, {2, 999, 50, kNone},
      {3, 0, 500 - ground, kRelative}, {3, 3, 500, kNone},         {3, 999, 500, kNone},
  };
  for (const tRow& row : rows) {
    orvtest::TestMoveable object;
    object.m_nHeightType = row.own;
    object.m_dX = x;
    object.m_dY = y;
    object.m_dHeight = 50;
    object.m_dAbsHeight = 500;
    const std::string name = "own " + std::to_string(row.own) + " asked " + std::to_string(row.asked);
    EXPECT_NEAR(object.GetHeight(row.asked, 0), row.answer, kGroundStep) << name;
    EXPECT_NEAR(object.m_dHeight, row.overwritten == kRelative ? row.answer : 50, kGroundStep) << name;
    EXPECT_NEAR(object.m_dAbsHeight, row.overwritten == kAbsolute ? row.answer : 500, kGroundStep) << name;
  }
  // Changing the type converts through the ground: 0 to 3 and back.
  orvtest::TestMoveable object;
  object.m_dX = x;
  object.m_dY = y;
  object.m_dHeight = 50;
  ASSERT_EQ(object.SetHeightType(3, 1, 0), 1);
  EXPECT_NEAR(object.m_dAbsHeight, 50 + ground, kGroundStep);
  object.m_dAbsHeight = 450;
  ASSERT_EQ(object.SetHeightType(0, 1, 0), 1);
  EXPECT_NEAR(object.m_dHeight, 450 - ground, kGroundStep);
}

TEST_F(MoveableEngineTest, DrawingSetsTheStreamedLayerParameterOnlyWithRedrawOn) {
  orvtest::TestMoveable object;
  object.instance = Primitive();
  ASSERT_NE(object.instance, nullptr);
  ASSERT_EQ(LomixD3DSetObjectParams(object.instance, 0x3), 0);
  unsigned long params = 0;
  object.SetRedraw(0);
  object.SetStreamedLayer(reinterpret_cast<CStreamedLayer*>(&object));
  EXPECT_EQ(object.Draw(), 1);
  LomixD3DGetObjectParams(object.instance, &params);
  EXPECT_EQ(params, 0x3ul) << "redraw off leaves the instance alone";
  EXPECT_EQ(object.SetRedraw(1), 1);
  LomixD3DGetObjectParams(object.instance, &params);
  EXPECT_EQ(params, 0x103ul) << "a streamed layer's object";
  object.SetStreamedLayer(nullptr);
  object.Draw();
  LomixD3DGetObjectParams(object.instance, &params);
  EXPECT_EQ(params, 0x3ul);
  // The store-entry parameter replaces every bit.
  VARIANT value{};
  value.vt = IArmyMan::kVariantInt;
  value.llVal = 0x40;
  object.SetParam(IArmyMan::kParamObjectParams, value);
  VARIANT out{};
  object.GetParam(IArmyMan::kParamObjectParams, &out);
  EXPECT_EQ(out.llVal, 0x40);
  LomixPrimitiveRemove(object.instance);
}

// The parameters are the object's whichever part they come through: the
// store entry's goes to the instance, and the texts, which a variant cannot
// carry here, stay as they are.
TEST_F(MoveableEngineTest, ParametersAreTheObjectsThroughEitherPart) {
  orvtest::TestMoveable object;
  object.instance = Primitive();
  ASSERT_NE(object.instance, nullptr);
  object.CTreeData::SetParam(CTreeData::kParamFeatureId, CString("F-12"));
  CTreeData& tree = object;
  IArmyMan& entry = object;
  VARIANT value{};
  value.vt = IArmyMan::kVariantInt;
  value.llVal = 0x21;
  tree.SetParam(IArmyMan::kParamObjectParams, value);
  unsigned long params = 0;
  LomixD3DGetObjectParams(object.instance, &params);
  EXPECT_EQ(params, 0x21ul) << "the tree part's call reaches the instance";
  VARIANT out{};
  tree.GetParam(IArmyMan::kParamObjectParams, &out);
  EXPECT_EQ(out.llVal, 0x21);
  // A page may give the number as a real: its value is taken, not its bits.
  const double real = 64.0;
  VARIANT asReal{};
  asReal.vt = 5;
  std::memcpy(&asReal.llVal, &real, sizeof real);
  entry.SetParam(IArmyMan::kParamObjectParams, asReal);
  LomixD3DGetObjectParams(object.instance, &params);
  EXPECT_EQ(params, 64ul);

  entry.SetParam(CTreeData::kParamFeatureId, VARIANT{});
  tree.SetParam(CTreeData::kParamFeatureId, VARIANT{});
  EXPECT_EQ(std::string(object.GetFID()), "F-12");
  out.vt = IArmyMan::kVariantInt;
  out.llVal = 5;
  entry.GetParam(CTreeData::kParamFeatureId, &out);
  EXPECT_EQ(out.vt, VT_EMPTY);
  EXPECT_EQ(out.llVal, 0);
  LomixPrimitiveRemove(object.instance);
}

TEST_F(MoveableEngineTest, AnObjectDetachedFromItsInstanceIsNoLongerFoundThroughIt) {
  orvtest::TestMoveable object;
  object.SetSerialNumber();
  void* instance = object.instance = Primitive();
  LomixPrimitiveSetUserData(instance, static_cast<IArmyMan*>(&object));
  EXPECT_EQ(CMoveable2::FromLomixInstance(instance), static_cast<IArmyMan*>(&object));
  EXPECT_EQ(object.Detach(), instance);
  EXPECT_EQ(CMoveable2::FromLomixInstance(instance), nullptr);
  EXPECT_EQ(object.m_nSerialNumber, 0ul);
  EXPECT_EQ(object.GetLomixInstance(), nullptr);
  LomixPrimitiveRemove(instance);
}

TEST_F(MoveableEngineTest, AReplacedInstanceMovesTheBackLinkAndTheWindowForgetsTheOldOne) {
  orvtest::RecordingShapes shapes;
  orvtest::TestAttachment label;
  void* old = Primitive();
  void* fresh = Primitive();
  LomixPrimitiveSetUserData(old, static_cast<IArmyMan*>(&label));
  view.objectUnderCursor = old;
  label.GetLomixCallback()->fLomixCallback(old, fresh);
  EXPECT_EQ(CMoveable2::FromLomixInstance(old), nullptr);
  EXPECT_EQ(CMoveable2::FromLomixInstance(fresh), static_cast<IArmyMan*>(&label));
  EXPECT_EQ(view.objectUnderCursor, nullptr);
  EXPECT_TRUE(shapes.calls.empty());
  // A new instance alone leaves the window's record; a layer label follows
  // its polygon.
  view.objectUnderCursor = old;
  label.layerPolygon = 12;
  label.GetLomixCallback()->fLomixCallback(fresh, nullptr);
  label.GetLomixCallback()->fLomixCallback(nullptr, old);
  EXPECT_EQ(view.objectUnderCursor, old);
  EXPECT_EQ(shapes.calls, (std::vector<std::string>{"Detach(12)", "Attach(12)"}));
  EXPECT_EQ(CMoveable2::FromLomixInstance(old), static_cast<IArmyMan*>(&label));
  LomixPrimitiveRemove(old);
  LomixPrimitiveRemove(fresh);
}

TEST_F(MoveableEngineTest, AFollowerKeepsItsOffsetsInTheTargetsFrameFrameAfterFrame) {
  auto* target = store.Add(new Marker(8, 1, 0, 0));
  auto* follower = store.Add(new Marker(5, 0, 0, 1));
  target->SetSerialNumber();
  follower->SetSerialNumber();
  const double cx = 512, cy = -512, r = 120, height = 420;
  auto place = [&](int frame) {
    const double a = frame * 3.0 * 3.14159265358979 / 180;
    // Counter-clockwise seen from above, nose along the circle (the
    // engine's yaw turns counter-clockwise too).
    target->SetPosition(cx + r * std::cos(a), cy + r * std::sin(a), height, frame * 3.0, 0, 0);
  };
  place(0);
  follower->m_bAttached = 1;
  ASSERT_EQ(follower->InitAttach(target->GetObjectID(), 1, 0), 0);
  double lastDx = 0, lastDy = 0;
  for (int frame = 0; frame < 60; ++frame) {
    place(frame);
    ASSERT_EQ(follower->Step(), 1);
    double x = target->m_dX, h = height, y = target->m_dY, yaw = target->m_dYaw;
    LomixGeoMove(&x, &h, &y, 0, &yaw, 0, -25, 25, -25, nullptr);
    ASSERT_NEAR(follower->m_dX, x, 0.01) << "frame " << frame;
    ASSERT_NEAR(follower->m_dY, y, 0.01) << "frame " << frame;
    ASSERT_NEAR(follower->m_dAbsHeight, h, 0.01) << "frame " << frame;
    // The offset is 25 m to each side: the two stay 35.36 m apart.
    EXPECT_NEAR(std::hypot(follower->m_dX - target->m_dX, follower->m_dY - target->m_dY), 25 * std::sqrt(2.0), 0.01);
    ASSERT_EQ(Frame(), 0);
    if (frame % 20 == 0 || frame == 59) Save("frame" + std::to_string(frame));
    // On the picture the follower's colour lies at its place and the
    // target's at its own, their pixel distance steady from frame to frame.
    double tx = 0, ty = 0, fx = 0, fy = 0;
    int inside = 0;
    bridge.World2Screen(target->m_dX, height, target->m_dY, &tx, &ty, WORLD_TO_SCREEN_IN_WINDOW, &inside);
    bridge.World2Screen(follower->m_dX, follower->m_dAbsHeight, follower->m_dY, &fx, &fy, WORLD_TO_SCREEN_IN_WINDOW,
                        &inside);
    const SwappedFrame picture(window.Port());
    const Rgba red = picture.At(int(tx), int(ty)), blue = picture.At(int(fx), int(fy));
    EXPECT_TRUE(red.r > 240 && red.g < 15 && red.b < 15) << "frame " << frame;
    EXPECT_TRUE(blue.b > 240 && blue.r < 15 && blue.g < 15) << "frame " << frame;
    if (frame > 0) {
      EXPECT_NEAR(std::hypot(fx - tx, fy - ty), std::hypot(lastDx, lastDy), 1.0) << "frame " << frame;
    }
    lastDx = fx - tx;
    lastDy = fy - ty;
  }
  EXPECT_TRUE(shown.empty());
}

}  // namespace

namespace {

TEST_F(MoveableEngineTest, ALightEntryStandsForAnInstanceAndRemovesItWhenItGoes) {
  orvtest::TestMoveable object;
  EXPECT_EQ(CArmyMan().InitFromMoveable(nullptr), 1);
  EXPECT_EQ(CArmyMan().InitFromMoveable(&object), 2);
  object.instance = Primitive();
  object.m_strLinkedObjectID = "A-7";
  object.m_strFID = "F-9";
  {
    CArmyMan entry;
    EXPECT_EQ(entry.InitFromMoveable(&object), 0);
    EXPECT_EQ(CMoveable2::FromLomixInstance(object.instance), static_cast<IArmyMan*>(&entry));
    EXPECT_EQ(entry.GetLinkedObjectID(), "A-7");
    EXPECT_EQ(entry.GetFID(), "F-9");
    EXPECT_EQ(entry.GetMoveable(), nullptr);
    EXPECT_EQ(entry.SetObjectID(3), 3u);
    EXPECT_EQ(entry.SetObjectID(4), IArmyMan::kNoObject);
  }
  // The entry removed the instance from the world as it went.
  object.instance = nullptr;
  void* other = Primitive();
  CArmyMan connected;
  EXPECT_EQ(connected.Connect2LomixInstance(other), 0);
  EXPECT_EQ(CMoveable2::FromLomixInstance(other), static_cast<IArmyMan*>(&connected));
  connected.Destroy();
  EXPECT_EQ(connected.GetLomixInstance(), nullptr);
}

}  // namespace
