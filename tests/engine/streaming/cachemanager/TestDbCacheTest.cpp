// The test databases made once per test run: a kept database comes with the
// report the builder gave, and each caller gets a copy of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"

namespace {

// Points the cache at a folder of the test's own for the test's lifetime.
class TestDbCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setenv may invalidate the pointer getenv returned, so the old value is copied into saved
    // before the variable changes. hadCache is kept apart because a variable set to an empty
    // string has to be told from one that was not set.
    const char* was = std::getenv("ORV_TEST_BUILD_CACHE");
    if (was != nullptr) saved = was, hadCache = true;
    setenv("ORV_TEST_BUILD_CACHE", cache.path().c_str(), 1);
  }
  void TearDown() override {
    // The variable belongs to the whole process, so later tests would see this fixture's folder if
    // it were left in place. One that was unset before is removed again, not set to an empty
    // string.
    if (hadCache)
      setenv("ORV_TEST_BUILD_CACHE", saved.c_str(), 1);
    else
      unsetenv("ORV_TEST_BUILD_CACHE");
  }

  // GoogleTest makes a new fixture object for each test, so the two tests share none of these
  // folders. Within a test, separate folders let the same file name be used for every database
  // without one overwriting another.
  orvtest::TempDir cache, builtHere, made, copied;
  std::string saved;
  bool hadCache = false;
};

// Floating-point fields are compared exactly, with no tolerance, since a report that was kept and
// brought back has to equal the builder's. EXPECT rather than ASSERT lets one run list every field
// that differs.
void ExpectSameReport(const mpt::tBuildReport& a, const mpt::tBuildReport& b) {
  const mpt::tGridLayout &la = a.layout, &lb = b.layout;
  EXPECT_EQ(la.globe, lb.globe);
  EXPECT_EQ(la.latLong, lb.latLong);
  EXPECT_EQ(la.levels, lb.levels);
  EXPECT_EQ(la.mpp, lb.mpp);
  EXPECT_EQ(la.metresPerPixel, lb.metresPerPixel);
  EXPECT_EQ(std::make_tuple(la.x0, la.y0, la.x1, la.y1), std::make_tuple(lb.x0, lb.y0, lb.x1, lb.y1));
  EXPECT_EQ(std::make_tuple(la.geoX1, la.geoY1, la.geoX2, la.geoY2),
            std::make_tuple(lb.geoX1, lb.geoY1, lb.geoX2, lb.geoY2));
  EXPECT_EQ(std::make_tuple(la.sx, la.ox, la.sy, la.oy), std::make_tuple(lb.sx, lb.ox, lb.sy, lb.oy));
  EXPECT_EQ(a.heights.scale, b.heights.scale);
  EXPECT_EQ(a.heights.offset, b.heights.offset);
  EXPECT_EQ(a.heights.factor, b.heights.factor);
  EXPECT_EQ(std::make_tuple(a.blocks, a.subBlocks, a.emptySubBlocks, a.loweredQuality, a.lowestQuality),
            std::make_tuple(b.blocks, b.subBlocks, b.emptySubBlocks, b.loweredQuality, b.lowestQuality));
  EXPECT_EQ(std::make_tuple(a.fileBytes, a.entryOffset, a.entrySize, a.maxBlockSize, a.levelZeroBlocks),
            std::make_tuple(b.fileBytes, b.entryOffset, b.entrySize, b.maxBlockSize, b.levelZeroBlocks));
  // Compared as raw bytes over the whole object, so any padding counts too.
  EXPECT_EQ(std::memcmp(&a.mapHandle, &b.mapHandle, sizeof a.mapHandle), 0);
  EXPECT_EQ(a.headerText, b.headerText);
}

TEST_F(TestDbCacheTest, AKeptGlobeComesWithTheBuildersReport) {
  // The builder's own report, straight from a build.
  const int w = 512, h = 256;
  mpt::tBuildOptions options;
  // These values have to match the arguments given to BuildGlobeDb below, or the reports would
  // differ for reasons unrelated to the cache. 360 degrees over 512 pixels and 180 over 256 both
  // give 0.703125 degrees per pixel.
  options.placement.globe = true;
  options.placement.west = -180;
  options.placement.south = -90;
  options.placement.east = 180;
  options.placement.north = 90;
  options.placement.levels = 2;
  const mpt::CRgbImage image = orvtest::MakeTestImage(w, h);
  const mpt::CHeightGrid heights = orvtest::MakeTestHeights(w, h);
  mpt::tBuildReport direct;
  std::string error;
  ASSERT_EQ(mpt::BuildDatabase(image, &heights, options, builtHere.file("globe.mpt"), &direct, &error), 0) << error;

  // The first call makes the kept one, the second copies it; each is what
  // the builder writes under that name.
  for (const orvtest::TempDir* folder : {&made, &copied}) {
    SCOPED_TRACE(folder == &made ? "made" : "copied");
    streamtest::tTestDb db;
    ASSERT_TRUE(streamtest::BuildGlobeDb(folder->file("globe.mpt"), w, h, -180, -90, 180, 90, 2, &db, &error)) << error;
    ExpectSameReport(db.report, direct);
    EXPECT_EQ(orvtest::ReadFile(db.path), orvtest::ReadFile(builtHere.file("globe.mpt")));
    EXPECT_EQ(db.pyramid.Levels(), direct.layout.levels);
  }
}

TEST_F(TestDbCacheTest, AChangedCopyLeavesTheKeptDatabaseAsItWas) {
  std::string error;
  streamtest::tTestDb first, second;
  ASSERT_TRUE(streamtest::BuildFlatDb(made.file("flat.mpt"), 256, 256, 2, &first, &error)) << error;
  const std::string bytes = orvtest::ReadFile(first.path);
  // Without this, two failed reads that both gave an empty string would compare equal at the end.
  ASSERT_FALSE(bytes.empty());
  // Every byte becomes 0x5a at the same length, so a kept file sharing its contents with this copy
  // would be spoilt as well, and the next call would hand out the spoilt bytes.
  ASSERT_TRUE(orvtest::WriteFile(first.path, std::string(bytes.size(), '\x5a')));

  // Same name, size and level count as the first call, in another folder, so the result has to
  // equal the bytes read before the overwrite.
  ASSERT_TRUE(streamtest::BuildFlatDb(copied.file("flat.mpt"), 256, 256, 2, &second, &error)) << error;
  EXPECT_EQ(orvtest::ReadFile(second.path), bytes);
}

}  // namespace
