// CAnimImage: the frame reader interface that every picture reader derives
// from, and the helpers the readers share: the near-black lift's thresholds,
// the reading of a whole file and the delivery of a decoded picture into an
// engine bitmap.
//
// Every reader delivers rows from the top of the picture down, 24-bit pixels
// as blue, green, red, rows padded to a multiple of 4 bytes (the layout of
// the bitmap's surface) and palettes of 256 blue, green, red, unused entries.
// Pure black is the transparency key of the engine's images: readers that
// know transparency write transparent pixels as black, and the readers of
// colour pictures lift opaque near-black pixels to the device's first level
// that is not black.
//
// Threads: the browser's thread only; readers are not shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLomixBitmap;

// The largest picture a reader decodes, in pixels (4096 x 4096, the largest
// texture of the devices the viewer draws on); larger ones are refused, with
// their size as the reason, before any pixel memory is taken. A picture of
// this size takes 48 MB of rows and as much again as a bitmap.
constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

// The largest picture file a reader reads, in bytes: no sound picture within
// kMaxImagePixels needs more, and a longer file (or an endless one, such as
// a device) is refused without reading past this.
constexpr uint64_t kMaxImageFileBytes = uint64_t(1) << 26;

// Empty when a width x height picture may be decoded; otherwise the reason it
// is refused.
std::string PictureSizeRefusal(int64_t width, int64_t height);

class CAnimImage {
 public:
  virtual ~CAnimImage() = default;
  // Reads and decodes the named file; non-zero on success, 0 on failure.
  virtual int Open(char* name) = 0;
  // Frees what Open made.
  virtual void Close() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Hundredths of a second each frame is shown; 0 for still pictures.
  virtual int GetDelay() = 0;
  // Rewinds to the first frame, computes the thresholds from the masks
  // (numerator 256, without changing a pixel) and delivers as NextImage.
  virtual int FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2,
                         unsigned long mask3) = 0;
  // Fills *frame with the next frame: 1, 0 when there is none, -1 when the
  // bitmap's surface cannot be made.
  virtual int NextImage(CLomixBitmap** frame) = 0;
  // Adapts the decoded pixels to the device's colour depth (the near-black
  // lift); the base does nothing.
  virtual void SetColorBitMasks(unsigned long, unsigned long, unsigned long) {}
  // Why the last Open failed, when the reader knows it (too large a picture,
  // too long a file, too many scans); empty otherwise.
  const std::string& Refusal() const { return m_refusal; }

 protected:
  std::string m_refusal;
};

// The three threshold bytes of the near-black lift for the device's colour
// masks: t[0] for red (mask1, the pixel's third byte), t[1] green, t[2] blue.
// numerator is 256 (512 for the JPEG reader); adjust adds half again when
// the third mask is 31 (a 16-bit device).
struct tLiftThresholds {
  uint8_t t[3] = {};
};
tLiftThresholds LiftThresholds(unsigned long mask1, unsigned long mask2, unsigned long mask3,
                               unsigned numerator, bool adjust);

// Lifts the blue, green, red pixel at p when all three bytes are below their
// thresholds; keepBlack leaves pure black (the transparency key) as it is.
inline void LiftPixel(unsigned char* p, const tLiftThresholds& th, bool keepBlack) {
  if (keepBlack && p[0] == 0 && p[1] == 0 && p[2] == 0) return;
  if (p[0] < th.t[2] && p[1] < th.t[1] && p[2] < th.t[0]) {
    p[0] = th.t[2];
    p[1] = th.t[1];
    p[2] = th.t[0];
  }
}

// Lifts every pixel of a 24-bit row of width pixels as LiftPixel does,
// passing over whole groups of pixels that have no byte below the largest
// threshold.
void LiftRow(unsigned char* row, int width, const tLiftThresholds& th, bool keepBlack);

// The bytes of a row of width pixels of bitsPerPixel, padded to 4 bytes.
inline int64_t PaddedRow(int64_t width, int bitsPerPixel) { return (width * (bitsPerPixel / 8) + 3) & ~int64_t(3); }

// The big-endian 32-bit number at p (SGI and PNG files).
inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads the whole file; false when it cannot be read, is empty or is longer
// than kMaxImageFileBytes (then *refusal, when given, says so; nothing past
// the cap is read).
bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes, std::string* refusal = nullptr);

// Delivers a decoded picture into *frame: size and depth, the palette when
// one is given (1024 bytes), the surface, then the rows (laid out as the
// surface's). With a lift, each 24-bit row is lifted (LiftRow) as it is
// copied, while it is still in the cache. 1, or -1 when the surface cannot
// be made.
int DeliverPicture(CLomixBitmap** frame, int width, int height, int bitsPerPixel, const unsigned char* palette,
                   const unsigned char* rows, const tLiftThresholds* lift = nullptr, bool keepBlack = false);
