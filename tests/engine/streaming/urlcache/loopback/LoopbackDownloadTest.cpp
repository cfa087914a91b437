// Files by URL over the real network interface and a loopback HTTP server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "tests/engine/streaming/urlcache/LoopbackNetFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/net/LoopbackHttpServer.h"

namespace orvtest {
namespace {

// Polls cond every 2 ms for up to 30 s: a transfer over the loopback server.
bool WaitUntil(const std::function<bool()>& cond) {
  return PollUntil(cond, std::chrono::seconds(30), std::chrono::milliseconds(2));
}

// Byte i is (i * 31 + 7) mod 256, so a body starts 7, 38, 69. As 31 is odd, 256 consecutive bytes
// take every value once, zero included, and a lost or shifted stretch shows up in a comparison.
std::string Body(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + 7);
  return s;
}

using LoopbackDownload = LoopbackNetFixture;

TEST_F(LoopbackDownload, FileIsDownloadedIntoTheCache) {
  const std::string body = Body(200000);
  server_.ServeFile("/dir/model.x", body);
  const std::string url = server_.Url("/dir/model.x");
  CHttpNetFile file;
  ASSERT_EQ(file.DownloadUrlToCache(url.c_str()), 0);
  char name[CHttpNetFile::kNameChars];
  ASSERT_EQ(file.IsFileInCache(url.c_str(), name), 1);
  EXPECT_EQ(ReadFile(name), body);
  EXPECT_EQ(Total(), 200000);
}

TEST_F(LoopbackDownload, MissingFileIsNotCached) {
  const std::string url = server_.Url("/dir/missing.x");
  CHttpNetFile file;
  EXPECT_EQ(file.DownloadUrlToCache(url.c_str()), -1);
  EXPECT_NE(file.GetErrorCode(), 0);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(InUse(), 0);
}

// The server sends 8000 of the 50000 bytes and then stalls, so the download can end only through
// the cut connection. A partial body must count as a failure and leave no file behind.
TEST_F(LoopbackDownload, ConnectionCutMidReplyLeavesNothing) {
  HttpResponse reply;
  reply.body = Body(50000);
  reply.stallAfter = 8000;
  server_.Handle("/dir/cut.x", [reply](const HttpRequest&) { return reply; });
  const std::string url = server_.Url("/dir/cut.x");
  // Starts at 1, which is neither the success value 0 nor the failure value -1, so the final check
  // proves that the worker stored a result.
  std::atomic<int> result{1};
  CHttpNetFile file;
  std::thread worker([&] { result = file.DownloadUrlToCache(url.c_str()); });
  // The request must have reached the server before Stop, or the test would exercise a refused
  // connection instead of a cut one.
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount() >= 1; }));
  server_.Stop();  // the connection closes with the reply half sent
  worker.join();
  EXPECT_EQ(result.load(), -1);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(InUse(), 0);
}

TEST_F(LoopbackDownload, PoolFetchesAndDestroyAbortsAStalledTransfer) {
  UrlFileTimes().poolIdleWaitMs = 1;
  server_.ServeFile("/models/a.x", Body(5000));
  HttpResponse stalled;
  stalled.body = Body(50000);
  stalled.stallAfter = 1000;
  server_.Handle("/models/stuck.x", [stalled](const HttpRequest&) { return stalled; });

  CInet3DPool pool;
  // Folder and file are given apart; the pool joins them with a slash into /models/a.x, the path
  // served above.
  CQueueItem a(server_.Url("/models").c_str(), "a.x", nullptr, OBJECT_LOADABLE);
  pool.WorkQueue().Push_back(&a, 1);
  pool.ExecutePool();
  ASSERT_TRUE(WaitUntil([&] { return pool.DoneQueue().GetSize() == 1; }));
  EXPECT_TRUE(BVIsFileInCache(server_.Url("/models/a.x").c_str()));
  EXPECT_EQ(server_.RequestCount(), 1u);  // one request on the wire per download

  CQueueItem stuck(server_.Url("/models").c_str(), "stuck.x", nullptr, OBJECT_LOADABLE);
  pool.WorkQueue().Push_back(&stuck, 1);
  pool.ExecutePool();
  // The count runs on from the first download, so 2 means that stuck.x has been requested and
  // Destroy meets a transfer under way.
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount() >= 2; }));
  pool.Destroy();  // returns once the transfer has been aborted and the threads ended
  EXPECT_EQ(pool.RunningThreads(), 0);
  EXPECT_FALSE(BVIsFileInCache(server_.Url("/models/stuck.x").c_str()));
}

}  // namespace
}  // namespace orvtest
