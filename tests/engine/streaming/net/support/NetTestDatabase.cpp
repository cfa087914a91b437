/*
 * Builds three blocks in memory, links them, writes them through CMptWriter and returns the same
 * blocks, so a test can compare what it reads with what was written. The sons go out before the
 * root, whose box stores their positions, and the header goes last because it stores the root's
 * position and size.
 */
#include "tests/engine/streaming/net/support/NetTestDatabase.h"

#include <stdexcept>

#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "tests/support/mpt/TestHeader.h"
#include "tools/mpt/container/MptWriter.h"

namespace nettest {

const GUID kTestMapHandle = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

namespace {

std::string Le32(uint32_t v) {
  unsigned char b[4];
  RecordPutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

TestBlock MakeBlock(int index, bool level0) {
  TestBlock block;
  for (int i = 0; i < 16; ++i) {
    // Lengths differ by sub-block and by block, so a mix-up shows: sub-block 2 of block 1 has 100
    // + 26 + 1 = 127 bytes, counting up from 18 * 7 = 126.
    std::string sub(size_t(100 + 13 * i + index), '\0');
    for (size_t j = 0; j < sub.size(); ++j) sub[j] = char((index * 16 + i) * 7 + int(j));
    block.subs.push_back(sub);
  }
  std::string side;
  if (level0) {
    side += Le32(BLOCKADD_SIDE_BLOCKS) + Le32(128);
    for (int i = 0; i < 8; ++i) side += Le32(0xFFFFFFFFu) + Le32(0xFFFFFFFFu) + Le32(0xFFFFFFFFu) + Le32(0);
  }
  // The 72 bytes are the table appended next: tag and length (8), then 16 offsets of 4. For the
  // root this gives 136 + 72 = 208, so sub-block 0 starts 208 bytes after the box and sub-block 1
  // at 308.
  const uint32_t sideLength = uint32_t(side.size()) + 72;
  side += Le32(BLOCKADD_SUB_OFFSETS) + Le32(64);
  uint32_t offset = sideLength;
  for (int i = 0; i < 16; ++i) {
    side += Le32(offset);
    offset += uint32_t(block.subs[i].size());
  }
  block.side = side;
  // Every son starts as absent; WriteTestDatabase later fills the root's first two.
  for (int s = 0; s < 4; ++s) block.box.Sons[s] = tSon{SON_POS_NONE, -1, 0};
  block.box.nSideLength = int32_t(side.size());
  // By now offset is the end of the last sub-block, 208 + 3160 = 3368 for the root; the 96 box
  // bytes are not included.
  block.box.nLength = int32_t(offset);
  block.box.nValue = 0x5A5A0000 + index;
  block.box.nCount = 16;
  return block;
}

std::string BlockBytes(const TestBlock& block) {
  unsigned char wire[96];
  WriteBigBox(block.box, wire);
  std::string bytes(reinterpret_cast<char*>(wire), 96);
  bytes += block.side;
  for (const std::string& sub : block.subs) bytes += sub;
  return bytes;
}

}  // namespace

void FillTestHeader(CXMLTree& tree, long long entryPos, int entrySize) {
  CXMLNode* root = tree.m_pRoot;
  orvtest::FillGlobeHeader(root, 2, 1000.0, 1);
  root->SetKey("Header\\Map0\\Id", 0);
  root->SetKey("Header\\Map0\\MapName", "sample");
  root->SetKey("Header\\Map0\\MapHandle", kTestMapHandle);
  root->SetKey("Header\\Map0\\Channels", "C0H0");
  root->SetKey("Header\\Map0\\EntryBlockOffset", entryPos);
  root->SetKey("Header\\Map0\\EntryBlockSize", entrySize);
  root->SetKey("Header\\Map0\\MaxBlockSize", 409600);
  root->SetKey("Header\\Map0\\UnitIO\\CLSID", GuidIOUnitLocal);
  root->SetKey("Header\\Map0\\UnitIO\\SourceName", "local");
  root->SetKey("Header\\Map0\\UnitData\\CLSID", GuidMmxJpegUnit);
  orvtest::FillPrivateNote(root, "not for the clients");
}

TestDatabase WriteTestDatabase(const std::string& dir, const std::string& name) {
  TestDatabase db;
  db.path = dir + "/" + name;
  db.blocks.push_back(MakeBlock(0, true));
  db.blocks.push_back(MakeBlock(1, false));
  db.blocks.push_back(MakeBlock(2, false));

  CMptWriter writer;
  if (writer.Create(db.path.c_str()) != 0) throw std::runtime_error("cannot create " + db.path);
  for (int b = 1; b <= 2; ++b) {
    db.blocks[b].pos = writer.AppendBlock(BlockBytes(db.blocks[b]).data(), db.blocks[b].Size());
    // Must happen before the root is serialised below, or its stored box would still say that it
    // has no sons.
    db.blocks[0].box.Sons[b - 1] = tSon{db.blocks[b].pos, db.blocks[b].Size(), 0};
  }
  db.blocks[0].pos = writer.AppendBlock(BlockBytes(db.blocks[0]).data(), db.blocks[0].Size());
  CXMLTree header("MPTHeader");
  FillTestHeader(header, db.blocks[0].pos, db.blocks[0].Size());
  if (writer.Finish(header, true) != 0) throw std::runtime_error("cannot finish " + db.path);
  return db;
}

}  // namespace nettest
