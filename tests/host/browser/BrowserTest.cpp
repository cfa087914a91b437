// The browser's side of the plug-in interface: identifiers, objects and
// their classes, the memory ledger and variants, and the loading of a
// plug-in file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/browser/Browser.h"
#include "host/browser/PageObject.h"
#include "host/browser/PluginLibrary.h"

namespace {

// A scripting class that counts its allocations and answers one method and
// one property.
struct Counted : NPObject {
  // Static, so the counts run on across the tests of one process; a test that checks exact numbers
  // must zero them first.
  static inline int allocated = 0;
  static inline int deallocated = 0;
  int value = 7;
};

// The object must be a Counted, because the other callbacks cast the NPObject they get back to one
// without a check.
NPObject* CountedAllocate(NPP, NPClass*) {
  ++Counted::allocated;
  return new Counted();
}
// Casts back so that delete sees the type CountedAllocate created.
void CountedDeallocate(NPObject* o) {
  ++Counted::deallocated;
  delete static_cast<Counted*>(o);
}
// Ignores the identifier and fills both the hasMethod and the hasProperty slot of g_counted, which
// share a signature.
bool CountedHas(NPObject*, NPIdentifier) { return true; }
// The count guards args[0], so a call without arguments gives value + 0. The first argument is
// read as an integer whatever its type, so pass an Int32.
bool CountedInvoke(NPObject* o, NPIdentifier, const NPVariant* args, uint32_t count, NPVariant* result) {
  result->type = NPVariantType_Int32;
  result->value.intValue = static_cast<Counted*>(o)->value + static_cast<int>(count) + (count ? args[0].value.intValue : 0);
  return true;
}
bool CountedGet(NPObject* o, NPIdentifier, NPVariant* result) {
  result->type = NPVariantType_Int32;
  result->value.intValue = static_cast<Counted*>(o)->value;
  return true;
}
// Reads intValue without looking at the variant's type, so only an Int32 makes sense here.
bool CountedSet(NPObject* o, NPIdentifier, const NPVariant* value) {
  static_cast<Counted*>(o)->value = value->value.intValue;
  return true;
}

// The entries go by position. The null invokeDefault and removeProperty slots matter: the
// scripting test expects calls through them to answer false.
NPClass g_counted = {NP_CLASS_STRUCT_VERSION, &CountedAllocate, &CountedDeallocate, nullptr, &CountedHas,
                     &CountedInvoke, nullptr, &CountedHas, &CountedGet, &CountedSet, nullptr};

TEST(Browser, InternsIdentifiersPerNameAndPerInteger) {
  CBrowser browser;
  NPNetscapeFuncs* f = browser.Funcs();
  EXPECT_EQ(f->version, 14);
  EXPECT_EQ(f->size, sizeof(NPNetscapeFuncs));
  const NPIdentifier a = f->getstringidentifier("FlyTo");
  EXPECT_EQ(f->getstringidentifier("FlyTo"), a);
  // Names differ by case.
  EXPECT_NE(f->getstringidentifier("flyTo"), a);
  // The batch call must agree with the single one for a name already known, and the empty string
  // is a name with an identifier of its own.
  const char* names[] = {"X", "FlyTo", ""};
  NPIdentifier ids[3] = {};
  f->getstringidentifiers(names, 3, ids);
  EXPECT_EQ(ids[1], a);
  EXPECT_NE(ids[2], nullptr);
  EXPECT_NE(ids[0], ids[2]);

  const NPIdentifier five = f->getintidentifier(5);
  EXPECT_EQ(f->getintidentifier(5), five);
  EXPECT_NE(five, f->getintidentifier(-5));
  EXPECT_FALSE(f->identifierisstring(five));
  EXPECT_TRUE(f->identifierisstring(a));
  EXPECT_EQ(f->intfromidentifier(five), 5);

  // The name comes back in a block of the browser's, which the caller frees.
  char* name = f->utf8fromidentifier(a);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "FlyTo");
  // The returned name counts in the same ledger as memalloc's blocks, so it must go back through
  // memfree.
  EXPECT_EQ(browser.LiveBlocks(), 1u);
  f->memfree(name);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
  // An integer identifier has no name, so there is no block to free.
  EXPECT_EQ(f->utf8fromidentifier(five), nullptr);
}

TEST(Browser, ObjectsLiveUntilTheirLastReference) {
  CBrowser browser;
  NPNetscapeFuncs* f = browser.Funcs();
  // Other tests create Counted objects too; without this reset the exact counts below would depend
  // on the order of the tests.
  Counted::allocated = Counted::deallocated = 0;
  NPObject* object = f->createobject(nullptr, &g_counted);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Counted::allocated, 1);
  EXPECT_EQ(object->referenceCount, 1u);
  EXPECT_EQ(object->_class, &g_counted);
  // Retaining hands back the same pointer and raises the count from 1 to 2. LiveObjects counts
  // objects, not references, so it stays at 1 until the second release.
  EXPECT_EQ(f->retainobject(object), object);
  EXPECT_EQ(browser.LiveObjects(), 1u);
  f->releaseobject(object);
  EXPECT_EQ(Counted::deallocated, 0);
  EXPECT_EQ(browser.LiveObjects(), 1u);
  f->releaseobject(object);
  EXPECT_EQ(Counted::deallocated, 1);
  EXPECT_EQ(browser.LiveObjects(), 0u);

  // A class without allocate gets a plain object, freed at zero.
  NPClass bare;
  NPObject* plain = f->createobject(nullptr, &bare);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(browser.LiveObjects(), 1u);
  f->releaseobject(plain);
  EXPECT_EQ(browser.LiveObjects(), 0u);
  EXPECT_EQ(f->createobject(nullptr, nullptr), nullptr);
}

TEST(Browser, ScriptingCallsGoThroughTheObjectsClass) {
  CBrowser browser;
  NPNetscapeFuncs* f = browser.Funcs();
  NPObject* object = f->createobject(nullptr, &g_counted);
  NPClass bare;
  NPObject* plain = f->createobject(nullptr, &bare);
  const NPIdentifier id = f->getstringidentifier("anything");
  NPVariant result;
  const NPVariant arg = IntVariant(100);

  EXPECT_TRUE(f->invoke(nullptr, object, id, &arg, 1, &result));
  // The initial value 7, one argument, and that argument's 100 make 108.
  EXPECT_EQ(result.value.intValue, 7 + 1 + 100);
  // Overwrites the 7, so the read that follows must give 100.
  EXPECT_TRUE(f->setproperty(nullptr, object, id, &arg));
  EXPECT_TRUE(f->getproperty(nullptr, object, id, &result));
  EXPECT_EQ(result.value.intValue, 100);
  EXPECT_TRUE(f->hasmethod(nullptr, object, id));
  EXPECT_TRUE(f->hasproperty(nullptr, object, id));
  // A class without the entry, or no object, answers false.
  EXPECT_FALSE(f->invoke(nullptr, plain, id, &arg, 1, &result));
  // This object has a class, but its invokeDefault entry is null.
  EXPECT_FALSE(f->invokeDefault(nullptr, object, nullptr, 0, &result));
  EXPECT_FALSE(f->getproperty(nullptr, plain, id, &result));
  EXPECT_FALSE(f->setproperty(nullptr, plain, id, &arg));
  EXPECT_FALSE(f->hasmethod(nullptr, plain, id));
  EXPECT_FALSE(f->hasproperty(nullptr, nullptr, id));
  EXPECT_FALSE(f->removeproperty(nullptr, object, id));
  f->releaseobject(object);
  f->releaseobject(plain);
}

TEST(Browser, KeepsALedgerOfItsBlocksAndReleasesVariants) {
  CBrowser browser;
  NPNetscapeFuncs* f = browser.Funcs();
  void* a = f->memalloc(16);
  // A request for zero bytes still gives a block that is counted and must be freed.
  void* b = f->memalloc(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(browser.LiveBlocks(), 2u);
  f->memfree(a);
  EXPECT_EQ(browser.LiveBlocks(), 1u);
  // A block the browser never gave is not freed, and counted.
  int local = 0;
  // The address of a stack variable is in no ledger; handing it to the real deallocator would be
  // undefined behaviour.
  f->memfree(&local);
  EXPECT_EQ(browser.ForeignFrees(), 1);
  EXPECT_EQ(browser.LiveBlocks(), 1u);

  // A string variant gives its block back; an object variant its reference.
  char* text = static_cast<char*>(b);
  // Takes over the block b, still live from above, so releasing the variant brings the ledger from
  // 1 to 0. The length 0 means its unset bytes are no text.
  NPVariant s = StringVariant(text, 0);
  f->releasevariantvalue(&s);
  EXPECT_EQ(s.type, NPVariantType_Void);
  EXPECT_EQ(browser.LiveBlocks(), 0u);
  // The variant takes the one reference createobject gives, so there is no separate releaseobject;
  // releasing the variant ends the object.
  NPVariant o = ObjectVariant(f->createobject(nullptr, &g_counted));
  EXPECT_EQ(browser.LiveObjects(), 1u);
  f->releasevariantvalue(&o);
  EXPECT_EQ(browser.LiveObjects(), 0u);
  NPVariant i = IntVariant(3);
  f->releasevariantvalue(&i);
  // A plain integer owns nothing, yet its variant is reset to void as well.
  EXPECT_EQ(i.type, NPVariantType_Void);
}

TEST(Browser, PageObjectRecordsItsCalls) {
  CBrowser browser;
  CPageObject* page = CPageObject::Create(nullptr);
  ASSERT_NE(page, nullptr);
  NPVariant result;
  const std::string hello = "hi there";
  EXPECT_TRUE(browser.Invoke(page, "OnLButtonDown", {IntVariant(256), DoubleVariant(2.5), StringVariant(hello),
                                                    BoolVariant(false), NullVariant()},
                             &result));
  // One call gives one entry: numbers bare, the string in quotes, false and null as words.
  EXPECT_EQ(page->calls, std::vector<std::string>{"OnLButtonDown(256,2.5,\"hi there\",false,null)"});
  browser.Release(page);
  EXPECT_EQ(browser.LiveObjects(), 0u);
}

TEST(PluginLibrary, RefusesAFileWithoutItsEntryPointsByName) {
  CBrowser browser;
  // The error is only a part of the expected message, since it is looked up with find.
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"/nonexistent/libnothing.so", "cannot load /nonexistent/libnothing.so"},
      {PARTIAL_PLUGIN_PATH, "lacks the entry point NP_Shutdown"},
  };
  for (const Case& c : cases) {
    // A fresh library for each case, so no error or state carries over from the one before.
    CPluginLibrary library(&browser);
    EXPECT_FALSE(library.Load(c.path)) << c.path;
    EXPECT_NE(library.Error().find(c.error), std::string::npos) << library.Error();
    // The partial plug-in has two of its entry points, so a refusal must also leave nothing open
    // or started.
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.IsStarted());
  }
}

}  // namespace
