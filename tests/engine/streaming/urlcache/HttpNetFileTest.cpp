/*
 * Runs CHttpNetFile against a FakeNet whose replies each test scripts, while the URL disk cache of
 * UrlCacheFixture is open in a temporary folder. A request goes either step by step through Open,
 * Send and Receive, or in one call through DownloadUrlToCache or DownloadUrlToFile. The tests then
 * compare the return value and error code with what is left on disk and in the cache's records.
 * The network is set through a static call, so it is shared state that the fixture puts in after
 * the cache opens and takes out before the cache closes.
 */
#include "engine/streaming/urlcache/HttpNetFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/fakenet/FakeNet.h"

namespace orvtest {
namespace {

// The letters repeat by position, so Body(28) ends in "zab". Lost, doubled or swapped pieces of a
// transfer therefore tend to show up when contents are compared.
std::string Body(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

class HttpNetFileTest : public UrlCacheFixture {
 protected:
  void SetUp() override {
    UrlCacheFixture::SetUp();
    CHttpNetFile::SetNetInterface(&net_);
  }
  void TearDown() override {
    // The static pointer must be cleared here because net_ dies with this test object, and a later
    // CHttpNetFile would otherwise reach a destroyed network.
    CHttpNetFile::SetNetInterface(nullptr);
    UrlCacheFixture::TearDown();
  }
  FakeNet net_;
};

TEST_F(HttpNetFileTest, OpenFormsTheUrlFromItsParts) {
  struct Case {
    const char* host;
    const char* path;
    int port;
    int flags;
    const char* url;
  } cases[] = {
      {"h", "/p", 80, 0, "http://h/p"},
      {"h", "/p", 8080, 0, "http://h:8080/p"},
      {"h", "/p", 443, kHttpNetSecure, "https://h/p"},
      {"h", "/p", 8443, kHttpNetSecure, "https://h:8443/p"},
      {"h", "/p", 443, 0, "http://h:443/p"},
  };
  // The port is left out only where it is the scheme's own: 80 without kHttpNetSecure, 443 with
  // it. Port 443 without the flag stays in the URL, as the last case shows.
  for (const Case& c : cases) {
    CHttpNetFile file;
    // Open returns the object itself. The user name and password are passed in but do not appear
    // in the URL that GetUrl gives.
    EXPECT_EQ(file.Open(c.host, c.path, c.port, "user", "secret", c.flags), &file);
    EXPECT_STREQ(file.GetUrl(), c.url);
  }
}

TEST_F(HttpNetFileTest, DownloadToCacheRegistersTheWholeFile) {
  const std::string url = "http://h/dir/model.x";
  const std::string body = Body(10000);
  net_.Serve(url, body);
  CHttpNetFile file;
  file.Open(url.c_str());
  ASSERT_EQ(file.Send(0), 1);
  EXPECT_EQ(file.Receive(), 10000);

  char name[CHttpNetFile::kNameChars];
  ASSERT_EQ(file.IsFileInCache(url.c_str(), name), 1);
  EXPECT_EQ(std::string(name), PathOf(url));
  EXPECT_EQ(ReadFile(name), body);
  // Comparing the whole folder, not just looking for the one name, also catches a temporary file
  // left beside the finished one.
  EXPECT_EQ(Files(), std::set<std::string>{DigestName(url) + ".x"});  // no temporary left
  EXPECT_EQ(Total(), 10000);
  bvMetaFileData records[kBVCacheRecordCount];
  ASSERT_EQ(BVCopyRecords(records), 0);
  // The cache started empty, so the download took record 0. Its expiry is the test clock plus
  // 864000 seconds, ten days: 1000000 + 864000 = 1864000.
  EXPECT_EQ(records[0].expiry, TestClock() + 864000);

  char folder[CHttpNetFile::kNameChars], file_name[CHttpNetFile::kNameChars];
  // Folder and file name are given apart but must lead to the same digest as the full URL, so they
  // have to be joined with exactly one slash.
  ASSERT_EQ(CheckFileInCache("http://h/dir", "model.x", folder, file_name), 1);
  EXPECT_EQ(std::string(folder), folder_);
  EXPECT_EQ(std::string(file_name), DigestName(url) + ".x");
  EXPECT_EQ(net_.OpenHandles(), 0);
}

// A transfer cut off part-way leaves nothing behind and reports the error;
// the next request fetches the file again.
TEST_F(HttpNetFileTest, CutOffTransferLeavesNothingAndIsFetchedAgain) {
  const std::string url = "http://h/cut.png";
  FakeReply reply;
  reply.body = Body(20000);
  // The transfer breaks after 9000 of 20000 bytes, so data has already arrived when the error
  // comes and there is something to clean up.
  reply.failAfter = 9000;
  reply.failCode = DQNET_UNREACHABLE;
  net_.SetReply(url, reply);

  CHttpNetFile file;
  EXPECT_EQ(file.DownloadUrlToCache(url.c_str()), -1);
  EXPECT_EQ(file.GetErrorCode(), DQNET_UNREACHABLE);
  // The count goes back to 0 after a failure; it does not stay at the bytes that came in before
  // the break.
  EXPECT_EQ(file.GetReceivedCount(), 0);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Total(), 0);
  EXPECT_EQ(InUse(), 0);
  EXPECT_FALSE(BVIsFileInCache(url.c_str()));

  net_.Serve(url, Body(20000));
  file.Open(url.c_str());
  // Send is not called here: Receive starts the request by itself. The count of 2 below is the
  // failed request plus this one, so nothing is fetched twice.
  EXPECT_EQ(file.Receive(), 20000);
  EXPECT_EQ(net_.GetCount(url), 2);
  EXPECT_TRUE(BVIsFileInCache(url.c_str()));
  EXPECT_EQ(ReadFile(PathOf(url)), Body(20000));
}

// A failed refresh keeps the copy that was cached before.
TEST_F(HttpNetFileTest, FailedRefreshKeepsTheCachedCopy) {
  const std::string url = "http://h/keep.jpg";
  net_.Serve(url, "first version");
  CHttpNetFile file;
  ASSERT_EQ(file.DownloadUrlToCache(url.c_str()), 0);
  FakeReply broken;
  broken.body = Body(9000);
  broken.failAfter = 4096;
  net_.SetReply(url, broken);
  EXPECT_EQ(file.DownloadUrlToCache(url.c_str()), -1);
  EXPECT_TRUE(BVIsFileInCache(url.c_str()));
  // The old bytes survive only if the new ones stay away from the cached file until the transfer
  // is complete. Writing straight to the cached name would lose the copy at the first received
  // block.
  EXPECT_EQ(ReadFile(PathOf(url)), "first version");
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(HttpNetFileTest, DownloadToFileFailuresRemoveTheFile) {
  const std::string target = dir_.file("out.bin");
  CHttpNetFile file;

  net_.SetFailAll(DQNET_NOTHING);
  net_.Serve("http://h/a", "abc");
  EXPECT_EQ(file.DownloadUrlToFile("http://h/a", target.c_str()), -1);
  EXPECT_EQ(file.GetErrorCode(), DQNET_NOTHING);
  EXPECT_FALSE(std::filesystem::exists(target));
  net_.SetFailAll(0);

  FakeReply refused;
  // This request is refused when it is started, unlike the broken transfers above, so the target
  // must also go when no byte was received.
  refused.getUrlResult = DQNET_SETUP_FAILED;
  net_.SetReply("http://h/b", refused);
  EXPECT_EQ(file.DownloadUrlToFile("http://h/b", target.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(target));

  EXPECT_EQ(file.DownloadUrlToFile("http://h/unknown", target.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(target));

  // A file that cannot be created: no request goes out.
  int before = net_.TotalGets();
  EXPECT_EQ(file.DownloadUrlToFile("http://h/a", dir_.file("no/such/folder").c_str()), -1);
  EXPECT_EQ(net_.TotalGets(), before);

  CHttpNetFile::SetNetInterface(nullptr);
  EXPECT_EQ(file.DownloadUrlToFile("http://h/a", target.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(target));

  CHttpNetFile::SetNetInterface(&net_);
  // The same object succeeds after all these failures, so an earlier error must not stick to it.
  EXPECT_EQ(file.DownloadUrlToFile("http://h/a", target.c_str()), 0);
  EXPECT_EQ(ReadFile(target), "abc");
  EXPECT_EQ(net_.OpenHandles(), 0);
}

// A reply larger than the cache's limit stops a download into the cache; one
// larger than the configured bound stops any download. Either fails and
// leaves no file, partial or whole. The cache's limit does not bound a file
// downloaded elsewhere.
TEST_F(HttpNetFileTest, DownloadsStopAtTheSizeBoundAndLeaveNothing) {
  // Leaves 100000 bytes for files: the 300000-byte reply cannot fit, the 90000-byte one can.
  Reopen(LimitFor(100000));
  net_.Serve("http://h/huge.x", Body(300000));
  net_.Serve("http://h/fits.x", Body(90000));
  const std::string target = dir_.file("out.bin");
  CHttpNetFile file;
  EXPECT_EQ(file.DownloadUrlToCache("http://h/huge.x"), -1);
  // The size bound reports its own code, -2, so a caller can tell it from the network's error
  // codes.
  EXPECT_EQ(file.GetErrorCode(), -2);
  EXPECT_EQ(Files(), std::set<std::string>{});
  EXPECT_EQ(file.DownloadUrlToFile("http://h/huge.x", target.c_str()), 0) << "too large for the cache only";
  EXPECT_EQ(std::filesystem::file_size(target), 300000u);
  std::filesystem::remove(target);
  UrlFileTimes().downloadMaxBytes = 200000;
  EXPECT_EQ(file.DownloadUrlToFile("http://h/huge.x", target.c_str()), -1);
  EXPECT_EQ(file.GetErrorCode(), -2);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(Files(), std::set<std::string>{});
  EXPECT_EQ(file.DownloadUrlToCache("http://h/fits.x"), 0);
  EXPECT_EQ(Files().size(), 1u);

  // With the cache closed only the configured bound is left, and it must still stop the download:
  // 90000 bytes against 1000.
  BVUninitCache();
  UrlFileTimes().downloadMaxBytes = 1000;
  EXPECT_EQ(file.DownloadUrlToFile("http://h/fits.x", target.c_str()), -1);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(net_.OpenHandles(), 0);
}

TEST_F(HttpNetFileTest, AbortFromAnotherThreadEndsAWaitingTransfer) {
  const std::string url = "http://h/slow.x";
  FakeReply slow;
  slow.body = Body(50000);
  // The reply stalls after 8192 of 50000 bytes, so the transfer cannot finish by itself and only
  // the abort can end it.
  slow.holdAfter = 8192;
  net_.SetReply(url, slow);

  CHttpNetFile file;
  file.Open(url.c_str());
  // Starts at 1, which is neither the 0 of a success nor the -1 of a failure, so the check below
  // proves that the worker stored a result.
  std::atomic<int> result{1};
  std::thread worker([&] { result = file.DownloadUrlToCache(url.c_str()); });
  // Waits until a transfer hangs in the network, so that Abort meets a running request and not one
  // that has yet to start; the next test covers that case.
  ASSERT_TRUE(net_.WaitForWaiting(1));
  file.Abort();
  worker.join();
  EXPECT_EQ(result.load(), -1);
  EXPECT_EQ(file.GetErrorCode(), DQNET_ABORTED);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(net_.OpenHandles(), 0);
}

// An abort that comes before the request starts is not lost; the next
// request (a new Open) goes through.
TEST_F(HttpNetFileTest, AbortBeforeTheRequestStartsStopsIt) {
  const std::string url = "http://h/early.x";
  net_.Serve(url, "data");
  CHttpNetFile file;
  file.Open(url.c_str());
  file.Abort();
  EXPECT_EQ(file.Send(0), 0);
  EXPECT_EQ(file.Receive(), 0);
  EXPECT_EQ(net_.GetCount(url), 0);
  EXPECT_FALSE(BVIsFileInCache(url.c_str()));

  // Open clears the pending abort. Without that, one early Abort would block the object for good.
  file.Open(url.c_str());
  EXPECT_EQ(file.Send(0), 1);
  EXPECT_EQ(file.Receive(), 4);
  EXPECT_TRUE(BVIsFileInCache(url.c_str()));
}

TEST_F(HttpNetFileTest, UrlTooLongForTheFileIsNotCut) {
  // The prefix adds 9 characters to kUrlChars, so the URL is too long whatever that constant is. A
  // shortened URL would name another resource, which is why the file keeps an empty URL and sends
  // nothing.
  std::string url = "http://h/" + std::string(CHttpNetFile::kUrlChars, 'u');
  CHttpNetFile file;
  file.Open(url.c_str());
  EXPECT_STREQ(file.GetUrl(), "");
  EXPECT_EQ(file.Send(0), 0);
  EXPECT_EQ(file.Receive(), 0);
  EXPECT_EQ(net_.TotalGets(), 0);
}

TEST_F(HttpNetFileTest, InertOperations) {
  CHttpNetFile file;
  // Buffer and length start with values other than null and 0, so the checks prove that the call
  // writes both outputs.
  char* buffer = reinterpret_cast<char*>(&file);
  int length = 7;
  EXPECT_EQ(file.ReceiveToBuffer(&buffer, &length), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(file.GetStatusCode(), 0);
  EXPECT_EQ(file.DllExist(), 1);
  EXPECT_EQ(OpenNewFile(), 0);
  EXPECT_EQ(GetPlugsDirectory(), -1);
}

}  // namespace
}  // namespace orvtest
