// A URL disk cache in a temporary folder, on a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/streaming/urlcache/MD5.h"
#include "engine/streaming/urlcache/UrlCache.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "tests/support/TempDir.h"

namespace orvtest {

// The static inside an inline function gives one clock for all test sources in the program. It is
// atomic because a download on another thread may read it while the test runs.
inline std::atomic<int64_t>& TestClock() {
  static std::atomic<int64_t> now{1000000};
  return now;
}

inline int64_t ReadTestClock() { return TestClock().load(); }

// The 32 upper-case hex digits that name the file of url.
inline std::string DigestName(const std::string& url) {
  unsigned char d[16];
  MD5Digest(url.data(), url.size(), d);
  char out[33];
  for (int w = 0; w < 4; ++w) {
    // Takes the digest as four words, low byte first, so the bytes of each group come out
    // reversed. For "abc" the digest starts 90 01 50 98 and the name starts 98500190.
    uint32_t v = uint32_t(d[4 * w]) | (uint32_t(d[4 * w + 1]) << 8) | (uint32_t(d[4 * w + 2]) << 16) |
                 (uint32_t(d[4 * w + 3]) << 24);
    std::snprintf(out + 8 * w, 9, "%08X", v);
  }
  return out;
}

class UrlCacheFixture : public ::testing::Test {
 protected:
  // Room for `bytes` of files besides the summary file.
  static int64_t LimitFor(int64_t bytes) { return kBVCacheSumBytes + bytes; }

  void SetUp() override {
    folder_ = dir_.path() + "/cache";
    std::filesystem::create_directory(folder_);
    // The clock outlives a single test, so it is set back here; otherwise the time one test added
    // would carry over into the next.
    TestClock() = 1000000;
    UrlFileTimes().clock = &ReadTestClock;
    Open(LimitFor(1 << 20));
  }

  void TearDown() override {
    // A test may have closed the cache itself, and closing it a second time answers -1.
    if (BVIsCacheOpen()) BVUninitCache();
    ResetUrlFileTimes();
  }

  // The ASSERT leaves only this function, so a test goes on after a failed open.
  void Open(int64_t limit) { ASSERT_EQ(BVInitCache(folder_.c_str(), limit), 0); }
  void Reopen(int64_t limit) {
    // Closing writes the summary that the next open reads, so files and records outlast the change
    // of limit.
    ASSERT_EQ(BVUninitCache(), 0);
    Open(limit);
  }

  // Writes bytes under url's cache name and registers them.
  int Put(const std::string& url, const std::string& bytes, int64_t expiresIn = 864000) {
    bvFileData f{};
    f.url = strdup(url.c_str());
    f.size = static_cast<int64_t>(bytes.size());
    // The extra byte keeps the allocation above zero for empty content; f.size does not count it.
    f.bytes = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(f.bytes, bytes.data(), bytes.size());
    // The lifetime counts from the test clock. A negative one stores a file that has already
    // expired: -1 at clock 1000000 gives 999999.
    f.expiry = static_cast<int32_t>(TestClock() + expiresIn);
    int rc = BVWriteFileToCache(&f);
    BVCloseFile(&f);
    return rc;
  }

  std::string PathOf(const std::string& url) {
    char name[2048];
    // This only forms the path, so the file need not exist, but the cache must be open.
    EXPECT_EQ(BVGetCacheFileName(url.c_str(), name, sizeof name), 0);
    return name;
  }

  // The names of the files in the cache folder.
  std::set<std::string> Files() const {
    // Folders inside the cache folder are listed too, not just files.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      names.insert(e.path().filename().string());
    return names;
  }

  int64_t Total() {
    // Starts at -1 so that a failed call cannot pass for an empty cache.
    int64_t t = -1;
    EXPECT_EQ(BVGetTotalSize(&t), 0);
    return t;
  }

  int InUse() {
    // Static keeps the large record table off the stack; each call fills it anew.
    static bvMetaFileData records[kBVCacheRecordCount];
    EXPECT_EQ(BVCopyRecords(records), 0);
    int n = 0;
    for (const auto& r : records) n += r.state == 1;
    return n;
  }

  TempDir dir_;
  std::string folder_;
};

}  // namespace orvtest
