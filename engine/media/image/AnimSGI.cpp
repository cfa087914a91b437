/*
 * Turns a planar, bottom-up SGI file into top-down 24-bit rows. Open checks the header, then
 * decodes one channel row at a time through tSgiFile::Row, which places the samples directly into
 * the interleaved pixels. A fourth channel is kept apart in m_alpha until SetColorBitMasks
 * blackens the pixels below 128 and drops the plane, so that call belongs once after each Open.
 */
#include "engine/media/image/AnimSGI.h"

#include <cstring>

namespace {

constexpr size_t kHeader = 512;
constexpr int kMagic = 474;

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0] << 8 | p[1]); }

// Decodes one channel row into width bytes at out (step bytes apart), each
// sample's high byte. Verbatim rows start at offset; run-length rows are runs
// from offset, bounded by the width and the file. False when the row leaves
// the file.
struct tSgiFile {
  const std::vector<uint8_t>& bytes;
  bool rle;
  int bpc;  // bytes per channel: 1 or 2
  int width;

  bool Row(uint64_t offset, uint8_t* out, int step) const {
    const uint64_t size = bytes.size();
    if (!rle) {
      if (offset + uint64_t(width) * bpc > size) return false;
      const uint8_t* in = bytes.data() + offset;
      for (int x = 0; x < width; ++x, in += bpc) out[size_t(x) * step] = in[0];
      return true;
    }
    int x = 0;
    uint64_t pos = offset;
    while (pos + bpc <= size) {
      // The low seven bits count samples and the top bit picks the kind: 0x83 copies the next
      // three samples, 0x03 repeats the next one three times.
      const uint8_t count = uint8_t(bytes[pos + bpc - 1] & 0x7F);  // low byte of the element
      const bool literal = bytes[pos + bpc - 1] & 0x80;
      pos += bpc;
      // A zero count ends the row successfully even when it is short; samples not reached keep
      // what the buffer held.
      if (count == 0) return true;
      if (literal) {
        for (int i = 0; i < count; ++i, pos += bpc) {
          if (pos + bpc > size) return false;
          // Samples past the width are stepped over, not stored, so the next run is still found.
          if (x < width) out[size_t(x++) * step] = bytes[pos];
        }
      } else {
        if (pos + bpc > size) return false;
        const uint8_t value = bytes[pos];
        pos += bpc;
        for (int i = 0; i < count && x < width; ++i) out[size_t(x++) * step] = value;
      }
    }
    return false;
  }
};

}  // namespace

void CAnimSGI::Close() {
  CStillImage::Close();
  m_alpha.clear();
}

int CAnimSGI::Open(char* name) {
  Close();
  std::vector<uint8_t> file;
  m_refusal.clear();
  if (!ReadWholeFile(name, &file, &m_refusal) || file.size() < kHeader) return 0;
  const uint8_t* h = file.data();
  if (Be16(h) != kMagic || Be32(h + 104) != 0) return 0;
  const bool rle = h[2] == 1;
  const int bpc = h[3] == 2 ? 2 : 1;
  const int width = int(Be16(h + 6)), height = int(Be16(h + 8)), channels = int(Be16(h + 10));
  if (channels != 1 && channels != 3 && channels != 4) return 0;
  const uint64_t plane = uint64_t(width) * uint64_t(height);
  uint64_t tableEnd = kHeader;
  if (rle) {
    // Two tables of 4-byte entries, one entry per channel row; start reads only the first. With
    // 100 rows of 3 channels they take 2400 bytes, so tableEnd is 2912.
    tableEnd += 2 * 4 * uint64_t(height) * uint64_t(channels);
  } else {
    tableEnd += plane * uint64_t(channels) * uint64_t(bpc);
  }
  if (tableEnd > file.size()) return 0;  // the row tables or the verbatim rows are missing
  if (!MakeRows(width, height, 24)) return 0;
  const tSgiFile sgi{file, rle, bpc, width};
  // The start of channel c's row k in the file.
  auto start = [&](int c, int k) -> uint64_t {
    if (!rle) return kHeader + (uint64_t(c) * plane + uint64_t(k) * uint64_t(width)) * uint64_t(bpc);
    return Be32(h + kHeader + 4 * (size_t(c) * size_t(height) + size_t(k)));
  };
  auto decode = [&](int c, int k, uint8_t* out, int step) {
    const uint64_t offset = start(c, k);
    return offset < file.size() && sgi.Row(offset, out, step);
  };
  if (channels == 4) {
    m_alpha.assign(size_t(plane), 0);
    for (int k = 0; k < height; ++k) {
      // Row k counts from the bottom: of 10 rows, k = 0 lands in row 9, matching the pixel rows.
      if (!decode(3, k, m_alpha.data() + size_t(height - 1 - k) * size_t(width), 1)) return Close(), 0;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const int channel = channels == 1 ? 0 : j;
    for (int k = 0; k < height; ++k) {
      // Channel 0, red, goes to byte 2 of each pixel and channel 2, blue, to byte 0.
      if (!decode(channel, k, Row(height - 1 - k) + (2 - j), 3)) return Close(), 0;
    }
  }
  return 1;
}

void CAnimSGI::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
  for (int y = 0; y < m_height && HasRows(); ++y) {
    unsigned char* p = Row(y);
    for (int x = 0; x < m_width; ++x, p += 3) {
      // The alpha plane has no row padding, so it is indexed by m_width.
      if (!m_alpha.empty() && m_alpha[size_t(y) * size_t(m_width) + size_t(x)] < 128) {
        std::memset(p, 0, 3);
      } else {
        LiftPixel(p, m_th, false);
      }
    }
  }
  m_alpha.clear();
  m_alpha.shrink_to_fit();
}
