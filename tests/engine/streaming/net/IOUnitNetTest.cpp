// The network unit reader against the fake network: database name forms,
// the Mps form, the old header request as a fallback, old-format blocks and
// their conversion, an aborted header request and server replacement.
#include "engine/streaming/net/IOUnitNet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "tests/engine/streaming/net/support/TestCacheManager.h"
#include "tests/engine/streaming/net/support/TestReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakenet/FakeNet.h"
#include "wximpl/xml/XMLTree.h"

namespace io_unit_net_test {
namespace {

using nettest::TestCacheManager;

const std::string kPreamble("PREAMB", 6);
const std::string kHeaderText = "<MPTHeader><Header><MaxDepth>3</MaxDepth></Header></MPTHeader>";

std::string Le32(uint32_t v) {
  unsigned char b[4];
  RecordPutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string HeaderReply(const std::function<void(CXMLNode*)>& fill) {
  CXMLTree tree;
  fill(tree.m_pRoot);
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  const std::string scrambled = mptnet::HeaderCoder().Encode(text.data(), length);
  return kPreamble + Le32(uint32_t(scrambled.size())) + scrambled;
}

std::string GoodHeaderReply(const std::string& mps = "", int threads = 4) {
  const mptnet::HeaderCoder coder;
  return HeaderReply([&](CXMLNode* root) {
    root->SetKey("HeaderRes\\ErrorCode", 0);
    root->SetKey("HeaderRes\\MptHdr", coder.Encode(kHeaderText.data(), int(kHeaderText.size())).c_str());
    root->SetKey("HeaderRes\\NumThreads", threads);
    root->SetKey("HeaderRes\\UserID", 7);
    if (!mps.empty()) root->SetKey("HeaderRes\\Mps", coder.Encode(mps.data(), int(mps.size())).c_str());
  });
}

class IOUnitNetTest : public ::testing::Test {
 protected:
  // The database user id is the process's: each test starts without one.
  IOUnitNetTest() {
    SetMptNetInterface(&net);
    CMptNetClient::m_DBUserID = 0;
  }
  ~IOUnitNetTest() override {
    unit.reset();
    SetMptNetInterface(nullptr);
    CMptNetClient::m_DBUserID = 0;
  }

  // Serves every URL that starts with prefix with body.
  void ServePrefix(const std::string& prefix, const std::string& body) {
    net.SetFallback([prefix, body](const std::string& url) -> std::optional<orvtest::FakeReply> {
      if (url.rfind(prefix, 0) != 0) return std::nullopt;
      orvtest::FakeReply reply;
      reply.body = body;
      return reply;
    });
  }

  // A fresh reader bound to the manager, opened with name.
  CIOUnitNet& Open(const std::string& name) { return nettest::OpenReader(&unit, &manager, name); }

  int Header(const std::string& name, std::unique_ptr<CHeader>* out = nullptr) {
    return nettest::ReadHeader(*unit, name, out);
  }

  int CountPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& url : net.Requests()) n += url.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // An old-format header passes through "tmp.hdr" of the temporary folder;
  // the tests check that it is gone afterwards.
  orvtest::PrivateTempFolder temp;
  orvtest::FakeNet net;
  TestCacheManager manager{2};
  std::unique_ptr<CIOUnitNet> unit;
};

TEST_F(IOUnitNetTest, NameFormsGiveServerMapAndForm) {
  struct Case {
    const char* name;
    const char* server;
    const char* map;
    int mps;
  } cases[] = {
      {"serverlist@/lists/a.xml", "serverlist@/lists/a.xml", "", 0},
      {"SERVERLIST@x", "SERVERLIST@x", "", 0},
      {"maps/world.mpt@host.example$:8443", "host.example$:8443", "maps/world.mpt", 0},
      {"a@b@c", "b@c", "a", 0},
      {"area/Region.MPS@host", "host", "area/Region.MPS", 1},
      {"a.mps@host", "host", "a.mps", 1},
      {".mps@host", "host", ".mps", 0},
  };
  for (const Case& c : cases) {
    Open(c.name);
    EXPECT_EQ(c.server, unit->GetServerText()) << c.name;
    EXPECT_STREQ(c.map, unit->GetMapName()) << c.name;
    EXPECT_EQ(c.mps, unit->IsMpsForm()) << c.name;
    EXPECT_EQ(2, unit->GetClientCount()) << c.name;  // as many as the manager's threads
  }
  EXPECT_EQ(0, net.TotalGets());  // opening sends nothing
}

TEST_F(IOUnitNetTest, MpsFormTakesTheMapNameFromTheDescription) {
  struct Case {
    const char* mps;
    const char* map;  // null: the header request fails
  } cases[] = {
      {"map=\"real/world.mpt\" other=\"x\"", "real/world.mpt"},
      {"a b = x \"quoted\"", "quoted"},
      {"name=\"runs to the end", "runs to the end"},
      {"name=unquoted", nullptr},
      {"\"before\" but no equals", nullptr},
  };
  for (const Case& c : cases) {
    ServePrefix("http://mps.example/95?", GoodHeaderReply(c.mps));
    Open("area.mps@mps.example");
    std::unique_ptr<CHeader> header;
    const int rc = Header("area.mps@mps.example", &header);
    if (c.map == nullptr) {
      EXPECT_EQ(UNITNET_FAIL, rc) << c.mps;
      EXPECT_EQ(nullptr, header) << c.mps;
      continue;
    }
    ASSERT_EQ(0, rc) << c.mps;
    EXPECT_STREQ(c.map, unit->GetMapName());
    EXPECT_EQ(c.map, manager.mapName);
    for (int t = 0; t < unit->GetClientCount(); ++t) EXPECT_STREQ(c.map, unit->GetClient(t)->GetMapName());
    char* text = nullptr;
    int length = 0;
    unit->GetMps(&text, &length);
    EXPECT_EQ(std::string(c.mps), std::string(text, size_t(length)));
  }
  // A header reply without an Mps text fails the Mps form.
  ServePrefix("http://mps.example/95?", GoodHeaderReply());
  Open("area.mps@mps.example");
  EXPECT_EQ(UNITNET_FAIL, Header("area.mps@mps.example"));
}

TEST_F(IOUnitNetTest, InstalledHeaderNamesThisReaderAndSetsTheThreadCount) {
  ServePrefix("http://h.example/95?", GoodHeaderReply("", 4));
  Open("db.mpt@h.example");
  std::unique_ptr<CHeader> header;
  ASSERT_EQ(0, Header("db.mpt@h.example", &header));
  int depth = 0;
  ASSERT_TRUE(header->m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth));
  EXPECT_EQ(3, depth);
  GUID clsid{};
  ASSERT_TRUE(header->m_Tree.m_pRoot->GetKey("Header\\Map0\\UnitIO\\CLSID", &clsid));
  EXPECT_EQ(0, std::memcmp(&clsid, &GuidIOUnitNet, sizeof(GUID)));
  EXPECT_EQ(4, manager.threads);
  EXPECT_EQ(4, unit->GetClientCount());
  EXPECT_EQ("db.mpt", manager.mapName);

  // A reply whose header does not decode or parse fails, yet the connections
  // are made as the reply asks.
  const mptnet::HeaderCoder coder;
  const std::string broken = "<MPTHeader><unclosed";
  ServePrefix("http://h.example/95?", HeaderReply([&](CXMLNode* root) {
                root->SetKey("HeaderRes\\ErrorCode", 0);
                root->SetKey("HeaderRes\\MptHdr", coder.Encode(broken.data(), int(broken.size())).c_str());
                root->SetKey("HeaderRes\\NumThreads", 6);
              }));
  Open("db.mpt@h.example");
  EXPECT_EQ(UNITNET_FAIL, Header("db.mpt@h.example", &header));
  EXPECT_EQ(nullptr, header);
  EXPECT_EQ(6, unit->GetClientCount());
}

TEST_F(IOUnitNetTest, OldHeaderRequestIsTheFallbackWhenAllowed) {
  const std::string headerFile = "HDR4" + kHeaderText;
  const std::string oldUrl = "http://old.example/91?db.mpt?x?0?369?guid=0-0?proxy=1";
  net.Serve(oldUrl, kPreamble + Le32(uint32_t(headerFile.size())) + headerFile + Le32(16) + Le32(0x99) +
                        Le32(0) + Le32(0));

  // Not allowed: the failed 0x95 is the end.
  Open("db.mpt@old.example");
  EXPECT_EQ(UNITNET_FAIL, Header("db.mpt@old.example"));
  EXPECT_EQ(0, net.GetCount(oldUrl));

  // Allowed: the header comes through the temporary file; three threads.
  manager.allowOld = 1;
  Open("db.mpt@old.example");
  std::unique_ptr<CHeader> header;
  ASSERT_EQ(0, Header("db.mpt@old.example", &header));
  EXPECT_EQ(1, net.GetCount(oldUrl));
  int depth = 0;
  ASSERT_TRUE(header->m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth));
  EXPECT_EQ(3, depth);
  EXPECT_EQ(3, manager.threads);
  EXPECT_EQ(0x99u, CMptNetClient::m_DBUserID.load());
  // The shared header file lock is free and the file gone.
  ASSERT_TRUE(CMptNetClient::m_CS.try_lock());
  CMptNetClient::m_CS.unlock();
  EXPECT_EQ(nullptr, std::fopen(CMptNetClient::TempHeaderPath().c_str(), "rb"));

  // A reply that carried an error code is not retried the old way.
  ServePrefix("http://old.example/95?", HeaderReply([](CXMLNode* root) { root->SetKey("HeaderRes\\ErrorCode", 50010); }));
  Open("db.mpt@old.example");
  EXPECT_EQ(static_cast<int>(0x8000C35Au), Header("db.mpt@old.example"));
  EXPECT_EQ(1, net.GetCount(oldUrl));

  // A broken old header frees the lock too, and later opens still work.
  net.Serve(oldUrl, kPreamble + Le32(8) + "HDR4<bad" + Le32(4));
  ServePrefix("http://none/", "");
  Open("db.mpt@old.example");
  EXPECT_EQ(UNITNET_FAIL, Header("db.mpt@old.example"));
  ASSERT_TRUE(CMptNetClient::m_CS.try_lock());
  CMptNetClient::m_CS.unlock();
}

TEST_F(IOUnitNetTest, AbortedHeaderRequestEndsWithoutFallback) {
  manager.allowOld = 1;
  orvtest::FakeReply stalled;
  stalled.body = GoodHeaderReply();
  stalled.holdAfter = 0;
  net.SetFallback([stalled](const std::string& url) -> std::optional<orvtest::FakeReply> {
    if (url.rfind("http://slow.example/95?", 0) != 0) return std::nullopt;
    return stalled;
  });
  Open("db.mpt@slow.example");
  int rc = 0;
  std::thread header([&] { rc = Header("db.mpt@slow.example"); });
  ASSERT_TRUE(net.WaitForWaiting(1));
  // The opener aborts the header of its thread (here 1: the header still
  // runs on the first connection).
  unit->AbortThread(1);
  header.join();
  EXPECT_EQ(UNITNET_FAIL, rc);
  EXPECT_EQ(0, CountPrefix("http://slow.example/91"));
}

// Old-format blocks: DISKDATA records on the wire, converted into the
// in-memory record and side data.
class OldFormatTest : public IOUnitNetTest {
 protected:
  void SetUp() override {
    manager.oldFormat = 1;
    Open("db.mpt@old.example");
    unit->GetClient(0)->Connect(unit->GetServerText().c_str());
    unit->GetClient(0)->SetFileName("db.mpt");
  }

  // A DISKDATA record with data of length bytes in 16 equal sub-blocks.
  static std::string Record(int length) {
    std::string record(180, '\0');
    auto put = [&](int at, uint32_t v) { RecordPutU32(reinterpret_cast<unsigned char*>(&record[size_t(at)]), v); };
    put(12, 0xABCD);
    for (int i = 0; i < 8; ++i) put(16 + 8 * i, uint32_t(0x1000 + i));
    for (int s = 0; s < 4; ++s) put(80 + 8 * s, uint32_t(0x2000 + s));
    for (int i = 0; i < 16; ++i) put(112 + 4 * i, uint32_t(i * (length / 16)));
    put(176, uint32_t(length));
    return record;
  }
};

TEST_F(OldFormatTest, WholeBlockIsConvertedAfterTheFetch) {
  struct Case {
    int level;
    int side;
  } cases[] = {{2, 72}, {0, 208}};
  for (const Case& c : cases) {
    const std::string data(5000, 'q');
    net.Serve("http://old.example/84?db.mpt?300?ver=873?mg=?proxy=1", kPreamble + Record(5000) + data);
    manager.HandOver(0, tSon{0x300, -1, 9}, 0xFFFF, c.level);
    ASSERT_EQ(0, unit->GetBlockIO(0, 0));
    ASSERT_EQ(0, unit->PrepareStreamIO(0, 0));
    tReadThreadData* r = manager.GetReadThreadData(0);
    EXPECT_EQ(c.side, r->Box.nSideLength);
    EXPECT_EQ(5000 + c.side, r->Box.nLength);
    EXPECT_EQ(16, r->Box.nCount);
    EXPECT_EQ(0xABCD, r->Box.nValue);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(0x2000 + s, r->Box.Sons[s].nPos);
      EXPECT_EQ(-1, r->Box.Sons[s].nSize);
      EXPECT_EQ(9, r->Box.Sons[s].nMapId);
    }
    EXPECT_EQ(5000 + c.side + 96, r->Son.nSize);
    // The side data end where the block data begin.
    EXPECT_EQ(32 + 180 - c.side, r->nReadPos);
    const unsigned char* side = r->pData + r->nReadPos;
    const int table = CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side, c.side);
    ASSERT_GE(table, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(uint32_t(i * 312 + c.side), RecordGetU32(side + table + 4 * i));
    EXPECT_EQ(c.level == 0, CBlockAddData::IsTagThere(BLOCKADD_SIDE_BLOCKS, side, c.side) >= 0);
    EXPECT_EQ(data, std::string(reinterpret_cast<char*>(r->pData) + 212, data.size()));
  }
}

TEST_F(OldFormatTest, MasksChooseTheRequest) {
  net.Serve("http://old.example/84?db.mpt?300?ver=873?mg=?proxy=1", kPreamble + Record(160) + std::string(160, 'w'));
  manager.HandOver(0, tSon{0x300, 500, 0}, 0);
  EXPECT_EQ(0, unit->GetBlockIO(0, 0));  // mask 0: the whole block
  // Two sub-blocks: the record and those two.
  net.Serve("http://old.example/86?db.mpt?300?6?ver=873?mg=?proxy=1", kPreamble + Record(160) + std::string(20, 'w'));
  manager.HandOver(0, tSon{0x300, 500, 0}, 0x6);
  EXPECT_EQ(0, unit->GetBlockIO(0, 0));
  EXPECT_EQ(1, net.GetCount("http://old.example/86?db.mpt?300?6?ver=873?mg=?proxy=1"));

  // An empty record cannot be prepared.
  net.Serve("http://old.example/84?db.mpt?300?ver=873?mg=?proxy=1", kPreamble + Record(0));
  manager.HandOver(0, tSon{0x300, 500, 0}, 0xFFFF);
  ASSERT_EQ(0, unit->GetBlockIO(0, 0));
  EXPECT_EQ(UNITNET_FAIL, unit->PrepareStreamIO(0, 0));
}

TEST_F(OldFormatTest, MissingSubBlocksAreAskedForWithARecordMadeFromMemory) {
  // The block record in memory: side data with the sub-block table at the
  // start of the buffer, 16 sub-blocks of 10 bytes.
  tReadThreadData* r = manager.GetReadThreadData(0);
  manager.HandOver(0, tSon{0x300, 500, 0}, 0x3);
  r->nPacked = 1;
  BIGBOX box{};
  box.nSideLength = 72;
  box.nLength = 72 + 160;
  box.nCount = 16;
  std::string side = Le32(3) + Le32(64);
  for (int i = 0; i < 16; ++i) side += Le32(uint32_t(72 + 10 * i));
  std::memcpy(r->pData, side.data(), side.size());
  r->Box = box;
  r->nReadPos = 72;
  net.Serve("http://old.example/85?db.mpt?300?3?ver=873?mg=?proxy=1", kPreamble + std::string(20, 'n'));
  ASSERT_EQ(0, unit->GetBlockIO(0, 0));
  EXPECT_EQ(std::string(20, 'n'), std::string(reinterpret_cast<char*>(r->pData) + 72, 20));
  EXPECT_EQ(0, unit->PrepareStreamIO(0, 0));  // nothing to convert
}

TEST_F(IOUnitNetTest, FailedFetchesMarkTheThreadAndReplaceTheServer) {
  orvtest::TempDir dir;
  const std::string list = dir.file("list.xml");
  ASSERT_TRUE(orvtest::WriteFile(list, "<Brevant><ServerList name=\"db.mpt\" randomize=\"0\">"
                                       "<Server>one.example</Server><Server>two.example</Server>"
                                       "</ServerList></Brevant>"));
  ServePrefix("http://", GoodHeaderReply("", 3));
  Open("serverlist@" + list);
  ASSERT_EQ(0, Header("serverlist@" + list));
  const std::string first = unit->GetServerText();
  manager.threads = 3;

  // Block fetches fail (no such URLs): each thread is marked failed.
  net.SetFallback(nullptr);
  for (int t = 0; t < 3; ++t) {
    unit->GetClient(t)->Connect(unit->GetServerText().c_str());
    manager.HandOver(t, tSon{0x300, 500, 0}, 0xFFFF);
    EXPECT_EQ(-1, unit->GetBlockIO(t, 0));
    EXPECT_EQ(1, manager.GetReadThreadData(t)->nFailed);
    if (t < 2) {
      unit->CheckReplaceServer();  // not every thread failed yet
      EXPECT_EQ(first, unit->GetServerText());
    }
  }
  unit->CheckReplaceServer();
  EXPECT_NE(first, unit->GetServerText());
  for (int t = 0; t < 3; ++t) EXPECT_EQ(0, manager.GetReadThreadData(t)->nFailed);

  // With one server left, the exclusions start over: the other comes back.
  const std::string second = unit->GetServerText();
  for (int t = 0; t < 3; ++t) manager.GetReadThreadData(t)->nFailed = 1;
  unit->CheckReplaceServer();
  EXPECT_EQ(first, unit->GetServerText());
  EXPECT_NE(second, first);
}

TEST_F(IOUnitNetTest, ReplacementNeedsAServerList) {
  ServePrefix("http://", GoodHeaderReply("", 3));
  Open("db.mpt@only.example");
  ASSERT_EQ(0, Header("db.mpt@only.example"));
  for (int t = 0; t < 3; ++t) manager.GetReadThreadData(t)->nFailed = 1;
  unit->CheckReplaceServer();
  EXPECT_EQ("only.example", unit->GetServerText());
  EXPECT_EQ(1, manager.GetReadThreadData(0)->nFailed);
}

TEST_F(IOUnitNetTest, BlockCallsOutsideTheConnectionsFail) {
  Open("db.mpt@h.example");
  EXPECT_EQ(-1, unit->GetBlockIO(0, -1));
  EXPECT_EQ(-1, unit->GetBlockIO(7, 0));  // no connection for thread 7 yet
  EXPECT_EQ(1, manager.GetReadThreadData(7)->nFailed);
  EXPECT_EQ(-1, unit->GetBlockIO(99, 0));  // no such record
  EXPECT_EQ(0, net.TotalGets());
}

}  // namespace
}  // namespace io_unit_net_test
