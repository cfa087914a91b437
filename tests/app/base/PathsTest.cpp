// Paths, names, versions, resources, the raster plug-in lists and the
// render-frame test of the application's shared functions.
#include "app/base/shared/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/base/shared/EmptyEntries.h"
#include "app/base/shared/Resources.h"
#include "app/base/shared/Timing.h"
#include "app/base/shared/Versions.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/support/TempDir.h"
#include "wximpl/resource/Resource.h"

namespace {

// Tables and short call sequences pin what the shared functions return at their edges. Several of
// these functions depend on process-wide state, so the tests put it in place first: a fake
// supplies the project path, loading flag or frame counter, reset calls restart the name numbering
// and the plug-in lists, and a fixture points an environment variable at a temporary resource
// folder. The order of calls matters in those tests, because later expectations build on what
// earlier calls left behind.
struct tPathCase {
  const char* path;
  const char* folder;
  const char* name;
};

// The folder keeps its trailing separator, so folder plus name gives the path back. A path with no
// separator is the exception: its folder is a dot and a backslash.
constexpr tPathCase kPathCases[] = {
    {"name.fly", ".\\", "name.fly"},
    {"", ".\\", ""},
    {"/p/q/x.fly", "/p/q/", "x.fly"},
    {"C:\\maps\\x.fly", "C:\\maps\\", "x.fly"},
    // Both separators: the later one counts.
    {"/p\\q/r.fly", "/p\\q/", "r.fly"},
    {"/p/q\\r.fly", "/p/q\\", "r.fly"},
    {"/p/q/", "/p/q/", ""},
};

TEST(Paths, FolderAndFileNameTakeTheLaterSeparator) {
  for (const tPathCase& c : kPathCases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(OvGetPath(c.path), c.folder);
    EXPECT_STREQ(OvGetFileName(c.path), c.name);
  }
}

TEST(Paths, RelativePathsAreTakenFromTheProjectFolder) {
  orvtest::FakeAppServices app;
  // Only the folder of this path is used: the leading dot and backslash give way to "/p/q/", and
  // the project's file name plays no part.
  app.projectPath = "/p/q/x.fly";
  const struct {
    const char* path;
    const char* absolute;
  } cases[] = {
      {".\\a.png", "/p/q/a.png"},
      {".\\", ".\\"},    // exactly two characters: unchanged
      {".\\b", "/p/q/b"},
      {"/abs/a.png", "/abs/a.png"},
      {"./a.png", "./a.png"},  // only a dot and a backslash mark a relative path
      {"a.png", "a.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(OvConvertRelativeToAbsolutPath(c.path), c.absolute);
  }
  // Without a project the folder of the empty path is ".\\".
  app.projectPath = "";
  EXPECT_STREQ(OvConvertRelativeToAbsolutPath(".\\a.png"), ".\\a.png");
}

TEST(Paths, IndexedNamesCountAcrossNamesAndNotWhileLoading) {
  orvtest::FakeAppServices app;
  // The counter outlives a single test, so without this reset the numbers would depend on which
  // tests ran before.
  ResetIndexedNamesForTests();
  EXPECT_STREQ(OvMakeIndexedName("Route"), "Route ##1");
  EXPECT_STREQ(OvMakeIndexedName("Label"), "Label ##2");
  app.loading = true;
  // A name made while loading gets no mark and uses up no number, which is why the next one is 3
  // and not 4.
  EXPECT_STREQ(OvMakeIndexedName("Route"), "Route");
  app.loading = false;
  EXPECT_STREQ(OvMakeIndexedName("Route"), "Route ##3");
}

// Pieces compare as numbers from the left and the first difference decides: 5.00.002 beats
// 4.06.003 on 5 against 4, although 00 is below 06. In the last row both first pieces count as
// 2147483647 after clamping, so 1 against 2 gives -1.
TEST(Versions, ComparePiecesInOrder) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"4.06.000", "4.06.003", -1},
      {"5.00.002", "4.06.003", 1},
      {"4.06.003", "4.06.003", 0},
      {"5", "5.0.0.0", 0},  // missing pieces count 0
      {"5.0.0.0", "5", 0},
      {"5.0.0.0.9", "5.0.0.0.1", 0},  // a fifth piece is ignored
      {"5.0.0.1.0", "5.0.0.0.9", 1},
      {"", "0", 0},
      {"99999999999999.1", "2147483647.2", -1},  // huge pieces are clamped, not undefined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(OvCompareVersions(c.a, c.b), c.result);
  }
}

// The comparison is strict, so the file version 5.00.002 is not older than itself but is older
// than 5.00.003. Once loading ends, the same question is answered with no.
TEST(Versions, OlderVersionGateIsClosedWithTheFixedVersion) {
  orvtest::FakeAppServices app;
  EXPECT_STREQ(OvGetFlyFileVersion(), "5.00.002");
  app.loading = true;
  EXPECT_FALSE(OvIsLoadingOlderVersionThen("4.06.003"));
  EXPECT_FALSE(OvIsLoadingOlderVersionThen("5.00.002"));
  EXPECT_TRUE(OvIsLoadingOlderVersionThen("5.00.003"));
  app.loading = false;
  EXPECT_FALSE(OvIsLoadingOlderVersionThen("5.00.003"));
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir_.file("res").c_str(), 0700), 0);
    // The index lists 7 with a file and 8 with a file that is never written, so a listed resource
    // can fail too.
    ASSERT_TRUE(orvtest::WriteFile(dir_.file("res/BVResource.xml"),
                                   "<BVResource><Section type=\"PNG\">"
                                   "<Resource ID=\"7\" href=\"seven.bin\"/>"
                                   "<Resource ID=\"8\" href=\"missing.bin\"/>"
                                   "</Section></BVResource>"));
    // The explicit length keeps the zero in the middle, where a plain literal would end after
    // "ab".
    ASSERT_TRUE(orvtest::WriteFile(dir_.file("res/seven.bin"), std::string("ab\0cd", 5)));
    ::setenv("ORVANDEL_RESOURCES", dir_.path().c_str(), 1);
    // The reset forgets the folder known so far, so it has to come before InitResource, and both
    // after the variable is set.
    ResetResources();
    InitResource();
  }
  void TearDown() override {
    ResetResources();
    ::unsetenv("ORVANDEL_RESOURCES");
  }

  orvtest::TempDir dir_;
};

TEST_F(ResourcesTest, ResourceComesAsZeroTerminatedCopyWithItsLength) {
  unsigned char* buffer = nullptr;
  DWORD length = 99;
  ASSERT_TRUE(OvGetResource("PNG", 7, buffer, length));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(length, 5u);
  // Six bytes are read although the length says five: the last is the added terminator, which the
  // length leaves out.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), std::string("ab\0cd\0", 6));
  // The buffer belongs to the caller, who must release it with the array form of delete.
  delete[] buffer;

  const struct {
    const char* type;
    int id;
  } missing[] = {{"PNG", 9}, {"BMP", 9}, {"PNG", 8}};
  for (const auto& m : missing) {
    SCOPED_TRACE(std::string(m.type) + " " + std::to_string(m.id));
    // Both outputs start with values a failure must overwrite; the address serves only as a
    // pointer that is not null.
    buffer = reinterpret_cast<unsigned char*>(&length);
    length = 99;
    EXPECT_FALSE(OvGetResource(m.type, m.id, buffer, length));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
  }
}

TEST(PlugLists, InitialisedOncePerProcess) {
  PMResetForTests();
  // Clearing the lists does not reopen the once-only initialisation; this second reset does, and
  // the test needs both.
  ResetPMPlugsForTests();
  OvInitPMPlugs("/first/");
  ASSERT_NE(GetPlugPath(3), nullptr);
  EXPECT_STREQ(GetPlugPath(3), "/first/");
  EXPECT_STREQ(GetPlugPath(4), "/first/");

  // The lists are cleared behind its back: a second call does not set them again.
  PMResetForTests();
  OvInitPMPlugs("/second/");
  EXPECT_EQ(OvGetPlugFilter(3), CString(GetPlugFilters(3)));
  const char* path = GetPlugPath(3);
  // Null is tested first because a std::string cannot be built from it.
  EXPECT_TRUE(path == nullptr || std::string(path) != "/second/");
  PMResetForTests();
  ResetPMPlugsForTests();
}

// The count is both input and output: a new frame stores its number there, so 6 against 5 gives
// false once and true on the next call.
TEST(RenderFrame, SameFrameUntilTheCounterMoves) {
  unsigned long count = 5;
  // No render window: always the same frame.
  EXPECT_TRUE(OvIsSameRenderFrame(count));
  EXPECT_EQ(count, 5u);

  orvtest::FakeViewServices view;
  view.frames = 5;
  EXPECT_TRUE(OvIsSameRenderFrame(count));
  view.frames = 6;
  EXPECT_FALSE(OvIsSameRenderFrame(count));
  EXPECT_EQ(count, 6u);
  EXPECT_TRUE(OvIsSameRenderFrame(count));
}

TEST(EmptyEntries, ScriptsAreRefused) {
  EXPECT_EQ(OvRunScript("x = 1", "page", "", nullptr), static_cast<HRESULT>(0x80000000u));
  EXPECT_EQ(OvIsEmbeded3DWindow(), 1);
}

TEST(Clock, TickCountRunsInMillisecondsBeforeTheFrequencyIsMeasured) {
  // Zero marks the frequency as unmeasured, so the next call has to measure it and still return a
  // finite time.
  g_Frequency = 0.0;
  const double first = OvGetTickCount();
  EXPECT_TRUE(std::isfinite(first));
  EXPECT_GT(g_Frequency, 0.0);
  EXPECT_GE(OvGetTickCount(), first);
}

}  // namespace
