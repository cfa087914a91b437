// The engine's download pool: made once, deleted at shut-down, and its
// failures (a download thread's and the hand-over's own) written into the
// engine's last error by the world manager's hand-over, over a loopback server and the URL disk cache.
#include "engine/api/downloads/LomixDownloads.h"
#include "engine/core/lomix/LomixResultCodes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/world/WorldManager.h"
#include "tests/engine/streaming/urlcache/LoopbackNetFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace orvtest {
namespace {

class LomixDownloadsTest : public LoopbackNetFixture {
 protected:
  void SetUp() override {
    ResetLomixGlobals();
    LoopbackNetFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(LomixCreateDownloadPool(), 0);
  }
  void TearDown() override {
    LomixDeleteDownloadPool();
    LoopbackNetFixture::TearDown();
    ResetLomixGlobals();
  }
};

TEST_F(LomixDownloadsTest, IsMadeOnceAndDeletedAtShutDown) {
  CInet3DPool* pool = g_Inet3DPool;
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(LomixCreateDownloadPool(), 1);
  EXPECT_EQ(g_Inet3DPool, pool);
  EXPECT_EQ(LomixDeleteDownloadPool(), 0);
  EXPECT_EQ(g_Inet3DPool, nullptr);
  EXPECT_EQ(LomixDeleteDownloadPool(), 0);
}

// The thread hands the failure over; the frame's hand-over, on this
// thread, writes it into the engine's last error.
TEST_F(LomixDownloadsTest, ADownloadThatFailsBecomesTheEnginesLastErrorAtTheHandOver) {
  CQueueItem item(server_.Url("/m").c_str(), "missing.x", nullptr, OBJECT_LOADABLE);
  g_Inet3DPool->WorkQueue().Push_back(&item, 1);
  g_Inet3DPool->ExecutePool();
  ASSERT_TRUE(PollUntil([] { return g_Inet3DPool->DoneQueue().GetSize() == 1; }, std::chrono::seconds(30)));
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0) << "written by the download thread";
  CWorldManager world;
  world.UpdateInetLoadables();
  EXPECT_EQ(g_LomixD3DErrorCode.load(), LOMIX_ERR_LOAD_FAILED);
  std::string text;
  EXPECT_EQ(g_Inet3DPool->GetLastError(&text), LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(GetLomixD3DError(), text);
  EXPECT_NE(text.find("/m/missing.x"), std::string::npos) << text;
}

TEST_F(LomixDownloadsTest, AHandOverThatFailsBecomesTheEnginesLastError) {
  CQueueItem item(server_.Url("/m").c_str(), "gone.x", nullptr, OBJECT_LOADABLE);
  g_Inet3DPool->DoneQueue().Push_back(&item, 1);
  CWorldManager world;
  world.UpdateInetLoadables();
  EXPECT_EQ(g_LomixD3DErrorCode.load(), LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(GetLomixD3DError(), "Failed to get file  : " + server_.Url("/m") + "/gone.x");
}

}  // namespace
}  // namespace orvtest
