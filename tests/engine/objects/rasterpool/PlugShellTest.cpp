// The raster plug-in shell over the test plug-ins, the filter lists and the
// source buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/rasterpool/Buffer.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/PlugShell.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace {

// Exercises three parts between a raster source and its plug-in library: the shell that loads a
// library and forwards calls to its instance, the filter lists that choose a plug-in by the
// source's extension, and the buffer that packs zero-terminated texts into the caller's memory.
// The text after the comma in a plug-in name steers the test plug-in, and InstanceCommand reads
// its counters back. Shells on the same library share those counters, so one shell can observe
// another. The filter lists outlive a single test, so tests that use them reset them first.
const char* const kFolder = ORV_TEST_RASTERPLUG_DIR;

struct LoadCase {
  const char* label;
  const char* name;
  const char* folder;
  int result;
  bool instance;
};

class ShellLoad : public ::testing::TestWithParam<LoadCase> {};

// The name is kept even when loading fails, so GetName must match in the failing rows too.
TEST_P(ShellLoad, GivesTheResultAndKeepsAnInstanceOnlyOnSuccess) {
  const LoadCase& c = GetParam();
  CPlugShell shell;
  EXPECT_EQ(shell.SetName(c.name, 3, c.folder), c.result);
  EXPECT_EQ(shell.HasInstance(), c.instance);
  EXPECT_STREQ(shell.GetName(), c.name);
}

// The result separates two kinds of failure: 1 when the library loads but creates no instance, and
// -1 when loading is refused or fails earlier. Neither leaves an instance behind.
const LoadCase kLoadCases[] = {
    {"WithArgument", "testplug.so,abc", kFolder, 0, true},
    {"WithoutComma", "testplug.so", kFolder, 0, true},
    {"MissingLibrary", "nosuch.so", kFolder, -1, false},
    {"MissingPlugDelete", "testplug_nodelete.so", kFolder, -1, false},
    {"NullPlugCreate", "testplug_nullcreate.so", kFolder, 1, false},
    {"NameWithSlash", "../plugs/testplug.so", kFolder, -1, false},
    {"AbsoluteName", "/usr/lib/x86_64-linux-gnu/libz.so.1", "", -1, false},
    {"DotDot", "..", kFolder, -1, false},
    {"NoFolder", "testplug.so", nullptr, -1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShellLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The test plug-in returns its argument as filter ID 0, which makes the text visible here. Without
// a comma the answer is an empty string, while a shell without an instance answers null.
TEST(PlugShell, HandsTheTextAfterTheCommaToTheInstance) {
  CPlugShell withText;
  ASSERT_EQ(withText.SetName("testplug.so,abc", 3, kFolder), 0);
  EXPECT_STREQ(withText.GetFilterID(0), "abc");
  CPlugShell without;
  ASSERT_EQ(without.SetName("testplug.so", 3, kFolder), 0);
  EXPECT_STREQ(without.GetFilterID(0), "");
}

// Uses the library whose create call gives null, so SetName returns 1 and each forwarder has to
// supply its own fallback value.
TEST(PlugShell, ForwardersWithoutAnInstanceGiveFixedValues) {
  CPlugShell shell;
  ASSERT_EQ(shell.SetName("testplug_nullcreate.so", 3, kFolder), 1);
  // Braced initializers run from left to right, so the index in a failure message counts the calls
  // in reading order from 0; forwarder 4 is GetWidth.
  const std::vector<int> minusOne = {
      shell.SetFlags(1),         shell.GetFlags(),          shell.SetFilterID(nullptr), shell.GetMaxFilters(),
      shell.GetWidth(),          shell.GetHeight(),         shell.GetType(),            shell.GetMonochrom(),
      shell.HaveMulti(),         shell.GetLevel(),          shell.SetLevel(0),          shell.HavePrefetch(),
      shell.CheckRect(0, 0, 1, 1), shell.Load(nullptr),     shell.Save(nullptr),        shell.GetSaveSize(),
      shell.Check(0, 0),         shell.LoadRect(nullptr, 0, 0), shell.Prefetch(0, 0),  shell.SetPrefetchSize(1, 1),
      shell.LoadRectExt(nullptr, 0, 0, 1, 1), shell.Convert(nullptr, nullptr),
      shell.InstanceSetParam(5, nullptr), shell.InstanceGetParam(6, nullptr), shell.InstanceCommand(1, nullptr, nullptr)};
  for (size_t i = 0; i < minusOne.size(); ++i) EXPECT_EQ(minusOne[i], -1) << "forwarder " << i;
  EXPECT_EQ(shell.GetGeoWidth(), -1.0);
  EXPECT_EQ(shell.GetGeoHeight(), -1.0);
  EXPECT_EQ(shell.GetFilterID(0), nullptr);
  EXPECT_EQ(shell.GetFilters(), nullptr);
  // The fallback is 0 here, not -1: the value is a set of bits, and -1 would have them all set.
  EXPECT_EQ(shell.HaveGeo(), 0);
  EXPECT_EQ(shell.GetGeoCoords(), nullptr);
  EXPECT_EQ(shell.GetVersion(), 0);
  EXPECT_EQ(shell.GetStatus(), nullptr);
  EXPECT_EQ(shell.GetLayerManager(), nullptr);
  // Starts as a non-null pointer, so that the null check below proves the failing call cleared it.
  void* result = &shell;
  EXPECT_EQ(shell.PlugQueryInterface(1, &result), -1);
  EXPECT_EQ(result, nullptr);
}

// At version 17 the shell answers -1 for all three calls although an instance exists; at version
// 18 the same calls reach the plug-in.
TEST(PlugShell, InstanceCallsNeedVersion18) {
  CPlugShell v17;
  ASSERT_EQ(v17.SetName("testplug.so,v=17", 3, kFolder), 0);
  void* out = nullptr;
  EXPECT_EQ(v17.InstanceGetParam(6, &out), -1);
  EXPECT_EQ(v17.InstanceSetParam(5, nullptr), -1);
  EXPECT_EQ(v17.InstanceCommand(testplug::kLoads, nullptr, &out), -1);
  CPlugShell v18;
  ASSERT_EQ(v18.SetName("testplug.so,v=18", 3, kFolder), 0);
  EXPECT_EQ(v18.InstanceGetParam(6, &out), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(out), 1);  // level 0: the finest data
  EXPECT_EQ(v18.InstanceCommand(testplug::kInstances, nullptr, &out), 0);
  // The v17 shell is still alive and counts as well, because both instances come from the same
  // library.
  EXPECT_EQ(reinterpret_cast<intptr_t>(out), 2);
}

// The watcher stays open throughout, so the shared instance count can still be read after the
// other shell is gone.
TEST(PlugShell, DeletingTheShellDeletesTheInstance) {
  CPlugShell watcher;
  ASSERT_EQ(watcher.SetName("testplug.so", 3, kFolder), 0);
  void* count = nullptr;
  {
    CPlugShell other;
    ASSERT_EQ(other.SetName("testplug.so", 4, kFolder), 0);
    watcher.InstanceCommand(testplug::kInstances, nullptr, &count);
    EXPECT_EQ(reinterpret_cast<intptr_t>(count), 2);
    ASSERT_EQ(other.SetName("testplug.so", 4, kFolder), 0);  // the old instance goes first
    watcher.InstanceCommand(testplug::kInstances, nullptr, &count);
    // Loading again replaces the instance. Had the old one survived, the count would be 3.
    EXPECT_EQ(reinterpret_cast<intptr_t>(count), 2);
  }
  watcher.InstanceCommand(testplug::kInstances, nullptr, &count);
  EXPECT_EQ(reinterpret_cast<intptr_t>(count), 1);
}

// Codes without a text of their own, here -1, -8 and 0, share the general one, and the call still
// returns 0 for them.
TEST(PlugShell, ErrorStringCoversEveryCode) {
  const struct {
    int code;
    const char* text;
  } rows[] = {{-2, "Can't open file."},
              {-3, "Unknown or not supported format."},
              {-4, "Can't read from the file."},
              {-5, "Can't convert the source."},
              {-6, "This version of the source is not supported."},
              {-7, "Level is not in the source range."},
              {-100, "Out of Memory."},
              {-1, "Plug Error."},
              {-8, "Plug Error."},
              {0, "Plug Error."}};
  for (const auto& row : rows) {
    // The call passes no length, so the array must hold the longest text: 44 characters and the
    // zero for code -6.
    char text[64] = {};
    EXPECT_EQ(CPlugShell::GetErrorString(row.code, text), 0);
    EXPECT_STREQ(text, row.text) << row.code;
  }
}

// ---- Filter lists ----

class FilterLists : public ::testing::Test {
 protected:
  // PMCheckInit sets up a kind only on its first call, so without this reset the entries and path
  // of an earlier test would remain.
  void SetUp() override { PMResetForTests(); }
  void TearDown() override { PMResetForTests(); }
};

// The bit is 1 shifted by the kind: 8 for kind 3 and 16 for kind 4. A second call with another
// folder returns the same bit but changes neither the stored path nor the entries.
TEST_F(FilterLists, CheckInitGivesTheBitOnEveryCallAndResetsOnce) {
  EXPECT_EQ(PMCheckInit(3, "/plugs/"), 1 << 3);
  ASSERT_EQ(GetPlugFiltersManager(3)->AddEntry("tif.so", "TIFF", "*.tif"), 1);
  EXPECT_EQ(PMCheckInit(3, "/other/"), 1 << 3);
  EXPECT_EQ(GetPlugFiltersManager(3)->GetCount(), 1);  // not reset again
  EXPECT_STREQ(GetPlugPath(3), "/plugs/");
  EXPECT_EQ(PMCheckInit(4, "/heights/"), 1 << 4);
  EXPECT_STREQ(GetPlugPath(4), "/heights/");
}

TEST_F(FilterLists, EmptyListsGiveNoPlugInAndNoFilters) {
  PMCheckInit(3, "/plugs/");
  int index = 0;
  EXPECT_EQ(GetPlugName("a.tif", 3, &index), nullptr);
  EXPECT_EQ(GetPlugFilters(3), nullptr);
}

TEST_F(FilterLists, KindsOtherThanThreeAndFourGiveNone) {
  int index = 0;
  EXPECT_EQ(GetPlugName("a.tif", 5, &index), nullptr);
  EXPECT_EQ(GetPlugFilters(5), nullptr);
  EXPECT_EQ(GetPlugPath(5), nullptr);
}

// The index goes both ways: the caller passes its earlier choice, and the search writes back the
// entry it used.
struct MatchCase {
  const char* label;
  const char* source;
  int index;          // in
  const char* plug;   // expected, or null
  int indexAfter;     // expected
};

class FindPlugTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindPlugTable, FindsThePlugIn) {
  // This suite does not derive from FilterLists, so it has to reset the lists itself.
  PMResetForTests();
  PMCheckInit(3, "/plugs/");
  PMPlugFiltersManager* list = GetPlugFiltersManager(3);
  list->AddEntry("zero.so", "Zero", "*.tif");  // entry 0: never matched
  // Would take d.xyz at index 1 if the pattern counted as a match; that row expects null.
  list->AddEntry("all.so", "All", "*.*");
  list->AddEntry("tif.so", "TIFF", "*.TIF;*.tiff");
  list->AddEntry("ecw.so", "ECW", "*.ecw");
  const MatchCase& c = GetParam();
  int index = c.index;
  const char* plug = GetPlugName(c.source, 3, &index);
  if (c.plug) {
    ASSERT_NE(plug, nullptr);
    EXPECT_STREQ(plug, c.plug);
  } else {
    EXPECT_EQ(plug, nullptr);
  }
  EXPECT_EQ(index, c.indexAfter);
}

const MatchCase kMatchCases[] = {
    {"ExtensionInAnyCase", "/maps/a.tif", 0, "tif.so", 2},
    {"SecondPattern", "b.TIFF", 0, "tif.so", 2},
    {"OtherEntry", "c.ecw", 0, "ecw.so", 3},
    {"StarDotStarMatchesNothing", "d.xyz", 0, nullptr, 0},
    {"CutAtBar", "e.ecw|layer.tif", 0, "ecw.so", 3},
    {"LastDot", "f.tif.ecw", 0, "ecw.so", 3},
    {"NoExtension", "noext", 0, nullptr, 0},
    {"ValidIndexKept", "g.ecw", 2, "tif.so", 2},
    {"IndexZeroSearched", "h.ecw", 0, "ecw.so", 3},
    {"IndexOutOfRangeSearched", "i.ecw", 9, "ecw.so", 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindPlugTable, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With one entry, 0 is the only valid index; 1 is just past the end, and both it and -1 must give
// false.
TEST_F(FilterLists, CheckMatchNeverMatchesOutsideTheList) {
  PMCheckInit(4, "/h/");
  PMPlugFiltersManager* list = GetPlugFiltersManager(4);
  list->AddEntry("zero.so", "Zero", "*.dem");
  EXPECT_TRUE(list->CheckMatch(".dem", 0));  // the pattern matches; FindPlug skips entry 0
  int index = 0;
  EXPECT_EQ(list->FindPlug("x.dem", &index), nullptr);
  EXPECT_FALSE(list->CheckMatch(".dem", 1));
  EXPECT_FALSE(list->CheckMatch(".dem", -1));
}

// ---- The source buffer ----

TEST(PlugBuffer, TextsComeBackInOrder) {
  char memory[32];
  CBuffer buffer(memory, sizeof memory);
  ASSERT_EQ(buffer.SaveText("one"), 1);
  ASSERT_EQ(buffer.SaveText("two"), 1);
  char* text = nullptr;
  // The length leaves out the zero. Reading starts at the front although two texts were already
  // written, so saving does not move the reading position.
  EXPECT_EQ(buffer.LoadText(&text), 3);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(buffer.LoadText(&text), 3);
  EXPECT_STREQ(text, "two");
}

// With its zero "four" needs 5 bytes and is refused whole. The refusal uses up no space, so "abc"
// with its zero then fills the 4 bytes exactly.
TEST(PlugBuffer, ATextThatDoesNotFitIsNotWritten) {
  char memory[4];
  CBuffer buffer(memory, sizeof memory);
  EXPECT_EQ(buffer.SaveText("four"), 0);
  EXPECT_EQ(buffer.SaveText("abc"), 1);
  EXPECT_EQ(buffer.SaveText(""), 0);
}

// The text points into the caller's memory and has no zero after it here, so only the returned
// length of 8 bounds it. The next read gives -1 and a null text.
TEST(PlugBuffer, ReadingStopsAtTheEndWithoutAZero) {
  char memory[8];
  std::memset(memory, 'x', sizeof memory);
  CBuffer buffer(memory, sizeof memory);
  char* text = nullptr;
  EXPECT_EQ(buffer.LoadText(&text), 8);
  EXPECT_EQ(text, memory);
  EXPECT_EQ(buffer.LoadText(&text), -1);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
