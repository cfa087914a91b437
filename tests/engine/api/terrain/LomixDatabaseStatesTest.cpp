// The database states of the engine interface, one case each: what a call
// answers before a database opens, after a set-up that failed and after an
// unload, and what a loaded database's units and corners switch on; the
// disk-cache location, tags, unloaded headers and the terrain opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixDatabase.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace {

using orvtest::LomixSession;

// Side of the image in pixels, and also the far corner of the mirrored database, which therefore
// has one unit per pixel.
constexpr int kSide = 256;
constexpr const char* kLatLongName = "cells-latlong.mpt";
constexpr const char* kMirroredName = "cells-mirrored.mpt";

// Two small flat databases of the cell image: one in "LatLong" units, one
// whose corners run upwards (y1 < y2).
const std::string& SmallDbs() {
  // Declared before the build result because the build needs its path. As a static it is created
  // on the first call and keeps the files for all later cases of the process.
  static const orvtest::TempDir folder;
  // The lambda is called on the spot to initialise a static, so the build runs once per process. A
  // failed build is reported by that first call, the folder's path is returned all the same, and
  // later calls do not try again.
  static const std::string made = [] {
    // Writes into the directory it is handed, not into the folder above, and gives true only if
    // both builds answer 0; after a failed first build the second is skipped.
    const auto make = [](const std::string& dir, std::string* error) {
      const mpt::CRgbImage image = orvtest::MakeCellImage(kSide, kSide, viewdbs::kCell);
      mpt::tBuildOptions latLong;
      latLong.placement.extent = true;
      // One unit each way, x from 10 to 11 and y from 20 down to 19, so a pixel covers 1/256 of a
      // unit.
      latLong.placement.x1 = 10, latLong.placement.y1 = 20, latLong.placement.x2 = 11, latLong.placement.y2 = 19;
      latLong.placement.units = "LatLong";
      mpt::tBuildOptions mirrored;
      mirrored.placement.extent = true;
      mirrored.placement.x1 = 0, mirrored.placement.y1 = 0, mirrored.placement.x2 = kSide;
      mirrored.placement.y2 = kSide;
      mpt::tBuildReport report;
      return mpt::BuildDatabase(image, nullptr, latLong, dir + "/" + kLatLongName, &report, error) == 0 &&
             mpt::BuildDatabase(image, nullptr, mirrored, dir + "/" + kMirroredName, &report, error) == 0;
    };
    std::string error;
    // Each file name is paired with the path where this process expects the finished file.
    if (!orvtest::BuildOnce("lomix-states",
                            {{kLatLongName, folder.file(kLatLongName)}, {kMirroredName, folder.file(kMirroredName)}},
                            make, &error))
      ADD_FAILURE() << error;
    return folder.path();
  }();
  return made;
}

std::string Flat() { return lomixdb::Db(viewdbs::kFlatName); }

// One row is one test. An ASSERT that fails inside the check returns from that lambda only, which
// ends the case while the fixture's TearDown still runs.
struct tStateCase {
  const char* name;
  std::function<void(LomixSession&)> check;  // runs on a started session
};

// Each row gets its own session and freshly reset globals, so rows do not build on one another.
// Opening takes two steps, which many rows tell apart: LomixMPTOpen sets g_MPTOpened, and
// g_MPTLoaded stays 0 if LomixMPTSetEngineType then fails.
const tStateCase kStates[] = {
    {"EngineTypeBeforeAnOpenIsRefused",
     [](LomixSession&) {
       EXPECT_EQ(LomixMPTSetEngineType(2), -1);
       EXPECT_EQ(g_MPTLoaded, 0);
       EXPECT_EQ(g_pMPTEngine, nullptr);
     }},
    {"RefusedNameOpensNothing",
     [](LomixSession&) {
       // Preset to a value no open should give, so the later check shows that a refused name
       // leaves the output alone.
       int types = -7;
       EXPECT_EQ(LomixMPTOpen("quorr://server-without-path", &types), -1);
       EXPECT_EQ(LomixMPTOpen("", &types), -1);
       EXPECT_EQ(types, -7);
       EXPECT_EQ(g_MPTOpened, 0);
       EXPECT_EQ(g_pMPTRender->IsOpen(), 0);
     }},
    {"MissingOrBrokenFilesOpenNothing",
     [](LomixSession&) {
       const orvtest::TempDir dir;
       const std::string broken = dir.file("broken.mpt");
       std::FILE* f = std::fopen(broken.c_str(), "wb");
       ASSERT_NE(f, nullptr);
       // The file exists and has some content, so the open has to fail on what it reads, unlike
       // the missing file, which fails earlier.
       std::fputs("MPT4 but nothing after it", f);
       std::fclose(f);
       int types = 0;
       void* header = nullptr;
       for (const std::string& name : {dir.file("missing.mpt"), broken}) {
         SCOPED_TRACE(name);
         EXPECT_NE(LomixMPTOpen(name.c_str(), &types), 0);
         EXPECT_EQ(g_MPTOpened, 0);
         EXPECT_EQ(LomixMPTSetEngineType(2), -1);
         EXPECT_NE(LomixUnloadedMPTOpen(name.c_str(), &header), 0);
         EXPECT_EQ(header, nullptr);
       }
       EXPECT_EQ(LomixMPTOpen(nullptr, &types), -1);
       EXPECT_EQ(LomixUnloadedMPTOpen(nullptr, &header), -1);
       // An unload with nothing open answers 0, so a caller may unload after a failed open without
       // checking first.
       EXPECT_EQ(LomixMPTUnload(), 0);
     }},
    {"FailedEngineTypeThenUnloadCloses",
     [](LomixSession&) {
       int types = 0;
       ASSERT_EQ(LomixMPTOpen(Flat().c_str(), &types), 0);
       EXPECT_EQ(types, 2);
       EXPECT_NE(LomixMPTSetEngineType(1), 0);  // this platform has no engine of type 1
       // A failed engine type does not undo the open: the database counts as opened but not
       // loaded. The unload must therefore go by the opened state, or the file would stay open
       // here.
       EXPECT_EQ(g_MPTOpened, 1);
       EXPECT_EQ(g_MPTLoaded, 0);
       ASSERT_EQ(g_pMPTRender->IsOpen(), 1);
       EXPECT_EQ(LomixMPTUnload(), 0);
       EXPECT_EQ(g_MPTOpened, 0);
       EXPECT_EQ(g_pMPTRender->IsOpen(), 0);
     }},
    {"ExtraDataSetUpFailureLeavesTheDatabaseUnloaded",
     [](LomixSession&) {
       int types = 0;
       ASSERT_EQ(LomixMPTOpen(Flat().c_str(), &types), 0);
       // Kept so that the same manager can be put back; taking it out is what makes the set-up of
       // the extra data fail.
       CExtraDataManager* extra = GetExtraDataManager();
       ASSERT_NE(extra, nullptr);
       SetExtraDataManager(nullptr);
       // An EXPECT and not an ASSERT, because an early return here would leave the engine without
       // its manager for the rest of the session.
       EXPECT_NE(LomixMPTSetEngineType(2), 0);
       SetExtraDataManager(extra);
       EXPECT_EQ(g_MPTLoaded, 0);
       EXPECT_EQ(g_MPTOpened, 1);
       EXPECT_EQ(LomixMPTUnload(), 0);
       EXPECT_EQ(g_MPTOpened, 0);
       EXPECT_EQ(g_pMPTRender->IsOpen(), 0);
     }},
    {"ProjectCloseEndsAnOpenBatch",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();
       // Leaves a batch open on purpose, with no matching unlock, for the project's close to end.
       ASSERT_EQ(LomixPrimitiveSetLockMode(nullptr, kLockBatching, 0), 0);
       // The close must clear both the count and the mode. With a count left over, the next
       // project's unlock would not bring it back to 0 and its batch would stay open.
       EXPECT_EQ(LomixProjectClose(), 0);
       EXPECT_EQ(g_nLockRef, 0);
       EXPECT_EQ(g_nLockMode, kLockNone);
       // The next project's lock and unlock pair opens and ends its batch.
       ASSERT_EQ(LomixPrimitiveSetLockMode(nullptr, kLockBatching, 0), 0);
       EXPECT_EQ(g_nLockMode, kLockBatching);
       ASSERT_EQ(LomixPrimitiveUnSetLockMode(nullptr, 0, kLockBatching), 0);
       EXPECT_EQ(g_nLockRef, 0);
       EXPECT_EQ(g_nLockMode, kLockNone);
       // The batch state is global, so it is cleared here and not left to the end of the session.
       ResetLomixPrimitiveBatch();
     }},
    {"ForwardersAnswerNoEngineAfterAnUnload",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();
       _MPTPARAMSTRUCT params{};
       // The same call succeeds while the database is loaded, so the -24 after the unload comes
       // from the missing engine and not from the arguments.
       EXPECT_EQ(MPTGetParam(&params), 0);
       ASSERT_EQ(LomixMPTUnload(), 0);
       EXPECT_EQ(g_pMPTEngine, nullptr);
       _MPTVIEWPOINT at{100, 1000, -100, -90, 0, 0};
       double height = 0, a = 0;
       int shift = 0;
       EXPECT_EQ(MPTGetParam(&params), -24);
       EXPECT_EQ(MPTGetHeight(&at, &height, 0, 0, nullptr), -24);
       EXPECT_EQ(MPTGetExtraDataParams(&a, &a, &a, &a, &a, &a, &shift), -24);
       EXPECT_EQ(MPTRender(&at, nullptr), -24);
       EXPECT_EQ(MPTGetDataFromDisk(1), -24);
     }},
    {"GlobeUnitsSetTheGlobeFlag",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << s.Error();
       // The flag is held twice, as a global and in the graphics manager, and a load must set both
       // alike.
       EXPECT_EQ(g_bUseLatLongEngine, 1);
       EXPECT_EQ(g_pGraphicsManager->m_LatLongEngine, 1);
     }},
    {"LatLongUnitsAreNoGlobe",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(SmallDbs() + "/" + kLatLongName), 0) << s.Error();
       _MPTGEOCOORD geo{};
       ASSERT_EQ(LomixMPTGetGeoCoords(&geo), 0);
       // Confirms that the units really reached the database; otherwise the cleared globe flags
       // below would prove nothing.
       EXPECT_STREQ(geo.units, "LatLong");
       EXPECT_EQ(g_bUseLatLongEngine, 0);
       EXPECT_EQ(g_pGraphicsManager->m_LatLongEngine, 0);
     }},
    {"CornersRunningDownSetLeftCoordinates",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();  // (0, 0) to (1024, -1024)
       // y falls from 0 to -1024, so the flag is 1. The second database is loaded over the first,
       // with y rising from 0 to 256, so the flag must be worked out again at each load and not
       // merely set once.
       EXPECT_EQ(g_bLeftCoords, 1);
       EXPECT_EQ(g_pGraphicsManager->m_LeftHanded, 1);
       ASSERT_EQ(s.Load(SmallDbs() + "/" + kMirroredName), 0) << s.Error();  // (0, 0) to (256, 256)
       EXPECT_EQ(g_bLeftCoords, 0);
       EXPECT_EQ(g_pGraphicsManager->m_LeftHanded, 0);
     }},
    {"DiskCacheLocationIsTheCacheFolderUntilSet",
     [](LomixSession&) {
       // LomixDiskCacheGetLocation takes no length, so the caller's buffer must have room for the
       // whole path and its terminator.
       char path[1024] = {};
       EXPECT_EQ(LomixDiskCacheGetLocation(path), 0);
       const std::string location = path;
       const std::string tail = "MPTDiskCache.dat";
       // Guards the line below: for a shorter path the unsigned subtraction would wrap round and
       // substr would throw.
       ASSERT_GE(location.size(), tail.size());
       EXPECT_EQ(location.substr(location.size() - tail.size()), tail);
       // The folder need not exist: the call answers 0, and the path is given back just as it was
       // set.
       EXPECT_EQ(LomixDiskCacheOpen("/nonexistent/elsewhere.dat", 0), 0);
       EXPECT_EQ(LomixDiskCacheGetLocation(path), 0);
       EXPECT_STREQ(path, "/nonexistent/elsewhere.dat");
       EXPECT_EQ(LomixDiskCacheGetLocation(nullptr), 0);
     }},
    {"TagsNeedALoadedDatabase",
     [](LomixSession& s) {
       int length = 0;
       char* data = nullptr;
       // Asked in three states: nothing open, opened only, and loaded. In the last state tag 7 is
       // still refused, so a loaded database alone is not enough.
       EXPECT_EQ(LomixMPTGetTag(3, nullptr, &length, &data), -1);
       int types = 0;
       ASSERT_EQ(LomixMPTOpen(Flat().c_str(), &types), 0);
       EXPECT_EQ(LomixMPTGetTag(3, nullptr, &length, &data), -1);  // opened, not loaded
       ASSERT_EQ(LomixMPTSetEngineType(2), 0) << s.Error();
       EXPECT_EQ(LomixMPTGetTag(7, nullptr, &length, &data), -1);
     }},
    {"UnloadedHeaderGivesUnitsCornersAndTags",
     [](LomixSession&) {
       void* header = nullptr;
       EXPECT_EQ(LomixUnloadedMPTOpen("", &header), -1);
       ASSERT_EQ(LomixUnloadedMPTOpen(Flat().c_str(), &header), 0);
       ASSERT_NE(header, nullptr);
       _MPTGEOCOORD geo{};
       EXPECT_EQ(LomixUnloadedMPTGetGeoCoords(header, &geo), 0);
       EXPECT_STREQ(geo.units, "Meters");
       EXPECT_EQ(geo.x1, 0);
       EXPECT_EQ(geo.y1, 0);
       EXPECT_EQ(geo.x2, 1024);
       EXPECT_EQ(geo.y2, -1024);
       int length = -1;
       char* data = nullptr;
       // The refusals differ: a tag that is not available or a null length gives -32, a null
       // header gives -25. The valid call comes last with the same header, which shows that the
       // refusals did not spoil it.
       EXPECT_EQ(LomixUnloadedMPTGetTag(header, 1, nullptr, &length, &data), -32);
       EXPECT_EQ(LomixUnloadedMPTGetTag(header, 3, nullptr, nullptr, &data), -32);
       EXPECT_EQ(LomixUnloadedMPTGetTag(nullptr, 3, nullptr, &length, &data), -25);
       EXPECT_EQ(LomixUnloadedMPTGetTag(header, 3, nullptr, &length, &data), 0);
       // The caller holds the header from a successful open and hands it back here; closing a null
       // header answers 0.
       EXPECT_EQ(LomixUnloadedMPTClose(header), 0);
       EXPECT_EQ(LomixUnloadedMPTClose(nullptr), 0);
       // Nothing was opened for it.
       EXPECT_EQ(g_pMPTRender->IsOpen(), 0);
     }},
    {"GridCellOfAPointOnABorderHasNoWidth",
     [](LomixSession& s) {
       double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
       // The answer is 0 even without a database, so a caller cannot tell from it whether the
       // corners were written and has to preset them, as is done here.
       EXPECT_EQ(LomixAlignToGrid(100, -100, &x0, &y0, &x1, &y1, 0), 0);
       EXPECT_EQ(x0, -1);  // no database: nothing written
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();
       // A point inside a cell of the finest level's blocks, then one on
       // that cell's west border.
       EXPECT_EQ(LomixAlignToGrid(100, -100, &x0, &y0, &x1, &y1, 0), 0);
       EXPECT_LT(x0, 100);
       EXPECT_GT(x1, 100);
       // The flat database's y runs downwards, so y0 may be the larger of the two; min and max
       // make the check independent of their order.
       EXPECT_LE(std::min(y0, y1), -100);
       EXPECT_GE(std::max(y0, y1), -100);
       // Taken from the function's own result, so it lies exactly on the border and the equality
       // checks below need no tolerance. Both x values then come back as the border, a width of 0,
       // so a caller must not divide by the width unchecked.
       const double border = x0;
       EXPECT_EQ(LomixAlignToGrid(border, -100, &x0, &y0, &x1, &y1, 0), 0);
       EXPECT_EQ(x0, border);
       EXPECT_EQ(x1, border);
     }},
    {"OptimisationModesSwitchOnlyTheirFlags",
     [](LomixSession&) {
       tGlbModelState& state = GlbModelState();
       // Known starting values, so that mode 15 can be seen to change nothing. After it, 11 sets
       // stopRecursion, 10 clears it and 3 becomes the value of optimize.
       state.stopRecursion = 0;
       state.optimize = 1;
       EXPECT_EQ(TerrainOptimizationMode(15), 0);
       EXPECT_EQ(state.stopRecursion, 0);
       EXPECT_EQ(state.optimize, 1);
       EXPECT_EQ(TerrainOptimizationMode(11), 0);
       EXPECT_EQ(state.stopRecursion, 1);
       EXPECT_EQ(TerrainOptimizationMode(10), 0);
       EXPECT_EQ(state.stopRecursion, 0);
       EXPECT_EQ(TerrainOptimizationMode(3), 0);
       EXPECT_EQ(state.optimize, 3);
       // The state is global and outlives the case, so it is put back for the tests that follow.
       ResetGlbModelState();
     }},
    {"HeightsAreTheDatabasesRamp",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();
       ASSERT_EQ(s.DrawComplete(lomixdb::FlatNadir({8, 8})), 0) << s.Error();
       for (double x : {100.0, 512.0, 900.0}) {
         _MPTVIEWPOINT at{x, 1000, -512, -90, 0, 0};
         double height = -1;
         ASSERT_EQ(LomixMPTGetHeight(&at, &height, 0, 0, nullptr, 0, nullptr, nullptr), 0) << x;
         // The ramp runs from pixel centre to pixel centre: x = 0.5 gives kRampLow and x =
         // kFlatSide - 0.5 gives kRampHigh. For x = 512 the share of the rise is 511.5 /
         // (kFlatSide - 1).
         const double ramp =
             viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
         // A tolerance of 5 height units, since the terrain's height need not match the ramp
         // exactly at a point.
         EXPECT_NEAR(height, ramp, 5) << x;
       }
       // A grid of heights comes from the terrain engine and goes back to it.
       _MPTHEIGHTMAP map{};
       map.centerX = 512, map.centerY = -512, map.spacing = 8, map.width = 64, map.depth = 64;
       EXPECT_EQ(LomixMPTGetHeightsMap(&map), 0);
       // An answer of 0 does not promise samples, so the counts are checked only when there are
       // some. The release below is called in both cases and must accept a map without samples.
       if (map.samples != nullptr) {
         EXPECT_GT(map.columns * map.rows, 0);
       }
       EXPECT_EQ(LomixMPTReleaseHeightsMap(&map), 0);
     }},
    {"ExtraDataPixelSizeFollowsTheLevelShift",
     [](LomixSession& s) {
       ASSERT_EQ(s.Load(Flat()), 0) << s.Error();
       // The first six values are fetched only because the call has outputs for them; the case
       // goes on with the shift alone.
       double v[6] = {};
       int shift = -1;
       ASSERT_EQ(MPTGetExtraDataParams(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &shift), 0);
       CExtraDataManager* extra = LomixExtraData();
       ASSERT_NE(extra, nullptr);
       double pixel = -1;
       int deepest = -1;
       // The outputs that are not wanted are passed as null; only the pixel size and the deepest
       // level are read.
       extra->GetExtraDataParams(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pixel, &deepest);
       // Metres per pixel times zoom over 2^n, n the level shift (as a change
       // of the y-division computes it again); the deepest level is the
       // database's depth.
       const double expected = g_MPTps[kMptParamMetersPerPixel] * g_MPTps[kMptParamZoom] / std::ldexp(1.0, shift);
       // Compared to within a few units in the last place, as the manager may multiply and divide
       // in another order.
       EXPECT_DOUBLE_EQ(pixel, expected) << "shift " << shift << ", depth " << g_MPTps[kMptParamMaxDepth];
       EXPECT_EQ(deepest, static_cast<int>(g_MPTps[kMptParamMaxDepth]));
     }},
    {"OpacityZeroIsStoredAsOneAndSeeThroughEndsAbove94",
     [](LomixSession&) {
       EXPECT_EQ(LomixSetTerrainOpacity(0), 0);
       EXPECT_EQ(g_nTerrainOpacity, 1);
       EXPECT_EQ(g_pGraphicsManager->m_Opacity, 1);
       EXPECT_EQ(g_pGraphicsManager->m_SeeThrough, 1);
       EXPECT_EQ(LomixSetTerrainOpacity(94), 0);
       EXPECT_EQ(g_pGraphicsManager->m_Opacity, 94);
       EXPECT_EQ(g_pGraphicsManager->m_SeeThrough, 1);
       // 94 and 95 are the two sides of the limit. Since the flag was 1 after the call before, the
       // 0 below shows that this call cleared it.
       EXPECT_EQ(LomixSetTerrainOpacity(95), 0);
       EXPECT_EQ(g_nTerrainOpacity, 95);
       EXPECT_EQ(g_pGraphicsManager->m_SeeThrough, 0);
     }},
};

class LomixDatabaseState : public ::testing::TestWithParam<tStateCase> {
 protected:
  // The engine's state is in globals shared by the whole test process, so each case first clears
  // what earlier tests may have left.
  void SetUp() override { ResetLomixGlobals(); }
  void TearDown() override {
    // The session is local to the test's body and is already gone here, so the resets do not touch
    // the globals of a running engine. The opacity is reset by a call of its own.
    ResetTerrainOpacity();
    ResetLomixGlobals();
  }
};

// Starts a session and hands it to the row's check. A row may leave its database loaded; the
// session is destroyed when the body ends.
TEST_P(LomixDatabaseState, Holds) {
  orvtest::tLomixOptions options;
  options.width = lomixdb::kWidth;
  options.height = lomixdb::kHeight;
  LomixSession session(options);
  ASSERT_EQ(session.Start(), 0) << session.Error();
  GetParam().check(session);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(States, LomixDatabaseState, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<tStateCase>& info) { return info.param.name; });

}  // namespace
