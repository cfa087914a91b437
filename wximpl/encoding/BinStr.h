// BinStr: printable text form of a block of bytes, for key-tree values and
// other text channels. The text is the byte count as eight upper-case hex
// digits, then four characters for every three bytes (the last one or two
// bytes also take four), then a terminating zero. The 64-character alphabet
// is the plain one for seed 0 and a permutation of it for any other seed.
#pragma once

#include <cstdint>

class BinStr {
 public:
  BinStr();  // starts with the plain alphabet

  // Sets the alphabet for seed (plain for 0), clears the reverse table and
  // rebuilds it. Characters outside the alphabet then decode as 0.
  void MakeKey(int seed);
  // Takes a 64-character alphabet and rebuilds the reverse table (entries of
  // characters that left the alphabet are kept). A null or shorter text is
  // ignored.
  void SetFullKey(const char* alphabet);
  const char* GetFullKey() const { return m_key; }
  void MakeBackTable();

  // Encodes length bytes into a new text given in *text (free it with
  // Release). 1 on success; 0 when text is null, length is negative, or bytes
  // is null with a non-zero length.
  int Bin2Str(const char* bytes, int length, char** text) const;
  // Decodes a zero-terminated text into a new block of *length bytes given in
  // *bytes (null for length 0; free it with Release). With zeroTerminate the
  // byte after the block is 0. 1 on success; 0 when the prefix is not eight
  // hex digits, the count is negative, or the text is shorter than the count
  // needs: nothing past the text's terminating zero is ever read.
  int Str2Bin(const char* text, char** bytes, int* length, int zeroTerminate) const;
  static void Release(char* textOrBytes);

  // The number of characters of the text for length bytes, without the zero.
  static int64_t TextLength(int64_t length) { return 8 + (length + 2) / 3 * 4; }

 private:
  char m_key[65];
  uint8_t m_back[256];
};
