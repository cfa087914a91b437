// The page's scripting object through the loaded plug-in: which names it
// answers, the dispatch of every method by its exact argument count, the one
// property, and the event object the page registers.
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/carbon/Events.h"
#include "tests/app/plugin/ShellFixture.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using shelltest::Shell;

struct tMethod {
  const char* name;
  std::vector<NPVariant> args;
};

// Every method with arguments of its kinds that change nothing the other
// calls rely on.
std::vector<tMethod> Methods(NPObject* page) {
  const NPVariant i = IntVariant(0), d = DoubleVariant(0.0), t = StringVariant("", 0), b = BoolVariant(false);
  return {
      {"SetParam", {IntVariant(12345), t}},
      {"LoadEx", {StringVariant("/nonexistent/project.ovh", 24), t, t, b}},
      {"Invoke", {IntVariant(12345)}},
      {"FlyTo", {d, d, d, d, d, d, StringVariant("FlyToLocation", 13)}},
      {"MovePosition", {d, d, d, d, d, d, d, d, IntVariant(0x3F)}},
      {"Zoom", {d, i}},
      {"FlyToObject", {StringVariant("1_2", 3), i}},
      {"SetSpeed", {d}},
      {"GetPositionEx", {i}},
      {"GetRenderRect", {}},
      {"ScreenToWorld", {i, i, IntVariant(0xFF)}},
      {"SetBgAlpha", {i, d}},
      {"GetBgAlpha", {i}},
      {"SetImageryOrder", {i, d}},
      {"GetImageryOrder", {i}},
      {"LoadFlyLayer", {StringVariant("/nonexistent/layer.fly", 22), i}},
      {"FindItem", {StringVariant("nothing", 7)}},
      {"DeleteItem", {i}},
      {"SetVisibility", {i, b}},
      {"GetLomixObjectID", {i}},
      {"setEventSite", {ObjectVariant(page)}},
      {"setPosition", {d, d, d, d, d, d}},
      {"Load", {t}},
      {"ChangeYawSpeed", {d}},
      {"SetClipRect", {i, i, i, i}},
  };
}

TEST_F(Shell, EveryMethodRunsWithExactlyItsCount) {
  StartInstance();
  ASSERT_TRUE(browser.SetProperty(object, "DisplayErrorMessages", BoolVariant(false)));
  CPageObject* page = CPageObject::Create(nullptr);
  const std::vector<tMethod> methods = Methods(page);
  ASSERT_EQ(methods.size(), 25u);
  for (const tMethod& m : methods) {
    EXPECT_TRUE(browser.HasMethod(object, m.name)) << m.name;
    // One argument fewer or more: nothing runs, the result stays void and
    // no script exception is raised.
    std::vector<NPVariant> more = m.args;
    more.push_back(IntVariant(1));
    std::vector<std::vector<NPVariant>> wrong = {more};
    if (!m.args.empty()) wrong.emplace_back(m.args.begin(), m.args.end() - 1);
    for (const auto& args : wrong) {
      NPVariant result;
      EXPECT_FALSE(browser.Invoke(object, m.name, args, &result)) << m.name << " with " << args.size();
      EXPECT_EQ(result.type, NPVariantType_Void) << m.name;
      EXPECT_EQ(browser.LastException(), "") << m.name << " with " << args.size();
    }
    NPVariant result;
    EXPECT_TRUE(browser.Invoke(object, m.name, m.args, &result)) << m.name;
    browser.ReleaseVariant(&result);
  }
  for (const char* name : {"flyTo", "DisplayErrorMessages", "", "OnFrame"})
    EXPECT_FALSE(browser.HasMethod(object, name)) << name;
  browser.Release(page);
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(Shell, MethodsWithOutputsGiveThePageTheirKind) {
  StartInstance();
  ASSERT_TRUE(browser.SetProperty(object, "DisplayErrorMessages", BoolVariant(false)));
  // Without a project every call fails; the page still gets a defined value.
  struct Case {
    const char* method;
    std::vector<NPVariant> args;
    NPVariantType type;
  };
  const Case cases[] = {
      {"GetBgAlpha", {IntVariant(0)}, NPVariantType_Double},
      {"GetImageryOrder", {IntVariant(0)}, NPVariantType_Double},
      {"FindItem", {StringVariant("a\\b", 3)}, NPVariantType_Int32},
      {"GetLomixObjectID", {IntVariant(0)}, NPVariantType_String},
      {"GetPositionEx", {IntVariant(0)}, NPVariantType_Object},
      {"ScreenToWorld", {IntVariant(5), IntVariant(5), IntVariant(0xFF)}, NPVariantType_Object},
      {"SetClipRect", {IntVariant(0), IntVariant(0), IntVariant(5), IntVariant(5)}, NPVariantType_Void},
  };
  for (const Case& c : cases) {
    NPVariant result;
    EXPECT_TRUE(browser.Invoke(object, c.method, c.args, &result)) << c.method;
    EXPECT_EQ(result.type, c.type) << c.method;
    if (result.type == NPVariantType_String) {
      EXPECT_EQ(result.value.stringValue.UTF8Length, 0u) << c.method;
    }
    if (result.type == NPVariantType_Object) {
      // A failed call's object holds zeros.
      NPVariant x;
      EXPECT_TRUE(browser.GetProperty(result.value.objectValue, c.method[0] == 'S' ? "WorldX" : "X", &x));
      EXPECT_EQ(x.value.doubleValue, 0.0) << c.method;
      if (c.method[0] == 'S') {
        // Not the mask the page passed in.
        EXPECT_TRUE(browser.GetProperty(result.value.objectValue, "TypeCode", &x));
        EXPECT_EQ(x.value.intValue, 0);
      }
    }
    browser.ReleaseVariant(&result);
  }
  EndInstance();
  EXPECT_EQ(browser.LiveBlocks(), 0u);
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

TEST_F(Shell, DisplayErrorMessagesIsTheOneProperty) {
  StartInstance();
  for (const char* name : {"DisplayErrorMessages", "displayErrorMessages", "X", "FlyTo"})
    EXPECT_EQ(browser.HasProperty(object, name), std::string(name) == "DisplayErrorMessages") << name;
  struct Case {
    const char* what;
    NPVariant value;
    bool reads;
  };
  const Case cases[] = {
      {"integer 1", IntVariant(1), true},
      {"integer 256 (only the lowest byte counts)", IntVariant(256), false},
      {"true", BoolVariant(true), true},
      {"false", BoolVariant(false), false},
      {"integer 257", IntVariant(257), true},
      {"a double is no boolean", DoubleVariant(1.0), false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(browser.SetProperty(object, "DisplayErrorMessages", c.value)) << c.what;
    NPVariant read;
    EXPECT_TRUE(browser.GetProperty(object, "DisplayErrorMessages", &read)) << c.what;
    EXPECT_EQ(read.type, NPVariantType_Bool) << c.what;
    EXPECT_EQ(read.value.boolValue, c.reads) << c.what;
  }
  NPVariant read;
  EXPECT_FALSE(browser.GetProperty(object, "X", &read));
  EXPECT_EQ(read.type, NPVariantType_Void);
  EXPECT_FALSE(browser.SetProperty(object, "X", IntVariant(1)));
  EXPECT_TRUE(browser.Invoke(object, "", {}, &read) == false);
  EndInstance();
}

TEST_F(Shell, TheEventSiteTakesOnlyObjectsAndHoldsOne) {
  StartInstance();
  CPageObject* first = CPageObject::Create(nullptr);
  CPageObject* second = CPageObject::Create(nullptr);
  // A number or a text is no page object: nothing is registered.
  EXPECT_TRUE(Call("setEventSite", {IntVariant(5)}));
  EXPECT_TRUE(Call("setEventSite", {StringVariant("x", 1)}));
  EXPECT_TRUE(Call("setEventSite", {NullVariant()}));
  EXPECT_TRUE(Call("setEventSite", {ObjectVariant(first)}));
  EXPECT_EQ(first->referenceCount, 2u);
  // The same sink again takes no second reference.
  EXPECT_TRUE(Call("setEventSite", {ObjectVariant(first)}));
  EXPECT_EQ(first->referenceCount, 2u);
  // A second sink lets go of the first; events go to the second.
  EXPECT_TRUE(Call("setEventSite", {ObjectVariant(second)}));
  EXPECT_EQ(first->referenceCount, 1u);
  EXPECT_EQ(second->referenceCount, 2u);
  EXPECT_TRUE(Call("setEventSite", {IntVariant(5)}));
  EXPECT_EQ(second->referenceCount, 2u);
  // With a project open, a click on the view reaches the page registered
  // last (the view tells the page of clicks only over an open project).
  const std::string project = home.file("cells.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName << "\n";
  EXPECT_TRUE(Call("LoadEx", {StringVariant(project), StringVariant("", 0), StringVariant("", 0), BoolVariant(false)}));
  for (int i = 0; i < 3; ++i) instance.Input()->Idle();
  instance.Input()->MoveTo(20, 30);
  second->calls.clear();
  instance.Input()->Press(EMouseButton::kLeft);
  instance.Input()->Release(EMouseButton::kLeft);
  EXPECT_TRUE(first->calls.empty());
  ASSERT_FALSE(second->calls.empty());
  EXPECT_EQ(second->calls.front(), "OnLButtonDown(256,20,30)");
  EndInstance();
  // The instance's end lets go of the sink.
  EXPECT_EQ(second->referenceCount, 1u);
  browser.Release(first);
  browser.Release(second);
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

// A page that replaces its event site from inside one of that site's
// handlers: the sink the event came through stays whole until the handler
// has returned, the replaced sinks and page objects all go afterwards, and
// the events go on to the newest site. (Under the address sanitizer a sink
// freed under its own call is caught here.)
TEST_F(Shell, AHandlerMayReplaceTheSiteThatCallsIt) {
  StartInstance();
  int swaps = 0;
  std::vector<std::string> seen;
  std::function<void(CPageObject*)> arm = [&](CPageObject* page) {
    page->react = [&](const std::string& method) {
      seen.push_back(method);
      CPageObject* next = CPageObject::Create(nullptr);
      arm(next);
      ++swaps;
      EXPECT_TRUE(Call("setEventSite", {ObjectVariant(next)}));
      browser.Release(next);  // the site holds it now
    };
  };
  CPageObject* first = CPageObject::Create(nullptr);
  arm(first);
  EXPECT_TRUE(Call("setEventSite", {ObjectVariant(first)}));
  browser.Release(first);
  const std::string project = home.file("cells.ovh");
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName << "\n";
  EXPECT_TRUE(Call("LoadEx", {StringVariant(project), StringVariant("", 0), StringVariant("", 0), BoolVariant(false)}));
  for (int i = 0; i < 3; ++i) instance.Input()->Idle();
  instance.Input()->MoveTo(20, 30);
  instance.Input()->Press(EMouseButton::kLeft);
  instance.Input()->Release(EMouseButton::kLeft);
  instance.Input()->Press(EMouseButton::kRight);
  instance.Input()->Release(EMouseButton::kRight);
  for (const char* method : {"OnFrame", "OnloadFinished", "OnRenderQualityChanged", "OnLButtonDown", "OnRButtonDown"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), method), seen.end()) << method;
  EXPECT_EQ(swaps, static_cast<int>(seen.size()));
  // Only the newest site's page object is left, held by the instance.
  EXPECT_EQ(browser.LiveObjects(), 2u);  // the scripting object and the newest page
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

}  // namespace
