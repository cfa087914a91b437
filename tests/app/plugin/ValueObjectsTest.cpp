// The page's value objects through the loaded plug-in: what their properties
// read back as, how writes convert, what an unknown name gives, and that
// every text the page reads is a block of its own that goes back.
#include <cstring>
#include <string>

#include "tests/app/plugin/ShellFixture.h"

namespace {

using shelltest::Shell;

// The page owns the object that GetRenderRect hands back, so the test releases it before counting
// live objects. A reference left behind by the call or by the instance would show in the last
// line.
TEST_F(Shell, TheRenderRectangleReadsBackAsDoubles) {
  StartInstance();
  NPVariant rect;
  ASSERT_TRUE(Call("GetRenderRect", {}, &rect));
  ASSERT_EQ(rect.type, NPVariantType_Object);
  // The origin is (0, 0) although the fixture places the plug-in area at (30, 40) of the port: the
  // rectangle is measured from the plug-in's own corner. The size is the fixture's 640 by 480,
  // read as doubles even though the values are whole.
  const struct {
    const char* name;
    double value;
  } expected[] = {{"X", 0}, {"Y", 0}, {"Width", shelltest::kWidth}, {"Height", shelltest::kHeight}};
  for (const auto& e : expected) {
    NPVariant v;
    EXPECT_TRUE(browser.GetProperty(rect.value.objectValue, e.name, &v)) << e.name;
    EXPECT_EQ(v.type, NPVariantType_Double) << e.name;
    EXPECT_EQ(v.value.doubleValue, e.value) << e.name;
  }
  browser.ReleaseVariant(&rect);
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

// One object of each of three kinds takes writes of mixed types, and each value is then read back
// through the same browser table.
TEST_F(Shell, ValueObjectPropertiesConvertWhatThePageWrites) {
  StartInstance();
  NPVariant rect, hit, position;
  ASSERT_TRUE(Call("GetRenderRect", {}, &rect));
  ASSERT_TRUE(Call("ScreenToWorld", {IntVariant(1), IntVariant(1), IntVariant(0xFF)}, &hit));
  ASSERT_TRUE(Call("GetPositionEx", {IntVariant(0)}, &position));
  ASSERT_EQ(hit.type, NPVariantType_Object);
  ASSERT_EQ(position.type, NPVariantType_Object);
  // Borrowed pointers: the three variants hold the references, so r, h and p are valid only until
  // the variants are released below.
  NPObject* r = rect.value.objectValue;
  NPObject* h = hit.value.objectValue;
  NPObject* p = position.value.objectValue;

  struct Case {
    const char* what;
    NPObject* object;
    const char* name;
    NPVariant value;
    NPVariantType readType;
    double readBack;
  };
  // A value that does not convert is stored as zero and not skipped. Width starts at 640, so
  // reading 0.0 after writing the text "12" shows that the write replaced it.
  const Case cases[] = {
      {"a whole number is a double", r, "X", IntVariant(5), NPVariantType_Double, 5.0},
      {"a double as it is", r, "Height", DoubleVariant(-2.25), NPVariantType_Double, -2.25},
      {"a text is no number", r, "Width", StringVariant("12", 2), NPVariantType_Double, 0.0},
      {"the type code truncates", h, "TypeCode", DoubleVariant(7.9), NPVariantType_Int32, 7},
      {"the type code takes integers", h, "TypeCode", IntVariant(-3), NPVariantType_Int32, -3},
      {"a world coordinate", h, "WorldH", IntVariant(120), NPVariantType_Double, 120.0},
      {"a camera angle", p, "CameraDeltaPitch", DoubleVariant(-90), NPVariantType_Double, -90.0},
      {"a boolean is no number", p, "Yaw", BoolVariant(true), NPVariantType_Double, 0.0},
  };
  for (const Case& c : cases) {
    // The write reports success even for a text or boolean that becomes zero; false is kept for
    // unknown names.
    EXPECT_TRUE(browser.SetProperty(c.object, c.name, c.value)) << c.what;
    NPVariant v;
    EXPECT_TRUE(browser.GetProperty(c.object, c.name, &v)) << c.what;
    EXPECT_EQ(v.type, c.readType) << c.what;
    // The integer branch widens to double, which holds every 32-bit integer exactly, so one
    // comparison serves both types.
    EXPECT_EQ(v.type == NPVariantType_Int32 ? v.value.intValue : v.value.doubleValue, c.readBack) << c.what;
  }

  // Names a class does not have: void and false, for reading and writing.
  for (NPObject* o : {r, h, p}) {
    // Near misses of real names: another case, an added digit, a trailing blank, nothing at all.
    // The match must be exact, and "TypeCode " fails even on the object that has TypeCode.
    for (const char* name : {"x", "Id", "Width2", "", "TypeCode "}) {
      // Starts as the integer 9, so a void afterwards proves that the failed read cleared the
      // result.
      NPVariant v = IntVariant(9);
      const bool known = browser.HasProperty(o, name);
      EXPECT_FALSE(known) << name;
      EXPECT_FALSE(browser.GetProperty(o, name, &v)) << name;
      EXPECT_EQ(v.type, NPVariantType_Void) << name;
      EXPECT_FALSE(browser.SetProperty(o, name, IntVariant(1))) << name;
    }
    // Calls on a value object do nothing and succeed.
    NPVariant v = IntVariant(9);
    EXPECT_TRUE(browser.Invoke(o, "anything", {IntVariant(1)}, &v));
    EXPECT_EQ(v.type, NPVariantType_Void);
    v = IntVariant(9);
    // The default call goes straight through the function table, with no instance and no
    // arguments, and must still succeed and clear the result.
    EXPECT_TRUE(browser.Funcs()->invokeDefault(nullptr, o, nullptr, 0, &v));
    EXPECT_EQ(v.type, NPVariantType_Void);
  }
  // The empty method name is answered differently by kind: no for the rectangle, yes for the other
  // two. A property name such as X is not a method.
  EXPECT_FALSE(browser.HasMethod(r, ""));
  EXPECT_TRUE(browser.HasMethod(h, ""));
  EXPECT_TRUE(browser.HasMethod(p, ""));
  EXPECT_FALSE(browser.HasMethod(p, "X"));

  browser.ReleaseVariant(&rect);
  browser.ReleaseVariant(&hit);
  browser.ReleaseVariant(&position);
  EndInstance();
  EXPECT_EQ(browser.LiveObjects(), 0u);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
}

// Counts the browser's blocks at each step to pin who owns the ID's text: the object keeps one
// copy, and each read gives the page another that the page must release.
TEST_F(Shell, EachReadOfTheIdIsTheBrowsersOwnCopy) {
  StartInstance();
  NPVariant hit;
  ASSERT_TRUE(Call("ScreenToWorld", {IntVariant(1), IntVariant(1), IntVariant(0xFF)}, &hit));
  NPObject* h = hit.value.objectValue;
  // Never set: the empty string.
  NPVariant id;
  ASSERT_TRUE(browser.GetProperty(h, "ID", &id));
  ASSERT_EQ(id.type, NPVariantType_String);
  EXPECT_EQ(id.value.stringValue.UTF8Length, 0u);
  browser.ReleaseVariant(&id);

  const char serial[] = "12_34 and more";
  // Only the stated length counts: 5 characters of the longer text make "12_34", so the setter
  // must not read on to the terminator.
  ASSERT_TRUE(browser.SetProperty(h, "ID", StringVariant(serial, 5)));
  NPVariant first, second;
  ASSERT_TRUE(browser.GetProperty(h, "ID", &first));
  ASSERT_TRUE(browser.GetProperty(h, "ID", &second));
  ASSERT_EQ(first.type, NPVariantType_String);
  ASSERT_EQ(second.type, NPVariantType_String);
  // Different addresses mean that releasing one read cannot pull the text from under the other.
  EXPECT_NE(first.value.stringValue.UTF8Characters, second.value.stringValue.UTF8Characters);
  EXPECT_EQ(std::string(first.value.stringValue.UTF8Characters, first.value.stringValue.UTF8Length), "12_34");
  EXPECT_EQ(std::string(second.value.stringValue.UTF8Characters, second.value.stringValue.UTF8Length), "12_34");
  // The object's own copy, and the two the page holds.
  EXPECT_EQ(browser.LiveBlocks(), 3u);
  browser.ReleaseVariant(&first);
  browser.ReleaseVariant(&second);
  // A new ID gives the old copy back.
  ASSERT_TRUE(browser.SetProperty(h, "ID", StringVariant("9_9", 3)));
  // One block, not two: the copy of "9_9" has taken the place of "12_34", and the page's two reads
  // are already released.
  EXPECT_EQ(browser.LiveBlocks(), 1u);
  // Released before EndInstance, so the count of 0 below shows that the object itself gives its ID
  // back, without help from the instance's end.
  browser.ReleaseVariant(&hit);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
  EXPECT_EQ(browser.ForeignFrees(), 0);
  EndInstance();
}

}  // namespace
