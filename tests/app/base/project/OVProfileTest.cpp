// Packed projects and file kinds: files packed by the flypack tool read back
// byte for byte, the kind chosen from the path, and a table of broken packed
// files (made with flypack's header options and by cutting and flipping
// bytes) that must each fail without an allocation above the reader's limit.
#include "app/base/project/OVProfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

// The largest single allocation while counting is on: the reader must never
// ask for more than its limit, whatever a header announces. The replacement
// allocates with malloc and frees with free, which the compiler cannot see
// through from the call sites.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_largest{0};
// While counting: how many allocations of at least g_bigBytes were made.
std::atomic<std::size_t> g_bigBytes{~std::size_t(0)};
std::atomic<int> g_bigCount{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load() && size > g_largest.load()) g_largest = size;
  if (g_counting.load() && size >= g_bigBytes.load()) ++g_bigCount;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The forms that answer null instead of throwing (the profile copies its
// text through them) count and free alike.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string kFixtures = ORV_PROJECT_FIXTURES;

class PackedTest : public ::testing::Test {
 protected:
  // Packs the fixture into name with flypack's extra options.
  std::string Pack(const std::string& name, const std::string& options = "") {
    const std::string path = dir_.file(name);
    const orvtest::tToolRun run =
        orvtest::RunTool(std::string(FLYPACK) + " " + kFixtures + "/site-1234.txt -o '" + path + "' " + options);
    EXPECT_EQ(run.code, 0) << run.err;
    return path;
  }

  std::string Text() { return orvtest::ReadFile(kFixtures + "/site-1234.txt"); }

  orvtest::TempDir dir_;
};

TEST_F(PackedTest, PackedFileReadsBackByteForByteInAnyCase) {
  ASSERT_EQ(Text().size(), 1234u);
  for (const char* name : {"site.fly", "site.FLY", "site.Fly"}) {
    SCOPED_TRACE(name);
    const std::string path = Pack(name);
    COVProfile profile;
    ASSERT_EQ(profile.SetFile(CString(path.c_str())), 1);
    EXPECT_EQ(profile.GetFileType(), FILE_TYPE_PACKED);
    EXPECT_EQ(profile.IsCompressed(), 1);
    EXPECT_EQ(profile.GetText(), Text());
    EXPECT_EQ(profile.m_nPackedOffset, 8);
    CString copyright;
    ASSERT_EQ(profile.SetSection("MPT"), 1);
    EXPECT_EQ(profile.GetString("DataCopyright", copyright), 1);
    EXPECT_STREQ(copyright, "  Survey data/");
  }
}

TEST_F(PackedTest, MemoryDataChoosesItsFormByItsStart) {
  const std::string packed = orvtest::ReadFile(Pack("site.fly"));
  COVProfile fromPacked;
  ASSERT_EQ(fromPacked.SetFile(packed.data(), packed.size()), 1);
  EXPECT_EQ(fromPacked.GetFileType(), FILE_TYPE_PACKED);
  EXPECT_EQ(fromPacked.GetText(), Text());

  const std::string text = Text();
  COVProfile fromText;
  ASSERT_EQ(fromText.SetFile(text.data(), text.size()), 1);
  EXPECT_EQ(fromText.GetFileType(), FILE_TYPE_TEXT);
  EXPECT_EQ(fromText.GetText(), text);
}

TEST_F(PackedTest, KindComesFromThePath) {
  const std::string text = Text();
  for (const char* name : {"plain.FLY", "plain.ovh", "plain.trf"}) ASSERT_TRUE(orvtest::WriteFile(dir_.file(name), text));
  // Files shorter than "FLY" do not begin with it: plain texts.
  ASSERT_TRUE(orvtest::WriteFile(dir_.file("one.FLY"), "F"));
  ASSERT_TRUE(orvtest::WriteFile(dir_.file("two.fly"), "FL"));
  const std::string both = Pack("both.ovh.fly");
  const struct {
    std::string path;
    int result;
    int type;
    int error;
    std::string text;
  } cases[] = {
      {dir_.file("plain.FLY"), 1, FILE_TYPE_TEXT, 0, text},
      {dir_.file("one.FLY"), 1, FILE_TYPE_TEXT, 0, "F"},
      {dir_.file("two.fly"), 1, FILE_TYPE_TEXT, 0, "FL"},
      {dir_.file("plain.ovh"), 1, FILE_TYPE_TEXT, 0, text},
      {dir_.file("plain.trf"), 1, FILE_TYPE_NONE, 0, text},
      {dir_.file("plain.txt"), 0, FILE_TYPE_NONE, COVProfile::kErrorUnknownKind, ""},
      {"", 0, FILE_TYPE_NONE, COVProfile::kErrorNoName, ""},
      // ".OVH" is found first: the packed file is read as a text.
      {both, 1, FILE_TYPE_TEXT, 0, orvtest::ReadFile(both)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    COVProfile profile;
    EXPECT_EQ(profile.SetFile(CString(c.path.c_str())), c.result);
    EXPECT_EQ(profile.GetFileType(), c.type);
    EXPECT_EQ(profile.GetLastError(), c.error);
    EXPECT_EQ(profile.GetLastError(), 0);
    EXPECT_EQ(profile.GetText(), c.text);
  }
}

TEST_F(PackedTest, OtherFormatIsRefusedOnce) {
  const std::string path = Pack("format2.fly", "--format 2");
  COVProfile profile;
  EXPECT_EQ(profile.SetFile(CString(path.c_str())), 0);
  EXPECT_EQ(profile.GetLastError(), COVProfile::kErrorFormat);
  EXPECT_EQ(profile.GetLastError(), 0);
}

TEST_F(PackedTest, BrokenPackedFilesFailWithinTheLimit) {
  const std::string good = orvtest::ReadFile(Pack("good.fly"));
  ASSERT_GT(good.size(), 20u);
  struct tBroken {
    std::string name;
    std::string bytes;
  };
  std::vector<tBroken> cases;
  // Cut to one or two bytes the file no longer begins with "FLY": it is a
  // plain text (KindComesFromThePath).
  for (std::size_t n = 0; n < 12; ++n)
    if (n == 0 || n >= 3) cases.push_back({"cut to " + std::to_string(n) + " bytes", good.substr(0, n)});
  const struct {
    const char* name;
    std::string options;
  } made[] = {
      {"offset 0", "--offset 0"},
      {"offset 7", "--offset 7"},
      {"offset 9", "--offset 9"},
      {"offset past the end", "--offset " + std::to_string(good.size())},
      {"offset at the last 3 bytes", "--offset " + std::to_string(good.size() - 3)},
      {"offset negative", "--raw --offset -8"},
      {"plain length 0", "--plain-length 0"},
      {"plain length -1", "--raw --plain-length -1"},
      {"plain length 2^31 - 1", "--plain-length 2147483647"},
      // Within the limit: the text grows as the stream's bytes arrive, so a
      // small file announcing 256 MiB costs what it holds.
      {"plain length 256 MiB", "--plain-length 268435456"},
      {"plain length one more", "--plain-length 1235"},
      {"plain length one less", "--plain-length 1233"},
  };
  for (const auto& m : made) cases.push_back({m.name, orvtest::ReadFile(Pack("made.fly", m.options))});
  const std::size_t stream = 12;
  cases.push_back({"stream cut in half", good.substr(0, stream + (good.size() - stream) / 2)});
  std::string flipped = good;
  flipped[stream + (good.size() - stream) / 2] ^= 0x20;
  cases.push_back({"stream with a byte flipped", flipped});

  for (const tBroken& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("broken.fly");
    ASSERT_TRUE(orvtest::WriteFile(path, c.bytes));
    for (bool fromMemory : {false, true}) {
      SCOPED_TRACE(fromMemory ? "from memory" : "from the file");
      COVProfile profile;
      g_largest = 0;
      g_counting = true;
      const int result = fromMemory ? profile.SetFile(c.bytes.data(), c.bytes.size())
                                    : profile.SetFile(CString(path.c_str()));
      g_counting = false;
      EXPECT_EQ(result, 0);
      EXPECT_EQ(profile.GetLastError(), 0);
      EXPECT_TRUE(profile.GetText().empty());
      EXPECT_LT(g_largest.load(), std::size_t(1) << 20);
    }
  }
}

// A text many times the first room the unpacking takes comes back whole,
// however its stream is cut into the room's steps; one byte more or less
// than announced is still refused.
TEST_F(PackedTest, LargeTextGrowsAsItArrives) {
  std::string text;
  for (long long i = 0; text.size() < (std::size_t(3) << 20) + 17; ++i)
    text += std::to_string(i * 7919 % 100003) + (i % 13 == 0 ? "\n" : " ");
  text += "\n";
  const std::string source = dir_.file("large.txt");
  ASSERT_TRUE(orvtest::WriteFile(source, text));
  for (const long delta : {0L, 1L, -1L}) {
    SCOPED_TRACE(delta);
    const std::string path = dir_.file("large.fly");
    const orvtest::tToolRun run = orvtest::RunTool(std::string(FLYPACK) + " '" + source + "' -o '" + path +
                                                   "' --plain-length " + std::to_string(long(text.size()) + delta));
    ASSERT_EQ(run.code, 0) << run.err;
    COVProfile profile;
    EXPECT_EQ(profile.SetFile(CString(path.c_str())), delta == 0 ? 1 : 0);
    if (delta == 0) {
      EXPECT_TRUE(profile.GetText() == text);
    }
  }
}

// A long record line is copied twice when its key is read (out of the text
// into the current line, and from there into the value), and once more by
// each reader of an object's parts that takes it as its record (the
// object's own items, its shape's, its moveable part's, its tree part's
// ...); reading its items and finding its tags copy nothing.
TEST(RecordCopies, ARecordLineIsCopiedOnceForEachReaderOfIt) {
  constexpr std::size_t kRecordBytes = std::size_t(4) << 20;
  std::string text = "[OBJECTS]\n0 = 5 ";
  while (text.size() < kRecordBytes) text += "1.5 2.5 ";
  text += "(Tag) 7\n";
  COVProfile section;
  ASSERT_EQ(section.SetFile(text.data(), text.size()), 1);
  ASSERT_EQ(section.SetSection("OBJECTS"), 1);
  g_bigBytes = kRecordBytes / 2;
  g_bigCount = 0;
  g_counting = true;
  CString record;
  const int found = section.GetNextString("0", record);
  // Each part's reader, nested as an object's Load calls its bases'.
  int tagged = 0, first = 0;
  {
    COVProfile own;
    own.SetBuffer(record);
    own.GetIntegerFromBuffer(&first);
    for (int i = 0; i < 1000; ++i) {
      double item = 0;
      own.GetDoubleFromBuffer(&item);
    }
    COVProfile shape;
    shape.SetBuffer(record);
    COVProfile moveable;
    moveable.SetBuffer(record);
    for (int i = 0; i < 3; ++i)
      if (moveable.SetLabelInBuffer(CString("Tag"))) moveable.GetIntegerFromBuffer(&tagged);
    COVProfile tree;
    tree.SetBuffer(record);
  }
  g_counting = false;
  ASSERT_EQ(found, 1);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(tagged, 7);
  EXPECT_EQ(g_bigCount.load(), 2 + 4);
  g_bigBytes = ~std::size_t(0);
}

TEST_F(PackedTest, TextAboveTheShrunkLimitIsNotUnpacked) {
  const std::string path = Pack("site.fly");
  ProfileLimits().maxTextBytes = 1233;
  COVProfile profile;
  g_largest = 0;
  g_counting = true;
  EXPECT_EQ(profile.SetFile(CString(path.c_str())), 0);
  g_counting = false;
  EXPECT_LT(g_largest.load(), std::size_t(1233));
  ProfileLimits().maxTextBytes = 1234;
  EXPECT_EQ(profile.SetFile(CString(path.c_str())), 1);
  ResetProfileLimits();
}

TEST(FlyPackTool, RefusesBadArguments) {
  orvtest::ExpectToolCases(FLYPACK, {
                                        {"", 2, "no text file given"},
                                        {"a.txt", 2, "no output file given"},
                                        {"a.txt -o x.fly --offset many", 2, "--offset takes a 32-bit number"},
                                        {"a.txt -o x.fly --offset -5", 2, "not -5 (--raw writes any 32-bit value)"},
                                        {"a.txt -o x.fly --plain-length -1", 2, "not -1 (--raw writes"},
                                        {"a.txt -o x.fly --format 256", 2, "--format takes a number from 0 to 255"},
                                        {"/no/such/file.txt -o x.fly", 1, "cannot open /no/such/file.txt"},
                                        {"--help", 0, "usage: flypack"},
                                    });
}

}  // namespace
