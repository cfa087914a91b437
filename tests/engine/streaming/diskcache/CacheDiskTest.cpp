// The block disk cache: files and their names, blocks surviving a close and
// reopen, resets on a crash or a damaged index, databases sharing the files,
// slot counts changing, and writes and reads that fail.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "tests/engine/streaming/diskcache/DiskCacheFixture.h"

using namespace dctest;

namespace {

// Drives the disk cache through whole life cycles: blocks are put into the memory pool, copied to
// the cache files, the cache is closed, dropped or damaged, and a new cache on the same files is
// asked for them again. The memory pool is emptied before most of these reads, because blocks it
// still holds are not copied and would hide what the disk returns. Sub-blocks are named by 16-bit
// masks, both when written and in the result of a read. The last part edits the closed index file
// field by field and checks whether the next opening keeps or resets the cache.
TEST_F(DiskCacheTest, FileNamesWhileOpenAndAfterClose) {
  EXPECT_EQ(IndexPath(), m_dir.file("MPTDiskCache.pol"));
  EXPECT_EQ(OpenPath(), m_dir.file("MPTDiskCache.da~"));
  auto cache = Open(10);
  EXPECT_TRUE(cache->IsOpen());
  EXPECT_TRUE(Exists(OpenPath()));
  EXPECT_FALSE(Exists(m_path));
  // The data file has its full size from the start, 25,600 bytes for each slot, before any block
  // is written.
  EXPECT_EQ(FileSize(OpenPath()), 10LL * 25600);
  Close(cache);
  EXPECT_TRUE(Exists(m_path));
  EXPECT_TRUE(Exists(IndexPath()));
  EXPECT_FALSE(Exists(OpenPath()));
  // The index is an 8-byte header (signature, then slot count) and one 296-byte record for each
  // slot, used or not: 2,968 bytes for 10 slots.
  EXPECT_EQ(FileSize(IndexPath()), 8 + 10 * 296);
  const std::string index = orvtest::ReadFile(IndexPath());
  // The explicit length 4 keeps the zero byte that ends the signature; without it the string would
  // stop after three characters.
  EXPECT_EQ(index.substr(0, 4), std::string("015\0", 4));
}

TEST_F(DiskCacheTest, SubBlocksComeBackByteIdenticalAfterReopen) {
  FillMemory(0, 0, 0);
  FillMemory(5, 3, 4);
  FillMemory(6, 3, 4, 0x0F0F, /*sizeBoost=*/2500);  // needs two cache slots
  auto cache = Open(16);
  WriteToCache(*cache, 0, 0, 0);
  WriteToCache(*cache, 5, 3, 4);
  WriteToCache(*cache, 6, 3, 4, 0x0F0F);
  Close(cache);

  ResetMemory();
  cache = Open(16);
  EXPECT_EQ(cache->GetStoredSlotCount(), 16);
  EXPECT_EQ(cache->ReadFromDiskCache(0, 0, 0, 0, 0), 0xFFFF);
  // The fourth argument makes no difference here: with 0 or 0xFFFF, all stored sub-blocks come
  // back.
  EXPECT_EQ(cache->ReadFromDiskCache(5, 3, 4, 0xFFFF, 0), 0xFFFF);
  EXPECT_EQ(cache->ReadFromDiskCache(6, 3, 4, 0, 0), 0x0F0F);
  ExpectInMemory(0, 0, 0);
  ExpectInMemory(5, 3, 4);
  ExpectInMemory(6, 3, 4, 0x0F0F, 2500);
  // What memory holds already is not copied again.
  EXPECT_EQ(cache->ReadFromDiskCache(5, 3, 4, 0, 0), 0);
  // A block that was never stored also gives 0, so the result alone does not tell "already in
  // memory" from "not on disk".
  EXPECT_EQ(cache->ReadFromDiskCache(7, 3, 4, 0, 0), 0);
}

TEST_F(DiskCacheTest, ACacheLeftOpenByACrashStartsAfresh) {
  FillMemory(2, 2, 3);
  auto cache = Open(8);
  WriteToCache(*cache, 2, 2, 3);
  cache->Destroy();  // no clean close: the "~" file stays
  cache.reset();
  EXPECT_TRUE(Exists(OpenPath()));

  ResetMemory();
  cache = Open(8);
  EXPECT_EQ(cache->ReadFromDiskCache(2, 2, 3, 0, 0), 0);
  // The entry itself is gone as well, so the 0 above does not come from a failed read of a block
  // still listed.
  EXPECT_EQ(cache->GetBlockIndex(2, 2, 3, 0), -1);
}

TEST_F(DiskCacheTest, AStrayOpenFileBesideAClosedCacheResetsIt) {
  FillMemory(2, 2, 3);
  auto cache = Open(8);
  WriteToCache(*cache, 2, 2, 3);
  Close(cache);
  ASSERT_TRUE(orvtest::WriteFile(OpenPath(), "left over"));

  ResetMemory();
  // The closed data file and its index are intact here; the mere presence of the "~" file is
  // enough to drop them.
  cache = Open(8);
  EXPECT_EQ(cache->ReadFromDiskCache(2, 2, 3, 0, 0), 0);
}

TEST_F(DiskCacheTest, DatabasesSharingTheFilesNeverSeeEachOther) {
  FillMemory(4, 4, 5);
  auto cache = Open(8);
  WriteToCache(*cache, 4, 4, 5);
  Close(cache);

  // Another database (identifier B) on the same files.
  m_manager.SetIdentifier(0xB2);
  ResetMemory();
  // The identifier given to the cache must match the one set in the manager, so both are switched
  // together.
  cache = Open(8, 0xB2);
  EXPECT_EQ(cache->ReadFromDiskCache(4, 4, 5, 0, 0), 0);
  EXPECT_EQ(cache->GetBlockIndex(4, 4, 5, 0), -1);
  // A different mask and size make a mix-up visible: if A's block were returned for B, both the
  // mask and the bytes would differ.
  FillMemory(4, 4, 5, 0x00FF, /*sizeBoost=*/1);  // other bytes, same block
  WriteToCache(*cache, 4, 4, 5, 0x00FF);
  Close(cache);

  // Both sets are in the files; each database sees only its own.
  ResetMemory();
  cache = Open(8, 0xB2);
  EXPECT_EQ(cache->ReadFromDiskCache(4, 4, 5, 0, 0), 0x00FF);
  ExpectInMemory(4, 4, 5, 0x00FF, 1);
  Close(cache);

  m_manager.SetIdentifier(0xA1);
  ResetMemory();
  cache = Open(8);
  // A's block has survived B's writes to the same block position, so the identifier is part of
  // what tells entries apart.
  EXPECT_EQ(cache->ReadFromDiskCache(4, 4, 5, 0, 0), 0xFFFF);
  ExpectInMemory(4, 4, 5);
  EXPECT_EQ(CacheDisk::GuidConditionTest(cache.get(), 0, -1), 0);
}

TEST_F(DiskCacheTest, ReopeningWithAnotherSlotCountKeepsTheLowerEntries) {
  // One block per cache slot: slots 0 to 5 in order.
  ResetMemory(26000);
  for (int b = 0; b < 6; ++b) FillMemory(b, 0, 6, 0x0001, /*sizeBoost=*/24000);
  auto cache = Open(10);
  for (int b = 0; b < 6; ++b) WriteToCache(*cache, b, 0, 6, 0x0001);
  // The checks below rely on block b sitting in slot b, hence the ASSERT.
  for (int b = 0; b < 6; ++b) ASSERT_EQ(cache->GetBlockIndex(b, 0, 6, 0), b);
  Close(cache);

  ResetMemory(26000);
  cache = Open(4);
  // The stored count is the one found in the index at opening, not the one asked for: 10 here,
  // although the cache now has 4 slots.
  EXPECT_EQ(cache->GetStoredSlotCount(), 10);
  EXPECT_EQ(FileSize(OpenPath()), 4LL * 25600);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(cache->ReadFromDiskCache(b, 0, 6, 0, 0), 1) << b;
  // Blocks 4 and 5 sat in slots the smaller file no longer has.
  for (int b = 4; b < 6; ++b) EXPECT_EQ(cache->ReadFromDiskCache(b, 0, 6, 0, 0), 0) << b;
  ExpectInMemory(3, 0, 6, 0x0001, 24000);
  Close(cache);

  ResetMemory(26000);
  cache = Open(12);
  // Closing rewrote the index for 4 slots, so growing to 12 starts from 4 and does not bring the
  // dropped entries back.
  EXPECT_EQ(cache->GetStoredSlotCount(), 4);
  EXPECT_EQ(FileSize(OpenPath()), 12LL * 25600);
  EXPECT_EQ(cache->ReadFromDiskCache(2, 0, 6, 0, 0), 1);
  ExpectInMemory(2, 0, 6, 0x0001, 24000);
}

TEST_F(DiskCacheTest, ANullIdentifierNeverWrites) {
  CacheDisk refused;
  // A null identifier pointer makes Init fail outright, while an identifier of 0, tried next,
  // opens but stores nothing.
  EXPECT_EQ(refused.Init(m_path.c_str(), 4, 32, nullptr, &m_manager), 0);
  EXPECT_FALSE(refused.IsOpen());

  FillMemory(1, 1, 2);
  m_manager.SetIdentifier(0);
  auto cache = Open(4);
  WriteToCache(*cache, 1, 1, 2);
  EXPECT_EQ(cache->GetBlockIndex(1, 1, 2, 0), -1);
  EXPECT_EQ(cache->ReadFromDiskCache(1, 1, 2, 0, 0), 0);
  // Maps above 100 or unknown are ignored as well.
  m_manager.SetIdentifier(0xA1);
  // The identifier is valid again, so only the map argument can cause the two writes below to be
  // ignored.
  const int slot = m_memory.GetBlockIndexBox(1, 1, 2, 0, 0);
  cache->WriteToDiskCache(slot, 0, 101);
  cache->WriteToDiskCache(slot, 0, 1);
  EXPECT_EQ(cache->GetBlockIndex(1, 1, 2, 0), -1);
  EXPECT_EQ(cache->ReadFromDiskCache(1, 1, 2, 0, 101), 0);
}

TEST_F(DiskCacheTest, SideDataAndSubBlockMustFitOneSlot) {
  auto cache = Open(4);
  const std::vector<unsigned char> side(25000, 7);
  const std::vector<unsigned char> data(700, 9);
  BIGBOX box = pooltest::Box(25000);
  // 25,000 + 700 > 25,600: nothing written, nothing recorded.
  EXPECT_EQ(cache->WriteSubBlock(1, 2, 3, box, side.data(), 25000, 0, data.data(), 700, 0), 0);
  // No slot is taken for the side data alone, although 25,000 bytes would have fitted: the size
  // check comes before anything is stored.
  EXPECT_EQ(cache->GetBlockIndex(1, 2, 3, 0), -1);
  // 25,000 + 600 fills the slot exactly.
  EXPECT_EQ(cache->WriteSubBlock(1, 2, 3, box, side.data(), 25000, 0, data.data(), 600, 0), 1);
  EXPECT_GE(cache->GetBlockIndexBox(1, 2, 3, 0, 0), 0);
  // A record that disagrees with the side data given is refused.
  box.nSideLength = 10;
  EXPECT_EQ(cache->WriteSubBlock(1, 2, 3, box, side.data(), 25000, 1, data.data(), 1, 0), 0);
  // The same sub-block again is written again, into a slot with room: the
  // full one has none, so a second slot of the block takes it.
  box.nSideLength = 25000;
  const int first = cache->GetBlockIndexBox(1, 2, 3, 0, 0);
  EXPECT_EQ(cache->WriteSubBlock(1, 2, 3, box, side.data(), 25000, 0, data.data(), 600, 0), 1);
  EXPECT_GE(cache->GetBlockIndexBox(1, 2, 3, 0, 0), 0);
  // The first slot stays full and unchanged; the repeated sub-block went elsewhere, together with
  // its own copy of the side data.
  EXPECT_EQ(cache->Cluster(first).nUsed.load(), 25600);
}

TEST_F(DiskCacheTest, AFailedWriteIsNotRecorded) {
  FillMemory(3, 3, 3, 0x0003);
  auto cache = Open(4);
  // Writes beyond byte 100 of the data file fail from now on: the 72 bytes of
  // side data fit, the sub-block does not.
  ::signal(SIGXFSZ, SIG_IGN);
  // Past the limit the system sends SIGXFSZ, which ends the process by default; with the signal
  // ignored, the write returns an error that the cache can handle.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again afterwards. It counts by file
  // offset, so it also stops writes inside a file that is already longer.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteToCache(*cache, 3, 3, 3, 0x0003);
  const int slot = cache->GetBlockIndex(3, 3, 3, 0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(cache->GetBlockIndexBox(3, 3, 3, 0, 0), -1);
  EXPECT_EQ(cache->GetBlockIndexBox(3, 3, 3, 1, 0), -1);
  ASSERT_GE(slot, 0);  // the slot with its side data stays, without the sub-blocks
  // Only the side data counts as used; the bytes of the failed sub-blocks were not added.
  EXPECT_EQ(cache->Cluster(slot).nUsed.load(), kSide);

  // A new slot whose side data cannot be written is not taken at all.
  FillMemory(9, 9, 3, 0x0001);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteToCache(*cache, 9, 9, 3, 0x0001);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(cache->GetBlockIndex(9, 9, 3, 0), -1);
  ResetMemory();
  // The slot is still listed, but without sub-blocks there is nothing to copy.
  EXPECT_EQ(cache->ReadFromDiskCache(3, 3, 3, 0, 0), 0);
}

TEST_F(DiskCacheTest, AFailedReadIsNotRecorded) {
  FillMemory(3, 3, 3);
  auto cache = Open(4);
  WriteToCache(*cache, 3, 3, 3);
  ASSERT_GE(cache->GetBlockIndexBox(3, 3, 3, 5, 0), 0);
  ASSERT_EQ(::truncate(OpenPath().c_str(), 0), 0);  // the data is gone under the cache
  ResetMemory();
  EXPECT_EQ(cache->ReadFromDiskCache(3, 3, 3, 0, 0), 0);
  // Memory must not list a sub-block whose bytes never arrived, or later lookups would find it and
  // use wrong data.
  EXPECT_EQ(m_memory.GetBlockIndexBox(3, 3, 3, 5, 0), -1);
  unsigned char byte;
  // Offset 0 is inside the slot, so this read fails only because the file is empty. The next one
  // starts at the first byte past the slot, and the write after it names slot 4 where the slots
  // are 0 to 3.
  EXPECT_EQ(cache->ReadData(0, 0, &byte, 1), 0);
  EXPECT_EQ(cache->ReadData(0, 25600, &byte, 1), 0);  // never outside the slot
  EXPECT_EQ(cache->WriteData(4, 0, &byte, 1), 0);
}

TEST_F(DiskCacheTest, ADataFileShorterThanTheIndexPromisesResetsTheCache) {
  FillMemory(3, 3, 3);
  auto cache = Open(4);
  WriteToCache(*cache, 3, 3, 3);
  Close(cache);
  // The index is left whole, so only the length of the data file can reveal the loss.
  ASSERT_EQ(::truncate(m_path.c_str(), 1000), 0);
  ResetMemory();
  cache = Open(4);
  EXPECT_EQ(cache->GetBlockIndex(3, 3, 3, 0), -1);
  EXPECT_EQ(FileSize(OpenPath()), 4LL * 25600);
}

TEST_F(DiskCacheTest, TheRootBlockMayBeRecycledOnDisk) {
  // With two slots the first two writes fill the cache, and the third has to push out the oldest
  // block.
  auto cache = Open(2);
  const std::vector<unsigned char> side(kSide, 1);
  const std::vector<unsigned char> data(10, 2);
  const BIGBOX box = pooltest::Box(kSide);
  ASSERT_EQ(cache->WriteSubBlock(0, 0, 0, box, side.data(), kSide, 0, data.data(), 10, 0), 1);
  ASSERT_EQ(cache->WriteSubBlock(1, 0, 0, box, side.data(), kSide, 0, data.data(), 10, 0), 1);
  EXPECT_EQ(cache->IsThereSon(0), 0);
  ASSERT_EQ(cache->WriteSubBlock(2, 0, 0, box, side.data(), kSide, 0, data.data(), 10, 0), 1);
  EXPECT_EQ(cache->GetBlockIndex(0, 0, 0, 0), -1);  // the oldest root went
}

TEST_F(DiskCacheTest, TryFillCopiesTheRootAndTheBlocksAroundAPosition) {
  // Three levels make level 2 the finest, where the second block is placed.
  m_manager.levels = 3;
  FillMemory(0, 0, 0);
  FillMemory(2, 1, 2, 0x0001);  // at the finest level, around (600, 300)
  auto cache = Open(8);
  WriteToCache(*cache, 0, 0, 0);
  WriteToCache(*cache, 2, 1, 2, 0x0001);
  ResetMemory();
  // The root alone already accounts for all 16 bits, so this value cannot show whether the finer
  // block came too; the last check does.
  EXPECT_EQ(cache->TryFillFromDiskCache(600, 300), 0xFFFF);
  ExpectInMemory(0, 0, 0);
  ExpectInMemory(2, 1, 2, 0x0001);
}

// --- A damaged index, field by field ------------------------------------------------

void Put32(std::string& bytes, size_t at, int32_t v) {
  ASSERT_LE(at + 4, bytes.size());
  PutLE32(reinterpret_cast<unsigned char*>(&bytes[at]), v);
}

// One way to damage the index: apply edits the bytes of the closed file, and resets says whether
// the next opening must drop everything. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct IndexDamage {
  const char* name;
  bool resets;
  std::function<void(std::string&)> apply;
};

// Slot 0 holds block (5, 3, 4) with 16 sub-blocks.
constexpr size_t kRec = DISKCACHE_HEADER_SIZE;

// Built on the first call and shared by the test body, the parameter range and the name function,
// so an index means the same entry to all of them. Values sit just past a limit where there is
// one: 25,601 for a slot of 25,600, or 17 sub-blocks of 16. Others break a relation between
// fields: offset 10 falls inside the 72 bytes of side data, and a side length of 20,000 fits the
// slot but exceeds its used length.
const std::vector<IndexDamage>& Damages() {
  static const std::vector<IndexDamage> damages = {
      {"Untouched", false, [](std::string&) {}},
      {"IgnoredFieldsChanged", false,
       [](std::string& b) {
         // Several of these values make no sense for four slots, such as 999 or -77, yet the block
         // must still be read back in full: opening may not rely on these fields.
         Put32(b, kRec + DCR_LAST_USE, 77);
         Put32(b, kRec + DCR_DATA_ADDRESS, 12345);
         Put32(b, kRec + DCR_CHAIN_PREV, 999);
         Put32(b, kRec + DCR_CHAIN_NEXT, -77);
         Put32(b, kRec + DCR_MAP_INDEX, 55);
         Put32(b, kRec + DCR_USE_LINKS, 1 << 30);
       }},
      {"SignatureOtherVersion", true, [](std::string& b) { b[2] = '6'; }},
      {"SignatureMissing", true, [](std::string& b) { b.replace(0, 4, "XXXX"); }},
      {"CountMissing", true, [](std::string& b) { b.resize(6); }},
      {"CountNegative", true, [](std::string& b) { Put32(b, 4, -1); }},
      {"RecordCutShort", true, [](std::string& b) { b.resize(kRec + 100); }},
      {"StateUnknown", true, [](std::string& b) { Put32(b, kRec + DCR_STATE, 7); }},
      {"LevelBeyondThePool", true, [](std::string& b) { Put32(b, kRec + DCR_LEVEL, 32); }},
      {"LevelNegative", true, [](std::string& b) { Put32(b, kRec + DCR_LEVEL, -3); }},
      {"CoordinateNegative", true, [](std::string& b) { Put32(b, kRec + DCR_X, -1); }},
      {"SideLengthBeyondTheSlot", true, [](std::string& b) { Put32(b, kRec + DCR_BOX + 64, 25601); }},
      {"SideLengthBeyondTheUsedLength", true, [](std::string& b) { Put32(b, kRec + DCR_BOX + 64, 20000); }},
      {"SideLengthNegative", true, [](std::string& b) { Put32(b, kRec + DCR_BOX + 64, -8); }},
      {"SubBlockCountAbove16", true, [](std::string& b) { Put32(b, kRec + DCR_BOX + 76, 17); }},
      {"SubBlockCountNegative", true, [](std::string& b) { Put32(b, kRec + DCR_BOX + 76, -1); }},
      {"UsedLengthBeyondTheSlot", true, [](std::string& b) { Put32(b, kRec + DCR_USED, 25601); }},
      {"UsedLengthNegative", true, [](std::string& b) { Put32(b, kRec + DCR_USED, -1); }},
      {"OffsetInsideTheSideData", true, [](std::string& b) { Put32(b, kRec + DCR_OFFSETS + 4 * 3, 10); }},
      {"OffsetUnknownNegative", true, [](std::string& b) { Put32(b, kRec + DCR_OFFSETS + 4 * 3, -3); }},
      {"SubBlockEndsBeyondTheUsedLength", true,
       [](std::string& b) { Put32(b, kRec + DCR_SIZES + 4 * 15, 25600); }},
      {"SizeNegative", true, [](std::string& b) { Put32(b, kRec + DCR_SIZES + 4 * 2, -5); }},
      {"SizeOverflowing", true, [](std::string& b) { Put32(b, kRec + DCR_SIZES + 4 * 2, 0x7FFFFFFF); }},
      {"SecondRecordDamaged", true, [](std::string& b) { Put32(b, kRec + 296 + DCR_STATE, 0); }},
  };
  return damages;
}

// The parameter is a position in Damages().
class IndexDamageTest : public DiskCacheTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(IndexDamageTest, ResetsTheCacheOrKeepsIt) {
  const IndexDamage& damage = Damages()[GetParam()];
  FillMemory(5, 3, 4);
  auto cache = Open(4);
  WriteToCache(*cache, 5, 3, 4);
  // The edits are aimed at the first record, so the block has to be in slot 0 for them to hit it.
  ASSERT_EQ(cache->GetBlockIndex(5, 3, 4, 0), 0);
  Close(cache);
  std::string index = orvtest::ReadFile(IndexPath());
  // Confirms the layout the offsets assume; the second record, for one, starts at 8 + 296 = 304.
  ASSERT_EQ(index.size(), 8u + 4 * 296);
  damage.apply(index);
  ASSERT_TRUE(orvtest::WriteFile(IndexPath(), index));

  ResetMemory();
  cache = Open(4);
  if (damage.resets) {
    // One bad record drops the whole cache: SecondRecordDamaged leaves this block's own record
    // untouched, and it is still gone.
    EXPECT_EQ(cache->ReadFromDiskCache(5, 3, 4, 0, 0), 0);
    EXPECT_EQ(cache->GetBlockIndex(5, 3, 4, 0), -1);
  } else {
    EXPECT_EQ(cache->ReadFromDiskCache(5, 3, 4, 0, 0), 0xFFFF);
    ExpectInMemory(5, 3, 4);
  }
  // Either way the cache works afterwards.
  FillMemory(6, 6, 6, 0x0001);
  WriteToCache(*cache, 6, 6, 6, 0x0001);
  EXPECT_GE(cache->GetBlockIndexBox(6, 6, 6, 0, 0), 0);
}

// The end of the range is exclusive, so a new entry in the table gets its test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Index, IndexDamageTest, ::testing::Range<size_t>(0, Damages().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Damages()[info.param].name);
                         });

}  // namespace
