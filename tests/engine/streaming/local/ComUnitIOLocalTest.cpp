// The local unit reader on hand-made files: the record forms it reads, the
// lengths it refuses because they do not fit the thread's buffer, the
// old-format conversion, the header and the file kept in the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/local/ComUnitIOLocal.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "tests/support/ParamName.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/container/MptWriter.h"

namespace {

// The top bit as a signed int, so that it compares directly with the reader's int results; success
// is 0.
constexpr int kFail = static_cast<int>(0x80000000u);

// The client: one read-thread record with a buffer of a chosen size, and
// the map parameters the reader uses.
class CClient : public CBaseICacheManager {
 public:
  // The buffer has one byte more than the size told to the reader. pData points into the vector,
  // so the vector must not be resized while the client is in use.
  explicit CClient(int bufferSize = 409600) : buffer(size_t(bufferSize) + 1, 0) {
    record.pData = buffer.data();
    record.nDataSize = bufferSize;
  }
  INT_PTR GetICMParam(int id, int) override {
    // Pointers travel through the integer result, so the reader gets the file and the header by
    // casting back. The map index is ignored, and an unknown id answers 0, which reads as null.
    if (id == ICMPARAM_SPLIT_FILES) return reinterpret_cast<INT_PTR>(file);
    if (id == ICMPARAM_OLD_FORMAT) return oldFormat;
    if (id == ICMPARAM_HEADER) return reinterpret_cast<INT_PTR>(header);
    return 0;
  }
  int SetICMParam(int id, int, void* value) override {
    // The file is the only parameter the reader may set; others are turned down with 0.
    if (id != ICMPARAM_SPLIT_FILES) return 0;
    file = static_cast<IOFileSplit*>(value);
    return 1;
  }
  // Threads other than 0 have no record and get null.
  tReadThreadData* GetReadThreadData(int thread) override { return thread == 0 ? &record : nullptr; }

  IOFileSplit* file = nullptr;
  int oldFormat = 0;
  CHeader* header = nullptr;
  tReadThreadData record;
  std::vector<unsigned char> buffer;
};

constexpr int64_t kBlockPos = 100;
constexpr int kSide = SUB_OFFSETS_RECORD;  // 72: one tag-3 record
constexpr int kData = 300;

// A file with a current-format block at kBlockPos: BIGBOX, side data (tag 3,
// sixteen sub-blocks of 18 or 30 bytes) and the data bytes, then padding.
std::string CurrentBlockFile(BIGBOX* written) {
  std::string bytes(size_t(kBlockPos), 'p');
  BIGBOX box{};
  for (tSon& son : box.Sons) son = NoSon();
  box.nSideLength = kSide;
  // The length in the record includes the side data: 72 + 300 = 372.
  box.nLength = kSide + kData;
  box.nCount = 16;
  unsigned char record[BIGBOX_SIZE];
  WriteBigBox(box, record);
  bytes.append(reinterpret_cast<char*>(record), BIGBOX_SIZE);
  unsigned char side[kSide];
  RecordPutI32(side, BLOCKADD_SUB_OFFSETS);
  RecordPutI32(side + 4, SUB_OFFSETS_PAYLOAD);
  // The offsets count from the start of the side data, so the first sub-block is at 72. Ten blocks
  // of 18 bytes lead to 252, six of 20 lead to 372, which is the record's nLength.
  int offset = kSide;
  for (int i = 0; i < 16; ++i) {
    RecordPutI32(side + 8 + 4 * i, offset);
    offset += (i < 10) ? 18 : 20;
  }
  bytes.append(reinterpret_cast<char*>(side), kSide);
  // Neighbouring bytes differ, so a read that is off by a few bytes fails the comparison.
  for (int i = 0; i < kData; ++i) bytes.push_back(char(i * 7));
  // The padding is needed: the forms that take nLength bytes behind the side data run 72 bytes
  // past the block's data, since nLength counts the side data as well.
  bytes.append(1000, 'z');
  *written = box;
  return bytes;
}

class LocalReaderTest : public ::testing::Test {
 protected:
  // The client does not own the file; the map data deletes it in the
  // system, the reader's close here.
  void TearDown() override {
    // A test that did not create a client has nothing to close.
    if (client != nullptr) reader.CloseIO(nullptr, 0);
  }
  // A new client for the reader (the fixture keeps it alive); the file of
  // the one before is closed.
  CClient& Client(int bufferSize = 409600) {
    // The reader finds the file through its current client, so the close has to come before the
    // client is replaced.
    if (client != nullptr) reader.CloseIO(nullptr, 0);
    clients.push_back(std::make_unique<CClient>(bufferSize));
    client = clients.back().get();
    reader.SetClientIO(client, 0);
    return *client;
  }
  void Write(const std::string& bytes) { ASSERT_TRUE(orvtest::WriteFile(path, bytes)); }
  void OpenFile() { ASSERT_EQ(reader.OpenIO(ParseDatabaseName(path.c_str()), 0), 0); }
  tReadThreadData& R() { return client->record; }

  orvtest::TempDir dir;
  // The initialiser uses dir, so dir must stay declared before path.
  std::string path = dir.file("unit.mpt");
  CComUnitIOLocal reader;
  std::vector<std::unique_ptr<CClient>> clients;
  CClient* client = nullptr;
};

TEST_F(LocalReaderTest, AnswersItsInterfaceAndVersion) {
  void* object = nullptr;
  EXPECT_EQ(reader.QueryInterface(IID_IUnitIO, &object), 0);
  EXPECT_EQ(object, static_cast<IUnitIO*>(&reader));
  // A successful query adds one reference. The two failing queries below must leave the count at
  // 1.
  EXPECT_EQ(reader.GetRefCount(), 1);
  EXPECT_EQ(reader.QueryInterface(IID_IUnitData, &object), kFail);
  EXPECT_EQ(reader.QueryInterface(IID_IUnitIO, nullptr), kFail);
  EXPECT_EQ(reader.GetRefCount(), 1);
  int version = 0;
  EXPECT_EQ(reader.GetVersionIO(&version), 0);
  EXPECT_EQ(version, 100);
}

TEST_F(LocalReaderTest, KeepsTheMapsFileInTheClient) {
  CClient& c = Client();
  EXPECT_EQ(reader.OpenIO(ParseDatabaseName(dir.file("missing.mpt").c_str()), 0), kFail);
  // A failed open leaves no file object in the client.
  EXPECT_EQ(c.file, nullptr);
  Write("some bytes");
  OpenFile();
  ASSERT_NE(c.file, nullptr);
  EXPECT_TRUE(c.file->IsOpen());
  EXPECT_EQ(reader.CloseIO(nullptr, 0), 0);
  EXPECT_EQ(c.file, nullptr);
  // Closing again with no file open is not an error.
  EXPECT_EQ(reader.CloseIO(nullptr, 0), 0);
  EXPECT_EQ(reader.GetBlockIO(0, 0), kFail) << "no file";
  EXPECT_EQ(reader.GetBlockIO(0, -1), kFail) << "map -1";
}

// One way to ask for the block: what the link says, whether the data is packed, the buffer size
// and the position. ok tells whether the read should succeed.
struct BlockCase {
  const char* what;
  int32_t linkSize;  // 0: the record, side data and data as one read
  int packed;
  int bufferSize;
  int64_t pos;
  bool ok;
};

// The fixture already derives from a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BlockFormTest : public LocalReaderTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockFormTest, ReadsTheBlockOrRefusesWhatDoesNotFit) {
  const BlockCase& c = GetParam();
  Client(c.bufferSize);
  BIGBOX box;
  const std::string bytes = CurrentBlockFile(&box);
  Write(bytes);
  OpenFile();
  const int32_t whole = BIGBOX_SIZE + kSide + kData;
  R().Son = tSon{c.pos, c.linkSize == 0 ? whole : c.linkSize, 0};
  // A mask other than 0 is set beforehand so that the reader's clearing of it can be seen.
  R().nMask = 0x0003;
  R().nPacked = c.packed;
  // The packed form does not read the record from the file: the reader takes the lengths from the
  // Box the caller has filled in.
  if (c.packed) R().Box = box;
  const int rc = reader.GetBlockIO(0, 0);
  if (!c.ok) {
    EXPECT_EQ(rc, kFail);
    return;
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(R().nMask, 0u) << "the local reader reads whole blocks";
  const unsigned char* file = reinterpret_cast<const unsigned char*>(bytes.data());
  if (c.packed) {
    EXPECT_EQ(R().nReadPos, 0);
    // The packed read starts behind the record and the side data, at kBlockPos + BIGBOX_SIZE + 72,
    // and takes nLength bytes.
    EXPECT_EQ(std::memcmp(R().pData, file + kBlockPos + BIGBOX_SIZE + kSide, size_t(box.nLength)), 0);
  } else if (c.linkSize == -1) {
    EXPECT_EQ(R().nReadPos, 0);
    // The link came without a size, so the reader fills it in from the record it has read: 72 +
    // 372 + BIGBOX_SIZE.
    EXPECT_EQ(R().Son.nSize, kSide + box.nLength + BIGBOX_SIZE);
    EXPECT_EQ(std::memcmp(R().pData, file + kBlockPos + BIGBOX_SIZE, size_t(kSide + box.nLength)), 0);
  } else {
    // The record itself is at the front of the buffer in this form, so the side data starts
    // BIGBOX_SIZE bytes in.
    EXPECT_EQ(R().nReadPos, BIGBOX_SIZE);
    EXPECT_EQ(std::memcmp(R().pData, file + kBlockPos, size_t(whole)), 0);
  }
  EXPECT_EQ(R().Box.nSideLength, kSide);
  EXPECT_EQ(R().Box.nLength, kSide + kData);
  EXPECT_EQ(R().Box.nCount, 16);
}

// The small buffers lie just below what the forms need: without a size it is 72 + 372 = 444 bytes
// against 400, packed it is 372 against 300.
INSTANTIATE_TEST_SUITE_P(
    Forms, BlockFormTest,
    ::testing::Values(BlockCase{"size given: one read", 0, 0, 409600, kBlockPos, true},
                      BlockCase{"no size: record, then side data and data", -1, 0, 409600, kBlockPos, true},
                      BlockCase{"packed: the data behind the side data", 0, 1, 409600, kBlockPos, true},
                      BlockCase{"size given, larger than the buffer", 0, 0, 400, kBlockPos, false},
                      BlockCase{"no size, side data and data larger than the buffer", -1, 0, 400, kBlockPos, false},
                      BlockCase{"packed, length larger than the buffer", 0, 1, 300, kBlockPos, false},
                      BlockCase{"a size smaller than the record", 50, 0, 409600, kBlockPos, false},
                      BlockCase{"a position past the end", 0, 0, 409600, 1 << 20, false},
                      BlockCase{"a negative position", 0, 0, 409600, -5, false}),
    orvtest::NameFromWhat());

// Two read threads read blocks of one map at once: neither waits for the
// other inside the reader. The client's look-up of the file, made inside
// the reader while it holds the file, waits until both threads are there.
TEST_F(LocalReaderTest, ReadsOfOneFileDoNotWaitForEachOther) {
  class CTwoThreadClient : public CClient {
   public:
    INT_PTR GetICMParam(int id, int map) override {
      // Waiting starts only after the file is open, so look-ups made during the set-up pass
      // straight through.
      if (id == ICMPARAM_SPLIT_FILES && waiting.load()) {
        ++inside;
        // The deadline turns a reader that lets in one thread at a time into a failed test instead
        // of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (inside.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        // inside is not lowered again. With one thread at a time, the first would time out alone
        // and only the second would find 2, giving a count of 1 instead of 2.
        if (inside.load() >= 2) ++metTheOther;
      }
      return CClient::GetICMParam(id, map);
    }
    tReadThreadData* GetReadThreadData(int thread) override {
      return thread == 0 ? &record : thread == 1 ? &second : nullptr;
    }
    std::atomic<bool> waiting{false};
    std::atomic<int> inside{0};
    std::atomic<int> metTheOther{0};  // waits that ended with both threads inside
    std::vector<unsigned char> secondBuffer = std::vector<unsigned char>(409601, 0);
    tReadThreadData second;
  };
  auto owned = std::make_unique<CTwoThreadClient>();
  CTwoThreadClient& c = *owned;
  c.second.pData = c.secondBuffer.data();
  c.second.nDataSize = 409600;
  // The reference c stays valid: the move hands over the pointer, while the object stays where it
  // is on the heap.
  clients.push_back(std::move(owned));
  // Set by hand because Client() would create the plain client, whose look-ups do not wait.
  client = &c;
  reader.SetClientIO(client, 0);
  BIGBOX box;
  const std::string bytes = CurrentBlockFile(&box);
  Write(bytes);
  OpenFile();
  const int32_t whole = BIGBOX_SIZE + kSide + kData;
  for (tReadThreadData* r : {&c.record, &c.second}) r->Son = tSon{kBlockPos, whole, 0};
  c.waiting = true;
  int rc[2] = {-1, -1};
  // The threads write separate elements of rc, and both are read only after the join.
  std::thread other([&] { rc[1] = reader.GetBlockIO(1, 0); });
  rc[0] = reader.GetBlockIO(0, 0);
  other.join();
  EXPECT_EQ(c.metTheOther.load(), 2) << "a read waited for the other to leave the reader";
  EXPECT_EQ(rc[0], 0);
  EXPECT_EQ(rc[1], 0);
  const unsigned char* file = reinterpret_cast<const unsigned char*>(bytes.data()) + kBlockPos;
  EXPECT_EQ(std::memcmp(c.record.pData, file, size_t(whole)), 0);
  EXPECT_EQ(std::memcmp(c.second.pData, file, size_t(whole)), 0);
}

TEST_F(LocalReaderTest, ARecordThatClaimsMoreThanTheLinkBroughtIsUnusable) {
  Client();
  BIGBOX box;
  Write(CurrentBlockFile(&box));
  OpenFile();
  // The link brings only 10 of the 300 data bytes. The read itself still succeeds; the block is
  // marked with a count of -1, which CheckBlock then refuses with 0.
  R().Son = tSon{kBlockPos, BIGBOX_SIZE + kSide + 10, 0};  // shorter than the record says
  ASSERT_EQ(reader.GetBlockIO(0, 0), 0);
  EXPECT_EQ(R().Box.nCount, -1);
  EXPECT_EQ(CBlockAddData::CheckBlock(&R().Box, R().nDataSize), 0);
}

// An old-format block: DISKDATA then dataLength bytes.
std::string OldBlockFile(int32_t dataLength) {
  std::string bytes(size_t(kBlockPos), 'p');
  DISKDATA d{};
  d.nValue = 77;
  for (int i = 0; i < 4; ++i) d.SonPos[i] = 1000 + i;
  // The sub-blocks share the data evenly: 480 bytes give offsets 0, 30, 60 up to 450.
  for (int i = 0; i < 16; ++i) d.SubOffset[i] = dataLength > 0 ? i * (dataLength / 16) : 0;
  d.nDataLength = dataLength;
  unsigned char record[DISKDATA_SIZE];
  WriteDiskData(d, record);
  bytes.append(reinterpret_cast<char*>(record), DISKDATA_SIZE);
  // A negative length adds no data, and a very large one is cut at 100000 bytes, although the
  // record keeps the length it was given.
  for (int i = 0; i < std::max(dataLength, 0) && i < 100000; ++i) bytes.push_back(char(i));
  bytes.append(64, 'z');
  return bytes;
}

TEST_F(LocalReaderTest, OldFormatBlocksAreConvertedForCopying) {
  CClient& c = Client();
  c.oldFormat = 1;
  Write(OldBlockFile(480));
  OpenFile();
  R().Son = tSon{kBlockPos, -1, 0};
  R().nLevel = 2;
  ASSERT_EQ(reader.GetBlockIO(0, 0), 0);
  // The old record is read to a fixed place in the buffer, and its conversion is left to
  // PrepareStreamIO, which therefore has to run after GetBlockIO.
  EXPECT_EQ(R().nReadPos, UNITIO_LOCAL_OLD_RECORD_POS);
  ASSERT_EQ(reader.PrepareStreamIO(0, 0), 0);
  EXPECT_EQ(R().Box.nCount, 16);
  EXPECT_EQ(R().Box.nSideLength, SUB_OFFSETS_RECORD);
  // The new length counts the side data made by the conversion: 480 + 72 = 552.
  EXPECT_EQ(R().Box.nLength, 480 + SUB_OFFSETS_RECORD);
  EXPECT_EQ(R().Box.Sons[2].nPos, 1002);
  // The new side data ends where the old record ended, directly before the data. It takes the
  // place of the record's last 72 bytes, so the data does not have to move.
  EXPECT_EQ(R().nReadPos, UNITIO_LOCAL_OLD_RECORD_POS + DISKDATA_SIZE - SUB_OFFSETS_RECORD);
  EXPECT_EQ(R().Son.nSize, R().Box.nLength + BIGBOX_SIZE);
}

TEST_F(LocalReaderTest, OldFormatLengthsAreChecked) {
  struct Case {
    const char* what;
    int32_t length;
    int bufferSize;
    int block, prepare;
  };
  const Case cases[] = {
      {"no data: the record only, nothing to prepare", 0, 409600, 0, kFail},
      {"data larger than the buffer", 5000, 2000, kFail, kFail},
      {"a negative data length", -4, 409600, kFail, kFail},
      {"data past the end of the file", 200000, 409600, kFail, kFail},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // This also closes the file of the previous case before the same path is written again.
    CClient& c = Client(k.bufferSize);
    c.oldFormat = 1;
    std::string bytes = OldBlockFile(k.length);
    // Only 1000 data bytes are left in the file while the record says 200000. The buffer would
    // hold them all, so the refusal comes from the end of the file.
    if (k.length == 200000) bytes.resize(size_t(kBlockPos) + DISKDATA_SIZE + 1000);
    Write(bytes);
    OpenFile();
    R().Son = tSon{kBlockPos, -1, 0};
    const int rc = reader.GetBlockIO(0, 0);
    EXPECT_EQ(rc, k.block);
    // There is a block to prepare only after a successful read. Of these cases that is the one
    // without data, where the conversion has to fail.
    if (rc == 0) {
      EXPECT_EQ(reader.PrepareStreamIO(0, 0), k.prepare);
    }

  }
}

TEST_F(LocalReaderTest, ReadsAHeaderUnlessTheClientHoldsOne) {
  CClient& c = Client();
  CXMLTree tree("MPTHeader");
  tree.m_pRoot->SetKey("Header\\MaxDepth", 3);
  const char blocks[16] = {};
  ASSERT_EQ(CMptWriter::WriteDatabase(path.c_str(), blocks, sizeof blocks, tree, false), 0);
  IUnknown* got = nullptr;
  ASSERT_EQ(reader.GetHeaderIO(ParseDatabaseName(path.c_str()), 0, 0, nullptr, &got), 0);
  ASSERT_NE(got, nullptr);
  auto* header = static_cast<CHeader*>(got);
  int depth = 0;
  EXPECT_EQ(header->m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth), 1);
  EXPECT_EQ(depth, 3);

  c.header = header;  // the client holds it now: nothing is read
  IUnknown* again = nullptr;
  // The path does not exist, so a result of 0 shows that the file was not opened. The output stays
  // null, and the caller has to use the header the client holds.
  EXPECT_EQ(reader.GetHeaderIO(ParseDatabaseName(dir.file("missing.mpt").c_str()), 0, 0, nullptr, &again), 0);
  EXPECT_EQ(again, nullptr);
  // The client must let go of the header before it is deleted. The next call also depends on this,
  // since a client with a header would answer 0 without looking at the text file.
  c.header = nullptr;
  delete header;

  ASSERT_TRUE(orvtest::WriteFile(dir.file("text.mpt"), "not a database"));
  EXPECT_EQ(reader.GetHeaderIO(ParseDatabaseName(dir.file("text.mpt").c_str()), 0, 0, nullptr, &again), kFail);
  EXPECT_EQ(again, nullptr);
}

}  // namespace
