/*
 * Checks the MD5 code against fixed digests, against itself and against OpenSSL. MD5Digest hashes
 * a whole message in one call, while MD5Init, MD5Update and MD5Final do it in pieces and must
 * agree with it. MD5Transform is tested alone on one block. The URL cache names its files by this
 * digest, so a changed result would make files stored earlier impossible to find.
 */
#include "engine/streaming/urlcache/MD5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char d[16]) {
  char out[33];
  // Each call writes two digits and a zero that the next call overwrites; the last one ends at
  // out[32], which fills the 33 bytes exactly.
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", d[i]);
  return out;
}

std::string Md5Hex(const std::string& text) {
  unsigned char d[16];
  MD5Digest(text.data(), text.size(), d);
  return Hex(d);
}

TEST(MD5, Rfc1321TestSuite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 62-character text leaves no room in its 64-byte block for the padding byte and the 8-byte
  // length, so padding takes a second block. The 80-character text crosses a block by itself.
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

// Feeding a message in two parts, split anywhere, gives the digest of the whole.
TEST(MD5, EverySplitOfAMessageGivesTheSameDigest) {
  std::string message;
  for (int i = 0; i < 200; ++i) message.push_back(static_cast<char>(i * 7 + 3));
  const std::string whole = Md5Hex(message);
  // Splits 0 and 200 are included, so an empty update before or after the data must change
  // nothing. Splits 64, 128 and 192 fall on block boundaries.
  for (size_t split = 0; split <= message.size(); ++split) {
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char*>(message.data()), split);
    MD5Update(&ctx, reinterpret_cast<const unsigned char*>(message.data()) + split,
              message.size() - split);
    unsigned char d[16];
    MD5Final(d, &ctx);
    ASSERT_EQ(Hex(d), whole) << "split at " << split;
  }
}

// MD5Transform is the bare compression function: one block from the
// initial state equals the state after padding-free update of that block.
TEST(MD5, TransformIsOneBlockOfTheDigest) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = 0x01010101u * static_cast<uint32_t>(i);
  unsigned char bytes[64];
  // Lays each word out low byte first, the order in which MD5 reads a block into words.
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(words[i] >> (8 * b));

  MD5Context ctx;
  MD5Init(&ctx);
  // A copy is needed because MD5Transform changes the state in place, and ctx must still hold the
  // initial state for the update below.
  uint32_t state[4] = {ctx.buf[0], ctx.buf[1], ctx.buf[2], ctx.buf[3]};
  MD5Transform(state, words);
  // Exactly 64 bytes complete a block, so the update compresses it at once. MD5Final is left out
  // because it would add a padding block and change the state.
  MD5Update(&ctx, bytes, 64);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(state[i], ctx.buf[i]);
}

// Lengths around every block and padding boundary, against the system's library.
TEST(MD5, MatchesTheSystemLibraryForManyLengths) {
  // The fixed seed gives the same data in each run, so a failing length can be repeated.
  std::mt19937 rng(1321);
  std::vector<unsigned char> data(1100);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (size_t len = 0; len <= data.size(); ++len) {
    unsigned char ours[16];
    MD5Digest(data.data(), len, ours);
    unsigned char theirs[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    ASSERT_EQ(EVP_Digest(data.data(), len, theirs, &n, EVP_md5(), nullptr), 1);
    ASSERT_EQ(n, 16u);
    ASSERT_EQ(Hex(ours), Hex(theirs)) << "length " << len;
  }
}

}  // namespace
