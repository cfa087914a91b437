// Model packages: the writer's packages unpack to the same files (stored and
// packed entries, folders in names, the model name), and malformed or
// hostile packages are refused without writing outside the target folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/package/ModelPackage.h"
#include "tests/support/TempDir.h"
#include "tools/models/package/PackageWriter.h"

namespace {

using orvtest::ReadFile;
using orvtest::TempDir;

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Repeated(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int Count(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
  closedir(d);
  return n;
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
}

TEST(ModelPackage, RoundTripThroughTheUnpacker) {
  TempDir dir;
  const std::string model = Repeated("Mesh { 3; 0.0; 1.0; 2.0; }\n", 200);
  const std::string texture = Repeated(std::string("\x01\x02\x03\xff", 4), 300);
  const std::vector<tPackageEntry> entries = {
      {"tex/wall.jpg", Bytes(texture), true},
      {"readme.txt", Bytes("stored as it is"), false},
      {"House.X", Bytes(model), true},
      {"empty.bin", {}, true},
  };
  ASSERT_TRUE(WriteModelPackage(dir.file("house.xpc"), entries));
  EXPECT_EQ(IsCompressed(dir.file("house.xpc").c_str()), 1);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0700), 0);
  char name[kPackagePathMax + 1] = "house";
  ASSERT_EQ(UnCompressAllFiles(dir.file("out").c_str(), dir.file("house.xpc").c_str(), name), 0);
  EXPECT_STREQ(name, "House.X");
  EXPECT_EQ(ReadFile(dir.file("out/tex/wall.jpg")), texture);
  EXPECT_EQ(ReadFile(dir.file("out/readme.txt")), "stored as it is");
  EXPECT_EQ(ReadFile(dir.file("out/House.X")), model);
  EXPECT_TRUE(Exists(dir.file("out/empty.bin")));
  // The packed entries did shrink.
  EXPECT_LT(BuildModelPackage(entries).size(), model.size() + texture.size());
}

// An unpack given up from another thread stops before its next entry; one
// whose flag stays clear unpacks whole.
TEST(ModelPackage, AnUnpackGivenUpStopsBeforeTheNextEntry) {
  TempDir dir;
  ASSERT_TRUE(WriteModelPackage(dir.file("p.xpc"), {{"a.txt", Bytes("a"), false}, {"b.x", Bytes("xof"), true}}));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "given up" : "not given up");
    const std::string out = dir.file(stop ? "stopped" : "whole");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    const std::atomic<bool> flag{stop};
    char name[kPackagePathMax + 1] = "p";
    EXPECT_EQ(UnCompressAllFiles(out.c_str(), dir.file("p.xpc").c_str(), name, &flag), stop ? 1 : 0);
    EXPECT_EQ(Count(out), stop ? 0 : 2);
  }
}

// A stop that comes inside one large entry, packed or stored, takes effect
// within that entry, not after it: the entry's file is a FIFO that the test
// drains, setting the flag once 2 MiB have come and reading on until the
// unpacker lets go. Before, a 300 MiB entry was unpacked and written whole
// before the flag was looked at, and a close waited for it.
TEST(ModelPackage, AStopInsideALargeEntryEndsItThere) {
  constexpr size_t kEntry = 32u << 20;
  for (const bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "stored");
    TempDir dir;
    ASSERT_TRUE(WriteModelPackage(dir.file("big.xpc"),
                                  {{"big.bin", std::vector<unsigned char>(kEntry, 'z'), packed}, {"b.x", Bytes("x"), true}}));
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((out + "/big.bin").c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    int result = -1;
    std::thread unpack([&] {
      char name[kPackagePathMax + 1] = "big";
      result = UnCompressAllFiles(out.c_str(), dir.file("big.xpc").c_str(), name, &stop);
    });
    const int fd = open((out + "/big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    size_t drained = 0;
    char bytes[65536];
    for (ssize_t n; (n = read(fd, bytes, sizeof bytes)) > 0;) {
      drained += static_cast<size_t>(n);
      if (drained >= (2u << 20)) stop = true;
    }
    close(fd);
    unpack.join();
    EXPECT_EQ(result, 1);
    EXPECT_LT(drained, kEntry / 2);
    EXPECT_FALSE(Exists(out + "/b.x"));
  }
}

// A name table with more names than the package has bytes for their
// entries' sizes is refused before any entry is read.
TEST(ModelPackage, MoreNamesThanEntriesCanFollowIsRefused) {
  TempDir dir;
  std::vector<unsigned char> bytes = {'x', 'p', 'c', 0, 0, 0, 0, 0};
  const uint32_t names = 1000;
  for (uint32_t i = 0; i < names; ++i) bytes.insert(bytes.end(), {'a', 0});
  const uint32_t length = names * 2;
  std::memcpy(bytes.data() + 4, &length, 4);
  bytes.insert(bytes.end(), 8 * (names - 1), 0);  // one entry's sizes short
  Write(dir.file("names.xpc"), bytes);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0700), 0);
  char name[kPackagePathMax + 1] = "n";
  EXPECT_EQ(UnCompressAllFiles(dir.file("out").c_str(), dir.file("names.xpc").c_str(), name), 1);
  EXPECT_EQ(Count(dir.file("out")), 0);
}

TEST(ModelPackage, NameWithoutModelGetsADot) {
  TempDir dir;
  ASSERT_TRUE(WriteModelPackage(dir.file("p.xpc"), {{"a.flt2", Bytes("x"), true}}));
  char name[kPackagePathMax + 1] = "plain";
  ASSERT_EQ(UnCompressAllFiles(dir.path().c_str(), dir.file("p.xpc").c_str(), name), 0);
  EXPECT_STREQ(name, "a.flt2");
  ASSERT_TRUE(WriteModelPackage(dir.file("q.xpc"), {{"a.xp", Bytes("x"), true}}));
  std::strcpy(name, "plain");
  ASSERT_EQ(UnCompressAllFiles(dir.path().c_str(), dir.file("q.xpc").c_str(), name), 0);
  EXPECT_STREQ(name, "plain.");
}

TEST(ModelPackage, IsCompressedLooksAtTheFirstBytes) {
  TempDir dir;
  struct {
    const char* bytes;
    int expected;
  } rows[] = {{"xpc\x01", 1}, {"xpc", 0}, {"xpd\x01", 0}, {"", 0}};
  for (const auto& row : rows) {
    orvtest::WriteFile(dir.file("f"), std::string(row.bytes, std::strlen(row.bytes) + (row.expected ? 1 : 0)));
    EXPECT_EQ(IsCompressed(dir.file("f").c_str()), row.expected) << row.bytes;
  }
  EXPECT_EQ(IsCompressed(dir.file("missing").c_str()), 0);
}

std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  return bytes;
}

// Each row is a package; nothing may appear beside the target folder.
TEST(ModelPackage, HostileAndBrokenPackagesStayInside) {
  const std::vector<unsigned char> good = BuildModelPackage({{"a.x", Bytes(Repeated("abc", 50)), true}});
  const size_t sizesAt = 8 + 4;  // after the header and "a.x\0"
  struct tRow {
    const char* what;
    std::vector<unsigned char> bytes;
    int result;
    int filesInside;
  } rows[] = {
      // An unsafe name fails the unpack; the entries before it stay.
      {"parent names", BuildModelPackage({{"../../x", Bytes("evil"), true}, {"ok.x", Bytes("ok"), false}}), 1, 0},
      {"parent name after a good entry",
       BuildModelPackage({{"ok.x", Bytes("ok"), false}, {"../x", Bytes("evil"), false}}), 1, 1},
      {"absolute name", BuildModelPackage({{"/x", Bytes("evil"), false}}), 1, 0},
      {"absolute system name", BuildModelPackage({{"/etc/x", Bytes("evil"), true}}), 1, 0},
      {"parent inside a path", BuildModelPackage({{"a/../../x", Bytes("evil"), false}}), 1, 0},
      {"plain size longer than the stream gives", Patched(good, sizesAt + 4, 151), 1, 0},
      {"plain size shorter than the stream gives", Patched(good, sizesAt + 4, 149), 1, 0},
      {"entry cut in its packed bytes", std::vector<unsigned char>(good.begin(), good.end() - 3), 1, 0},
      {"table longer than the file", Patched(good, 4, 0x7fffffff), 1, 0},
      {"packed size beyond the file", Patched(good, sizesAt, 0x7ffffff0), 1, 0},
      {"plain size beyond any expansion", Patched(good, sizesAt + 4, 0xfffffff0), 1, 0},
      {"stored size beyond the file",
       Patched(BuildModelPackage({{"s", Bytes("abc"), false}}), 8 + 2 + 4, 0x10000000), 1, 0},
      {"cut in the sizes", std::vector<unsigned char>(good.begin(), good.begin() + sizesAt + 3), 1, 0},
      {"unended name table", Patched(good, 4, 3), 1, 0},
      {"not a package", Bytes("xyz\x01\x00\x00\x00\x00"), 1, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string inside = dir.file("a/b/out");
    ASSERT_EQ(system(("mkdir -p " + inside).c_str()), 0);
    Write(dir.file("p.xpc"), row.bytes);
    EXPECT_EQ(UnCompressAllFiles(inside.c_str(), dir.file("p.xpc").c_str(), nullptr), row.result);
    EXPECT_EQ(Count(inside), row.filesInside);
    EXPECT_EQ(Count(dir.file("a/b")), 1);
    EXPECT_EQ(Count(dir.file("a")), 1);
    EXPECT_EQ(Count(dir.path()), 2);  // a and p.xpc
    EXPECT_FALSE(Exists("/x"));
  }
}

TEST(ModelPackage, SafeNames) {
  for (const char* name : {"a", "a/b.x", "..a", "a..", "a/..b/c", "./a"}) EXPECT_TRUE(IsSafePackageName(name)) << name;
  for (const char* name : {"", "/a", "..", "../a", "a/..", "a/../b"}) EXPECT_FALSE(IsSafePackageName(name)) << name;
}

}  // namespace
