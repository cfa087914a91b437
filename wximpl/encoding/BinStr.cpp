/*
 * Turns a block of bytes into printable text and back, using a 64-character alphabet and its
 * reverse table. Installing an alphabet also rebuilds the reverse table; encoding reads the first,
 * decoding the second. Text therefore decodes correctly only under the alphabet that encoded it.
 * The blocks handed out come from malloc and belong to the caller, who frees them through Release.
 */
#include "wximpl/encoding/BinStr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wximpl/encoding/BinStrKey.h"

BinStr::BinStr() { MakeKey(0); }

void BinStr::MakeKey(int seed) {
  binstrkey::MakeAlphabet(seed, m_key);
  std::memset(m_back, 0, sizeof(m_back));
  MakeBackTable();
}

void BinStr::SetFullKey(const char* alphabet) {
  if (!alphabet || std::strlen(alphabet) < 64) return;
  std::memcpy(m_key, alphabet, 64);
  m_key[64] = 0;
  MakeBackTable();
}

void BinStr::MakeBackTable() {
  // A character repeated in the alphabet decodes to its last position. The cast keeps the index
  // within 0..255 where char is signed.
  for (int i = 0; i < 64; ++i) m_back[static_cast<unsigned char>(m_key[i])] = static_cast<uint8_t>(i);
}

int BinStr::Bin2Str(const char* bytes, int length, char** text) const {
  if (!text) return 0;
  *text = nullptr;
  if (length < 0 || (length > 0 && !bytes)) return 0;
  size_t chars = static_cast<size_t>(TextLength(length));
  char* out = static_cast<char*>(std::malloc(chars + 1));
  if (!out) return 0;
  // Size 9 is eight digits plus a zero, which the first group or the final terminator then
  // overwrites.
  std::snprintf(out, 9, "%08X", static_cast<unsigned>(length));
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  char* p = out + 8;
  size_t n = static_cast<size_t>(length);
  size_t i = 0;
  for (; i + 3 <= n; i += 3, p += 4) {
    unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
    // The first character gathers the top two bits of all three bytes; the others carry the low
    // six bits of one byte each. Bytes FF 00 80 give 3 | 0 | 32 = 35, then 63, 0 and 0, which is
    // j_AA in the plain alphabet.
    p[0] = m_key[(b0 >> 6) | ((b1 >> 6) << 2) | ((b2 >> 6) << 4)];
    p[1] = m_key[b0 & 63];
    p[2] = m_key[b1 & 63];
    p[3] = m_key[b2 & 63];
  }
  if (i < n) {
    // Missing bytes are encoded as zero; the count in the prefix lets the decoder drop them.
    unsigned b0 = in[i], b1 = i + 1 < n ? in[i + 1] : 0u, b2 = 0;
    p[0] = m_key[(b0 >> 6) | ((b1 >> 6) << 2) | ((b2 >> 6) << 4)];
    p[1] = m_key[b0 & 63];
    p[2] = m_key[b1 & 63];
    p[3] = m_key[b2 & 63];
    p += 4;
  }
  *p = 0;
  *text = out;
  return 1;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int BinStr::Str2Bin(const char* text, char** bytes, int* length, int zeroTerminate) const {
  if (!bytes) return 0;
  *bytes = nullptr;
  if (!text) return 0;
  // The prefix: eight hex digits. A zero among them ends the check before
  // anything past the text is looked at.
  uint32_t count = 0;
  for (int k = 0; k < 8; ++k) {
    int v = HexValue(text[k]);
    if (v < 0) return 0;
    count = (count << 4) | static_cast<uint32_t>(v);
  }
  if (count > 0x7FFFFFFFu) return 0;  // a negative count
  size_t n = count;
  size_t groups = (n + 2) / 3;
  // The text must hold every group the count needs; strnlen stops at the
  // text's terminating zero, so a count larger than the text is refused
  // without reading past it.
  const char* body = text + 8;
  if (::strnlen(body, groups * 4) < groups * 4) return 0;
  if (n == 0) {
    if (length) *length = 0;
    return 1;
  }
  unsigned char* out = static_cast<unsigned char*>(std::malloc(n + 1));
  if (!out) return 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(body);
  size_t o = 0;
  for (size_t g = 0; g < groups; ++g, in += 4) {
    unsigned r1 = m_back[in[0]], r2 = m_back[in[1]], r3 = m_back[in[2]], r4 = m_back[in[3]];
    // A group exists only while at least one byte is due, so just its second and third bytes need
    // the check. For n = 4 the second group yields one byte.
    out[o++] = static_cast<unsigned char>(((r1 & 3) << 6) | r2);
    if (o < n) out[o++] = static_cast<unsigned char>((((r1 >> 2) & 3) << 6) | r3);
    if (o < n) out[o++] = static_cast<unsigned char>((((r1 >> 4) & 3) << 6) | r4);
  }
  if (zeroTerminate) out[n] = 0;
  *bytes = reinterpret_cast<char*>(out);
  if (length) *length = static_cast<int>(n);
  return 1;
}

void BinStr::Release(char* textOrBytes) { std::free(textOrBytes); }
