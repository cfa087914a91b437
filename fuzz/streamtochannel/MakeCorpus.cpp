// Writes the seed corpus of the StreamToChannel fuzz target into the folder
// given: sub-block streams as the database builder writes them, the same
// without quality words, combined units of the old unit, and copies that are
// cut or whose channel table lies.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"
#include "tools/mpt/codec/BlockEncoder.h"
#include "tools/mpt/mptbuild/BlockLayout.h"

namespace {

// Builds one synthetic 64x64 sub-block, encodes it as a channel stream and as combined units, and
// saves each result and its damaged copies as one seed. Every seed is a form byte followed by the
// stream, the layout the fuzz target splits again: bits 0-1 pick the unit, bit 2 turns on float
// heights.
void Write(const std::string& folder, const std::string& name, uint8_t form, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(form));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Smooth ramps, so the content is the same on every run: red grows by 4 per column, green by 4 per
// row, and heights run from 2000 to 2567 across a row.
struct tPlanes {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(64 * 64 * 3);
  std::vector<uint16_t> heights = std::vector<uint16_t>(64 * 64);
  std::vector<uint8_t> types = std::vector<uint8_t>(64 * 64);
  tPlanes() {
    for (int i = 0; i < 64 * 64; ++i) {
      rgb[size_t(i) * 3] = uint8_t(i % 64 * 4);
      rgb[size_t(i) * 3 + 1] = uint8_t(i / 64 * 4);
      rgb[size_t(i) * 3 + 2] = 90;
      heights[size_t(i)] = uint16_t(2000 + (i % 64) * 9);
      // 1024 pixels are 16 rows, so the types 0 to 3 form four bands, each one row of units high.
      types[size_t(i)] = uint8_t(i / 1024);
    }
  }
};

std::vector<uint8_t> Channels(const tPlanes& p, bool words) {
  mpt::CBlockEncoder colour(30), exact(100);
  std::vector<uint8_t> c, h, t;
  // Four bytes lead each channel, the first holding the quality its encoder was built with: 30 for
  // colour, 100 for heights and types.
  if (words)
    for (int i = 0; i < 4; ++i) {
      c.push_back(i == 0 ? 30 : 0);
      h.push_back(i == 0 ? 100 : 0);
      t.push_back(i == 0 ? 100 : 0);
    }
  for (int u = 0; u < 16; ++u) {
    // Top left pixel of 16x16 unit u, row by row: u = 6 gives 1 * 1024 + 2 * 16 = 1056, which is
    // row 16, column 32.
    const int at = (u >> 2) * 16 * 64 + (u & 3) * 16;
    colour.EncodeColorUnit(p.rgb.data() + at * 3, 64 * 3, c);
    exact.EncodeHeightUnit(p.heights.data() + at, 64, h);
    exact.EncodeTypeUnit(p.types.data() + at, 64, t);
  }
  return mpt::MakeChannelStream(c, h, t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const tPlanes p;
  const std::vector<uint8_t> stream = Channels(p, true);
  Write(folder, "stream", 0, stream);
  Write(folder, "stream-float-heights", 4, stream);
  Write(folder, "stream-without-quality-words", 1, Channels(p, false));
  Write(folder, "stream-cut", 0, std::vector<uint8_t>(stream.begin(), stream.end() - 40));
  std::vector<uint8_t> lie = stream;
  // The table word at byte 4 keeps its tag in the top byte and takes the largest 24-bit value.
  RecordPutU32(lie.data() + 4, uint32_t('H') << 24 | 0xFFFFFF);
  Write(folder, "h-offset-past-the-end", 0, lie);
  // Starts from the intact stream again, so that each seed carries a single lie.
  lie = stream;
  RecordPutU32(lie.data() + 4, ((RecordGetU32(lie.data() + 4) & 0xFFFFFF) - 7) | uint32_t('H') << 24);
  Write(folder, "colour-channel-short", 0, lie);
  Write(folder, "table-only", 0, std::vector<uint8_t>(stream.begin(), stream.begin() + 16));

  mpt::CBlockEncoder enc(75);
  std::vector<uint8_t> combined;
  for (int u = 0; u < 16; ++u) {
    const int at = (u >> 2) * 16 * 64 + (u & 3) * 16;
    enc.EncodeCombinedUnit(p.rgb.data() + at * 3, 64 * 3, p.heights.data() + at, 64, p.types.data() + at, 64, combined);
  }
  Write(folder, "combined-units", 2, combined);
  // Form 6 is the old unit (2) plus float heights (4).
  Write(folder, "combined-units-float-cut", 6, std::vector<uint8_t>(combined.begin(), combined.end() - 3));
  return 0;
}
