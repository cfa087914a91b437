// Feeds arbitrary bytes to the unit decoder. Input: one byte of form and
// placement, one byte of quality, then the unit's bytes.
//   byte 0, bits 0-2: 0 combined, 1 colour, 2 height, 3 type, 4 one piece;
//           bit 3: float heights; bit 4: the last unit of the sub-block
//           (else the first).
//   byte 1: the quality (values above 100 select 75).
// The output planes are exactly one sub-block large, so a write outside the
// unit past the plane is caught by the address sanitizer; the decoder must
// report a size within the data or refuse the unit, and GetSize must agree
// with the decoding of combined units.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/codec/MMXJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int form = data[0] & 7;
  const bool floatHeights = (data[0] & 8) != 0;
  const bool last = (data[0] & 16) != 0;
  const int quality = data[1];
  // An exactly sized copy, so that reading past the unit's data is caught.
  const int length = static_cast<int>(size - 2);
  std::unique_ptr<uint8_t[]> unit(new uint8_t[length > 0 ? length : 1]);
  for (int i = 0; i < length; ++i) unit[i] = data[i + 2];
  const uint8_t* bytes = length > 0 ? unit.get() : nullptr;

  static MMXJpeg* cache[Block16::kQualityCount] = {};
  static Block16 codec(cache);
  codec.SetJpegQuality(quality);
  codec.SetHeightForm(floatHeights, 0.25f, 10.0f);

  std::unique_ptr<TRGB[]> colour(new TRGB[64 * 64]);
  std::unique_ptr<unsigned short[]> heights(new unsigned short[64 * 64]);
  std::unique_ptr<float[]> floats(new float[32 * 32]);
  std::unique_ptr<unsigned char[]> types(new unsigned char[64 * 64]);
  const int at = last ? 3 * 16 * 64 + 3 * 16 : 0;
  const int floatAt = last ? 3 * 8 * 32 + 3 * 8 : 0;
  void* heightOut = floatHeights ? static_cast<void*>(floats.get() + floatAt) : heights.get() + at;

  int consumed = Block16::kMissing;
  switch (form) {
    case 0:
      consumed = codec.Decompress(colour.get() + at, heightOut, bytes, length);
      if (consumed != Block16::GetSize(bytes, length)) std::abort();
      break;
    case 1: consumed = codec.DecompressColor(colour.get() + at, bytes, length); break;
    case 2: consumed = codec.DecompressHeight(heightOut, bytes, length); break;
    case 3: consumed = codec.DecompressType(types.get() + at, bytes, length); break;
    default: {
      static MMXJpeg coder(75);
      short samples[64];
      consumed = coder.Decompress(samples, bytes, length, (data[0] >> 5) & 1);
      if (consumed == MMXJpeg::kBadPiece) consumed = Block16::kMissing;
      break;
    }
  }
  if (consumed != Block16::kMissing && (consumed <= 0 || consumed > length)) std::abort();
  return 0;
}
