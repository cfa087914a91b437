#include "wximpl/encoding/BinStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "wximpl/encoding/BinStrKey.h"

namespace {

std::string Encode(const BinStr& b, const std::string& bytes) {
  char* text = nullptr;
  EXPECT_EQ(b.Bin2Str(bytes.data(), static_cast<int>(bytes.size()), &text), 1);
  std::string s = text ? text : "";
  BinStr::Release(text);
  return s;
}

// Decodes from a heap copy of exactly the text and its zero, so that any read
// past the end shows under AddressSanitizer.
int Decode(const BinStr& b, const std::string& text, std::string* out, int zeroTerminate = 0) {
  std::vector<char> exact(text.begin(), text.end());
  exact.push_back('\0');
  char* bytes = reinterpret_cast<char*>(0x1);
  int length = -7;
  int ok = b.Str2Bin(exact.data(), &bytes, &length, zeroTerminate);
  if (!ok) {
    EXPECT_EQ(bytes, nullptr);
  }
  if (ok) {
    if (length > 0) {
      EXPECT_NE(bytes, nullptr);
      out->assign(bytes, static_cast<size_t>(length));
      if (zeroTerminate) {
        EXPECT_EQ(bytes[length], '\0');
      }
    } else {
      EXPECT_EQ(length, 0);
      EXPECT_EQ(bytes, nullptr);
      out->clear();
    }
  }
  BinStr::Release(bytes);
  return ok;
}

TEST(BinStr, RoundTripsEveryLengthUpTo1000ForSeveralSeeds) {
  std::mt19937 rng(7);
  std::string data(1000, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  for (int seed : {0, 1, 2, 77, 0x5EED, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(seed);
    BinStr b;
    b.MakeKey(seed);
    for (size_t n = 0; n <= 1000; ++n) {
      std::string bytes = data.substr(0, n);
      std::string text = Encode(b, bytes);
      ASSERT_EQ(static_cast<int64_t>(text.size()), BinStr::TextLength(static_cast<int64_t>(n)));
      char prefix[9];
      std::snprintf(prefix, sizeof prefix, "%08X", static_cast<unsigned>(n));
      ASSERT_EQ(text.substr(0, 8), prefix);
      for (size_t i = 8; i < text.size(); ++i) ASSERT_NE(std::strchr(b.GetFullKey(), text[i]), nullptr);
      std::string back;
      ASSERT_EQ(Decode(b, text, &back, static_cast<int>(n & 1)), 1) << "length " << n;
      ASSERT_EQ(back, bytes) << "length " << n;
    }
  }
}

TEST(BinStr, GroupLayout) {
  BinStr b;
  b.MakeKey(0);
  const char* k = binstrkey::kPlainAlphabet;
  // One byte 0xFF: top bits 3 in the first character, low bits 63; the last
  // two characters stand for 0.
  EXPECT_EQ(Encode(b, "\xFF"), std::string("00000001") + k[3] + k[63] + k[0] + k[0]);
  // Top bits of b0, b1, b2 go to bits 0-1, 2-3 and 4-5 of the first character.
  EXPECT_EQ(Encode(b, std::string("\x41\x82\xC3", 3)),
            std::string("00000003") + k[1 | (2 << 2) | (3 << 4)] + k[1] + k[2] + k[3]);
  EXPECT_EQ(Encode(b, "").size(), 8u);
  EXPECT_EQ(Encode(b, ""), "00000000");
  EXPECT_EQ(Encode(b, "abc").size(), 12u);
  EXPECT_EQ(Encode(b, "abcd").size(), 16u);
}

TEST(BinStr, AlphabetsArePermutationsAndSeedsDiffer) {
  std::set<std::string> seen;
  for (int seed : {0, 1, 2, 3, 1000, -5}) {
    BinStr b;
    b.MakeKey(seed);
    std::string key = b.GetFullKey();
    ASSERT_EQ(key.size(), 64u);
    EXPECT_EQ(std::set<char>(key.begin(), key.end()).size(), 64u);
    for (char c : key) EXPECT_NE(std::strchr(binstrkey::kPlainAlphabet, c), nullptr);
    EXPECT_TRUE(seen.insert(key).second) << "seed " << seed << " repeats an alphabet";
  }
  EXPECT_EQ(seen.count(binstrkey::kPlainAlphabet), 1u);  // seed 0

  // Text made under one seed does not decode to the same bytes under another.
  BinStr a, c;
  a.MakeKey(11);
  c.MakeKey(12);
  std::string bytes = "the same bytes under two seeds";
  std::string back;
  ASSERT_EQ(Decode(c, Encode(a, bytes), &back), 1);
  EXPECT_NE(back, bytes);
  EXPECT_NE(Encode(a, bytes), Encode(c, bytes));
}

// The alphabet and the seed formula are shared with peers: a change here
// breaks every text already exchanged or stored.
TEST(BinStr, SeededAlphabetIsStable) {
  char key[65];
  binstrkey::MakeAlphabet(0, key);
  EXPECT_STREQ(key, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  binstrkey::MakeAlphabet(0x1234, key);
  EXPECT_STREQ(key, "HsDNU58tP7MYf_S3d2kyh0KbloprW6JmR4Iw1B-AFVXETOuivneqGzcgCa9jZQLx");
}

TEST(BinStr, MalformedTextsAreRefused) {
  BinStr b;
  b.MakeKey(0);
  const char* refused[] = {
      "",
      "0000000",            // prefix too short
      "0000000G",           // not a hex digit
      "-0000001AAAA",       // sign is no hex digit
      " 0000001AAAA",
      "00000001",           // one byte needs one group
      "00000001AAA",        // cut short inside the group
      "00000004AAAA",       // four bytes need two groups
      "00000004AAAAAAA",
      "FFFFFFFF",           // negative count
      "80000000AAAA",
      "7FFFFFFFAAAAAAAA",   // a count far larger than the text
      "0000",
  };
  for (const char* t : refused) {
    SCOPED_TRACE(t);
    std::string out;
    EXPECT_EQ(Decode(b, t, &out), 0);
  }
  char* bytes = nullptr;
  int length = 0;
  EXPECT_EQ(b.Str2Bin(nullptr, &bytes, &length, 0), 0);
  EXPECT_EQ(b.Str2Bin("00000000", nullptr, &length, 0), 0);
  char* text = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(b.Bin2Str("abc", -1, &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(b.Bin2Str(nullptr, 3, &text), 0);
  EXPECT_EQ(b.Bin2Str("abc", 3, nullptr), 0);
}

TEST(BinStr, LenientFormsAreAccepted) {
  BinStr b;
  b.MakeKey(0);
  std::string out;
  // Hex digits of either case; characters after the last group are ignored.
  std::string text = Encode(b, std::string(10, '\x5A'));
  ASSERT_EQ(text.substr(0, 8), "0000000A");
  EXPECT_EQ(Decode(b, "0000000a" + text.substr(8) + "trailing", &out), 1);
  EXPECT_EQ(out, std::string(10, '\x5A'));
  // Characters outside the alphabet decode as 0.
  ASSERT_EQ(Decode(b, "00000003!!!!", &out), 1);
  EXPECT_EQ(out, std::string(3, '\0'));
  ASSERT_EQ(Decode(b, "00000003\x80\xFF\x01\x7F", &out), 1);
  EXPECT_EQ(out, std::string(3, '\0'));
}

TEST(BinStr, FullKeyAndBackTable) {
  BinStr b;
  b.MakeKey(5);
  std::string key5 = b.GetFullKey();
  BinStr c;
  c.MakeKey(0);
  c.SetFullKey(key5.c_str());
  EXPECT_EQ(std::string(c.GetFullKey()), key5);
  std::string out;
  ASSERT_EQ(Decode(c, Encode(b, "shared key"), &out), 1);
  EXPECT_EQ(out, "shared key");
  c.SetFullKey("too short");  // ignored
  EXPECT_EQ(std::string(c.GetFullKey()), key5);
  c.SetFullKey(nullptr);
  EXPECT_EQ(std::string(c.GetFullKey()), key5);
}

}  // namespace
