// Writes the seed corpus of the block-record fuzz target into the folder
// given: blocks as the database builder writes them (a root with side links,
// a block of a finer level, one with an empty sub-block), old-format records,
// and copies whose lengths and offsets lie.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"
#include "tools/mpt/codec/BlockEncoder.h"
#include "tools/mpt/mptbuild/BlockLayout.h"

namespace {

void Write(const std::string& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(mode));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small sub-block stream: one flat colour, heights and types.
std::vector<uint8_t> Stream(uint8_t grey) {
  mpt::CBlockEncoder colour(50), exact(100);
  std::vector<uint8_t> rgb(64 * 64 * 3, grey), types(64 * 64, 0), c, h, t;
  std::vector<uint16_t> heights(64 * 64, 500);
  for (int i = 0; i < 4; ++i) {
    c.push_back(i == 0 ? 50 : 0);
    h.push_back(i == 0 ? 100 : 0);
    t.push_back(i == 0 ? 100 : 0);
  }
  for (int u = 0; u < 16; ++u) {
    const int at = (u >> 2) * 16 * 64 + (u & 3) * 16;
    colour.EncodeColorUnit(rgb.data() + at * 3, 64 * 3, c);
    exact.EncodeHeightUnit(heights.data() + at, 64, h);
    exact.EncodeTypeUnit(types.data() + at, 64, t);
  }
  return mpt::MakeChannelStream(c, h, t);
}

std::vector<uint8_t> OldBlock(int dataLength) {
  std::vector<uint8_t> out(DISKDATA_SIZE + size_t(dataLength), 0x5A);
  DISKDATA d{};
  for (int i = 0; i < 8; ++i) d.SidePos[i] = i % 2 ? -1 : 1000 * i;
  for (int i = 0; i < 4; ++i) d.SonPos[i] = 70000 + i;
  for (int i = 0; i < 16; ++i) d.SubOffset[i] = dataLength * i / 16;
  d.nDataLength = dataLength;
  WriteDiskData(d, out.data());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  mpt::tBlockParts root;
  root.level0 = true;
  root.sons[0] = tSon{5000, 3000, 0};
  root.sides[4] = tSon{90000, -1, 0};
  for (int s = 0; s < 16; ++s)
    if (s != 9) root.sub[s] = Stream(uint8_t(16 * s));
  const std::vector<uint8_t> rootBytes = mpt::AssembleBlock(root);
  Write(folder, "root-with-empty-sub-block", 0, rootBytes);

  mpt::tBlockParts son;
  for (int s = 0; s < 16; s += 5) son.sub[s] = Stream(200);
  const std::vector<uint8_t> sonBytes = mpt::AssembleBlock(son);
  Write(folder, "level1-block", 0, sonBytes);

  std::vector<uint8_t> lie = sonBytes;
  RecordPutI32(lie.data() + 68, int32_t(lie.size()));  // length one BIGBOX too long
  Write(folder, "length-past-the-bytes", 0, lie);
  lie = sonBytes;
  RecordPutI32(lie.data() + BIGBOX_SIZE + 4, 1 << 28);  // tag-3 payload length
  Write(folder, "payload-past-the-side-data", 0, lie);
  lie = sonBytes;
  RecordPutI32(lie.data() + BIGBOX_SIZE + 8 + 4 * 7, 3);  // a sub-block inside the side data
  Write(folder, "offset-into-the-side-data", 0, lie);
  mpt::tLayoutFaults reversed;
  reversed.reverseSubBlocks = true;
  Write(folder, "sub-blocks-reversed", 0, mpt::AssembleBlock(son, reversed));

  Write(folder, "old-level0", 1 | (0 << 1), OldBlock(320));
  Write(folder, "old-level2", 1 | (2 << 1), OldBlock(640));
  Write(folder, "old-level0-without-data", 1, OldBlock(0));
  std::vector<uint8_t> oldLie = OldBlock(320);
  RecordPutI32(oldLie.data() + 176, 321);
  Write(folder, "old-data-length-past-the-bytes", 1 | (2 << 1), oldLie);
  oldLie = OldBlock(320);
  RecordPutI32(oldLie.data() + 112 + 4 * 15, 9999);
  Write(folder, "old-offset-past-the-data", 1 | (1 << 1), oldLie);
  return 0;
}
