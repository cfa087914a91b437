// The block estimate over a flat database of 1024 x 1024 one-metre pixels in
// four levels: counts per level summed from a polygon's resolution towards
// the coarsest level, the whole extent for a polygon without points, and
// input that gives nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using Params = CBlockCacheManager::tExtraDataParams;

// The polygons handed to the manager point into points, so a tShape must outlive the estimate made
// from it. The point count is half the vector's size, which needs an even number of values.
struct tShape {
  std::vector<double> points;  // x, y pairs
  double resolution;
};

// Corners of the database's square; per level (0 the finest) area / 65536 +
// perimeter / 512 gives 16 + 8, 4 + 4, 1 + 2 and 0 + 1 blocks.
const std::vector<double> kSquare = {0, 0, 1024, 0, 1024, 1024, 0, 1024};
// The square less its upper right quarter: 12 + 8, 3 + 4, 0 + 2, 0 + 1.
const std::vector<double> kL = {0, 0, 0, 1024, 512, 1024, 512, 512, 1024, 512, 1024, 0};
// No area: 0 + 4, 0 + 2, 0 + 1.
const std::vector<double> kLine = {0, 0, 512, 0, 1024, 0};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One case of the table: a fresh set of shapes, the sum expected over them, and the engine mapping
// in force. The default params use factor 1 and offset 0 on both axes, so a row gives its own only
// when the mapping is what it tests.
struct tEstimateRow {
  const char* name;
  std::vector<tShape> shapes;
  int expected;
  Params params = {0, 1, 0, 1, 0};
};

class BlockEstimate : public ::testing::Test {
 protected:
  // The test reader is registered before the manager opens the database. A failed ASSERT here
  // skips the test body but still runs TearDown, where resetting an empty manager does no harm.
  void SetUp() override {
    streamtest::InstallTestReader();
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, &db, &error)) << error;
    manager = std::make_unique<CBlockCacheManager>();
    ASSERT_EQ(manager->Open(db.path.c_str(), 40), 0);
    ASSERT_EQ(manager->GetLevelCount(), 4);
  }
  void TearDown() override { manager.reset(); }

  // Builds the polygons as views of the shapes' own vectors, without copying the coordinates; the
  // parameter is not const because the polygon takes a pointer to mutable doubles.
  int Estimate(std::vector<tShape>& shapes) {
    std::vector<_MPTPOLYGON> polygons;
    for (tShape& s : shapes) polygons.push_back({int(s.points.size() / 2), s.points.data(), s.resolution});
    return manager->CalculateNumBlocksInPolygons(int(polygons.size()), polygons.data());
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::unique_ptr<CBlockCacheManager> manager;
};

TEST_F(BlockEstimate, CountsEachLevelFromTheResolutionToTheCoarsest) {
  std::vector<tEstimateRow> rows = {
      {"square at the finest resolution", {{kSquare, 1}}, 24 + 8 + 3 + 1},
      {"a resolution between levels starts at the finer", {{kSquare, 1.5}}, 24 + 8 + 3 + 1},
      {"square from level 1", {{kSquare, 2}}, 8 + 3 + 1},
      {"a resolution coarser than the database: the coarsest level", {{kSquare, 1000}}, 1},
      {"concave L", {{kL, 1}}, 20 + 7 + 2 + 1},
      {"collinear points count their perimeter only", {{kLine, 1}}, 4 + 2 + 1},
      {"no points: the whole extent", {{{}, 1}}, 24 + 8 + 3 + 1},
      {"two polygons add up", {{kL, 1}, {kSquare, 2}}, 30 + 12},
      {"no more than three polygons", {{kSquare, 2}, {kSquare, 2}, {kSquare, 2}, {kSquare, 1}}, 3 * 12},
      {"engine pixels of half a database pixel", {{kSquare, 1}}, 36, Params{0, 2, 0, 2, 1}},
      {"an offset moves the polygon only", {{kSquare, 1}}, 36, Params{100, 1, -50, 1, 0}},
      {"a resolution of 0 gives 0", {{kSquare, 1}, {kSquare, 0}}, 0},
      {"a negative resolution gives 0", {{kSquare, -1}}, 0},
      {"a resolution that is not a number gives 0", {{kSquare, kNaN}}, 0},
      {"a point that is not a number gives nothing", {{{0, 0, kNaN, 0, 1024, 1024}, 1}, {kSquare, 2}}, 12},
      {"one point", {{{5, 5}, 1}}, 0},
      {"no scale: no engine mapping", {{kSquare, 1}}, 0, Params{0, 0, 0, 0, 0}},
  };
  for (tEstimateRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Params params = row.params;
    // The source captures the params by value, since the manager keeps it beyond this pass of the
    // loop; the next row replaces it.
    manager->SetExtraDataParamsSource([params](Params* out) {
      *out = params;
      return 0;
    });
    EXPECT_EQ(Estimate(row.shapes), row.expected);
  }
}

// The first estimate must come before any source is set, as that is the state it checks.
TEST_F(BlockEstimate, NothingToEstimateGivesZero) {
  std::vector<tShape> square = {{kSquare, 1}};
  EXPECT_EQ(Estimate(square), 0);  // no engine installed
  manager->SetExtraDataParamsSource([](Params*) { return -24; });
  EXPECT_EQ(Estimate(square), 0);  // the engine has no database
  // From here the mapping is valid, so the zeros below come from the polygon arguments alone.
  manager->SetExtraDataParamsSource([](Params* out) {
    *out = Params{0, 1, 0, 1, 0};
    return 0;
  });
  EXPECT_EQ(manager->CalculateNumBlocksInPolygons(1, nullptr), 0);
  _MPTPOLYGON polygon = {4, const_cast<double*>(kSquare.data()), 1};
  EXPECT_EQ(manager->CalculateNumBlocksInPolygons(0, &polygon), 0);
  EXPECT_EQ(manager->CalculateNumBlocksInPolygons(-1, &polygon), 0);
  // A null array with a count of 4 and a count of -3 both add nothing, unlike a count of 0, which
  // stands for the whole extent.
  _MPTPOLYGON broken[] = {{4, nullptr, 1}, {-3, const_cast<double*>(kSquare.data()), 1}};
  EXPECT_EQ(manager->CalculateNumBlocksInPolygons(2, broken), 0);
}

}  // namespace
