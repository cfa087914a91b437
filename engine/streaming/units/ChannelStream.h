// The channel stream of one sub-block, as the current data unit reads it.
//
// Stream layout (all integers little-endian):
//  1. Channel table: one 32-bit entry per channel of the map's channel text,
//     in that order; entry = (letter << 24) | offset, the 24-bit offset
//     counted from the start of the stream. The channel text lists two
//     characters per channel, a letter and a digit; the usual text is
//     "C0H0T0E0": colour, heights, types and the end marker 'E', whose
//     offset is the total size of the stream.
//  2. Each channel's data at its offset: a 32-bit quality word (absent for
//     maps of class GuidMmxJpegUnitEx), then 16 units in rows of four, top
//     row first.
//
// Channel code: the 32-bit name of what a caller wants: bits 24-31 the
// letter, 16-23 the digit, 8-15 'S' when only the size is wanted. The four
// characters of a code text such as "C032" or "H0S0" go to bits 24, 16, 8
// and 0 in that order (ChannelCode).
//
// Every function reads only the table entries and bytes that lie within the
// given length; an entry outside it counts as absent.
#pragma once

#include <cstdint>

// The text against which the sizes of channels are taken.
constexpr const char* CHANNELS_USUAL = "C0H0T0E0";
// A channel whose offset is above this is not decoded.
constexpr int CHANNEL_MAX_OFFSET = 102400;

// The code of a four-character code text ("C032", "H0S0", "E000").
constexpr int ChannelCode(const char* text) {
  return static_cast<int>(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                          uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}
inline char ChannelCodeLetter(int code) { return static_cast<char>(uint32_t(code) >> 24); }
inline bool ChannelCodeIsSizeQuery(int code) { return ((uint32_t(code) >> 8) & 0xFF) == 'S'; }

// Entry k of the table (-1 when it does not lie within length).
int64_t GetChannelEntry(const unsigned char* stream, int length, int k);

// The table entry (letter and offset) of the channel named by the code's
// letter and digit, looked up among the channels of the text: the entry of
// channel k when the code names channel k and entry k carries its letter;
// -1 otherwise.
int GetChannelOffset(int code, const unsigned char* stream, int length, const char* channels);

// The size of the channel of that letter: the first entry (among as many as
// the text has channels) whose letter it is, and the next entry, which must
// carry the next letter of the text; the size is the difference of their
// offsets. 0 when either entry is missing, the next offset is smaller or lies
// past length.
int GetChannelSize(const unsigned char* stream, int length, unsigned long letter, const char* channels);

// The size of the stream: the offset of entry 3 when it is 'E', else of entry
// 2 when it is 'T', else the offset of C0 (16 when missing or above 102,400)
// plus the sizes of C, H and T against "C0H0T0E0". -1 when the result does
// not lie within length.
int GetStreamSize(const unsigned char* stream, int length);
