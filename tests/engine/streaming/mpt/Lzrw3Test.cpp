// LZRW3 packing: streams worked out by hand from the format, round trips of
// every kind of input through the published entry point and the framing, the
// stored fall-backs, and refusal of streams that are cut short, corrupt or
// too large for the room given.
#include "engine/core/lzrw3/Lzrw3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> Pack(const std::vector<BYTE>& in) {
  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  std::vector<BYTE> out(in.size() + LZRW3_PACK_MARGIN);
  ULONG_PTR n = 0;
  EXPECT_EQ(0, compress_(COMPRESS_ACTION_COMPRESS, work.data(), in.data(), ULONG(in.size()), out.data(), &n));
  EXPECT_LE(n, in.size() + 4);
  out.resize(n);
  return out;
}

// Unpacks into a buffer of exactly room bytes; -1 on failure.
long Unpack(const std::vector<BYTE>& stream, size_t room, std::vector<BYTE>* plain) {
  std::vector<BYTE> work(LZRW3_WORK_SIZE + 3);
  plain->assign(room, 0);
  ULONG_PTR n = room;
  // An unaligned work area is accepted.
  if (compress_(COMPRESS_ACTION_DECOMPRESS, work.data() + 3, stream.data(), ULONG(stream.size()),
                plain->data(), &n) != 0) {
    EXPECT_EQ(0u, n);
    return -1;
  }
  plain->resize(n);
  return long(n);
}

std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

std::vector<BYTE> HeaderLikeText(size_t n) {
  std::string s;
  int i = 0;
  while (s.size() < n) {
    s += "<Map" + std::to_string(i % 7) + "><Id>" + std::to_string(i * 37 % 1000) +
         "</Id><MaxBlockSize>409600</MaxBlockSize><Channels>C0H0</Channels></Map" +
         std::to_string(i % 7) + ">\r\n";
    ++i;
  }
  s.resize(n);
  return Bytes(s);
}

std::vector<BYTE> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BYTE> v(n);
  for (auto& b : v) b = BYTE(rng());
  return v;
}

uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

TEST(Lzrw3, IdentityRecordNamesTheAlgorithm) {
  ULONG_PTR address = 0;
  ASSERT_EQ(0, compress_(COMPRESS_ACTION_IDENTITY, nullptr, nullptr, 0, nullptr, &address));
  const auto* id = reinterpret_cast<const compress_identity*>(address);
  ASSERT_NE(nullptr, id);
  EXPECT_EQ(0x032DDEA8u, id->id);
  EXPECT_EQ(16400u, id->memory);
  EXPECT_STREQ("LZRW3", id->name);
  EXPECT_STREQ("1.0", id->version);
  EXPECT_STREQ("31-Dec-1990", id->date);
  EXPECT_STREQ("Public Domain", id->copyright);
}

struct RoundTripCase {
  const char* what;
  std::vector<BYTE> data;
  bool packs;  // the stream's flag word is 0 (packed), not 1 (stored)
};

TEST(Lzrw3, RoundTripsEveryKindOfInput) {
  std::vector<RoundTripCase> cases = {
      {"one byte", Bytes("x"), false},
      {"two bytes", Bytes("ab"), false},
      {"eighteen equal bytes", std::vector<BYTE>(18, 'a'), false},
      {"short text", Bytes("<MaxDepth>12</MaxDepth><MaxDepth>12</MaxDepth><MaxDepth>12</MaxDepth>"), true},
      {"header text 100 KB", HeaderLikeText(100000), true},
      {"long run of zeros", std::vector<BYTE>(70000, 0), true},
      {"long run then a tail", [] {
         auto v = std::vector<BYTE>(5000, 'z');
         for (int i = 0; i < 17; ++i) v.push_back(BYTE('a' + i));
         return v;
       }(), true},
      {"random 64 KB", RandomBytes(65536, 7), false},
      {"random 1 byte", RandomBytes(1, 9), false},
      {"text that starts like the start string", Bytes("1234567890123456781234567890123456789012345678"), true},
  };
  // Every length around the group and item boundaries of a text.
  for (size_t n : {3u, 17u, 18u, 19u, 35u, 287u, 288u, 289u, 300u, 577u}) {
    cases.push_back({"text prefix", HeaderLikeText(n), n > 100});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(c.data.size()) + " bytes");
    const std::vector<BYTE> stream = Pack(c.data);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(c.packs ? 0u : 1u, Le32(stream.data()));
    std::vector<BYTE> back;
    ASSERT_EQ(long(c.data.size()), Unpack(stream, c.data.size(), &back));
    EXPECT_TRUE(back == c.data);
  }
}

// Streams worked out by hand from the format, which packers elsewhere write
// too: the flag word 0; per group a control word, low byte first, bit 0 for
// the first item, a set bit for a copy item, the bits past the last item
// set; a copy item is ((index >> 4) & 0xF0) | (length - 3), then index &
// 0xFF, where index = ((40543 * ((b0 << 8) ^ (b1 << 4) ^ b2)) >> 4) & 0xFFF
// of the copy's first three bytes. Every table entry starts on the text
// "123456789012345678". A literal's entry is made only once two more items
// follow (the unpacker needs the two bytes after it), so the entry of the
// literal at i is there for the lookup at i + 3, not before. Only positions
// with 18 bytes left are looked up; the rest are literals.
struct tFixedStream {
  const char* what;
  std::string plain;
  std::vector<BYTE> stream;
};

const tFixedStream kFixedStreams[] = {
    // "123" hashes to 0x4F0 (0x3213 * 40543 = 519720717, >> 4 = 32482544,
    // & 0xFFF = 0x4F0) and finds the start text: "1234" is a copy of 4
    // (0x41 0xF0). "abc", "bca", "cab" find nothing: literals. At 7 "abc"
    // (0xABD) finds the entry of the literal at 4: a copy of 18 (0xAF 0xBD)
    // over the run; the last byte is past the lookups. Items C L L L C L:
    // control 0b010001 with bits 6 to 15 set = 0xFFD1.
    {"start text, literals and a copy", "1234abcabcabcabcabcabcabc!",
     {0, 0, 0, 0, 0xD1, 0xFF, 0x41, 0xF0, 'a', 'b', 'c', 0xAF, 0xBD, '!'}},
    // "123" (0x4F0) finds the start text, all 18 bytes of it: a copy of 18
    // (0x4F 0xF0); then a literal. Control bits 1, 0 and 2 to 15 set =
    // 0xFFFD.
    {"the whole start text", "123456789012345678x", {0, 0, 0, 0, 0xFD, 0xFF, 0x4F, 0xF0, 'x'}},
    // "bdf" (0x6426) and "klj" (0x6DAA) share the index 0x9E1, and the table
    // keeps one position per index: at 6 "bdf" finds "klj" (entered at 3),
    // so it is a literal, not a copy of 3. In the run of "Z" (0x5FFA ->
    // 0xE9C) the entry of 9 is made after the lookup at 11: literals at 9,
    // 10, 11, then a copy of 18 from 9 (0xEF 0x9C). Items: 12 literals and a
    // copy: control bits 12 to 15 set = 0xF000.
    {"an index shared by two texts and the delayed entries", "bdfkljbdfZZZZZZZZZZZZZZZZZZZZZ",
     {0, 0, 0, 0, 0x00, 0xF0, 'b', 'd', 'f', 'k', 'l', 'j', 'b', 'd', 'f', 'Z', 'Z', 'Z', 0xEF, 0x9C}},
    // Sixteen literals fill a group (control 0x0000); the next group starts
    // with a copy of 16 (0xAD 0xBD) from the entry of "abc" at 0, then two
    // literals: bits 1, 0, 0 and 3 to 15 set = 0xFFF9.
    {"a second group", "abcdefghijklmnopabcdefghijklmnop!!",
     {0,    0,   0,   0,   0x00, 0x00, 'a', 'b',  'c',  'd', 'e', 'f', 'g', 'h',
      'i',  'j', 'k', 'l', 'm',  'n',  'o', 'p',  0xF9, 0xFF, 0xAD, 0xBD, '!', '!'}},
};

TEST(Lzrw3, PacksAndUnpacksStreamsOfTheFormat) {
  for (const tFixedStream& c : kFixedStreams) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> plain = Bytes(c.plain);
    EXPECT_EQ(c.stream, Pack(plain));
    std::vector<BYTE> back;
    ASSERT_EQ(long(plain.size()), Unpack(c.stream, plain.size(), &back));
    EXPECT_EQ(c.plain, std::string(back.begin(), back.end()));
  }
}

TEST(Lzrw3, PackingIsDeterministicAndShrinksText) {
  const auto text = HeaderLikeText(200000);
  const auto a = Pack(text);
  const auto b = Pack(text);
  EXPECT_TRUE(a == b);
  EXPECT_LT(a.size(), text.size() / 3);
}

TEST(Lzrw3, StoredStreamUnpacksToTheBytesAfterTheFlag) {
  std::vector<BYTE> stream = {1, 0, 0, 0, 'a', 'b', 'c'};
  std::vector<BYTE> back;
  ASSERT_EQ(3, Unpack(stream, 3, &back));
  EXPECT_EQ(Bytes("abc"), back);
  // A flag word that is neither 0 nor 1 is refused.
  stream[1] = 1;
  EXPECT_EQ(-1, Unpack(stream, 16, &back));
}

TEST(Lzrw3, UnpackerStaysInsideItsOutputBuffer) {
  const auto text = HeaderLikeText(5000);
  const auto stream = Pack(text);
  std::vector<BYTE> back;
  for (size_t room : {size_t(0), size_t(1), size_t(100), size_t(4999)}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(-1, Unpack(stream, room, &back));
  }
  EXPECT_EQ(5000, Unpack(stream, 5000, &back));
  // A stored stream larger than the room is refused as well.
  const auto noise = RandomBytes(300, 3);
  const auto stored = Pack(noise);
  EXPECT_EQ(-1, Unpack(stored, 299, &back));
}

// The unpack that another thread can give up: with its flag clear it
// gives what compress_ gives; with the flag set it ends with -1 part way
// through a long stream.
TEST(Lzrw3, AnUnpackGivenUpEndsPartWay) {
  const auto text = HeaderLikeText(4u << 20);
  const auto stream = Pack(text);
  std::vector<BYTE> work(LZRW3_WORK_SIZE), back(text.size());
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "given up" : "whole");
    const std::atomic<bool> flag{stop};
    ULONG_PTR length = back.size();
    EXPECT_EQ(Lzrw3Unpack(work.data(), stream.data(), ULONG(stream.size()), back.data(), &length, &flag),
              stop ? -1 : 0);
    EXPECT_EQ(length, stop ? 0u : text.size());
  }
  EXPECT_EQ(back, text);
}

TEST(Lzrw3, StreamsCutShortAreRefused) {
  const auto text = HeaderLikeText(3000);
  const auto stream = Pack(text);
  std::vector<BYTE> back;
  int refused = 0;
  for (size_t n = 0; n < stream.size(); ++n) {
    std::vector<BYTE> cut(stream.begin(), stream.begin() + n);
    const long got = Unpack(cut, text.size(), &back);
    // A cut may fall between items; then the shorter text is a prefix.
    if (got < 0) {
      ++refused;
    } else {
      ASSERT_LT(size_t(got), text.size());
      EXPECT_TRUE(std::equal(back.begin(), back.end(), text.begin()));
    }
  }
  EXPECT_GT(refused, 0);
  // Fewer than four bytes cannot even hold the flag.
  EXPECT_EQ(-1, Unpack(std::vector<BYTE>{0, 0, 0}, 10, &back));
  // A control word alone, or one byte of it, is malformed.
  EXPECT_EQ(-1, Unpack(std::vector<BYTE>{0, 0, 0, 0, 0xFF}, 10, &back));
  EXPECT_EQ(-1, Unpack(std::vector<BYTE>{0, 0, 0, 0, 0xFF, 0xFF}, 10, &back));
  // A copy item with its second byte missing.
  EXPECT_EQ(-1, Unpack(std::vector<BYTE>{0, 0, 0, 0, 0x01, 0x00, 0x0F}, 100, &back));
}

TEST(Lzrw3, BitFlippedStreamsNeverPassTheBuffer) {
  const auto text = HeaderLikeText(4000);
  const auto stream = Pack(text);
  std::mt19937 rng(11);
  std::vector<BYTE> back;
  for (int round = 0; round < 2000; ++round) {
    auto bad = stream;
    bad[4 + rng() % (bad.size() - 4)] ^= BYTE(1u << (rng() % 8));
    const long got = Unpack(bad, text.size(), &back);
    EXPECT_LE(got, long(text.size()));
  }
}

TEST(Lzrw3, UnknownActionsAndMissingArgumentsFail) {
  ULONG_PTR n = 5;
  EXPECT_EQ(-1, compress_(3, nullptr, nullptr, 0, nullptr, &n));
  EXPECT_EQ(-1, compress_(COMPRESS_ACTION_COMPRESS, nullptr, nullptr, 0, nullptr, nullptr));
  BYTE src[4] = {1, 0, 0, 0};
  n = 10;
  EXPECT_EQ(-1, compress_(COMPRESS_ACTION_DECOMPRESS, nullptr, src, 4, nullptr, &n));
  EXPECT_EQ(0u, n);
}

TEST(Lzrw3Frame, PackedWhenItShrinksToNinetyPercent) {
  const auto text = HeaderLikeText(50000);
  int framed = 0;
  unsigned char* block = LZRWCompress(text.data(), int(text.size()), &framed);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(50000u, Le32(block));
  EXPECT_EQ(uint32_t(framed - 8), Le32(block + 4));
  EXPECT_LT(Le32(block + 4), 45000u);
  int plain = 0;
  unsigned char* back = LZRWDecompress(block, framed, &plain);
  ASSERT_NE(nullptr, back);
  ASSERT_EQ(50000, plain);
  EXPECT_EQ(0, std::memcmp(back, text.data(), text.size()));
  delete[] back;
  delete[] block;
}

TEST(Lzrw3Frame, StoredPlainWhenItDoesNotShrinkEnough) {
  for (const auto& data : {RandomBytes(10000, 5), Bytes("a"), Bytes("abcdefgh")}) {
    SCOPED_TRACE(data.size());
    int framed = 0;
    unsigned char* block = LZRWCompress(data.data(), int(data.size()), &framed);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(int(data.size()) + 8, framed);
    EXPECT_EQ(Le32(block), Le32(block + 4));
    EXPECT_EQ(0, std::memcmp(block + 8, data.data(), data.size()));
    int plain = 0;
    unsigned char* back = LZRWDecompress(block, framed, &plain);
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(int(data.size()), plain);
    EXPECT_EQ(0, std::memcmp(back, data.data(), data.size()));
    delete[] back;
    delete[] block;
  }
}

// Random bytes followed by a run of "Z" pack to a chosen share of their
// length (the stream with its flag word, against the plain length, in whole
// percent): 90 % or less is framed packed, anything above plain.
TEST(Lzrw3Frame, NinetyPercentIsTheLimit) {
  struct Case {
    size_t random, run;
    unsigned percent;
  };
  for (const Case& c : {Case{100, 40, 90}, Case{100, 47, 91}, Case{180, 47, 99}}) {
    SCOPED_TRACE(c.percent);
    std::vector<BYTE> data = RandomBytes(c.random, 5);
    data.insert(data.end(), c.run, 'Z');
    const std::vector<BYTE> stream = Pack(data);
    ASSERT_EQ(0u, Le32(stream.data()));
    ASSERT_EQ(c.percent, stream.size() * 100 / data.size());
    int framed = 0;
    unsigned char* block = LZRWCompress(data.data(), int(data.size()), &framed);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(data.size(), Le32(block));
    if (c.percent <= 90) {
      EXPECT_EQ(stream.size(), Le32(block + 4));
      EXPECT_EQ(int(stream.size()) + 8, framed);
      EXPECT_EQ(0, std::memcmp(block + 8, stream.data(), stream.size()));
    } else {
      EXPECT_EQ(data.size(), Le32(block + 4));
      EXPECT_EQ(int(data.size()) + 8, framed);
      EXPECT_EQ(0, std::memcmp(block + 8, data.data(), data.size()));
    }
    delete[] block;
  }
}

TEST(Lzrw3Frame, LengthBelowOneIsRefused) {
  int framed = 7;
  BYTE b = 0;
  EXPECT_EQ(nullptr, LZRWCompress(&b, 0, &framed));
  EXPECT_EQ(0, framed);
}

TEST(Lzrw3Frame, BadFramesAreRefused) {
  const auto text = HeaderLikeText(20000);
  int framed = 0;
  unsigned char* block = LZRWCompress(text.data(), int(text.size()), &framed);
  ASSERT_NE(nullptr, block);
  std::vector<BYTE> good(block, block + framed);
  delete[] block;
  auto put = [](std::vector<BYTE>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = BYTE(x >> (8 * i));
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    int length;
  };
  std::vector<Case> cases;
  cases.push_back({"shorter than the frame", good, 7});
  cases.push_back({"stored length past the block", good, framed - 1});
  {
    auto v = good;
    put(v, 0, 0x7FFFFFF0u);
    cases.push_back({"plain length far beyond what the stream can give", v, framed});
  }
  {
    auto v = good;
    put(v, 0, 20001);
    cases.push_back({"plain length one more than the stream gives", v, framed});
  }
  {
    auto v = good;
    put(v, 0, 19999);
    cases.push_back({"plain length one less than the stream gives", v, framed});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int plain = 5;
    EXPECT_EQ(nullptr, LZRWDecompress(c.bytes.data(), c.length, &plain));
    EXPECT_EQ(0, plain);
  }
}

}  // namespace
