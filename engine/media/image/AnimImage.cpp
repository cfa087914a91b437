#include "engine/media/image/AnimImage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/io/RegularFile.h"

namespace {

// Pixels the near-black lift looks at together.
constexpr int kLiftGroup = 64;

// The smallest of the bytes of kLiftGroup pixels at p. The loop has a fixed
// length, which the compiler turns into vector instructions.
uint8_t SmallestByte(const unsigned char* p) {
  uint8_t least = 255;
  for (int k = 0; k < 3 * kLiftGroup; ++k) least = p[k] < least ? p[k] : least;
  return least;
}

uint8_t Threshold(unsigned long mask, unsigned numerator) {
  const uint32_t m = uint32_t(mask);
  const uint32_t lowest = ((m - 1) & ~m) + 1;  // the value of the lowest set bit
  if (lowest == 0) return 0;
  const uint32_t levels = (m + 1) / lowest;
  if (levels == 0) return 0;
  return uint8_t(numerator / levels - 1);
}

}  // namespace

tLiftThresholds LiftThresholds(unsigned long mask1, unsigned long mask2, unsigned long mask3,
                               unsigned numerator, bool adjust) {
  tLiftThresholds th;
  th.t[0] = Threshold(mask1, numerator);
  th.t[1] = Threshold(mask2, numerator);
  th.t[2] = Threshold(mask3, numerator);
  if (adjust && mask3 == 31) {
    for (uint8_t& t : th.t) t = uint8_t(t + ((t + 1) >> 1));
  }
  return th;
}

void LiftRow(unsigned char* row, int width, const tLiftThresholds& th, bool keepBlack) {
  // A pixel is lifted only when each of its bytes is below its threshold, so
  // a group of pixels without a byte below the largest threshold is passed
  // over whole.
  const uint8_t limit = std::max({th.t[0], th.t[1], th.t[2]});
  if (limit == 0) return;
  unsigned char* p = row;
  int x = 0;
  for (; x + kLiftGroup <= width; x += kLiftGroup, p += 3 * kLiftGroup) {
    if (SmallestByte(p) >= limit) continue;
    for (int k = 0; k < kLiftGroup; ++k) LiftPixel(p + 3 * k, th, keepBlack);
  }
  for (; x < width; ++x, p += 3) LiftPixel(p, th, keepBlack);
}

std::string PictureSizeRefusal(int64_t width, int64_t height) {
  if (width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
      width * height <= kMaxImagePixels) {
    return {};
  }
  char text[160];
  std::snprintf(text, sizeof text, "a picture of %lld x %lld pixels (at most %lld pixels are decoded)",
                static_cast<long long>(width), static_cast<long long>(height),
                static_cast<long long>(kMaxImagePixels));
  return text;
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes, std::string* refusal) {
  bytes->clear();
  FILE* file = OpenRegularFile(name);
  if (!file) {
    // A pipe or device is never read: it could wait for ever or never end.
    if (errno == EINVAL && refusal) *refusal = "not a regular file (a pipe or device is not read)";
    return false;
  }
  // One byte past the cap tells a file at the cap from a longer one.
  uint8_t chunk[65536];
  size_t n;
  while (bytes->size() <= kMaxImageFileBytes &&
         (n = std::fread(chunk, 1, std::min<uint64_t>(sizeof chunk, kMaxImageFileBytes + 1 - bytes->size()), file)) >
             0) {
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  std::fclose(file);
  if (bytes->size() > kMaxImageFileBytes) {
    bytes->clear();
    bytes->shrink_to_fit();
    if (refusal) {
      char text[120];
      std::snprintf(text, sizeof text, "a picture file longer than %llu bytes",
                    static_cast<unsigned long long>(kMaxImageFileBytes));
      *refusal = text;
    }
    return false;
  }
  return !bytes->empty();
}

int DeliverPicture(CLomixBitmap** frame, int width, int height, int bitsPerPixel, const unsigned char* palette,
                   const unsigned char* rows, const tLiftThresholds* lift, bool keepBlack) {
  if (!frame || !*frame) return -1;
  CLomixBitmap* bitmap = *frame;
  bitmap->m_width = width;
  bitmap->m_height = height;
  bitmap->m_bpp = bitsPerPixel;
  bitmap->m_pitch = 0;
  if (palette) bitmap->SetPalette(palette, CLomixBitmap::kPaletteBytes);
  // Every pixel byte is written below, so the new pixels are not cleared
  // first.
  if (!bitmap->CreateSurface(false)) return -1;
  if (!lift || bitsPerPixel != 24 || !bitmap->m_data) {
    bitmap->SetBuffer(rows);
    return 1;
  }
  // As SetBuffer, with the lift in the same pass: one read of the rows
  // instead of a lift over them and a copy after it.
  const size_t pitch = size_t(bitmap->m_pitch);
  for (int y = 0; y < height; ++y) {
    unsigned char* to = bitmap->m_data + size_t(y) * pitch;
    std::memcpy(to, rows + size_t(y) * pitch, pitch);
    LiftRow(to, width, *lift, keepBlack);
  }
  bitmap->UpdateDevice();
  return 1;
}
