// The engine's database functions as the engine's interface drives them:
// without a render object, then through one database's life.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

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
  char path[1024];
  EXPECT_EQ(MPTDiskCacheGetLocation(path), 0);
  const std::string location(path);
  const std::string tail = "MPTDiskCache.dat";
  ASSERT_GE(location.size(), tail.size());
  EXPECT_EQ(location.substr(location.size() - tail.size()), tail);
}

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
  EXPECT_LT(MPTOpen(dir.file("missing.mpt").c_str(), 10, nullptr, &types), 0);
  ASSERT_EQ(MPTOpen(db.path.c_str(), 10, nullptr, &types), 0);
  EXPECT_EQ(types, 3);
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
  EXPECT_FALSE(g_pMPTRender->GetManager()->HasDiskCache());
  EXPECT_EQ(MPTDiskCacheClose(), 0);
  ResetGlobalDiskCacheInit();

  EXPECT_EQ(MPTClose(), 0);
  EXPECT_EQ(MPTClose(), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(MPTDeleteInstance(), 0);
  EXPECT_EQ(g_pMPTRender, nullptr);
  EXPECT_EQ(g_pMPTEngine, nullptr);
  EXPECT_EQ(MPTDeleteInstance(), MPT_ERR_NO_RENDER);
}

}  // namespace
