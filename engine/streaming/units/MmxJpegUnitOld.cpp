/*
 * Decodes streams that are a plain run of 16 combined units, with no channel table. Each call
 * first measures every unit, which checks the run against the stream's length and shows where each
 * unit starts, and then decodes only the plane asked for. The map argument is not used, and the
 * quality is the one Open set.
 */
#include "engine/streaming/units/MmxJpegUnitOld.h"

#include "engine/streaming/units/ChannelStream.h"

namespace {

constexpr int kUnits = 16;

}  // namespace

int CComMmxJpegUnitOld::GetVersion(int* version) {
  if (version != nullptr) *version = kVersion;
  return 0;
}

int CComMmxJpegUnitOld::StreamToChannel(int code, int, int length, unsigned char* stream, unsigned char* out,
                                        int* consumed) {
  int dummy = 0;
  if (consumed == nullptr) consumed = &dummy;
  *consumed = 0;
  if (stream == nullptr || length <= 0) return UNIT_CHANNEL_MISSING;
  // The units' sizes, walked without decoding.
  int sizes[kUnits];
  int total = 0;
  for (int u = 0; u < kUnits; ++u) {
    // A unit's start is known only by adding up the sizes before it, so the walk has to go in
    // order.
    sizes[u] = Block16::GetSize(stream + total, length - total);
    if (sizes[u] < 0) return UNIT_CHANNEL_MISSING;
    total += sizes[u];
  }
  const char letter = ChannelCodeLetter(code);
  if (letter == 'E' || ChannelCodeIsSizeQuery(code)) {
    *consumed = total;
    return 0;
  }
  if (out != nullptr && (letter == 'C' || letter == 'H')) {
    EnterCriticalSection(&m_Lock);
    // Read under the lock, because SetParam can turn float heights on from another thread.
    const bool floats = m_Block16.GetFloatHeights() != 0;
    int at = 0;
    for (int u = 0; u < kUnits; ++u) {
      const int row = u >> 2, column = u & 3;
      if (letter == 'C') {
        _tag_TRGB* colour = reinterpret_cast<_tag_TRGB*>(out) + row * 16 * Block16::kPlaneStride + column * 16;
        m_Block16.Decompress(colour, nullptr, stream + at, length - at);
      } else {
        void* heights = floats ? static_cast<void*>(reinterpret_cast<float*>(out) +
                                                    row * 8 * Block16::kFloatPlaneStride + column * 8)
                               : static_cast<void*>(reinterpret_cast<unsigned short*>(out) +
                                                    row * 16 * Block16::kPlaneStride + column * 16);
        m_Block16.Decompress(nullptr, heights, stream + at, length - at);
      }
      // The step comes from the walk; what Decompress returns is not used.
      at += sizes[u];
    }
    LeaveCriticalSection(&m_Lock);
  }
  *consumed = total;
  return 0;
}
