/*
 * Reads the channel table at the head of a sub-block stream and derives channel offsets, channel
 * sizes and the total size from it. The other lookups go through GetChannelEntry, which does the
 * bounds check and answers -1 for an entry outside the length. GetStreamSize uses an end offset
 * from the table when it finds one and otherwise adds up channel sizes.
 */
#include "engine/streaming/units/ChannelStream.h"

#include <cstring>

namespace {

int ChannelCount(const char* channels) {
  return channels == nullptr ? 0 : static_cast<int>(std::strlen(channels) / 2);
}

char EntryLetter(int64_t entry) { return static_cast<char>((uint64_t(entry) >> 24) & 0xFF); }
int EntryOffset(int64_t entry) { return static_cast<int>(entry & 0xFFFFFF); }

}  // namespace

int64_t GetChannelEntry(const unsigned char* stream, int length, int k) {
  // Computed in 64 bits so that a large k cannot wrap; entry 3 needs a length of at least 16.
  if (stream == nullptr || k < 0 || int64_t(k) * 4 + 4 > length) return -1;
  const unsigned char* p = stream + 4 * k;
  // Widened through uint32_t, so an entry with its top bit set stays positive and cannot be taken
  // for the -1 of a missing one.
  return int64_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int GetChannelOffset(int code, const unsigned char* stream, int length, const char* channels) {
  const int n = ChannelCount(channels);
  const char letter = static_cast<char>(uint32_t(code) >> 24);
  const char digit = static_cast<char>(uint32_t(code) >> 16);
  for (int k = 0; k < n; ++k) {
    if (channels[2 * k] != letter || channels[2 * k + 1] != digit) continue;
    const int64_t entry = GetChannelEntry(stream, length, k);
    if (entry >= 0 && EntryLetter(entry) == letter) return static_cast<int>(entry);
  }
  return -1;
}

int GetChannelSize(const unsigned char* stream, int length, unsigned long letter, const char* channels) {
  const int n = ChannelCount(channels);
  int position = -1;  // the letter's channel in the text
  for (int k = 0; k < n && position < 0; ++k)
    if (static_cast<unsigned char>(channels[2 * k]) == letter) position = k;
  // The last channel has no successor to measure against, so its size is 0.
  if (position < 0 || position + 1 >= n) return 0;
  const char next = channels[2 * (position + 1)];
  for (int j = 0; j < n; ++j) {
    const int64_t entry = GetChannelEntry(stream, length, j);
    if (entry < 0) return 0;
    if (static_cast<unsigned char>(EntryLetter(entry)) != letter) continue;
    if (j + 1 >= n) return 0;
    const int64_t following = GetChannelEntry(stream, length, j + 1);
    if (following < 0 || EntryLetter(following) != next) return 0;
    // With C at offset 16 and H at 1016, the size of C is 1000.
    const int size = EntryOffset(following) - EntryOffset(entry);
    if (size < 0 || EntryOffset(following) > length) return 0;
    return size;
  }
  return 0;
}

int GetStreamSize(const unsigned char* stream, int length) {
  int64_t size;
  const int64_t e3 = GetChannelEntry(stream, length, 3);
  const int64_t e2 = GetChannelEntry(stream, length, 2);
  if (e3 >= 0 && EntryLetter(e3) == 'E') {
    size = EntryOffset(e3);
  } else if (e2 >= 0 && EntryLetter(e2) == 'T') {
    size = EntryOffset(e2);
  } else {
    const int c0 = GetChannelOffset(static_cast<int>(uint32_t('C') << 24 | uint32_t('0') << 16), stream, length,
                                    CHANNELS_USUAL);
    // 16 is the length of a table of four 4-byte entries, where data can start at the earliest.
    int start = c0 < 0 ? 16 : (c0 & 0xFFFFFF);
    if (start > CHANNEL_MAX_OFFSET) start = 16;
    size = int64_t(start) + GetChannelSize(stream, length, 'C', CHANNELS_USUAL) +
           GetChannelSize(stream, length, 'H', CHANNELS_USUAL) + GetChannelSize(stream, length, 'T', CHANNELS_USUAL);
  }
  // A stream cut short of its stated size gives -1, not a clipped size.
  return size <= length ? static_cast<int>(size) : -1;
}
