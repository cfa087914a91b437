/*
 * Finds one channel in a sub-block's stream and decodes its 16 units into a plane. The size comes
 * from the stream and the offset from the map's channel text, so the map has to be opened before a
 * channel can be decoded. The units then pass through the shared Block16 twice, first to measure
 * and then to write. One hold of m_Lock spans the quality change and both passes, so another
 * thread cannot switch the quality in between.
 */
#include "engine/streaming/units/MmxJpegUnit.h"

#include "engine/streaming/units/ChannelStream.h"

namespace {

constexpr int kUnits = 16;

// Where unit u (rows of four, top row first) starts in a sub-block's plane.
_tag_TRGB* ColourAt(unsigned char* out, int u) {
  // The stride counts pixels, since the pointer is typed. Unit 6 is row 1, column 2, and starts 16
  // rows down and 32 pixels in.
  return reinterpret_cast<_tag_TRGB*>(out) + (u >> 2) * 16 * Block16::kPlaneStride + (u & 3) * 16;
}
void* HeightAt(unsigned char* out, int u, bool floats) {
  // A float plane is 32 by 32, so a unit covers 8 by 8 values and unit 6 starts 8 rows down and 16
  // values in.
  if (floats) return reinterpret_cast<float*>(out) + (u >> 2) * 8 * Block16::kFloatPlaneStride + (u & 3) * 8;
  return reinterpret_cast<unsigned short*>(out) + (u >> 2) * 16 * Block16::kPlaneStride + (u & 3) * 16;
}
unsigned char* TypeAt(unsigned char* out, int u) { return out + (u >> 2) * 16 * Block16::kPlaneStride + (u & 3) * 16; }

}  // namespace

int CComMmxJpegUnit::GetVersion(int* version) {
  if (version != nullptr) *version = kVersion;
  return 0;
}

int CComMmxJpegUnit::SetParam(int id, int* value) {
  if (id == UNITDATA_PARAM_WALK_HEIGHTS) return 0;
  return CDataUnitBase::SetParam(id, value);
}

int CComMmxJpegUnit::StreamToChannel(int code, int map, int length, unsigned char* stream, unsigned char* out,
                                     int* consumed) {
  int dummy = 0;
  if (consumed == nullptr) consumed = &dummy;
  *consumed = 0;
  if (stream == nullptr || length <= 0) return UNIT_CHANNEL_MISSING;
  const char letter = ChannelCodeLetter(code);
  if (letter == 'E') {
    const int size = GetStreamSize(stream, length);
    if (size < 0) return UNIT_CHANNEL_MISSING;
    *consumed = size;
    return 0;
  }
  const int size = GetChannelSize(stream, length, static_cast<unsigned char>(letter), CHANNELS_USUAL);
  if (size == 0) return UNIT_CHANNEL_MISSING;
  if (ChannelCodeIsSizeQuery(code)) {
    *consumed = size;
    return 0;
  }
  const tUnitMapRecord* record = Record(map);
  const int entry = GetChannelOffset(code, stream, length, record != nullptr ? record->szChannels : "");
  if (entry < 0) return 0;
  // The negative test has to precede this mask, which would turn a failure into a plausible
  // offset.
  const int offset = entry & 0xFFFFFF;
  if (offset > CHANNEL_MAX_OFFSET) return 0;
  // The channel's bytes: from its offset for its size, all within the stream.
  if (int64_t(offset) + size > length) return UNIT_CHANNEL_MISSING;

  EnterCriticalSection(&m_Lock);
  const unsigned char* p = stream + offset;
  int left = size;
  int used = 0;
  if (m_nNoQualityWord.load() == 0) {
    if (left < 4) {
      LeaveCriticalSection(&m_Lock);
      return UNIT_CHANNEL_MISSING;
    }
    // The word is put together lowest byte first, whatever the host's byte order or the alignment
    // of p: 4B 00 00 00 gives 75.
    m_Block16.SetJpegQuality(static_cast<int>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                              uint32_t(p[3]) << 24));
    p += 4;
    left -= 4;
    used = 4;
  }
  if (letter == 'C' || letter == 'H' || letter == 'T') {
    // Walk first, so that a channel that lies leaves out untouched.
    int walked = 0;
    for (int u = 0; u < kUnits; ++u) {
      int n;
      if (letter == 'C')
        n = m_Block16.DecompressColor(nullptr, p + walked, left - walked);
      else if (letter == 'H')
        n = m_Block16.DecompressHeight(nullptr, p + walked, left - walked);
      else
        n = m_Block16.DecompressType(nullptr, p + walked, left - walked);
      if (n < 0) {
        LeaveCriticalSection(&m_Lock);
        return UNIT_CHANNEL_MISSING;
      }
      walked += n;
    }
    if (out != nullptr) {
      const bool floats = m_Block16.GetFloatHeights() != 0;
      // This pass does not test for negative results, because the walk has already measured the
      // same bytes under the same lock.
      int at = 0;
      for (int u = 0; u < kUnits; ++u) {
        if (letter == 'C')
          at += m_Block16.DecompressColor(ColourAt(out, u), p + at, left - at);
        else if (letter == 'H')
          at += m_Block16.DecompressHeight(HeightAt(out, u, floats), p + at, left - at);
        else
          at += m_Block16.DecompressType(TypeAt(out, u), p + at, left - at);
      }
    }
    // For other letters used stays at 4 for the quality word, or at 0 without one.
    used += walked;
  }
  LeaveCriticalSection(&m_Lock);
  *consumed = used;
  return 0;
}
