// The engine's database functions as the engine's interface drives them:
// without a render object, then through one database's life.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// No instance has been made here, so this test relies on g_pMPTRender being null when it starts,
// and a test that creates an instance has to delete it again. Calls that need the render object
// answer MPT_ERR_NO_RENDER, whatever their arguments, null pointers included. The error text, the
// disk cache location, its close and the unload hook work without one.
TEST(MPTDatabase, WithoutARenderObjectEveryCallAnswers25) {
  int types = 0;
  _MPTGEOCOORD geo;
  _MPTVIEWPOINT at = {};
  char* text = nullptr;
  int length = 0;
  EXPECT_EQ(MPTDeleteInstance(), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTOpen("x.mpt", 10, nullptr, &types), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTClose(), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTInitEngine(2, 10), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTSetNewPosition(&at), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTPause(1), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTCheckDllVersion(1.06004), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTUseMPS(&text, &length), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTGetGeoCoords(&geo), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTGetUserTag(3, nullptr, &length, &text), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTSetAbortCB(nullptr), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTSetTerrainGM(nullptr), MPT_ERR_NO_RENDER);
  EXPECT_EQ(MPTSetNetGuid(nullptr), MPT_ERR_NO_RENDER);
  EXPECT_STREQ(MPTGetErrorString(0), "");
  EXPECT_EQ(MPTDiskCacheClose(), 0);
  EXPECT_EQ(MPTDllBeforeUnload(), 0);
  // The call is given just the array and no length, so the array has to be large enough for the
  // whole path.
  char path[1024];
  EXPECT_EQ(MPTDiskCacheGetLocation(path), 0);
  const std::string location(path);
  const std::string tail = "MPTDiskCache.dat";
  // This has to stop the test on a path shorter than the file name, because the unsigned
  // subtraction below would wrap round and substr would throw.
  ASSERT_GE(location.size(), tail.size());
  EXPECT_EQ(location.substr(location.size() - tail.size()), tail);
}

// The steps depend on each other in this order: create, open, set the terrain GM, start the
// engine, use it, close, delete. Wrong orders are tried in between to show that a refused call
// leaves the object fit for the right one.
TEST(MPTDatabase, ADatabaseThroughItsLife) {
  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 512, 512, 3, &db, &error)) << error;
  streamtest::ShortenTimings();

  ASSERT_EQ(MPTCreateInstance(), 0);
  ASSERT_NE(g_pMPTRender, nullptr);
  EXPECT_STREQ(MPTGetErrorString(-27), "Terrain database does not exist");
  EXPECT_STREQ(MPTGetErrorString(-26), "Unknown Mpt Errors");
  EXPECT_EQ(MPTCheckDllVersion(1.06004), 0);
  int types = 0;
  // The failed open comes first on purpose: the same object must still be able to open a good file
  // directly afterwards.
  EXPECT_LT(MPTOpen(dir.file("missing.mpt").c_str(), 10, nullptr, &types), 0);
  ASSERT_EQ(MPTOpen(db.path.c_str(), 10, nullptr, &types), 0);
  EXPECT_EQ(types, 3);
  // Opening is not enough to start the engine. The refusal must leave g_pMPTEngine null, and the
  // identical call succeeds once the terrain GM is set.
  EXPECT_EQ(MPTInitEngine(2, 100), MPT_ERR_NO_TERRAIN_GM);
  EXPECT_EQ(g_pMPTEngine, nullptr);
  EXPECT_EQ(MPTSetTerrainGM(HeadlessTerrainGM()), 0);
  ASSERT_EQ(MPTInitEngine(2, 100), 0);
  EXPECT_EQ(g_pMPTEngine, g_pMPTRender->GetEngine());
  EXPECT_NE(g_pMPTEngine, nullptr);

  _MPTGEOCOORD geo;
  ASSERT_EQ(MPTGetGeoCoords(&geo), 0);
  EXPECT_STREQ(geo.units, "Meters");
  EXPECT_EQ(geo.x2, 512.0);
  char* text = nullptr;
  int length = 0;
  EXPECT_EQ(MPTGetUserTag(7, nullptr, &length, &text), -1);
  _MPTVIEWPOINT at = {256, 100, -256, 0, 0, 0};
  EXPECT_EQ(MPTSetNewPosition(&at), 0);
  EXPECT_EQ(MPTPause(1), 0);
  EXPECT_EQ(MPTPause(0), 0);
  // A file source keeps no disk cache.
  EXPECT_EQ(MPTDiskCacheOpen(dir.file("cache.dat").c_str(), 100 * 25600), 0);
  // The open above answers 0 although no cache is made, so its return value does not tell whether
  // there is one; the manager does.
  EXPECT_FALSE(g_pMPTRender->GetManager()->HasDiskCache());
  EXPECT_EQ(MPTDiskCacheClose(), 0);
  ResetGlobalDiskCacheInit();

  EXPECT_EQ(MPTClose(), 0);
  // The second close finds the render object but no database, hence a different code from the last
  // call of the test, where the object itself is gone.
  EXPECT_EQ(MPTClose(), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(MPTDeleteInstance(), 0);
  EXPECT_EQ(g_pMPTRender, nullptr);
  EXPECT_EQ(g_pMPTEngine, nullptr);
  EXPECT_EQ(MPTDeleteInstance(), MPT_ERR_NO_RENDER);
}

// A failed open keeps why it failed, found where it failed, for the caller
// to read after MPTOpen: the name, the file, its header, or the database
// the header describes. A successful open clears it.
TEST(MPTDatabase, AFailedOpenKeepsItsReason) {
  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 256, 256, 2, &db, &error)) << error;
  streamtest::ShortenTimings();
  const std::string bytes = orvtest::ReadFile(db.path);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.mpt"), ""));
  // Four bytes are enough to make the file non-empty but too few for a header, which separates
  // kHeaderUnreadable from kFileEmpty.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("magic.mpt"), bytes.substr(0, 4)));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("locked.mpt"), bytes));
  ASSERT_EQ(chmod(dir.file("locked.mpt").c_str(), 0), 0);
  // Root can read a file whatever its mode bits say. The test therefore finds out whether chmod
  // had any effect, and the row for this file expects either a good open or EACCES.
  const bool rootReadsAnything = orvtest::ReadFile(dir.file("locked.mpt")) == bytes;
  const struct {
    std::string name;
    eOpenFailure reason;
    // The system's errno where the system refused the file, such as ENOENT for the missing one,
    // and 0 for reasons found without it.
    int detail;
  } cases[] = {
      {db.path, eOpenFailure::kNone, 0},
      {dir.file("missing.mpt"), eOpenFailure::kFileUnreadable, ENOENT},
      {dir.path(), eOpenFailure::kFileIsFolder, 0},
      {"/dev/null", eOpenFailure::kFileNotRegular, 0},
      {dir.file("empty.mpt"), eOpenFailure::kFileEmpty, 0},
      {dir.file("magic.mpt"), eOpenFailure::kHeaderUnreadable, 0},
      {dir.file("locked.mpt"), rootReadsAnything ? eOpenFailure::kNone : eOpenFailure::kFileUnreadable,
       rootReadsAnything ? 0 : EACCES},
      {"", eOpenFailure::kBadName, 0},
      {std::string(2000, 'a'), eOpenFailure::kBadName, 0},
      {"flat.mpt@", eOpenFailure::kBadName, 0},
      {"@127.0.0.1:8080", eOpenFailure::kBadName, 0},
      {"flat.mpt@127.0.0.1:99999", eOpenFailure::kBadName, 0},
      {"serverlist@", eOpenFailure::kBadName, 0},
  };
  ASSERT_EQ(MPTCreateInstance(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 80));
    int types = 0;
    const int rc = MPTOpen(c.name.c_str(), 10, nullptr, &types);
    tOpenFailure f;
    // No row expects this value, so a call that left the struct untouched would fail the
    // comparison below.
    f.reason = eOpenFailure::kServerNoAnswer;  // overwritten
    EXPECT_EQ(MPTGetOpenFailure(&f), 0);
    EXPECT_EQ(rc == 0, c.reason == eOpenFailure::kNone) << rc;
    EXPECT_EQ(static_cast<int>(f.reason), static_cast<int>(c.reason));
    EXPECT_EQ(f.detail, c.detail);
    if (c.reason == eOpenFailure::kBadName) {
      EXPECT_FALSE(f.text.empty());
    }
    // The result is not checked, since a case whose open failed has no open database to close.
    MPTClose();
  }
  EXPECT_EQ(MPTDeleteInstance(), 0);
  tOpenFailure none;
  EXPECT_EQ(MPTGetOpenFailure(&none), MPT_ERR_NO_RENDER);
  EXPECT_EQ(none.reason, eOpenFailure::kNone);
}

}  // namespace
