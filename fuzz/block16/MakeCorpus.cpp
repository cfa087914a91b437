// Writes the seed corpus of the unit decoder's fuzz target into the folder
// given: small valid units of every form made by our encoder, and cut and
// damaged copies of them. Each file is the target's input: form byte,
// quality byte, unit bytes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/mpt/codec/BlockEncoder.h"

namespace {

// Puts the two header bytes the target strips before the unit, so the decoder sees a length of the
// file size minus 2.
void Write(const std::string& folder, const std::string& name, uint8_t form, uint8_t quality,
           const std::vector<uint8_t>& unit) {
  // Binary mode keeps a 0x0A byte from being expanded on Windows. The stream does not create
  // folders, so the folder must already exist.
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(form));
  out.put(static_cast<char>(quality));
  out.write(reinterpret_cast<const char*>(unit.data()), static_cast<std::streamsize>(unit.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // The fixed seed gives the same noise, and so the same input planes, on every run.
  std::mt19937 rng(2024);
  std::vector<uint8_t> rgb(16 * 16 * 3);
  std::vector<uint16_t> heights(16 * 16);
  std::vector<uint8_t> types(16 * 16);
  std::vector<uint8_t> oneType(16 * 16, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &rgb[(y * 16 + x) * 3];
      // The ranges are chosen so that no sample wraps in a byte: this one peaks at 30 + 135 + 19 =
      // 184, and the next stays within 105 to 199.
      p[0] = static_cast<uint8_t>(30 + 9 * x + rng() % 20);
      p[1] = static_cast<uint8_t>(180 - 5 * y + rng() % 20);
      p[2] = static_cast<uint8_t>(60 + 4 * (x + y));
      heights[y * 16 + x] = static_cast<uint16_t>(800 + 40 * x + 25 * y + rng() % 30);
      // A diagonal edge puts two types in one unit, while oneType holds a single value throughout.
      types[y * 16 + x] = static_cast<uint8_t>(x + y < 14 ? 1 : 7);
    }
  mpt::CBlockEncoder q75(75);
  mpt::CBlockEncoder q100(100);
  std::vector<uint8_t> colour75, colour100, height100, type100, combined, combinedOne;
  // The colour stride is in bytes, 16 pixels of 3; heights and types step by 16 elements.
  q75.EncodeColorUnit(rgb.data(), 48, colour75);
  q100.EncodeColorUnit(rgb.data(), 48, colour100);
  q100.EncodeHeightUnit(heights.data(), 16, height100);
  q100.EncodeTypeUnit(types.data(), 16, type100);
  q75.EncodeCombinedUnit(rgb.data(), 48, heights.data(), 16, types.data(), 16, combined);
  q75.EncodeCombinedUnit(rgb.data(), 48, heights.data(), 16, oneType.data(), 16, combinedOne);

  Write(folder, "colour-q75", 1, 75, colour75);
  Write(folder, "colour-q100-last", 1 | 16, 100, colour100);
  Write(folder, "height-q100", 2, 100, height100);
  // 2 | 8 | 16 = 26 selects height, float output and the last unit; the unit bytes are those of
  // the file before.
  Write(folder, "height-q100-float-last", 2 | 8 | 16, 100, height100);
  Write(folder, "type-q100", 3, 100, type100);
  Write(folder, "combined-q75", 0, 75, combined);
  Write(folder, "combined-one-type-float", 0 | 8 | 16, 75, combinedOne);
  // The first byte counts the whole piece, itself included, so this slice is exactly one piece.
  // The target decodes form 4 with a fixed quality of 75, whatever the quality byte says.
  Write(folder, "piece-luma", 4, 75, std::vector<uint8_t>(colour75.begin(), colour75.begin() + colour75[0]));

  // Cut short, and with damaged length bytes and data.
  Write(folder, "colour-cut", 1, 75, std::vector<uint8_t>(colour75.begin(), colour75.end() - 3));
  Write(folder, "combined-cut", 0, 75, std::vector<uint8_t>(combined.begin(), combined.begin() + combined.size() / 2));
  Write(folder, "combined-one-type-cut", 0, 75, std::vector<uint8_t>(combinedOne.begin(), combinedOne.end() - 1));
  std::vector<uint8_t> longPiece = height100;
  longPiece[4] = 255;  // the first piece claims more than there is
  Write(folder, "height-piece-too-long", 2, 100, longPiece);
  std::vector<uint8_t> marker = colour75;
  // Above 3, bytes 2 and 3 both belong to the first piece, so its length byte stays true.
  if (marker[0] > 3) {
    marker[2] = 0xFF;
    marker[3] = 0xD0;
  }
  Write(folder, "colour-marker", 1, 75, marker);
  std::vector<uint8_t> ones(40, 0xFF);
  // The length matches the 40 bytes present, so only the content is damaged.
  ones[0] = 40;
  Write(folder, "piece-all-ones", 4, 100, ones);
  return 0;
}
