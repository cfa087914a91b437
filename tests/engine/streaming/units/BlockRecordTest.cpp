// Block records and side data: the records read and written field by field,
// the side-data reader against honest and lying side data, and the
// conversion of old-format records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/streaming/mpt/BlockAddData.h"

namespace {

// Builds one side-data record: a 4-byte tag, a 4-byte payload length in bytes, then the words. The
// length leaves out the 8-byte header, so 16 words store 64 and take 72 bytes.
std::vector<unsigned char> SideRecord(int32_t tag, const std::vector<int32_t>& words) {
  std::vector<unsigned char> out(8 + 4 * words.size());
  RecordPutI32(out.data(), tag);
  RecordPutI32(out.data() + 4, int32_t(4 * words.size()));
  for (size_t i = 0; i < words.size(); ++i) RecordPutI32(out.data() + 8 + 4 * i, words[i]);
  return out;
}

// The first vector is taken by value, so a caller can pass its own side data and assign the result
// back to it.
std::vector<unsigned char> Concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BlockRecord, RecordsAreReadAndWrittenAtTheirOffsets) {
  BIGBOX box{};
  // The eight bytes of the position all differ, so a swapped byte order or a wrong width shows in
  // the byte checks below.
  for (int k = 0; k < 4; ++k) box.Sons[k] = tSon{0x0102030405060708LL + k, 1000 + k, 20 + k};
  box.nSideLength = 72;
  box.nLength = 5072;
  box.nValue = 0x11223344;
  box.nCount = 16;
  unsigned char bytes[BIGBOX_SIZE];
  WriteBigBox(box, bytes);
  EXPECT_EQ(bytes[0], 0x08);  // little-endian position of son 0
  EXPECT_EQ(bytes[7], 0x01);
  // A son takes 16 bytes: an 8-byte position, then the size at 8 and the map id at 12. Four of
  // them put the box's own fields at 64.
  EXPECT_EQ(RecordGetI32(bytes + 16 + 8), 1001);  // son 1's size
  EXPECT_EQ(RecordGetI32(bytes + 64), 72);
  EXPECT_EQ(RecordGetI32(bytes + 68), 5072);
  EXPECT_EQ(RecordGetI32(bytes + 72), 0x11223344);
  EXPECT_EQ(RecordGetI32(bytes + 76), 16);
  BIGBOX back;
  ReadBigBox(bytes, &back);
  // Comparing the whole structs also covers the sons that the single checks above skip.
  EXPECT_EQ(std::memcmp(&back, &box, sizeof box), 0);

  DISKDATA d{};
  d.nValue = 7;
  for (int i = 0; i < 8; ++i) d.SidePos[i] = 100 + i;
  for (int i = 0; i < 4; ++i) d.SonPos[i] = 200 + i;
  for (int i = 0; i < 16; ++i) d.SubOffset[i] = 10 * i;
  d.nDataLength = 5000;
  unsigned char old[DISKDATA_SIZE];
  WriteDiskData(d, old);
  // The old layout: the value at 12, eight 8-byte side positions from 16, four 8-byte son
  // positions from 80 and sixteen 4-byte sub-block offsets from 112, which puts the data length at
  // 176.
  EXPECT_EQ(RecordGetI32(old + 12), 7);
  EXPECT_EQ(RecordGetI64(old + 16 + 8 * 7), 107);
  EXPECT_EQ(RecordGetI64(old + 80 + 8 * 3), 203);
  EXPECT_EQ(RecordGetI32(old + 112 + 4 * 15), 150);
  EXPECT_EQ(RecordGetI32(old + 176), 5000);
  DISKDATA d2;
  ReadDiskData(old, &d2);
  EXPECT_EQ(std::memcmp(&d2, &d, sizeof d), 0);

  unsigned char ones[16];
  WriteSon(NoSon(), ones);
  // A missing son has -1 in its position, size and map id, hence sixteen 0xFF bytes.
  for (unsigned char b : ones) EXPECT_EQ(b, 0xFF);
}

TEST(BlockRecord, IsTagThereWalksHonestSideData) {
  // A tag-3 record with an empty payload is skipped; the later one is found.
  std::vector<unsigned char> side = Concat(SideRecord(3, {}), SideRecord(1, std::vector<int32_t>(32, -1)));
  side = Concat(side, SideRecord(3, std::vector<int32_t>(16, 5)));
  // The result is the offset of the payload, not of the record: 8 bytes of empty tag 3, 136 of tag
  // 1 (8 + 32 * 4), then the 8-byte header of the second tag 3, so 152.
  EXPECT_EQ(CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side.data(), int(side.size())), 8 + 136 + 8);
  EXPECT_EQ(CBlockAddData::IsTagThere(BLOCKADD_SIDE_BLOCKS, side.data(), int(side.size())), 16);
  EXPECT_EQ(CBlockAddData::IsTagThere(tBlockAddData(2), side.data(), int(side.size())), -1);
  // Searched within a shorter length, the second tag 3 is not there.
  EXPECT_EQ(CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side.data(), 8 + 136), -1);
}

TEST(BlockRecord, IsTagThereRefusesLyingLengths) {
  struct Case {
    const char* what;
    std::vector<unsigned char> side;
    int length;
  };
  std::vector<unsigned char> longPayload = SideRecord(3, std::vector<int32_t>(16, 0));
  RecordPutI32(longPayload.data() + 4, 1 << 30);  // payload runs far past the data
  std::vector<unsigned char> negative = SideRecord(1, {1, 2});
  // With -8 the step to the next record, 8 + n, is 0. A walk that believed it would stay on this
  // record for good.
  RecordPutI32(negative.data() + 4, -8);
  std::vector<unsigned char> overflow = SideRecord(1, {});
  RecordPutI32(overflow.data() + 4, 0x7FFFFFF8);  // offset + 8 + n wraps a 32-bit int
  // The tag 3 behind the bad record is well formed, so -1 shows that the walk stops at the lie and
  // does not go on to find it.
  overflow = Concat(overflow, SideRecord(3, std::vector<int32_t>(16, 0)));
  const Case cases[] = {
      {"payload past the end", longPayload, int(longPayload.size())},
      {"negative payload length", Concat(negative, SideRecord(3, {1})), int(negative.size()) + 12},
      {"header cut short", SideRecord(3, {1}), 6},
      {"a skip that overflows", overflow, int(overflow.size())},
      {"null side data", {}, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, c.side.empty() ? nullptr : c.side.data(), c.length), -1)
        << c.what;
}

TEST(BlockRecord, GetBlockBoxSizeGivesOnlyRangesInsideTheBlock) {
  std::vector<int32_t> offsets(16);
  // Sub-block offsets count from the start of the block, side data included. The first is
  // therefore 72, and the last starts at 1572 and ends at the block length of 1672.
  for (int i = 0; i < 16; ++i) offsets[size_t(i)] = 72 + 100 * i;
  const std::vector<unsigned char> side = SideRecord(3, offsets);
  BIGBOX box{};
  box.nSideLength = 72;
  box.nCount = 16;
  box.nLength = 72 + 1600;
  struct Case {
    const char* what;
    int i;
    int count, length, sideLength;
    int32_t patchIndex, patchValue;  // -1: no patch
    int result, size, offset;
  };
  // A sub-block ends where the next one starts, and the last one ends at the block length. With
  // entry 5 patched to 300, sub-block 4 would run from 472 to 300, a size of -172, and is refused.
  // A block without sub-blocks is one piece of 1672 - 72 = 1600 bytes, reported with offset 0.
  const Case cases[] = {
      {"first sub-block", 0, 16, 1672, 72, -1, 0, 1, 100, 72},
      {"last sub-block ends at the length", 15, 16, 1672, 72, -1, 0, 1, 100, 1572},
      {"piece 16 is the side data", 16, 16, 1672, 72, -1, 0, 1, 72, 0},
      {"one piece without sub-blocks", 3, 0, 1672, 72, -1, 0, 1, 1600, 0},
      {"last sub-block with length 0", 15, 16, 0, 0, -1, 0, 0, 0, 0},
      {"offset before the side data ends", 0, 16, 1672, 72, 0, 10, 0, 0, 0},
      {"offsets running backwards", 4, 16, 1672, 72, 5, 300, 0, 0, 0},
      {"offset past the length", 15, 16, 1672, 72, 15, 5000, 0, 0, 0},
      {"sub-block count other than 0 or 16", 2, 7, 1672, 72, -1, 0, 0, 0, 0},
      {"index outside the block", 17, 16, 1672, 72, -1, 0, 0, 0, 0},
      {"side data longer than the block", 0, 16, 50, 72, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> s = side;
    // The 8 skips the record's tag and length words, so patchIndex counts offsets.
    if (c.patchIndex >= 0) RecordPutI32(s.data() + 8 + 4 * c.patchIndex, c.patchValue);
    BIGBOX b = box;
    b.nCount = c.count;
    b.nLength = c.length;
    b.nSideLength = c.sideLength;
    // Neither -7 is an expected value, so a refusal has to write 0 to both outputs and not just
    // return 0.
    int size = -7, offset = -7;
    EXPECT_EQ(CBlockAddData::GetBlockBoxSize(c.i, &b, s.data(), &size, &offset), c.result) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
  }
  // Count 16 without tag 3: nothing, size 0.
  const std::vector<unsigned char> onlyTag1 = SideRecord(1, std::vector<int32_t>(32, 0));
  BIGBOX b = box;
  b.nSideLength = int(onlyTag1.size());
  b.nLength = 500;
  int size = -1;
  // The offset output is optional: a null pointer is accepted here.
  EXPECT_EQ(CBlockAddData::GetBlockBoxSize(3, &b, onlyTag1.data(), &size, nullptr), 0);
  EXPECT_EQ(size, 0);
}

// The sixteen sub-blocks read at once agree with reading them one by one,
// on side data with honest, lying and missing offsets and boxes of every
// kind (a copy into the pool reads them at once).
TEST(BlockRecord, SubBlockSizesAtOnceAgreeWithOneByOne) {
  // The fixed seed repeats the same rounds with the same library, so the round number in a failure
  // message is enough to find the case again.
  std::mt19937 random(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int known = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<int32_t> offsets(16);
    // The first offset may lie before the end of the 72 bytes of side data, or even be negative,
    // so some rounds start with a sub-block that must be refused.
    int32_t at = pick(-20, 120);
    for (int32_t& o : offsets) {
      o = at;
      at += pick(0, 9) == 0 ? pick(-50, 50) : pick(0, 200);  // now and then backwards
    }
    std::vector<unsigned char> side = SideRecord(3, offsets);
    // One time in five a 136-byte tag 1 record comes first, so the offsets are found only by
    // stepping over it.
    if (pick(0, 4) == 0) side = Concat(SideRecord(1, std::vector<int32_t>(32, 0)), side);
    if (pick(0, 9) == 0) side = SideRecord(1, std::vector<int32_t>(32, 0));  // no offsets at all
    BIGBOX box{};
    const int kinds[] = {16, 16, 16, 0, 7};
    box.nCount = kinds[pick(0, 4)];
    box.nSideLength = pick(0, 9) == 0 ? pick(-5, 200) : int(side.size());
    // The readers trust the side data to be as long as the box says (their
    // callers check that first): the bytes behind the records are zeros.
    side.resize(std::max(side.size(), size_t(200)), 0);
    // After the loop, at is where the sixteenth sub-block would end. A length within 100 bytes of
    // it makes that sub-block sometimes fit and sometimes start past the end.
    box.nLength = pick(0, 9) == 0 ? pick(-5, 500) : at + pick(-100, 100);
    int sizes[16], starts[16];
    // Bit i of the result says whether sub-block i is known. Sizes and starts are compared for
    // refused sub-blocks too, so both ways must leave the same values there.
    const unsigned int all = CBlockAddData::GetSubBlockSizes(&box, side.data(), sizes, starts);
    for (int i = 0; i < 16; ++i) {
      int size = -7, offset = -7;
      const int one = CBlockAddData::GetBlockBoxSize(i, &box, side.data(), &size, &offset);
      ASSERT_EQ(((all >> i) & 1u) != 0, one != 0) << "round " << round << ", sub-block " << i;
      ASSERT_EQ(sizes[i], size) << "round " << round << ", sub-block " << i;
      ASSERT_EQ(starts[i], offset) << "round " << round << ", sub-block " << i;
      known += one;
    }
  }
  // Two readers that refused everything would agree as well; this count rules that out.
  EXPECT_GT(known, 3000) << "the rounds must also hold sub-blocks that are known";
}

TEST(BlockRecord, SideBlocksAndCheckBlock) {
  std::vector<int32_t> links;
  // The four words of a link are the low and high half of the 64-bit position, the size and the
  // map id. Eight links make a 128-byte payload.
  for (int i = 0; i < 8; ++i) links.insert(links.end(), {1000 + i, 0, -1, 0});
  // The side data is 136 + 72 = 208 bytes, and every offset is 208, which is also the block
  // length. All sub-blocks are empty but in range.
  const std::vector<unsigned char> side = Concat(SideRecord(1, links), SideRecord(3, std::vector<int32_t>(16, 208)));
  BIGBOX box{};
  box.nSideLength = int(side.size());
  box.nLength = box.nSideLength;
  box.nCount = 16;
  const unsigned char* link = CBlockAddData::GetSideBlock(7, &box, side.data());
  ASSERT_NE(link, nullptr);
  tSon son;
  ReadSon(link, &son);
  EXPECT_EQ(son.nPos, 1007);
  EXPECT_EQ(son.nSize, -1);
  EXPECT_EQ(son.nMapId, 0);
  EXPECT_EQ(CBlockAddData::GetSideBlock(8, &box, side.data()), nullptr);
  BIGBOX shortSide = box;
  shortSide.nSideLength = 100;  // the tag-1 payload no longer fits
  EXPECT_EQ(CBlockAddData::GetSideBlock(0, &shortSide, side.data()), nullptr);

  // The second argument is the number of bytes present. The refusals further down pass 1 << 20, so
  // the bad field is the cause and not a lack of bytes.
  EXPECT_EQ(CBlockAddData::CheckBlock(&box, box.nLength), 1);
  EXPECT_EQ(CBlockAddData::CheckBlock(&box, box.nLength - 1), 0);  // fewer bytes than the length
  BIGBOX bad = box;
  bad.nSideLength = -4;
  EXPECT_EQ(CBlockAddData::CheckBlock(&bad, 1 << 20), 0);
  bad = box;
  bad.nCount = 3;
  EXPECT_EQ(CBlockAddData::CheckBlock(&bad, 1 << 20), 0);
}

// A read thread's buffer with a DISKDATA at offset 32 and its data behind it.
struct tOldBlock {
  std::vector<unsigned char> buffer;
  tReadThreadData r;
  tOldBlock(int level, int dataLength, int mapId) : buffer(size_t(32 + DISKDATA_SIZE + dataLength), 0xCD) {
    DISKDATA d{};
    d.nValue = 0x55;
    for (int i = 0; i < 8; ++i) d.SidePos[i] = 9000 + i;
    // Son 2 is missing, to check that -1 comes through the conversion as -1.
    for (int i = 0; i < 4; ++i) d.SonPos[i] = i == 2 ? -1 : 5000 + i;
    // Old offsets count from the start of the data, not of the block: with 5000 bytes, sub-block 3
    // starts at 5000 * 3 / 16 = 937. The conversion has to add the side-data length to each.
    for (int i = 0; i < 16; ++i) d.SubOffset[i] = dataLength * i / 16;
    d.nDataLength = dataLength;
    WriteDiskData(d, buffer.data() + 32);
    r.pData = buffer.data();
    r.nLevel = level;
    r.Son.nMapId = mapId;
  }
  int Convert() { return ConvertToBigBox(&r, int64_t(buffer.size())); }
};

TEST(BlockRecord, ConvertToBigBoxBuildsTheSideData) {
  struct Case {
    int level, dataLength;
    int side;   // expected side-data length
    int count;  // expected sub-block count
  };
  // Level 0 gets the 136-byte record of side links, and a block with data gets the 72-byte record
  // of offsets. Both together make 208; a higher level without data gets no side data.
  const Case cases[] = {{2, 5000, 72, 16}, {0, 5000, 208, 16}, {0, 0, 136, 0}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    tOldBlock b(c.level, c.dataLength, 4);
    ASSERT_EQ(b.Convert(), 0) << c.level << "/" << c.dataLength;
    const BIGBOX& box = b.r.Box;
    EXPECT_EQ(box.nSideLength, c.side);
    EXPECT_EQ(box.nCount, c.count);
    EXPECT_EQ(box.nLength, c.dataLength + c.side);
    EXPECT_EQ(box.nValue, 0x55);
    EXPECT_EQ(box.Sons[0].nPos, 5000);
    EXPECT_EQ(box.Sons[2].nPos, -1);
    // The old record holds positions only, so the size of a son is unknown and becomes -1.
    EXPECT_EQ(box.Sons[1].nSize, -1);
    EXPECT_EQ(box.Sons[3].nMapId, 4);
    // The side data ends where the block data begins.
    EXPECT_EQ(b.r.nReadPos, 32 + DISKDATA_SIZE - c.side);
    const unsigned char* side = b.buffer.data() + b.r.nReadPos;
    if (c.level == 0) {
      ASSERT_EQ(CBlockAddData::IsTagThere(BLOCKADD_SIDE_BLOCKS, side, box.nSideLength), 8);
      tSon link;
      ReadSon(CBlockAddData::GetSideBlock(5, &box, side), &link);
      EXPECT_EQ(link.nPos, 9005);
      EXPECT_EQ(link.nSize, -1);
      // Links to side blocks carry map id 0, although the sons took id 4 from the read request.
      EXPECT_EQ(link.nMapId, 0);
    }
    if (c.dataLength != 0) {
      for (int i = 0; i < 16; ++i) {
        int size = 0, offset = 0;
        ASSERT_EQ(CBlockAddData::GetBlockBoxSize(i, &box, side, &size, &offset), 1);
        EXPECT_EQ(offset, c.dataLength * i / 16 + c.side) << i;  // the DISKDATA offset plus the side data
      }
    }
  }
}

TEST(BlockRecord, ConvertToBigBoxRefusesRecordsThatLie) {
  {
    tOldBlock b(1, 400, 0);
    RecordPutI32(b.buffer.data() + 32 + 176, 401);  // one byte more than present
    const BIGBOX before = b.r.Box;
    EXPECT_EQ(b.Convert(), -1);
    // A refused conversion leaves the box and the read position as they were.
    EXPECT_EQ(std::memcmp(&before, &b.r.Box, sizeof before), 0);
    EXPECT_EQ(b.r.nReadPos, 0);
  }
  {
    tOldBlock b(1, 400, 0);
    RecordPutI32(b.buffer.data() + 32 + 112 + 4 * 9, 4000);  // a sub-block beyond the data
    EXPECT_EQ(b.Convert(), -1);
  }
  {
    tOldBlock b(1, 400, 0);
    RecordPutI32(b.buffer.data() + 32 + 176, -5);
    EXPECT_EQ(b.Convert(), -1);
  }
  {
    tOldBlock b(0, 0, 0);
    EXPECT_EQ(ConvertToBigBox(&b.r, 32 + 100), -1);  // the record itself is cut
  }
}

TEST(BlockRecord, ConversionsBetweenTheRecords) {
  DISKDATA d{};
  for (int i = 0; i < 4; ++i) d.SonPos[i] = 70 + i;
  d.nDataLength = 321;
  d.nValue = 9;
  BIGBOX box;
  // The 0x77 filler makes a field that the conversion forgets to write differ from the expected
  // zeros.
  std::memset(&box, 0x77, sizeof box);
  Diskdata2Bigbox(d, box, 44, 3);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(box.Sons[k].nPos, 70 + k);
    EXPECT_EQ(box.Sons[k].nSize, 44);
    EXPECT_EQ(box.Sons[k].nMapId, 3);
  }
  EXPECT_EQ(box.nLength, 321);
  EXPECT_EQ(box.nValue, 9);
  EXPECT_EQ(box.nCount, 0);
  EXPECT_EQ(box.nSideLength, 0);
  DISKDATA back;
  std::memset(&back, 0x77, sizeof back);
  Bigbox2Diskdata(box, back);
  EXPECT_EQ(back.SonPos[3], 73);
  EXPECT_EQ(back.nDataLength, 321);
  EXPECT_EQ(back.nValue, 9);
  // A BIGBOX has no place for side positions or sub-block offsets, so the way back sets them to 0.
  EXPECT_EQ(back.SubOffset[5], 0);
  EXPECT_EQ(back.SidePos[0], 0);
}

}  // namespace
