/*
 * Turns a byte sequence of any length into its 16-byte MD5 digest. A context goes through MD5Init,
 * then MD5Update as often as needed, then MD5Final; MD5Digest runs that sequence on a context of
 * its own. Whole 64-byte blocks are compressed straight from the caller's buffer, and only an
 * incomplete block is held in the context. The bit count does double duty: it is the length
 * appended at the end, and its low part tells how full the held block is. All state lives in the
 * context, so separate contexts don't affect each other.
 */
#include "engine/streaming/urlcache/MD5.h"

#include <cstring>

namespace {

// s must be 1 to 31, since a shift by 32 is undefined; the rounds below pass 4 to 23.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Reads a little-endian 32-bit word from any address.
inline uint32_t LoadLE(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Copied rather than read through a cast pointer, because the caller's data may sit at an odd
  // address.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
#else
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
#endif
}

// The low byte goes first on every host: 0x67452301 is stored as 01 23 45 67.
inline void StoreLE(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The four auxiliary functions, in forms that need one operation less than
// the textbook ones.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// Bitwise choice: x where z has a 1, y where it has a 0.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Sums wrap modulo 2^32, which the algorithm relies on. The argument a is evaluated more than
// once, so pass plain variables.
#define MD5_STEP(f, a, b, c, d, w, t, s) \
  do {                                   \
    (a) += f((b), (c), (d)) + (w) + (t); \
    (a) = Rotl((a), (s)) + (b);          \
  } while (0)

// One 64-byte block; X holds the block's sixteen words.
inline void Compress(uint32_t buf[4], const uint32_t X[16]) {
  uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];

  // Instead of moving values between variables, the argument order rotates, so four steps update
  // a, d, c and b in turn. Each step reads the result of the one before, so they cannot be
  // reordered.
  MD5_STEP(MD5_F, a, b, c, d, X[0], 0xd76aa478u, 7);
  MD5_STEP(MD5_F, d, a, b, c, X[1], 0xe8c7b756u, 12);
  MD5_STEP(MD5_F, c, d, a, b, X[2], 0x242070dbu, 17);
  MD5_STEP(MD5_F, b, c, d, a, X[3], 0xc1bdceeeu, 22);
  MD5_STEP(MD5_F, a, b, c, d, X[4], 0xf57c0fafu, 7);
  MD5_STEP(MD5_F, d, a, b, c, X[5], 0x4787c62au, 12);
  MD5_STEP(MD5_F, c, d, a, b, X[6], 0xa8304613u, 17);
  MD5_STEP(MD5_F, b, c, d, a, X[7], 0xfd469501u, 22);
  MD5_STEP(MD5_F, a, b, c, d, X[8], 0x698098d8u, 7);
  MD5_STEP(MD5_F, d, a, b, c, X[9], 0x8b44f7afu, 12);
  MD5_STEP(MD5_F, c, d, a, b, X[10], 0xffff5bb1u, 17);
  MD5_STEP(MD5_F, b, c, d, a, X[11], 0x895cd7beu, 22);
  MD5_STEP(MD5_F, a, b, c, d, X[12], 0x6b901122u, 7);
  MD5_STEP(MD5_F, d, a, b, c, X[13], 0xfd987193u, 12);
  MD5_STEP(MD5_F, c, d, a, b, X[14], 0xa679438eu, 17);
  MD5_STEP(MD5_F, b, c, d, a, X[15], 0x49b40821u, 22);

  // From here the word index starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0, 5.
  MD5_STEP(MD5_G, a, b, c, d, X[1], 0xf61e2562u, 5);
  MD5_STEP(MD5_G, d, a, b, c, X[6], 0xc040b340u, 9);
  MD5_STEP(MD5_G, c, d, a, b, X[11], 0x265e5a51u, 14);
  MD5_STEP(MD5_G, b, c, d, a, X[0], 0xe9b6c7aau, 20);
  MD5_STEP(MD5_G, a, b, c, d, X[5], 0xd62f105du, 5);
  MD5_STEP(MD5_G, d, a, b, c, X[10], 0x02441453u, 9);
  MD5_STEP(MD5_G, c, d, a, b, X[15], 0xd8a1e681u, 14);
  MD5_STEP(MD5_G, b, c, d, a, X[4], 0xe7d3fbc8u, 20);
  MD5_STEP(MD5_G, a, b, c, d, X[9], 0x21e1cde6u, 5);
  MD5_STEP(MD5_G, d, a, b, c, X[14], 0xc33707d6u, 9);
  MD5_STEP(MD5_G, c, d, a, b, X[3], 0xf4d50d87u, 14);
  MD5_STEP(MD5_G, b, c, d, a, X[8], 0x455a14edu, 20);
  MD5_STEP(MD5_G, a, b, c, d, X[13], 0xa9e3e905u, 5);
  MD5_STEP(MD5_G, d, a, b, c, X[2], 0xfcefa3f8u, 9);
  MD5_STEP(MD5_G, c, d, a, b, X[7], 0x676f02d9u, 14);
  MD5_STEP(MD5_G, b, c, d, a, X[12], 0x8d2a4c8au, 20);

  // The index now starts at 5 and advances by 3: 5, 8, 11, 14, 1.
  MD5_STEP(MD5_H, a, b, c, d, X[5], 0xfffa3942u, 4);
  MD5_STEP(MD5_H, d, a, b, c, X[8], 0x8771f681u, 11);
  MD5_STEP(MD5_H, c, d, a, b, X[11], 0x6d9d6122u, 16);
  MD5_STEP(MD5_H, b, c, d, a, X[14], 0xfde5380cu, 23);
  MD5_STEP(MD5_H, a, b, c, d, X[1], 0xa4beea44u, 4);
  MD5_STEP(MD5_H, d, a, b, c, X[4], 0x4bdecfa9u, 11);
  MD5_STEP(MD5_H, c, d, a, b, X[7], 0xf6bb4b60u, 16);
  MD5_STEP(MD5_H, b, c, d, a, X[10], 0xbebfbc70u, 23);
  MD5_STEP(MD5_H, a, b, c, d, X[13], 0x289b7ec6u, 4);
  MD5_STEP(MD5_H, d, a, b, c, X[0], 0xeaa127fau, 11);
  MD5_STEP(MD5_H, c, d, a, b, X[3], 0xd4ef3085u, 16);
  MD5_STEP(MD5_H, b, c, d, a, X[6], 0x04881d05u, 23);
  MD5_STEP(MD5_H, a, b, c, d, X[9], 0xd9d4d039u, 4);
  MD5_STEP(MD5_H, d, a, b, c, X[12], 0xe6db99e5u, 11);
  MD5_STEP(MD5_H, c, d, a, b, X[15], 0x1fa27cf8u, 16);
  MD5_STEP(MD5_H, b, c, d, a, X[2], 0xc4ac5665u, 23);

  // The index now starts at 0 and advances by 7: 0, 7, 14, 5, 12.
  MD5_STEP(MD5_I, a, b, c, d, X[0], 0xf4292244u, 6);
  MD5_STEP(MD5_I, d, a, b, c, X[7], 0x432aff97u, 10);
  MD5_STEP(MD5_I, c, d, a, b, X[14], 0xab9423a7u, 15);
  MD5_STEP(MD5_I, b, c, d, a, X[5], 0xfc93a039u, 21);
  MD5_STEP(MD5_I, a, b, c, d, X[12], 0x655b59c3u, 6);
  MD5_STEP(MD5_I, d, a, b, c, X[3], 0x8f0ccc92u, 10);
  MD5_STEP(MD5_I, c, d, a, b, X[10], 0xffeff47du, 15);
  MD5_STEP(MD5_I, b, c, d, a, X[1], 0x85845dd1u, 21);
  MD5_STEP(MD5_I, a, b, c, d, X[8], 0x6fa87e4fu, 6);
  MD5_STEP(MD5_I, d, a, b, c, X[15], 0xfe2ce6e0u, 10);
  MD5_STEP(MD5_I, c, d, a, b, X[6], 0xa3014314u, 15);
  MD5_STEP(MD5_I, b, c, d, a, X[13], 0x4e0811a1u, 21);
  MD5_STEP(MD5_I, a, b, c, d, X[4], 0xf7537e82u, 6);
  MD5_STEP(MD5_I, d, a, b, c, X[11], 0xbd3af235u, 10);
  MD5_STEP(MD5_I, c, d, a, b, X[2], 0x2ad7d2bbu, 15);
  MD5_STEP(MD5_I, b, c, d, a, X[9], 0xeb86d391u, 21);

  // Adding to the old state, rather than replacing it, chains this block to those before it.
  buf[0] += a;
  buf[1] += b;
  buf[2] += c;
  buf[3] += d;
}

inline void CompressBytes(uint32_t buf[4], const unsigned char* block) {
  uint32_t X[16];
  for (int i = 0; i < 16; ++i) X[i] = LoadLE(block + 4 * i);
  Compress(buf, X);
}

}  // namespace

void MD5Init(MD5Context* ctx) {
  ctx->buf[0] = 0x67452301u;
  ctx->buf[1] = 0xefcdab89u;
  ctx->buf[2] = 0x98badcfeu;
  ctx->buf[3] = 0x10325476u;
  // A zero count also marks the partial block as empty, so its bytes need no clearing.
  ctx->bits[0] = 0;
  ctx->bits[1] = 0;
}

void MD5Transform(uint32_t buf[4], const uint32_t in[16]) { Compress(buf, in); }

void MD5Update(MD5Context* ctx, const unsigned char* data, size_t len) {
  // Bytes already waiting in the partial block.
  size_t have = (ctx->bits[0] >> 3) & 0x3f;

  // Joined to 64 bits so the carry reaches the high word: a low word of 0xFFFFFFF8 plus one byte
  // becomes 0 with a carry of 1. The fill level had to be read first, as this changes it.
  uint64_t bitLen = (uint64_t(ctx->bits[1]) << 32) | ctx->bits[0];
  bitLen += uint64_t(len) << 3;
  ctx->bits[0] = static_cast<uint32_t>(bitLen);
  ctx->bits[1] = static_cast<uint32_t>(bitLen >> 32);

  if (have) {
    size_t room = 64 - have;
    // Strictly less: input that exactly fills the block is compressed now, so at most 63 bytes
    // wait between calls. With 60 waiting and 100 arriving, 4 complete the block, 64 are
    // compressed directly and 32 are kept.
    if (len < room) {
      std::memcpy(ctx->in + have, data, len);
      return;
    }
    std::memcpy(ctx->in + have, data, room);
    CompressBytes(ctx->buf, ctx->in);
    data += room;
    len -= room;
  }
  while (len >= 64) {
    CompressBytes(ctx->buf, data);
    data += 64;
    len -= 64;
  }
  if (len) std::memcpy(ctx->in, data, len);
}

void MD5Final(unsigned char digest[16], MD5Context* ctx) {
  size_t have = (ctx->bits[0] >> 3) & 0x3f;
  unsigned char* p = ctx->in + have;
  *p++ = 0x80;
  // At most 63 bytes were waiting, so the 0x80 marker always fit; this is what is left after it.
  size_t room = 64 - 1 - have;
  // The length needs the last 8 bytes. With 55 waiting bytes room is 8 and one block suffices;
  // with 56 it is 7, so this block is zero-filled and compressed, and the length goes into a
  // second one.
  if (room < 8) {
    std::memset(p, 0, room);
    CompressBytes(ctx->buf, ctx->in);
    p = ctx->in;
    room = 56;
  } else {
    room -= 8;
  }
  std::memset(p, 0, room);
  // Padding was written directly, not through MD5Update, so the count still covers the message
  // alone.
  StoreLE(ctx->in + 56, ctx->bits[0]);
  StoreLE(ctx->in + 60, ctx->bits[1]);
  CompressBytes(ctx->buf, ctx->in);
  for (int i = 0; i < 4; ++i) StoreLE(digest + 4 * i, ctx->buf[i]);
  // The context now holds zeros, not the starting state, so it needs MD5Init before another
  // message.
  std::memset(static_cast<void*>(ctx), 0, sizeof(*ctx));
}

void MD5Digest(const void* data, size_t len, unsigned char digest[16]) {
  MD5Context ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, static_cast<const unsigned char*>(data), len);
  MD5Final(digest, &ctx);
}
