// A network database opened as the block cache manager opens it: through the
// map data, which reads the header on its header thread through the network
// unit reader and turns server error codes into the engine's codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/net/CurlDQNet.h"
#include "engine/streaming/mapdata/MapData.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "tests/engine/streaming/net/support/NetTestDatabase.h"
#include "tests/engine/streaming/net/support/TestCacheManager.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace net_map_data_test {
namespace {

// The manager's map parameters come from the map data, as in the block
// cache manager.
class MapManager : public nettest::TestCacheManager {
 public:
  INT_PTR GetICMParam(int id, int map) override {
    if (maps != nullptr && id >= ICMPARAM_INFO_TEXT && id <= ICMPARAM_CHANNELS) return maps->GetMapParam(id, map);
    return TestCacheManager::GetICMParam(id, map);
  }
  int SetICMParam(int id, int map, void* value) override {
    if (maps != nullptr && id >= ICMPARAM_INFO_TEXT && id <= ICMPARAM_CHANNELS) return maps->SetMapParam(id, map, value) ? 0 : 1;
    return TestCacheManager::SetICMParam(id, map, value);
  }
  int GetIdFromMapListIndex(int index) override { return maps ? maps->GetIdFromMapListIndex(index) : 0; }
  int GetMapListIndexFromId(int id, int) override { return maps ? maps->GetMapListIndexFromId(id) : 0; }
  CMapData* maps = nullptr;
};

class NetMapDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = nettest::WriteTestDatabase(dir.path(), "sample.mpt");
    net = DQNetCurlInstanceCreate();
    SetMptNetInterface(net);
    RegisterNetUnitIO();
    maps = std::make_unique<CMapData>();
    maps->SetICacheManager(&manager);
    manager.maps = maps.get();
  }
  void TearDown() override {
    manager.maps = nullptr;
    maps.reset();
    ResetLightObjects();
    server.Stop();
    SetMptNetInterface(nullptr);
    DQNetCurlInstanceDelete(net);
  }
  void Start(MptServeOptions options = MptServeOptions()) {
    options.dir = dir.path();
    std::string error;
    ASSERT_TRUE(server.Start(options, &error)) << error;
  }

  orvtest::TempDir dir;
  nettest::TestDatabase db;
  IDQNet* net = nullptr;
  CMptServer server;
  MapManager manager;
  std::unique_ptr<CMapData> maps;
};

TEST_F(NetMapDataTest, ServerErrorCodesBecomeTheEnginesCodes) {
  MptServeOptions options;
  options.headerError = 50002;
  Start(options);
  EXPECT_EQ(-27, maps->AddMapToList(0, 0, ("sample.mpt@" + server.HostPort()).c_str()));
}

TEST_F(NetMapDataTest, OpensTheServersDatabase) {
  Start();
  ASSERT_EQ(0, maps->AddMapToList(0, 0, ("sample.mpt@" + server.HostPort()).c_str()));
  tMapListEntry* entry = maps->GetEntry(0);
  ASSERT_NE(nullptr, entry->pHeader);
  EXPECT_EQ(db.Root().pos, entry->nEntryBlockOffset);
  EXPECT_EQ(db.Root().Size(), entry->nEntryBlockSize);
  EXPECT_EQ(5, manager.threads);
  EXPECT_EQ(1, server.Handler().CountOf(0x95));
  // The map's blocks are read through the network unit.
  ASSERT_NE(nullptr, entry->pUnitIO);
  EXPECT_EQ(static_cast<IUnitIO*>(static_cast<CComIOUnitNet*>(FindLightObject(GuidIOUnitNet))), entry->pUnitIO);
  // The process's network unit, and its inner reader, under their names.
  ASSERT_NE(nullptr, pCIOUnitNet.load());
  EXPECT_EQ(static_cast<IUnitIO*>(pCIOUnitNet.load()), entry->pUnitIO);
  EXPECT_EQ(&pCIOUnitNet.load()->Unit(), pUnitNet.load());
  EXPECT_EQ(GetUnitNet(), pUnitNet.load());
}

// The header request leaves on the manager why it failed, told apart by
// what the server answered (or that it did not).
TEST_F(NetMapDataTest, AFailedHeaderRequestLeavesItsReason) {
  Start();
  const std::string served = server.HostPort();
  CMptServer refusing;
  MptServeOptions options;
  options.dir = dir.path();
  options.headerError = 50002;
  std::string error;
  ASSERT_TRUE(refusing.Start(options, &error)) << error;
  CMptServer gone;
  options.headerError = 0;
  ASSERT_TRUE(gone.Start(options, &error)) << error;
  const std::string closed = gone.HostPort();
  gone.Stop();
  const struct {
    std::string name;
    eOpenFailure reason;
    int detail;
  } cases[] = {
      {"sample.mpt@" + served, eOpenFailure::kNone, 0},
      {"absent.mpt@" + served, eOpenFailure::kServerNoDatabase, 50001},
      {"sample.mpt@" + refusing.HostPort(), eOpenFailure::kServerRefused, 50002},
      {"sample.mpt@" + closed, eOpenFailure::kServerNoAnswer, -1},
      {"sample.mpt@" + served + "@" + served, eOpenFailure::kBadName, 0},
      {"sample.mpt@127.0.0.1:0", eOpenFailure::kBadName, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearOpenFailure();
    const int rc = maps->AddMapToList(0, 0, c.name.c_str());
    const tOpenFailure f = manager.GetOpenFailure();
    EXPECT_EQ(c.reason == eOpenFailure::kNone, rc == 0) << rc;
    EXPECT_EQ(static_cast<int>(c.reason), static_cast<int>(f.reason));
    if (c.detail > 0) {
      EXPECT_EQ(c.detail, f.detail);
    }
    if (c.reason == eOpenFailure::kBadName) {
      EXPECT_FALSE(f.text.empty());
    }
  }
  refusing.Stop();
}

}  // namespace
}  // namespace net_map_data_test
