#include "engine/media/image/AnimPNG.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/media/image/ReadPng.h"

namespace {

// Whether the file, as the library reads it, decodes without alpha: a
// header of a colour type without alpha (grey, colour or palette) and no
// transparency chunk before the first image data. Anything unexpected, such
// as a chunk that runs past the end, answers false, which only costs the
// decode with alpha. width and height are the header's.
bool DecodesOpaque(const std::vector<uint8_t>& file, int* width, int* height) {
  constexpr size_t kSignature = 8, kChunkHead = 8, kCrc = 4, kHeaderData = 13;
  // The chunk walk starts after the header's checksum, so a file that ends
  // inside it has no chunk to walk.
  if (file.size() < kSignature + kChunkHead + kHeaderData + kCrc) return false;
  const uint8_t* header = file.data() + kSignature;
  if (Be32(header) != kHeaderData || std::memcmp(header + 4, "IHDR", 4) != 0) return false;
  const uint32_t w = Be32(header + 8), h = Be32(header + 12);
  const uint8_t colourType = header[17];
  if (colourType != 0 && colourType != 2 && colourType != 3) return false;
  if (w == 0 || h == 0 || w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return false;
  size_t at = kSignature + kChunkHead + kHeaderData + kCrc;
  while (file.size() - at >= kChunkHead) {
    const uint8_t* chunk = file.data() + at;
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
      *width = int(w);
      *height = int(h);
      return true;
    }
    if (std::memcmp(chunk + 4, "tRNS", 4) == 0) return false;
    const uint64_t length = Be32(chunk);
    if (length + kChunkHead + kCrc > file.size() - at) return false;
    at += size_t(length) + kChunkHead + kCrc;
  }
  return false;
}

}  // namespace

int CAnimPNG::Open(char* name) {
  Close();
  std::vector<uint8_t> file;
  m_refusal.clear();
  if (!ReadWholeFile(name, &file, &m_refusal)) return 0;
  int width = 0, height = 0;
  // An opaque picture is decoded straight into the padded rows; one with
  // alpha through blue, green, red, alpha pixels.
  if (DecodesOpaque(file, &width, &height)) {
    if (!MakeRows(width, height, 24, false)) return 0;
    unsigned char* rows = Rows();
    int decodedWidth = 0, decodedHeight = 0;
    if (ReadPng(file.data(), unsigned(file.size()), 0, &rows, Stride(), &decodedWidth, &decodedHeight) != kPngOk ||
        decodedWidth != width || decodedHeight != height) {
      Close();
      return 0;
    }
    ClearUnwritten(height);
    return 1;
  }
  unsigned char* bgra = nullptr;
  const int result = ReadPng(file.data(), unsigned(file.size()), 1, &bgra, 0, &width, &height);
  if (result == kPngTooLarge) m_refusal = "a picture of more than " + std::to_string(kMaxPngPixels) + " pixels";
  if (result != kPngOk) return 0;
  if (!MakeRows(width, height, 24)) {
    delete[] bgra;
    return 0;
  }
  const unsigned char* in = bgra;
  for (int y = 0; y < height; ++y) {
    unsigned char* out = Row(y);
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      if (in[3] >= 128) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
  }
  delete[] bgra;
  return 1;
}

void CAnimPNG::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
  LiftOnDelivery(m_th, true);
}
