// The MD5 message digest (RFC 1321). The URL disk cache names its files by the
// digest of their URL; nothing here relies on it for security.
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context {
  uint32_t buf[4];       // the running state A, B, C, D
  uint32_t bits[2];      // message length in bits, low word first
  unsigned char in[64];  // the partial block not yet transformed
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* data, size_t len);
// Pads the message, writes the 16-byte digest and wipes the context.
void MD5Final(unsigned char digest[16], MD5Context* context);
// Runs the compression function over one block of sixteen little-endian words.
void MD5Transform(uint32_t buf[4], const uint32_t in[16]);

// Convenience: the digest of a whole buffer.
void MD5Digest(const void* data, size_t len, unsigned char digest[16]);
