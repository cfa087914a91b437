// The page engine against a stand-in plug-in object: how values cross, how
// the page's objects become browser objects and back, how errors and
// time-outs end a run, what a page's error does when the plug-in called the
// page, what the watchdog is told had not returned, and that every object
// and block is given back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "host/browser/Browser.h"
#include "host/page/PageEngine.h"

namespace {

// A plug-in object: Take records its arguments as text (objects are kept),
// Make returns a new object, Fire invokes "OnThing" on the kept object;
// Value and Name are properties.
struct tFake : NPObject {
  std::vector<std::string> taken;
  std::vector<NPObject*> kept;
};

std::string Describe(const NPVariant& v) {
  switch (v.type) {
    case NPVariantType_Void:
      return "void";
    case NPVariantType_Null:
      return "null";
    case NPVariantType_Bool:
      return v.value.boolValue ? "bool true" : "bool false";
    case NPVariantType_Int32:
      return "int " + std::to_string(v.value.intValue);
    case NPVariantType_Double: {
      char text[40];
      std::snprintf(text, sizeof text, "double %g%s", v.value.doubleValue,
                    v.value.doubleValue == 0 && std::signbit(v.value.doubleValue) ? " negative" : "");
      return text;
    }
    case NPVariantType_String:
      return "string " + std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
    case NPVariantType_Object:
      return "object";
  }
  return "?";
}

CBrowser* g_browser = nullptr;  // the running test's

NPObject* AllocateFake(NPP, NPClass*) { return new tFake; }
void DeallocateFake(NPObject* object) {
  auto* fake = static_cast<tFake*>(object);
  for (NPObject* kept : fake->kept) CBrowser::ReleaseObject(kept);
  delete fake;
}
bool FakeHasMethod(NPObject*, NPIdentifier name) {
  const std::string n = CBrowser::IdentifierName(name);
  return n == "Take" || n == "Make" || n == "Fire";
}
NPClass* FakeClass();
bool FakeInvoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
  auto* fake = static_cast<tFake*>(object);
  const std::string n = CBrowser::IdentifierName(name);
  *result = VoidVariant();
  if (n == "Take") {
    for (uint32_t i = 0; i < count; ++i) {
      fake->taken.push_back(Describe(args[i]));
      if (args[i].type == NPVariantType_Object) fake->kept.push_back(CBrowser::RetainObject(args[i].value.objectValue));
    }
    return true;
  }
  if (n == "Make") {
    *result = ObjectVariant(CBrowser::CreateObject(nullptr, FakeClass()));
    return true;
  }
  if (n == "Fire" && !fake->kept.empty()) {
    NPObject* site = fake->kept.back();
    NPVariant answer;
    const NPVariant one = IntVariant(1);
    const bool ok = site->_class->invoke(site, g_browser->Identifier("OnThing"), &one, 1, &answer);
    g_browser->ReleaseVariant(&answer);
    return ok;
  }
  return n == "Fire";
}
bool FakeHasProperty(NPObject*, NPIdentifier name) {
  const std::string n = CBrowser::IdentifierName(name);
  return n == "Value" || n == "Name";
}
bool FakeGetProperty(NPObject*, NPIdentifier name, NPVariant* result) {
  const std::string n = CBrowser::IdentifierName(name);
  if (n == "Value") {
    *result = IntVariant(42);
    return true;
  }
  if (n == "Name") {
    char* text = static_cast<char*>(CBrowser::MemAlloc(4));
    std::memcpy(text, "fake", 4);
    *result = StringVariant(text, 4);
    return true;
  }
  return false;
}
NPClass* FakeClass() {
  static NPClass c = [] {
    NPClass k;
    k.allocate = AllocateFake;
    k.deallocate = DeallocateFake;
    k.hasMethod = FakeHasMethod;
    k.invoke = FakeInvoke;
    k.hasProperty = FakeHasProperty;
    k.getProperty = FakeGetProperty;
    return k;
  }();
  return &c;
}

class RecordingHost : public CPageHost {
 public:
  void IdleOnce() override {
    ++idles;
    if (engine) culprits.push_back(engine->Culprit());
  }
  int Move(int, int) override { return 0; }
  int Press(int, int, bool) override { return 0; }
  int Drag(const std::vector<std::pair<int, int>>&, int) override { return 0; }
  int Key(uint32_t) override { return 0; }
  bool Resize(int, int, std::string*) override { return true; }
  bool Save(const std::string&, std::string* error) override {
    *error = "no frames here";
    return false;
  }
  void Log(const std::string& text) override {
    logs.push_back(text);
    if (engine) culprits.push_back(engine->Culprit());
  }
  int idles = 0;
  std::vector<std::string> logs;
  // Set, each idle and log writes down what the watchdog would blame then.
  CPageEngine* engine = nullptr;
  std::vector<std::string> culprits;
};

class PageEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_browser = &browser;
    fake = static_cast<tFake*>(CBrowser::CreateObject(nullptr, FakeClass()));
    engine = std::make_unique<CPageEngine>(&browser, &host);
    engine->SetPlugin(fake);
    engine->SetEventSink([this](const std::string& line) { events.push_back(line); });
    engine->SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(20));
  }
  // Ends the page and gives back the test's own object: nothing may be left.
  void TearDown() override {
    engine.reset();
    browser.Release(fake);
    EXPECT_EQ(browser.LiveObjects(), 0u);
    EXPECT_EQ(browser.LiveBlocks(), 0u);
  }
  EPageEnd Run(const std::string& source) { return engine->Run(source, "page.js"); }

  CBrowser browser;
  RecordingHost host;
  tFake* fake = nullptr;
  std::unique_ptr<CPageEngine> engine;
  std::vector<std::string> events;
};

TEST_F(PageEngineTest, NumbersCrossAsABrowserPassesThem) {
  struct Case {
    const char* value;
    const char* arrives;
  };
  const Case cases[] = {
      {"5", "int 5"},
      {"-2147483648", "int -2147483648"},
      {"2147483647", "int 2147483647"},
      {"2147483648", "double 2.14748e+09"},
      {"2.5", "double 2.5"},
      {"-0", "double -0 negative"},
      {"1e300", "double 1e+300"},
      {"NaN", "double nan"},
      {"'text'", "string text"},
      {"''", "string "},
      {"true", "bool true"},
      {"null", "null"},
      {"undefined", "void"},
  };
  for (const Case& c : cases) {
    fake->taken.clear();
    ASSERT_EQ(Run(std::string("plugin.Take(") + c.value + ");"), EPageEnd::kDone) << c.value << engine->Message();
    ASSERT_EQ(fake->taken.size(), 1u) << c.value;
    EXPECT_EQ(fake->taken[0], c.arrives) << c.value;
  }
}

TEST_F(PageEngineTest, ObjectsThePluginReturnsReadThroughTheBrowser) {
  ASSERT_EQ(Run("var made = plugin.Make(); host.log(made.Value + ' ' + made.Name + ' ' + made.Missing);"
                "plugin.Take(made); made = null;"),
            EPageEnd::kDone)
      << engine->Message();
  EXPECT_EQ(host.logs, std::vector<std::string>{"42 fake undefined"});
  // The page's wrapper handed back is the plug-in's own object.
  ASSERT_EQ(fake->kept.size(), 1u);
  EXPECT_EQ(fake->kept[0]->_class, FakeClass());
}

TEST_F(PageEngineTest, APageObjectBecomesAnEventSite) {
  ASSERT_EQ(Run("var seen = [];\n"
                "plugin.Take({ OnThing: function (a, b) { seen.push(a, b); return 'r' + a; } });\n"
                "function report() { host.log(seen.join(',')); }"),
            EPageEnd::kDone);
  ASSERT_EQ(fake->kept.size(), 1u);
  NPObject* site = fake->kept[0];
  NPVariant result;
  ASSERT_TRUE(browser.Invoke(site, "OnThing", {IntVariant(2), DoubleVariant(0.5)}, &result));
  ASSERT_EQ(result.type, NPVariantType_String);
  EXPECT_EQ(Describe(result), "string r2");
  browser.ReleaseVariant(&result);
  // A method the page did not give is still an event, and answers nothing.
  ASSERT_TRUE(browser.Invoke(site, "OnOther", {StringVariant("two\nlines \"quoted\"")}, &result));
  EXPECT_EQ(result.type, NPVariantType_Void);
  EXPECT_TRUE(browser.HasMethod(site, "OnThing"));
  EXPECT_FALSE(browser.HasMethod(site, "OnOther"));
  EXPECT_EQ(events, (std::vector<std::string>{"OnThing 2 0.5", "OnOther \"two\\nlines \\\"quoted\\\"\""}));
  ASSERT_EQ(Run("report();"), EPageEnd::kDone);
  EXPECT_EQ(host.logs, std::vector<std::string>{"2,0.5"});
  // The plug-in may hold the site longer than the page lives: it then
  // answers nothing (and is given back by the plug-in later).
  engine.reset();
  EXPECT_FALSE(browser.Invoke(site, "OnThing", {IntVariant(1)}, &result));
}

TEST_F(PageEngineTest, ErrorsEndThePageWithTheirLine) {
  struct Case {
    const char* what;
    const char* source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"a throw", "var a = 1;\nthrow new Error('the page broke');\n", 2, "the page broke"},
      {"a syntax error", "var a = 1;\n\nvar = ;\n", 3, "SyntaxError"},
      {"a plug-in call that fails", "var a = 1;\nplugin.Nothing();\n", 2, "TypeError"},
      {"a host call that fails", "\nhost.save('x.png');\n", 2, "no frames here"},
      {"a handler's throw the page does not catch",
       "plugin.Take({ OnThing: function () {\n  throw new Error('handler broke');\n} });\n"
       "plugin.Fire();\nhost.log('not reached');\n",
       2, "handler broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    engine = std::make_unique<CPageEngine>(&browser, &host);
    engine->SetPlugin(fake);
    EXPECT_EQ(Run(c.source), EPageEnd::kError);
    EXPECT_EQ(engine->Line(), c.line) << engine->Message();
    EXPECT_NE(engine->Message().find(c.message), std::string::npos) << engine->Message();
  }
  EXPECT_TRUE(host.logs.empty()) << "an uncaught error of a handler must stop the page";
}

// Whatever the page's event object throws when the plug-in calls it (its
// handler, a getter, a Proxy's trap, handlers raising their own event
// without end) fails that call of the plug-in only: the error reaches the
// page at the call that raised the event, once, as it was thrown, and the
// page goes on with a new site whose events arrive.
TEST_F(PageEngineTest, ASitesErrorReachesThePageOnceAndThePageGoesOn) {
  struct Case {
    const char* what;
    const char* site;
    const char* caught;
  };
  const Case cases[] = {
      {"a handler that throws", "{ OnThing: function () { throw new TypeError('handler broke'); } }",
       "TypeError: handler broke"},
      {"a getter that throws", "{ get OnThing() { throw new Error('getter broke'); } }", "Error: getter broke"},
      {"a Proxy whose reads throw", "new Proxy({}, { get: function () { throw new Error('trap'); } })",
       "Error: trap"},
      {"a handler that raises its own event", "{ OnThing: function () { plugin.Fire(); } }",
       "RangeError: OnThing: event handlers nested 32 deep (a handler raises its own event again)"},
      {"a throw of no error", "{ OnThing: function () { throw 7; } }", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.logs.clear();
    ASSERT_EQ(Run(std::string("plugin.Take(") + c.site + ");\n"
                  "var caught = [];\n"
                  "for (var i = 0; i < 2; i++)\n"
                  "  try { plugin.Fire(); caught.push('no error'); } catch (e) { caught.push(String(e)); }\n"
                  "var fired = 0;\n"
                  "plugin.Take({ OnThing: function (n) { fired += n; } });\n"
                  "plugin.Fire(); plugin.Fire();\n"
                  "host.log(caught.join(' | ') + ' / fired ' + fired);\n"),
              EPageEnd::kDone)
        << engine->Message();
    EXPECT_EQ(host.logs, std::vector<std::string>{std::string(c.caught) + " | " + c.caught + " / fired 2"});
  }
}

// The watchdog blames what had not returned: the page's own script (and the
// handler it runs in) or the call into the plug-in the page made.
TEST_F(PageEngineTest, TheCulpritIsWhatHadNotReturned) {
  host.engine = engine.get();
  ASSERT_EQ(Run("host.log('top');\n"
                "host.idle(1);\n"
                "plugin.Take({ OnThing: function () { host.log('in handler'); } });\n"
                "plugin.Fire();\n"),
            EPageEnd::kDone)
      << engine->Message();
  EXPECT_EQ(host.culprits, (std::vector<std::string>{
                               "the page's own script had not returned",
                               "a call into the plug-in had not returned (in host.idle)",
                               "the page's own script had not returned (in its OnThing handler)",
                           }));
  host.engine = nullptr;
}

TEST_F(PageEngineTest, WaitsEndAtTheirBoundOrTheDeadline) {
  struct Case {
    const char* what;
    const char* source;
    EPageEnd end;
  };
  const Case cases[] = {
      {"a loop", "for (;;) {}", EPageEnd::kTimedOut},
      {"an unbounded wait", "host.runUntil(function () { return false; });", EPageEnd::kTimedOut},
      // The page's own bound is the page's error; only the run's deadline
      // is a time-out.
      {"a bounded wait uncaught", "host.runUntil(function () { return false; }, 20);", EPageEnd::kError},
      {"a bounded wait caught",
       "try { host.runUntil(function () { return false; }, 20); } catch (e) { host.log(e.name); }",
       EPageEnd::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    engine = std::make_unique<CPageEngine>(&browser, &host);
    engine->SetPlugin(fake);
    engine->SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    EXPECT_EQ(Run(c.source), c.end) << engine->Message();
  }
  EXPECT_EQ(host.logs, std::vector<std::string>{"RangeError"});
}

TEST_F(PageEngineTest, RunUntilIdlesUntilTheConditionHolds) {
  ASSERT_EQ(Run("var calls = 0;\nhost.runUntil(function () { return ++calls == 4; });\nhost.exit(5);\n"
                "host.log('after exit');"),
            EPageEnd::kDone);
  EXPECT_EQ(host.idles, 3);
  EXPECT_EQ(engine->ExitCode(), 5);
  EXPECT_TRUE(host.logs.empty());
}

}  // namespace
