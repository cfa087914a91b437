// The model family's model route and lights against a graphics manager that
// makes model and light objects (this platform's own makes none), the
// model-file test, the null handles of every call and the model converter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/models/LomixModels.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/api/models/ModelGraphicsManager.h"

namespace {

using orvtest::CFakeModelObject;
using orvtest::CModelGraphicsManager;
using orvtest::tModelCall;

// Radians in a degree: the calls take degrees, and the model object's operations receive radians.
constexpr double kDeg = M_PI / 180.0;

TEST(IsXFile, ModelNamesByTheirExtension) {
  // The table also pins names at the edges. The case of the extension does not matter, a dot in a
  // folder name does not count, and "scene.daex" shows that the whole extension must match.
  // Without a dot, "x" and "xylophone" count as models while "cube" does not, and a bare ".x" is
  // none.
  const struct {
    const char* name;
    int model;
  } cases[] = {
      {"cube.x", 1},     {"CUBE.X", 1},  {"town.xpc", 1}, {"a.XPC", 1},      {"scene.dae", 1},
      {"scene.DaE", 1},  {"x", 1},       {"xylophone", 1}, {"./cube.x", 1},  {"tree.flt", 0},
      {"pack.fpc", 0},   {".x", 0},      {".", 0},        {"", 0},           {"cube", 0},
      {"dir.x/file.flt", 0}, {"scene.daex", 0}, {"model.", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsXFile(c.name), c.model) << '"' << c.name << '"';
  EXPECT_EQ(IsXFile(nullptr), 0);
}

// A loaded type named by a file, as the types registry would hold it.
class CNamedType : public CLomixLoadable {
 public:
  // Passes the name to the base class, which is what the model route looks at to tell a model file
  // from others.
  explicit CNamedType(const char* name) : CLomixLoadable("models", name, 1) {}
  // Answers 0 without reading anything, so the tests need no file.
  int Refresh() override { return 0; }
};

// A type that plays a medium, and an object that shows it.
class CMediaType : public CLomixLoadable {
 public:
  explicit CMediaType(int medium) : CLomixLoadable("media", "clip", LOADABLE_MODEL), medium_(medium) {}
  int Refresh() override { return 0; }
  // The medium that IsInstVideo and IsInstCpt go by, fixed when the type is made.
  int GetMediaKind() const override { return medium_; }

 private:
  int medium_;
};

class CShowingObject : public CWorldObject {
 public:
  // Takes the kind from the caller, so that one class can act as a model, mesh, light or
  // primitive. The type is borrowed, not owned, and may be null.
  CShowingObject(int kind, CLomixLoadable* type) : type_(type) { m_nObjectKind = kind; }
  // Reports success even when the type is null, so the calls under test have to cope with a null
  // type after a result of 0.
  int GetObjectType(CLomixLoadable** out) override {
    *out = type_;
    return 0;
  }

 private:
  CLomixLoadable* type_;
};

// A model object shows no video or point cloud whatever its type plays;
// other objects answer by the medium of the type they show.
TEST(ModelFamilyMedia, VideoAndPointCloudByTheTypeShown) {
  // These live until the end of the test, longer than the objects in the loop that point at them.
  CMediaType video(kMediaVideo), cloud(kMediaPointCloud), mesh(kMediaNone);
  const struct {
    const char* what;
    int kind;
    CLomixLoadable* type;
    int video, cloud;
  } cases[] = {
      {"model showing a video", kObjectModel, &video, 0, 0},
      {"model showing a point cloud", kObjectModel, &cloud, 0, 0},
      {"primitive showing a video", kObjectPrimitive, &video, 1, 0},
      {"mesh showing a point cloud", kObjectMesh, &cloud, 0, 1},
      {"light showing a video", kObjectLight, &video, 1, 0},
      {"primitive showing a mesh type", kObjectPrimitive, &mesh, 0, 0},
      {"primitive showing no type", kObjectPrimitive, nullptr, 0, 0},
  };
  // The same video type gives 0 under a model object and 1 under a primitive or a light, so it is
  // the object's kind that decides there, not the type.
  for (const auto& c : cases) {
    CShowingObject object(c.kind, c.type);
    EXPECT_EQ(IsInstVideo(&object), c.video) << c.what;
    EXPECT_EQ(IsInstCpt(&object), c.cloud) << c.what;
  }
  // With no object at all the answer is "no" rather than an error code.
  EXPECT_EQ(IsInstVideo(nullptr), 0);
  EXPECT_EQ(IsInstCpt(nullptr), 0);
}

// Starts and stops the engine around each test with a graphics manager that records its calls. The
// engine keeps its state in globals, so these are reset on both sides; a test chooses the mode
// itself through Start, and gm is null until then.
class ModelFamily : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    // Comes before Start, so that the manager LomixInitialize makes is the recording one.
    CModelGraphicsManager::Install();
  }
  void TearDown() override {
    // Default lights left by the test are removed while the engine is still running. Without model
    // support the removal does nothing, so it is skipped.
    if (g_bUseGMXFile && (g_DefaultLight1 || g_DefaultLight2)) {
      // The removal takes the first light and gives up if there is none, so a light left alone in
      // the second slot must be moved to the first to be removed at all.
      if (g_DefaultLight1 == nullptr) std::swap(g_DefaultLight1, g_DefaultLight2);
      LomixD3DRemoveLight(kLomixDefaultLights);
    }
    // Null when the test never started the engine, and then there is nothing to shut down. The
    // factory is cleared and the globals are reset only after the shutdown, which still uses them.
    if (g_pMPTRender != nullptr) LomixUnInit();
    SetLomixGraphicsFactory(nullptr);
    ResetLomixStartup();
    ResetLomixGlobals();
    ResetLomixModels();
  }
  // LomixInitialize in the mode (0: model support), its result.
  int Start(int mode) {
    _LomixInit init;
    init.mode = mode;
    const int rc = LomixInitialize(&init);
    // The manager made by the call above. It belongs to the engine, and the tests only look at it.
    gm = CModelGraphicsManager::Last();
    return rc;
  }
  // A model object added through the model route.
  CFakeModelObject* AddModel() {
    void* object = nullptr;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // On failure the result is null, so callers check it before use.
    EXPECT_EQ(LomixD3DAdd(&object, &cube), 0);
    return static_cast<CFakeModelObject*>(object);
  }

  CModelGraphicsManager* gm = nullptr;
  // The type handed to LomixD3DAdd. As a member it is still there during TearDown, after the test
  // body has ended.
  CNamedType cube{"cube.x"};
};

TEST_F(ModelFamily, WithoutModelSupportNoLightIsMadeOrRemoved) {
  // Mode 2 runs without model support.
  ASSERT_EQ(Start(2), 0);
  EXPECT_EQ(g_DefaultLight1, nullptr);
  EXPECT_EQ(g_DefaultLight2, nullptr);
  // The address of a local marks the handle: if the call wrote anything, even null, the comparison
  // below would notice.
  int untouched = 0;
  void* light = &untouched;
  // Reports success although no light is made, so a caller cannot tell from the result alone.
  EXPECT_EQ(LomixD3DAddLight(&light, -1, 1, 1, 1, 1), 0);
  EXPECT_EQ(light, &untouched);
  EXPECT_EQ(LomixD3DRemoveLight(kLomixDefaultLights), 0);
  // A null handle is an error in this mode too, while the request for the default lights is
  // accepted and does nothing.
  EXPECT_EQ(LomixD3DRemoveLight(nullptr), 20004);
  for (const std::string& call : gm->calls) EXPECT_EQ(call.find("CreateLomixObject"), std::string::npos) << call;
}

TEST_F(ModelFamily, DefaultLightsAreMadeAtStartAndRemovedTogether) {
  ASSERT_EQ(Start(0), 0);
  ASSERT_NE(g_DefaultLight1, nullptr);
  ASSERT_NE(g_DefaultLight2, nullptr);
  // Each light is made, given its parameters and only then added to the world. The two differ in
  // the first parameter, 0 and 4.
  const std::vector<std::string> expected = {"CreateLomixObject(2)", "SetLightObjectParams(0, 0)", "AddToWorld(0)",
                                             "CreateLomixObject(2)", "SetLightObjectParams(4, 0)", "AddToWorld(0)"};
  std::vector<std::string> lights;
  // Start makes other calls as well; only those about lights are kept, in order. rfind with
  // position 0 is a test for a prefix.
  for (const std::string& call : gm->calls)
    if (call.rfind("CreateLomixObject", 0) == 0 || call.rfind("SetLightObject", 0) == 0 ||
        call.rfind("AddToWorld", 0) == 0)
      lights.push_back(call);
  EXPECT_EQ(lights, expected);
  EXPECT_EQ(LomixD3DRemoveLight(kLomixDefaultLights), 0);
  EXPECT_EQ(g_DefaultLight1, nullptr);
  EXPECT_EQ(g_DefaultLight2, nullptr);
  // The first light goes before the second; the next test depends on this order.
  EXPECT_EQ(gm->deleted, (std::vector<std::string>{"light 1", "light 2"}));
  EXPECT_EQ(LomixD3DRemoveLight(kLomixDefaultLights), 20004) << "both already gone";
}

TEST_F(ModelFamily, AMissingDefaultLightGives20004AtItsTurn) {
  ASSERT_EQ(Start(0), 0);
  // Keeps the second light at hand while its slot is emptied, so that the removal finds the first
  // and then fails on the second.
  void* second = g_DefaultLight2;
  g_DefaultLight2 = nullptr;
  // The failure undoes nothing: the first light is gone although the call returns an error.
  EXPECT_EQ(LomixD3DRemoveLight(kLomixDefaultLights), 20004);
  EXPECT_EQ(g_DefaultLight1, nullptr) << "the first was removed before";
  EXPECT_EQ(gm->deleted, std::vector<std::string>{"light 1"});

  // After the first part only the saved light is left. Put back and swapped into the first slot,
  // it is removed in its turn, and the call returns 20004 again because the second slot is empty.
  g_DefaultLight2 = second;
  std::swap(g_DefaultLight1, g_DefaultLight2);  // now only the first is set
  g_DefaultLight2 = nullptr;
  EXPECT_EQ(LomixD3DRemoveLight(kLomixDefaultLights), 20004);
  EXPECT_EQ(gm->deleted, (std::vector<std::string>{"light 1", "light 2"}));
}

TEST_F(ModelFamily, TheTerrainLightOnAGlobeLightsTheSkyUntilRemoved) {
  ASSERT_EQ(Start(0), 0);
  // Set after the start, so the default lights were made as on a flat world and only the light
  // added below meets the globe.
  gm->m_LatLongEngine = 1;
  auto* sky = dynamic_cast<CSkyObj*>(LomixObjects()->GetObject(kVisualSky, 1));
  ASSERT_NE(sky, nullptr);
  ASSERT_FALSE(sky->IsLightOn());
  // Drops the calls of the start, so that the list below holds those of this one light.
  gm->calls.clear();
  void* light = nullptr;
  // The -1 asks for the terrain light: it gives the parameter 4 below, as for the second default
  // light. The last argument, 1, reaches both SetLightObjectParams and AddToWorld.
  ASSERT_EQ(LomixD3DAddLight(&light, -1, 0.8, 0.7, 0.6, 1), 0);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(static_cast<CWorldObject*>(light)->m_nObjectKind, 2);
  EXPECT_EQ(gm->calls, (std::vector<std::string>{"CreateLomixObject(2)", "SetLightObjectParams(4, 1)", "AddToWorld(1)"}));
  EXPECT_TRUE(sky->IsLightOn());

  // A light the terrain is not lit by leaves the sky's light on.
  gm->terrainLight = false;
  void* other = nullptr;
  ASSERT_EQ(LomixD3DAddLight(&other, 0, 1, 1, 1, 0), 0);
  EXPECT_EQ(LomixD3DRemoveLight(other), 0);
  EXPECT_TRUE(sky->IsLightOn());

  // With the terrain light back, removing the light is what turns the sky's light off.
  gm->terrainLight = true;
  EXPECT_EQ(LomixD3DRemoveLight(light), 0);
  EXPECT_FALSE(sky->IsLightOn());
}

TEST_F(ModelFamily, AFailedLightIsDeletedAndItsCodeReturned) {
  ASSERT_EQ(Start(0), 0);
  void* light = nullptr;
  // The manager still makes the light but answers this code when it is to be added to the world.
  gm->addAnswer = 40111;
  // A code left over from an earlier call. The new call clears it and returns its own failure as
  // the result, without storing it here.
  g_LomixD3DErrorCode = 77;
  EXPECT_EQ(LomixD3DAddLight(&light, 0, 1, 1, 1, 0), 40111);
  EXPECT_EQ(light, nullptr);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0);
  // The default lights made by Start are 1 and 2, so this is the third object.
  EXPECT_EQ(gm->deleted, std::vector<std::string>{"light 3"});
  gm->addAnswer = 0;
  // Now no object is made at all, which gives a code of its own, 40030.
  gm->makeObjects = false;
  EXPECT_EQ(LomixD3DAddLight(&light, 0, 1, 1, 1, 0), 40030);
  EXPECT_EQ(light, nullptr);
}

TEST_F(ModelFamily, ModelRouteAddMakesAModelObjectOrReturnsWhyNot) {
  ASSERT_EQ(Start(0), 0);
  CFakeModelObject* model = AddModel();
  ASSERT_NE(model, nullptr);
  // Kind 1 is a model object, as kind 2 is a light.
  EXPECT_EQ(model->m_nObjectKind, 1);
  EXPECT_EQ(model->GetParam(), 0u);

  int untouched = 0;
  // Marks the output: a failed add must leave the caller's handle as it was. LomixD3DAddLight
  // differs in that its handle is null after a failure.
  void* out = &untouched;
  gm->addAnswer = 40111;
  g_LomixD3DErrorCode = 5;
  EXPECT_EQ(LomixD3DAdd(&out, &cube), 40111);
  EXPECT_EQ(out, &untouched);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0);
  // Lights and models are numbered together: two default lights, the model above as 3, and this
  // one as 4.
  EXPECT_EQ(gm->deleted.back(), "model 4") << "the half-made object is deleted";
  gm->addAnswer = 0;
  gm->makeObjects = false;
  EXPECT_EQ(LomixD3DAdd(&out, &cube), 40030);
  EXPECT_EQ(out, &untouched);

  EXPECT_EQ(LomixD3DRemove(model), 0);
  EXPECT_EQ(gm->calls.back(), "RemoveLomixObject");
}

TEST_F(ModelFamily, ModelRouteLoadGivesTheDeviceErrorOrCouldNotLoad) {
  ASSERT_EQ(Start(0), 0);
  void* type = nullptr;
  // No error code is set at this point, so the general "could not load" code comes back.
  EXPECT_EQ(LomixD3DLoad(&type, "models", "cube.x", 4, 0), 20002);
  EXPECT_EQ(type, nullptr);
  // Set before the call and returned by it: unlike the add, the load does not clear the code
  // first, and it prefers this code to 20002.
  g_LomixD3DErrorCode = 40120;
  EXPECT_EQ(LomixD3DLoad(&type, "models", "cube.XPC", 2, 0), 40120);
  EXPECT_EQ(type, nullptr);
}

// One object call of the model route: the call, the operation it must
// reach with its arguments, and whether the call is for models only.
struct tObjectCall {
  // Names the case in failure output and picks out the one call with a rule of its own in the
  // test.
  const char* name;
  std::function<int(void*)> call;
  // The operation's name and arguments as the model object should record them, with angles in
  // radians.
  tModelCall expected;
  // When true, a light given to the call is left alone and the result is 0.
  bool modelsOnly;
  // Usually 0. The exposure time calls turn an answer of 0 into 20032, so for them it means that
  // there was nothing to report.
  int zeroAnswer;  // the call's result when the operation answers 0
};

const std::vector<tObjectCall>& ObjectCalls() {
  // These are static because the calls in the table use them after this function has returned, and
  // a lambda can reach a static without capturing it.
  static _MPTMATRIX matrix = {{1, 0, 0, 0, 2, 0, 0, 0, 3}};
  // The expected arguments show the count and the first entry, {2, 25}.
  static double lod[] = {25.0, 50.0};
  static double seconds = 0;
  static _RECT box;
  static _LomixVec lo, hi;
  // Most angles only change from degrees to radians. RotateAngle also reverses the second and
  // third: 20 becomes 360 - 20 = 340 and 30 becomes 330. SetOrientation reaches the same operation
  // with its angles as given. RotateMat's expected 1, 2, 3 is the diagonal of the matrix.
  static const std::vector<tObjectCall> calls = {
      {"Position", [](void* o) { return LomixD3DPosition(o, 1, 2, 3); }, {"Set3DObjectPos", {1, 2, 3}}, false, 0},
      {"SetOrientation", [](void* o) { return LomixD3DSetOrientation(o, 90, 180, 45); },
       {"RotateAngle3DObject", {90 * kDeg, 180 * kDeg, 45 * kDeg}}, false, 0},
      {"Rotate", [](void* o) { return LomixD3DRotate(o, 10, 20, 30); },
       {"Rotate3DObject", {10 * kDeg, 20 * kDeg, 30 * kDeg}}, false, 0},
      {"RotateAngle", [](void* o) { return LomixD3DRotateAngle(o, 10, 20, 30); },
       {"RotateAngle3DObject", {10 * kDeg, 340 * kDeg, 330 * kDeg}}, false, 0},
      {"Scale", [](void* o) { return LomixD3DScale(o, 2, 3, 4); }, {"Scale3DObject", {2, 3, 4}}, false, 0},
      {"SetVisible", [](void* o) { return LomixD3DSetVisible(o, 0); }, {"Set3DObjectEnable", {0}}, false, 0},
      {"RotateMat", [](void* o) { return LomixD3DRotateMat(o, &matrix); },
       {"Rotate3DObject(matrix)", {1, 2, 3}}, false, 0},
      {"GetScreenBox", [](void* o) { return LomixD3DGetScreenBox(o, &box, 3); }, {"GetScreenBox", {3}}, false, 0},
      {"GetWorldBox", [](void* o) { return LomixD3DGetWorldBox(o, &lo, &hi); }, {"GetWorldBox", {0}}, false, 0},
      {"GetExposureTime", [](void* o) { return LomixD3DGetExposureTime(o, &seconds); }, {"GetExposureTime", {}},
       true, 20032},
      {"ResetExposureTime", [](void* o) { return LomixD3DResetExposureTime(o); }, {"ResetExposureTime", {}}, true,
       20032},
      {"SetAnimationRate", [](void* o) { return LomixD3DSetAnimationRate(o, 2.5); }, {"SetAnimationRate", {2.5}},
       true, 0},
      {"PMSetLODTable", [](void* o) { return LomixD3DPMSetLODTable(o, 2, lod); }, {"Set3DObjectLODTable", {2, 25}},
       true, 0},
      {"DetachChild", [](void* o) { return LomixD3DDetachChild(o); }, {"Detach", {}}, true, 0},
  };
  return calls;
}

TEST_F(ModelFamily, ModelRouteObjectCallsReachTheModelObject) {
  ASSERT_EQ(Start(0), 0);
  CFakeModelObject* model = AddModel();
  ASSERT_NE(model, nullptr);
  // The recording manager makes its lights from the same class as its models, so their calls can
  // be read in the same way.
  auto* light = static_cast<CFakeModelObject*>(g_DefaultLight1);
  for (const tObjectCall& c : ObjectCalls()) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that exactly one recorded call shows that the operation was
    // reached once and nothing else was.
    model->calls.clear();
    model->answer = 0;
    EXPECT_EQ(c.call(model), c.zeroAnswer);
    ASSERT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(model->calls[0].name, c.expected.name);
    // An assertion, since the loop below would read past the end of a shorter list.
    ASSERT_EQ(model->calls[0].args.size(), c.expected.args.size());
    // The tolerance is for the conversion from degrees, which need not round in the same way on
    // both sides.
    for (size_t i = 0; i < c.expected.args.size(); ++i) EXPECT_NEAR(model->calls[0].args[i], c.expected.args[i], 1e-12);
    model->calls.clear();
    model->answer = 7;
    // SetAnimationRate returns 0 whatever the object answers; the others hand the 7 on. Making a
    // std::string compares the text and not the two pointers.
    EXPECT_EQ(c.call(model), c.name == std::string("SetAnimationRate") ? 0 : 7) << "a failure is passed on";

    light->calls.clear();
    // The light's answer is left unset throughout, so a call that reaches it gives the same result
    // as a model that answers 0.
    EXPECT_EQ(c.call(light), c.modelsOnly ? 0 : c.zeroAnswer);
    EXPECT_EQ(light->calls.size(), c.modelsOnly ? 0u : 1u) << "lights take the model route unless for models only";
  }
  EXPECT_EQ(LomixD3DRemove(model), 0);
}

// Every object call of numbers refuses NaN and the infinities with the
// argument error before the model object is reached.
TEST_F(ModelFamily, NonFiniteNumbersAreRefusedBeforeTheModelObject) {
  ASSERT_EQ(Start(0), 0);
  CFakeModelObject* model = AddModel();
  ASSERT_NE(model, nullptr);
  // NaN fails every ordered comparison and the infinities pass some of them, so a simple range
  // check need not catch all three.
  for (const double b : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    SCOPED_TRACE(b);
    _MPTMATRIX matrix = {{1, 0, 0, 0, b, 0, 0, 0, 1}};
    // Built anew for each value, because the lambdas refer to b and matrix of this pass. The bad
    // number sits in a different argument from call to call, so the check cannot be limited to the
    // first.
    const std::vector<std::pair<const char*, std::function<int(void*)>>> calls = {
        {"Position", [&](void* o) { return LomixD3DPosition(o, 1, b, 3); }},
        {"SetOrientation", [&](void* o) { return LomixD3DSetOrientation(o, b, 0, 0); }},
        {"Rotate", [&](void* o) { return LomixD3DRotate(o, 0, b, 0); }},
        {"RotateAngle", [&](void* o) { return LomixD3DRotateAngle(o, 0, 0, b); }},
        {"Scale", [&](void* o) { return LomixD3DScale(o, 2, 3, b); }},
        {"RotateMat", [&](void* o) { return LomixD3DRotateMat(o, &matrix); }},
        {"SetAnimationRate", [&](void* o) { return LomixD3DSetAnimationRate(o, b); }},
        {"SetProgressiveMesh", [&](void* o) { return LomixD3DSetProgressiveMesh(o, b, 1, 0); }},
        {"SetBestFitSize", [&](void* o) { return LomixD3DSetBestFitSize(o, b); }},
    };
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      model->calls.clear();
      // The empty list matters as much as the code: a refused number must leave the object
      // unchanged.
      EXPECT_EQ(call(model), 20013);
      EXPECT_TRUE(model->calls.empty());
    }
    // ScaleType is a type's call: a model object is refused as no type.
    EXPECT_EQ(LomixD3DScaleType(model, b, 1, 1), LOMIX_OBJECT_IS_NULL);
    // The result above is not the argument error, so the handle is checked before the numbers.
    EXPECT_TRUE(model->calls.empty());
  }
  EXPECT_EQ(LomixD3DRemove(model), 0);
}

TEST_F(ModelFamily, MovingALightTheTerrainFollowsMovesTheLight) {
  ASSERT_EQ(Start(0), 0);
  gm->calls.clear();
  // The position call succeeds here as well; the manager merely has no terrain light to move
  // along.
  EXPECT_EQ(LomixD3DPosition(g_DefaultLight2, 5, 6, 7), 0);
  EXPECT_TRUE(gm->calls.empty()) << "no terrain light parameters: nothing follows";
  gm->terrainLight = true;
  EXPECT_EQ(LomixD3DPosition(g_DefaultLight2, 5, 6, 7), 0);
  // The object moves first and the terrain light follows, and only for a light: the manager's one
  // recorded call is this one.
  EXPECT_EQ(gm->calls, std::vector<std::string>{"SetLightPosition"});
  auto* light = static_cast<CFakeModelObject*>(g_DefaultLight2);
  // Makes the object refuse the move, so the call must pass 9 on and stop before it reaches the
  // manager.
  light->answer = 9;
  gm->calls.clear();
  EXPECT_EQ(LomixD3DPosition(light, 5, 6, 7), 9);
  EXPECT_TRUE(gm->calls.empty()) << "a failed move moves no light";
}

TEST_F(ModelFamily, RemovingALightObjectGoesThroughTheLightRemoval) {
  ASSERT_EQ(Start(0), 0);
  void* light = nullptr;
  ASSERT_EQ(LomixD3DAddLight(&light, 0, 1, 1, 1, 0), 0);
  // The general remove call recognises a light by its kind, so callers need not know which of the
  // two calls to use.
  EXPECT_EQ(LomixD3DRemove(light), 0);
  EXPECT_EQ(gm->deleted.back(), "light 3");
}

TEST_F(ModelFamily, ShadowsAreForModelsAndPrimitivesOnly) {
  ASSERT_EQ(Start(0), 0);
  CFakeModelObject* model = AddModel();
  ASSERT_NE(model, nullptr);
  auto* light = static_cast<CFakeModelObject*>(g_DefaultLight1);
  // Both objects would answer 5, so a result of 0 shows that the light was not asked, and 5 that
  // the model was.
  light->answer = model->answer = 5;
  EXPECT_EQ(LomixD3DAddShadow(light), 0);
  // Allows other recorded calls on the light, as long as the last is not a request for a shadow.
  EXPECT_TRUE(light->calls.empty() || light->calls.back().name != "AddShadow");
  // The shared shadow object is made before the kind of the object is looked at, so it exists even
  // though the light got no shadow.
  EXPECT_NE(LomixObjects()->GetObject(kVisualShadow, 0), nullptr) << "made whatever the object";
  EXPECT_EQ(LomixD3DAddShadow(model), 5);
  EXPECT_EQ(model->calls.back().name, "AddShadow");
  EXPECT_EQ(LomixD3DRemove(model), 0);
}

TEST_F(ModelFamily, NullHandlesGiveTheirCodes) {
  // Started without model support, which shows that the null checks do not depend on it.
  ASSERT_EQ(Start(2), 0);
  _LomixVec v;
  double d = 0;
  unsigned long flags = 0;
  void* out = nullptr;
  _RECT box;
  _MPTMATRIX m = {};
  // The calls run while the table is being filled; the loop below only compares. Calls on a type
  // give 20005 for null and those on an object mostly 20004, but attaching and detaching a child
  // give 20005 for either missing handle. SetTextureLODLevel accepts null and returns 0.
  const struct {
    const char* name;
    int result;
    int expected;
  } cases[] = {
      {"Unload", LomixD3DUnload(nullptr), 20005},
      {"Add", LomixD3DAdd(&out, nullptr), 20005},
      {"GetBoxSize", LomixD3DGetBoxSize(nullptr, &v), 20005},
      {"ScaleType", LomixD3DScaleType(nullptr, 1, 1, 1), 20005},
      {"SetQualityType", LomixD3DSetQualityType(nullptr, 1), 20005},
      {"AddToType", LomixD3DAddToType(nullptr, nullptr), 20005},
      {"AddToTypeOther", LomixD3DAddToType(&out, nullptr), 20005},
      {"Position", LomixD3DPosition(nullptr, 0, 0, 0), 20004},
      {"SetOrientation", LomixD3DSetOrientation(nullptr, 0, 0, 0), 20004},
      {"Rotate", LomixD3DRotate(nullptr, 0, 0, 0), 20004},
      {"RotateAngle", LomixD3DRotateAngle(nullptr, 0, 0, 0), 20004},
      {"Scale", LomixD3DScale(nullptr, 1, 1, 1), 20004},
      {"SetVisible", LomixD3DSetVisible(nullptr, 1), 20004},
      {"RotateMat", LomixD3DRotateMat(nullptr, &m), 20004},
      {"GetScreenBox", LomixD3DGetScreenBox(nullptr, &box, 0), 20004},
      {"GetWorldBox", LomixD3DGetWorldBox(nullptr, &v, &v), 20004},
      {"GetExposureTime", LomixD3DGetExposureTime(nullptr, &d), 20004},
      {"ResetExposureTime", LomixD3DResetExposureTime(nullptr), 20004},
      {"SetAnimationRate", LomixD3DSetAnimationRate(nullptr, 1), 20004},
      {"PMSetLODTable", LomixD3DPMSetLODTable(nullptr, 0, nullptr), 20004},
      {"DetachChild", LomixD3DDetachChild(nullptr), 20005},
      {"AttachChild", LomixD3DAttachChild(nullptr, &out), 20005},
      {"AttachChildless", LomixD3DAttachChild(&out, nullptr), 20005},
      {"SetObjectParams", LomixD3DSetObjectParams(nullptr, 1), 20004},
      {"GetObjectParams", LomixD3DGetObjectParams(nullptr, &flags), 20004},
      {"GetObject", LomixD3DGetObject(nullptr, &out), 20004},
      {"SetProgressiveMesh", LomixD3DSetProgressiveMesh(nullptr, 0, 0, 0), 20004},
      {"SetBestFitSize", LomixD3DSetBestFitSize(nullptr, 1), 20004},
      {"GetCurrentBFSize", LomixD3DGetCurrentBFSize(nullptr, &d), 20004},
      {"Highlight", LomixD3DHighlight(nullptr, 1), 20004},
      {"SetLighting", LomixD3DSetLighting(nullptr, 1), 20004},
      {"AddShadow", LomixD3DAddShadow(nullptr), 20004},
      {"RemoveShadow", LomixD3DRemoveShadow(nullptr), 20004},
      {"ShowShadow", LomixD3DShowShadow(nullptr, 1), 20004},
      {"Remove", LomixD3DRemove(nullptr), 20004},
      {"SetTextureLODLevel", LomixD3DSetTextureLODLevel(nullptr, 1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST_F(ModelFamily, OnlyTheLowerCaseDaeExtensionTakesAConverter) {
  ASSERT_EQ(Start(2), 0);
  // Captures nothing, so it converts to the plain function pointer that the registration takes,
  // and its address can be compared later.
  auto convert = [](char*, int) -> IBVMemoryStream* { return nullptr; };
  // The comparison is exact, unlike that of IsXFile, which takes an extension in any case.
  EXPECT_EQ(LomixRegisterModelConvertor("DAE", convert), -1);
  EXPECT_EQ(LomixModelConvertor(), nullptr);
  EXPECT_EQ(LomixRegisterModelConvertor("x", convert), -1);
  EXPECT_EQ(LomixRegisterModelConvertor(nullptr, convert), -1);
  EXPECT_EQ(LomixRegisterModelConvertor("dae", convert), 0);
  EXPECT_EQ(LomixModelConvertor(), convert);
  // The converter is null here, so if the wrong extension were accepted the one registered before
  // would be lost, and the check below would see it.
  EXPECT_EQ(LomixRegisterModelConvertor("Dae", nullptr), -1);
  EXPECT_EQ(LomixModelConvertor(), convert) << "a refused registration changes nothing";
}

// None of these is called: the test compares addresses only. Two loading callbacks are needed to
// tell a replaced one from a kept one.
void LoadedA(void*, int, int, int, char*) {}
void LoadedB(void*, int, int, int, char*) {}
void TextureLoaded(char*, char*) {}
IBVMemoryStream* Convert(char*, int) { return nullptr; }

// The two callbacks and the converter are the graphics manager's, and a new
// registration overwrites the old one; with no graphics manager each is
// refused and nothing is kept.
TEST_F(ModelFamily, CallbacksAndTheConverterAreKeptByTheGraphicsManager) {
  // The engine has not been started yet, so there is no graphics manager to keep anything.
  EXPECT_EQ(LomixSetLoadingCompletedCallBack(&LoadedA), LOMIX_WORLD_NOT_INITIALIZED);
  EXPECT_EQ(LomixSetTextureLoadingCallBack(&TextureLoaded), LOMIX_WORLD_NOT_INITIALIZED);
  EXPECT_EQ(LomixRegisterModelConvertor("dae", &Convert), LOMIX_WORLD_NOT_INITIALIZED);
  // The extension is checked before the graphics manager, so a wrong one gives -1 even now.
  EXPECT_EQ(LomixRegisterModelConvertor("DAE", &Convert), -1);

  ASSERT_EQ(Start(2), 0);
  // Makes sure that the manager read below is the one the engine uses, since gm comes from the
  // fake's own record.
  ASSERT_EQ(g_pGraphicsManager, gm);
  EXPECT_EQ(gm->m_LoadCompleteCB, nullptr) << "nothing kept from before the start";
  EXPECT_EQ(gm->m_TextureLoadCB, nullptr);
  EXPECT_EQ(gm->m_ModelConvertor, nullptr);
  EXPECT_EQ(LomixSetLoadingCompletedCallBack(&LoadedA), 0);
  EXPECT_EQ(LomixSetTextureLoadingCallBack(&TextureLoaded), 0);
  EXPECT_EQ(LomixRegisterModelConvertor("dae", &Convert), 0);
  EXPECT_EQ(gm->m_LoadCompleteCB, &LoadedA);
  EXPECT_EQ(gm->m_TextureLoadCB, &TextureLoaded);
  EXPECT_EQ(gm->m_ModelConvertor, &Convert);
  EXPECT_EQ(LomixSetLoadingCompletedCallBack(&LoadedB), 0);
  EXPECT_EQ(gm->m_LoadCompleteCB, &LoadedB);
  // Null is accepted and takes the callback away, so a caller can unregister. The result is 0 as
  // for any other registration.
  EXPECT_EQ(LomixSetLoadingCompletedCallBack(nullptr), 0);
  EXPECT_EQ(gm->m_LoadCompleteCB, nullptr);
}

}  // namespace
