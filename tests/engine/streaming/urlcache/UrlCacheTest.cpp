#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"

namespace orvtest {
namespace {

using UrlCache = UrlCacheFixture;

int32_t I32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}
int64_t I64(const std::string& s, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return static_cast<int64_t>(v);
}

TEST_F(UrlCache, FileNamesAndRecordExtensions) {
  struct Case {
    const char* url;
    const char* ext;  // as the file name and the record carry it; "" for none
  } cases[] = {
      {"abc", ""},
      {"http://h/model.X?v=2", "X?v=2"},
      {"http://h/tile.jpeg?session=abcdef", "jpeg?sess"},  // cut to 9 characters
      {"http://h/a.b/c", ""},                              // a separator: no extension
      {"http://h/a.b\\..\\..\\etc", ""},
      {"http://www.example.com/model", ""},
      {"http://h/ends.", ""},  // an empty extension is none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string expected = folder_ + "/" + DigestName(c.url) + (*c.ext ? "." : "") + c.ext;
    char name[1024];
    DWORD digest[4];
    const char* ext = nullptr;
    ASSERT_EQ(BVGetCacheFileName(c.url, name, sizeof name, digest, &ext), 0);
    EXPECT_EQ(name, expected);
    EXPECT_EQ(ext != nullptr, *c.ext != 0);

    ASSERT_EQ(Put(c.url, "payload"), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));
    bvMetaFileData records[kBVCacheRecordCount];
    ASSERT_EQ(BVCopyRecords(records), 0);
    bool found = false;
    for (const auto& r : records) {
      if (r.state != 1 || r.size != 7) continue;
      unsigned char d[16];
      MD5Digest(c.url, std::strlen(c.url), d);
      if (std::memcmp(d, r.digest, 16) != 0) continue;
      found = true;
      EXPECT_STREQ(r.ext, c.ext);
    }
    EXPECT_TRUE(found);
  }
  // The system's own example of a name.
  char name[1024];
  ASSERT_EQ(BVGetCacheFileName("abc", name, sizeof name), 0);
  EXPECT_EQ(std::string(name), folder_ + "/98500190B04FD23C7D3F96D6727FE128");
}

TEST_F(UrlCache, NameThatDoesNotFitTheCallersBufferIsRefused) {
  const std::string full = PathOf("http://h/model.x");
  std::vector<char> buffer(full.size() + 16, '#');
  // Exactly enough room, terminating zero included.
  ASSERT_EQ(BVGetCacheFileName("http://h/model.x", buffer.data(), int(full.size() + 1)), 0);
  EXPECT_EQ(std::string(buffer.data()), full);
  // One byte less: refused, nothing written past the given size.
  std::fill(buffer.begin(), buffer.end(), '#');
  EXPECT_EQ(BVGetCacheFileName("http://h/model.x", buffer.data(), int(full.size())), -1);
  EXPECT_EQ(buffer[0], 0);
  for (size_t i = full.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');
}

TEST_F(UrlCache, SummaryRoundTripsThroughCacheSumBin) {
  for (int i = 0; i < 40; ++i) {
    TestClock() += 3;
    ASSERT_EQ(Put("http://h/f" + std::to_string(i) + ".png", std::string(100 + i, 'x')), 0);
  }
  TestClock() += 5;
  ASSERT_TRUE(BVIsFileInCache("http://h/f7.png"));  // a refreshed access time survives too
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/CacheSum.bin"));

  static bvMetaFileData before[kBVCacheRecordCount];
  ASSERT_EQ(BVCopyRecords(before), 0);
  const int64_t total = Total();
  EXPECT_EQ(total, 40 * 100 + 39 * 40 / 2);

  ASSERT_EQ(BVUninitCache(), 0);
  std::string image = ReadFile(folder_ + "/CacheSum.bin");
  ASSERT_EQ(image.size(), 376852u);
  EXPECT_EQ(image.substr(0, 4), "BVC0");
  EXPECT_EQ(I32(image, 4), 1);
  EXPECT_EQ(I32(image, 8), 8192);
  EXPECT_EQ(I64(image, 12), total);
  // The first record, field by field at its fixed offsets.
  EXPECT_EQ(I32(image, 20), before[0].state);
  EXPECT_EQ(0, std::memcmp(image.data() + 24, before[0].digest, 16));
  EXPECT_EQ(I32(image, 40), before[0].expiry);
  EXPECT_EQ(I32(image, 44), before[0].lastAccess);
  EXPECT_EQ(I64(image, 48), before[0].size);
  EXPECT_EQ(std::string(image.data() + 56), "png");

  Open(LimitFor(1 << 20));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/CacheSum.bin"));
  static bvMetaFileData after[kBVCacheRecordCount];
  ASSERT_EQ(BVCopyRecords(after), 0);
  EXPECT_EQ(Total(), total);
  for (int i = 0; i < kBVCacheRecordCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].state, before[i].state);
    EXPECT_EQ(0, std::memcmp(after[i].digest, before[i].digest, 16));
    EXPECT_EQ(after[i].expiry, before[i].expiry);
    EXPECT_EQ(after[i].lastAccess, before[i].lastAccess);
    EXPECT_EQ(after[i].size, before[i].size);
    EXPECT_EQ(0, std::memcmp(after[i].ext, before[i].ext, sizeof after[i].ext));
  }
  EXPECT_TRUE(BVIsFileInCache("http://h/f39.png"));
}

// Opening deletes the summary: a run that changes nothing must still write
// it back, or the next opening would empty the cache.
TEST_F(UrlCache, SummaryIsWrittenAtEveryClose) {
  ASSERT_EQ(Put("http://h/kept.x", "model"), 0);
  Reopen(LimitFor(1 << 20));
  Reopen(LimitFor(1 << 20));  // a run without a change
  Reopen(LimitFor(1 << 20));
  EXPECT_TRUE(BVIsFileInCache("http://h/kept.x"));
  EXPECT_EQ(Total(), 5);
}

TEST_F(UrlCache, UnusableSummaryEmptiesTheFolder) {
  struct Case {
    const char* what;
    void (*spoil)(std::string& image);
  } cases[] = {
      {"missing", nullptr},
      {"short", [](std::string& s) { s.resize(s.size() - 1); }},
      {"header only", [](std::string& s) { s.resize(12); }},
      {"foreign magic", [](std::string& s) { s[3] = '1'; }},
      {"version 2", [](std::string& s) { s[4] = 2; }},
      {"count 4096", [](std::string& s) { s[8] = 0; s[9] = 0x10; }},
      {"unknown record state", [](std::string& s) { s[20] = 2; }},
      {"extension without end", [](std::string& s) { std::memset(&s[56], 'a', 10); }},
      {"extension with a separator", [](std::string& s) { std::memcpy(&s[56], "a/b", 3); }},
      {"negative size", [](std::string& s) { s[55] = char(0x80); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Put("http://h/a.png", "aaaa"), 0);
    ASSERT_EQ(BVUninitCache(), 0);
    const std::string sum = folder_ + "/CacheSum.bin";
    if (c.spoil) {
      std::string image = ReadFile(sum);
      c.spoil(image);
      ASSERT_TRUE(WriteFile(sum, image));
    } else {
      std::filesystem::remove(sum);
    }
    ASSERT_TRUE(WriteFile(folder_ + "/stray", "x"));

    Open(LimitFor(1 << 20));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Total(), 0);
    EXPECT_EQ(InUse(), 0);
    EXPECT_FALSE(BVIsFileInCache("http://h/a.png"));
  }
}

// Emptying the folder deletes its files, not the folders in it: another
// viewer's download too large for the cache lies in one of them (a second
// viewer finds no summary while the first has the cache open).
TEST_F(UrlCache, EmptyingTheFolderKeepsTheFoldersInIt) {
  ASSERT_EQ(Put("http://h/a.png", "aaaa"), 0);
  ASSERT_EQ(BVUninitCache(), 0);
  std::filesystem::remove(folder_ + "/CacheSum.bin");
  std::filesystem::create_directory(folder_ + "/download-1-Ab12Cd");
  ASSERT_TRUE(WriteFile(folder_ + "/download-1-Ab12Cd/p.ovh", "in use"));
  Open(LimitFor(1 << 20));
  EXPECT_EQ(Files(), std::set<std::string>{"download-1-Ab12Cd"});
  EXPECT_EQ(ReadFile(folder_ + "/download-1-Ab12Cd/p.ovh"), "in use");
}

TEST_F(UrlCache, EvictionGoesOldestFirstAndRemovesTheFiles) {
  Reopen(LimitFor(3000));
  const std::string a = "http://h/a.x", b = "http://h/b.x", c = "http://h/c.x", d = "http://h/d.x",
                    e = "http://h/e.x";
  for (const std::string& url : {a, b, c}) {
    TestClock() += 10;
    ASSERT_EQ(Put(url, std::string(1000, 'z')), 0);
  }
  TestClock() += 10;
  ASSERT_EQ(Put(d, std::string(1000, 'z')), 0);  // a goes
  EXPECT_EQ(Total(), 3000);
  EXPECT_FALSE(std::filesystem::exists(PathOf(a)));
  EXPECT_FALSE(BVIsFileInCache(a.c_str()));

  TestClock() += 10;
  ASSERT_TRUE(BVIsFileInCache(b.c_str()));  // b moves to the newest end
  TestClock() += 10;
  ASSERT_EQ(Put(e, std::string(1000, 'z')), 0);  // so c goes, not b
  EXPECT_EQ(Total(), 3000);
  std::set<std::string> expected;
  for (const std::string& url : {b, d, e}) expected.insert(DigestName(url) + ".x");
  EXPECT_EQ(Files(), expected);
}

// Eviction removes the very file that registration created, whatever its
// extension: none, one cut to nine characters, one refused for a separator.
TEST_F(UrlCache, EvictionRemovesFilesOfEveryExtensionShape) {
  Reopen(LimitFor(1000));
  for (const char* url : {"http://h/noext", "http://h/f.averylongextension", "http://h/a.b/c",
                          "http://h/ends."}) {
    TestClock() += 1;
    ASSERT_EQ(Put(url, std::string(200, 'q')), 0);
  }
  EXPECT_EQ(Files().size(), 4u);
  TestClock() += 1;
  ASSERT_EQ(Put("http://h/big.bin", std::string(1000, 'q')), 0);
  EXPECT_EQ(Files(), std::set<std::string>{DigestName("http://h/big.bin") + ".bin"});
  EXPECT_EQ(Total(), 1000);
}

TEST_F(UrlCache, OneUrlHasOneRecord) {
  ASSERT_EQ(Put("http://h/same.x", "12345"), 0);
  TestClock() += 1;
  ASSERT_EQ(Put("http://h/same.x", "12345"), 0);
  EXPECT_EQ(InUse(), 1);
  EXPECT_EQ(Total(), 5);
  // New content of another size replaces the record; the file holds the new bytes.
  TestClock() += 1;
  ASSERT_EQ(Put("http://h/same.x", "1234567890"), 0);
  EXPECT_EQ(InUse(), 1);
  EXPECT_EQ(Total(), 10);
  EXPECT_EQ(ReadFile(PathOf("http://h/same.x")), "1234567890");
  EXPECT_TRUE(BVIsFileInCache("http://h/same.x"));
}

TEST_F(UrlCache, ExpiredFileIsDeletedByTheCheckThatFindsIt) {
  ASSERT_EQ(Put("http://h/old.x", "stale", 100), 0);
  TestClock() += 100;
  EXPECT_TRUE(BVIsFileInCache("http://h/old.x"));  // expires only when earlier than now
  TestClock() += 1;
  EXPECT_FALSE(BVIsFileInCache("http://h/old.x"));
  EXPECT_FALSE(std::filesystem::exists(PathOf("http://h/old.x")));
  EXPECT_EQ(Total(), 0);
  EXPECT_EQ(InUse(), 0);
}

TEST_F(UrlCache, FileWhoseSizeDiffersFromItsRecordIsNotFound) {
  ASSERT_EQ(Put("http://h/x.x", "abc"), 0);
  ASSERT_TRUE(WriteFile(PathOf("http://h/x.x"), "abcd"));
  EXPECT_FALSE(BVIsFileInCache("http://h/x.x"));
}

TEST_F(UrlCache, FullTableReusesTheLeastRecentlyUsedRecord) {
  for (int i = 0; i < kBVCacheRecordCount; ++i) {
    TestClock() += 1;
    bvFileData f{};
    f.url = strdup(("http://h/" + std::to_string(i)).c_str());
    f.size = 1;
    f.expiry = static_cast<int32_t>(TestClock() + 864000);
    ASSERT_EQ(BVUpdateFileMetaData(&f), 0);
    BVCloseFile(&f);
  }
  ASSERT_TRUE(WriteFile(PathOf("http://h/0"), "x"));
  ASSERT_TRUE(WriteFile(PathOf("http://h/1"), "x"));
  EXPECT_EQ(InUse(), kBVCacheRecordCount);
  TestClock() += 1;
  ASSERT_EQ(Put("http://h/one-more", "y"), 0);
  EXPECT_EQ(InUse(), kBVCacheRecordCount);
  EXPECT_EQ(Total(), kBVCacheRecordCount);
  EXPECT_FALSE(std::filesystem::exists(PathOf("http://h/0")));  // the oldest went with its file
  EXPECT_TRUE(BVIsFileInCache("http://h/1"));
  EXPECT_TRUE(BVIsFileInCache("http://h/one-more"));
}

// With the table full, a URL stored again at another size whose old record
// is the least recently used: the old record makes room, and the new file
// stays. Before, that record was evicted with "its" file, which by then was
// the new one: the store answered 0 and kept a record of a file that was gone.
TEST_F(UrlCache, AFullTableKeepsAFileStoredAgainAtAnotherSize) {
  ASSERT_EQ(Put("http://h/again.x", "old"), 0);
  for (int i = 1; i < kBVCacheRecordCount; ++i) {
    TestClock() += 1;
    bvFileData f{};
    f.url = strdup(("http://h/" + std::to_string(i)).c_str());
    f.size = 1;
    f.expiry = static_cast<int32_t>(TestClock() + 864000);
    ASSERT_EQ(BVUpdateFileMetaData(&f), 0);
    BVCloseFile(&f);
  }
  ASSERT_EQ(InUse(), kBVCacheRecordCount);
  TestClock() += 1;
  ASSERT_EQ(Put("http://h/again.x", "newer"), 0);
  EXPECT_EQ(ReadFile(PathOf("http://h/again.x")), "newer");
  EXPECT_TRUE(BVIsFileInCache("http://h/again.x"));
  EXPECT_EQ(InUse(), kBVCacheRecordCount);
  EXPECT_EQ(Total(), kBVCacheRecordCount - 1 + 5);
}

TEST_F(UrlCache, FileLargerThanTheLimitIsRemovedAgain) {
  Reopen(LimitFor(100));
  ASSERT_EQ(Put("http://h/small.x", std::string(50, 's')), 0);
  ASSERT_EQ(Put("http://h/huge.x", std::string(101, 'h')), 0);
  EXPECT_FALSE(BVIsFileInCache("http://h/huge.x"));
  EXPECT_FALSE(BVIsFileInCache("http://h/small.x"));
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Total(), 0);
}

// With equal access times the file just registered still goes last, even
// when it lands in a record before the others.
TEST_F(UrlCache, FileJustRegisteredGoesLastAmongEqualTimes) {
  Reopen(LimitFor(300));
  ASSERT_EQ(Put("http://h/1", std::string(100, 'a'), -1), 0);  // record 0, already expired
  ASSERT_EQ(Put("http://h/2", std::string(100, 'a')), 0);
  ASSERT_EQ(Put("http://h/3", std::string(100, 'a')), 0);
  ASSERT_FALSE(BVIsFileInCache("http://h/1"));  // record 0 is free again
  ASSERT_EQ(Put("http://h/4", std::string(150, 'b')), 0);  // record 0, the same second
  EXPECT_TRUE(BVIsFileInCache("http://h/4"));
  EXPECT_FALSE(BVIsFileInCache("http://h/2"));
  EXPECT_TRUE(BVIsFileInCache("http://h/3"));
  EXPECT_EQ(Total(), 250);
}

TEST_F(UrlCache, ClosedCacheAnswersNothing) {
  ASSERT_EQ(BVUninitCache(), 0);
  char name[256];
  EXPECT_EQ(BVGetCacheFileName("abc", name, sizeof name), -1);
  EXPECT_EQ(BVIsFileInCache("abc"), 0);
  bvFileData f{};
  f.url = strdup("abc");
  EXPECT_EQ(BVUpdateFileMetaData(&f), -1);
  EXPECT_EQ(BVWriteFileToCache(&f), -1);
  BVCloseFile(&f);
  EXPECT_EQ(BVUninitCache(), -1);
  EXPECT_EQ(BVInitCache(nullptr, 100), -1);
}

TEST_F(UrlCache, FileThatCannotBeWrittenIsNotRegistered) {
  std::filesystem::remove_all(folder_);
  EXPECT_EQ(Put("http://h/nowhere.x", "data"), -1);
  EXPECT_EQ(InUse(), 0);
  EXPECT_EQ(Total(), 0);
}

}  // namespace
}  // namespace orvtest
