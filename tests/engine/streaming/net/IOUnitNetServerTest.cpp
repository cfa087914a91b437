// The network unit reader against our streaming server on loopback, through
// the real network interface: opening a database by its network name, the
// header through 0x95, blocks through 0x92, server errors, server lists with
// dead servers, a server that stalls and drops replies, and aborts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/IOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "tests/engine/streaming/net/support/NetTestDatabase.h"
#include "tests/engine/streaming/net/support/TestCacheManager.h"
#include "tests/engine/streaming/net/support/TestReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mptserve/TestServers.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace io_unit_net_server_test {
namespace {

using nettest::TestCacheManager;

// The 96 bytes that a box takes on the wire. The length is passed to the string because the bytes
// may contain zeros.
std::string WireBox(const BIGBOX& box) {
  unsigned char wire[96];
  WriteBigBox(box, wire);
  return std::string(reinterpret_cast<char*>(wire), 96);
}

// Comparing the wire form leaves padding and other in-memory details of the struct out of the
// result.
bool SameBox(const BIGBOX& a, const BIGBOX& b) { return WireBox(a) == WireBox(b); }

// Polls (with a bound) until done() holds.
template <class F>
bool WaitFor(F done, int timeoutMs = 20000) {
  // The steady clock is used so that a change of the system time can neither shorten nor stretch
  // the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look after the deadline, for a condition that came true during the final sleep.
  return done();
}

// Fixture with one sample database on disk, the real network interface and as many loopback
// servers as a test starts. The order of use is Open, Header, ConnectThreads, then blocks: the
// header reply decides how many clients there are and, for a server list, which server they talk
// to.
class IOUnitNetServerTest : public ::testing::Test {
 protected:
  // The interface is installed before any reader is opened, since the reader reaches the network
  // through it.
  void SetUp() override {
    db = nettest::WriteTestDatabase(dir.path(), "sample.mpt");
    net = DQNetCurlInstanceCreate();
    SetMptNetInterface(net);
  }

  // Taken down from the user to the used: the reader first, then the servers, then the interface,
  // which is unregistered before it is deleted so that no pointer to a deleted object stays
  // behind.
  void TearDown() override {
    unit.reset();
    servers.Clear();
    SetMptNetInterface(nullptr);
    DQNetCurlInstanceDelete(net);
  }

  // A fresh reader bound to the manager, opened with name.
  CIOUnitNet& Open(const std::string& name) { return nettest::OpenReader(&unit, &manager, name); }

  // Works on the reader that Open made, so Open has to come first.
  int Header(const std::string& name, std::unique_ptr<CHeader>* out = nullptr) {
    return nettest::ReadHeader(*unit, name, out);
  }

  // What the block cache manager does for each read thread before reading.
  void ConnectThreads() {
    // Needs a successful Header call, because the client count and the final server text are taken
    // from the reader after it.
    for (int t = 0; t < unit->GetClientCount(); ++t) {
      CMptNetClient* client = unit->GetClient(t);
      client->Connect(unit->GetServerText().c_str());
      client->SetFileName(unit->GetMapName());
    }
  }

  // Fetches a block on a thread and checks it against the file.
  void ExpectBlock(int thread, const nettest::TestBlock& block, unsigned mask) {
    // The request is placed in the thread's own slot of the manager; GetBlockIO is then told just
    // the thread number. Bit i of the mask asks for sub-block i.
    manager.HandOver(thread, tSon{block.pos, block.Size(), 0}, mask);
    ASSERT_EQ(0, unit->GetBlockIO(thread, 0));
    tReadThreadData* r = manager.GetReadThreadData(thread);
    EXPECT_EQ(0, r->nFailed);
    EXPECT_TRUE(SameBox(block.box, r->Box));
    // The buffer starts with the box in its 96 byte wire form, and the read position is left just
    // behind it, where the side data begin.
    EXPECT_EQ(96, r->nReadPos);
    // The side data come first, then the requested sub-blocks in rising order. Mask 0x0005, for
    // example, gives the side data followed by sub-blocks 0 and 2.
    std::string expected = block.side;
    for (int i = 0; i < 16; ++i)
      if (mask & (1u << i)) expected += block.subs[size_t(i)];
    EXPECT_EQ(expected, std::string(reinterpret_cast<char*>(r->pData) + 96, expected.size()));
    EXPECT_EQ(0, unit->PrepareStreamIO(thread, 0));
  }

  orvtest::TempDir dir;
  nettest::TestDatabase db;
  IDQNet* net = nullptr;
  orvtest::TestServers servers{dir.path()};
  TestCacheManager manager;
  std::unique_ptr<CIOUnitNet> unit;
};

TEST_F(IOUnitNetServerTest, OpensThroughTheUnitFactoryWithTheServersHeader) {
  CMptServer& server = servers.Start();
  RegisterNetUnitIO();
  IUnitIO* io = nullptr;
  ASSERT_EQ(0, CreateLightObject(GuidIOUnitNet, IID_IUnitIO, reinterpret_cast<void**>(&io)));
  ASSERT_NE(nullptr, GetUnitNet());
  const std::string name = "sample.mpt@" + server.HostPort();
  // The manager is attached before the open, as the reader hands it the thread count and the map
  // name while reading the header.
  ASSERT_EQ(0, io->SetClientIO(&manager, 0));
  ASSERT_EQ(0, io->OpenIO(ParseDatabaseName(name.c_str()), 0));
  int version = 0;
  ASSERT_EQ(0, io->GetVersionIO(&version));
  EXPECT_EQ(100, version);

  IUnknown* made = nullptr;
  ASSERT_EQ(0, io->GetHeaderIO(ParseDatabaseName(name.c_str()), 0, 0, nullptr, &made));
  // The caller owns the header object it is given, so it goes straight into a unique_ptr.
  std::unique_ptr<CHeader> header(static_cast<CHeader*>(made));
  ASSERT_NE(nullptr, header);
  EXPECT_EQ(1, server.Handler().CountOf(mptnet::kCmdHeader));

  // The file's keys, without what is not sent, and this reader as the map's unit.
  CXMLNode* root = header->m_Tree.m_pRoot;
  long long entry = 0;
  ASSERT_TRUE(root->GetKey("Header\\Map0\\EntryBlockOffset", &entry));
  EXPECT_EQ(db.Root().pos, entry);
  // The class id in the header must name the network reader, so that whoever opens the map from
  // this header reads its blocks over the network too.
  GUID clsid{};
  ASSERT_TRUE(root->GetKey("Header\\Map0\\UnitIO\\CLSID", &clsid));
  EXPECT_EQ(0, std::memcmp(&clsid, &GuidIOUnitNet, sizeof(GUID)));
  EXPECT_EQ(nullptr, root->GetNode("Private"));

  // Five read threads, as the server asks; the map's name for the manager.
  EXPECT_EQ(5, manager.threads);
  CIOUnitNet* inner = GetUnitNet();
  ASSERT_EQ(5, inner->GetClientCount());
  for (int t = 0; t < 5; ++t) {
    EXPECT_EQ("127.0.0.1", inner->GetClient(t)->GetHost());
    EXPECT_EQ(server.Port(), inner->GetClient(t)->GetPort());
    EXPECT_EQ(1, inner->GetClient(t)->GetBlockWithMessage());
  }
  EXPECT_EQ("sample.mpt", manager.mapName);
  EXPECT_EQ(0x1000u, CMptNetClient::m_DBUserID.load());

  int thread = 0;
  // With no read under way an abort is harmless, and a null thread pointer is accepted as well.
  EXPECT_EQ(0, io->SetParamIO(UNITNET_PARAM_ABORT_THREAD, &thread));
  EXPECT_EQ(0, io->SetParamIO(UNITNET_PARAM_ABORT_THREAD, nullptr));
  ResetLightObjects();
  EXPECT_EQ(nullptr, GetUnitNet());
}

TEST_F(IOUnitNetServerTest, BlocksArriveAsTheFileHoldsThem) {
  CMptServer& server = servers.Start();
  const std::string name = "sample.mpt@" + server.HostPort();
  Open(name);
  ASSERT_EQ(0, Header(name));
  ConnectThreads();

  // The three masks cover all sub-blocks, two that are not adjacent (0 and 2) and the last one
  // alone (15), on three different threads.
  ExpectBlock(0, db.Root(), 0xFFFF);
  ExpectBlock(1, db.blocks[1], 0x0005);
  ExpectBlock(4, db.blocks[2], 0x8000);

  // Only sub-blocks missing: the block record is in memory and its side data
  // start the buffer; the request asks for no record.
  tReadThreadData* r = manager.GetReadThreadData(2);
  // Bits 8 and 9 are set, so sub-blocks 8 and 9 are the missing ones. The fields below are filled
  // in after the hand-over, on top of what it wrote.
  manager.HandOver(2, tSon{db.Root().pos, db.Root().Size(), 0}, 0x0300);
  // Marks the block record as already present, which makes the reader leave the record bit out of
  // its request.
  r->nPacked = 1;
  r->Box = db.Root().box;
  std::memcpy(r->pData, db.Root().side.data(), db.Root().side.size());
  // New data are appended at the read position, so it has to point behind the side data, or the
  // fetch would overwrite them.
  r->nReadPos = int(db.Root().side.size());
  ASSERT_EQ(0, unit->GetBlockIO(2, 0));
  EXPECT_EQ(db.Root().subs[8] + db.Root().subs[9],
            std::string(reinterpret_cast<char*>(r->pData) + r->nReadPos, db.Root().subs[8].size() + db.Root().subs[9].size()));

  // What the server saw of the block requests: map, position, mask, user id,
  // version and map identity.
  std::vector<MptServeRequest> blocks;
  for (const MptServeRequest& q : server.Handler().Requests())
    if (q.command == mptnet::kCmdNewBlock) blocks.push_back(q);
  ASSERT_EQ(4u, blocks.size());
  char pos[32];
  std::snprintf(pos, sizeof(pos), "%llX", db.Root().pos);
  char guid[40];
  HeaderGuidToString(nettest::kTestMapHandle, guid);
  // Numbers travel as hexadecimal text. The mask 1ffff is 0xFFFF for the 16 sub-blocks plus bit
  // 16, which asks for the block record, and uid=1000 is the user id 0x1000. Field 2 is left blank
  // in this list and skipped in the comparison.
  const std::vector<std::string> first = {"sample.mpt", pos, "", "1ffff", "uid=1000", "ver=873", std::string("mg=") + guid};
  ASSERT_EQ(first.size(), blocks[0].fields.size());
  for (size_t i = 0; i < first.size(); ++i)
    if (i != 2) {
      EXPECT_EQ(first[i], blocks[0].fields[i]) << i;
    }
  // The fourth request had the record in memory, so bit 16 is clear and just bits 8 and 9 remain.
  EXPECT_EQ("300", blocks[3].fields[3]);  // no record asked for
}

// An error code from the server is returned with bit 31 set: 50002 is 0xC352 and becomes
// 0x8000C352, which is negative as an int. Code 50001 is the exception and comes back as the
// general failure, as does a server that cannot be reached.
TEST_F(IOUnitNetServerTest, ServerErrorCodesComeBackWithTheTopBit) {
  struct Case {
    int serverCode;
    int result;
  } cases[] = {
      {50002, static_cast<int>(0x8000C352u)},
      {50003, static_cast<int>(0x8000C353u)},
      {50001, UNITNET_FAIL},
  };
  for (const Case& c : cases) {
    MptServeOptions options;
    options.headerError = c.serverCode;
    CMptServer& server = servers.Start(options);
    const std::string name = "sample.mpt@" + server.HostPort();
    Open(name);
    EXPECT_EQ(c.result, Header(name)) << c.serverCode;
    // The last result speaks of the connection and not of the database: it stays 0 when a server
    // answered with an error and is -1 further down, where nobody answered.
    EXPECT_EQ(0, unit->GetLastResult());
  }
  // A database the server does not have.
  CMptServer& server = servers.Start();
  Open("missing.mpt@" + server.HostPort());
  EXPECT_EQ(UNITNET_FAIL, Header("missing.mpt@" + server.HostPort()));
  // A server that does not answer.
  const std::string dead = "sample.mpt@127.0.0.1:" + std::to_string(orvtest::DeadPort());
  Open(dead);
  EXPECT_EQ(UNITNET_FAIL, Header(dead));
  EXPECT_EQ(-1, unit->GetLastResult());
}

TEST_F(IOUnitNetServerTest, ConnectionCountFollowsTheHeaderWithinThreeToEight) {
  struct Case {
    int asked;
    // The number asked for, clamped to 3 to 8: 1 and 0 become 3, 20 becomes 8, while 5 and 8 pass
    // unchanged. The manager's thread count and the reader's client count must agree, since
    // threads and clients are paired by index.
    int made;
  } cases[] = {{1, 3}, {5, 5}, {8, 8}, {20, 8}, {0, 3}};
  for (const Case& c : cases) {
    MptServeOptions options;
    options.numThreads = c.asked;
    CMptServer& server = servers.Start(options);
    const std::string name = "sample.mpt@" + server.HostPort();
    Open(name);
    ASSERT_EQ(0, Header(name));
    EXPECT_EQ(c.made, manager.threads) << c.asked;
    EXPECT_EQ(c.made, unit->GetClientCount()) << c.asked;
  }
}

TEST_F(IOUnitNetServerTest, ServerListOpensOnTheLiveServerTryingEachAtMostOnce) {
  MptServeOptions failing;
  failing.headerError = mptnet::kServerErrorNoDatabase;
  CMptServer& refusing = servers.Start(failing);
  CMptServer& live = servers.Start();
  const std::string list = dir.file("servers.xml");
  // One address where nobody listens, one server that refuses the database, with a priority of its
  // own, and one that works, listed last.
  ASSERT_TRUE(orvtest::WriteFile(list, "<Brevant><ServerList name=\"sample.mpt\">"
                                       "<Server>127.0.0.1:" + std::to_string(orvtest::DeadPort()) + "</Server>"
                                       "<Server priority=\"2\">" + refusing.HostPort() + "</Server>"
                                       "<Server>" + live.HostPort() + "</Server>"
                                       "</ServerList></Brevant>"));
  const std::string name = "serverlist@" + list;
  // The servers live through all the rounds and their counters keep growing, so each round
  // compares with the counts taken at its start.
  for (int round = 0; round < 6; ++round) {
    const int refusingBefore = refusing.Handler().CountOf(mptnet::kCmdHeader);
    const int liveBefore = live.Handler().CountOf(mptnet::kCmdHeader);
    Open(name);
    // Until the header is read, the server text is still the name of the list; afterwards it is
    // the address of the server that was chosen.
    EXPECT_EQ(name, unit->GetServerText());
    ASSERT_EQ(0, Header(name)) << round;
    EXPECT_EQ(live.HostPort(), unit->GetServerText());
    EXPECT_EQ("sample.mpt", std::string(unit->GetMapName()));
    EXPECT_EQ("sample.mpt", manager.mapName);
    // At most one and not exactly one, because the live server may be tried before the refusing
    // one, which is then not asked at all.
    EXPECT_LE(refusing.Handler().CountOf(mptnet::kCmdHeader) - refusingBefore, 1);
    EXPECT_EQ(1, live.Handler().CountOf(mptnet::kCmdHeader) - liveBefore);
  }
  // The blocks come from the live server.
  ConnectThreads();
  ExpectBlock(0, db.Root(), 0xFFFF);
}

TEST_F(IOUnitNetServerTest, ServerListWhoseServersAllFailTriesEachOnce) {
  MptServeOptions failing;
  failing.headerError = mptnet::kServerErrorNoDatabase;
  CMptServer& a = servers.Start(failing);
  CMptServer& b = servers.Start(failing);
  const std::string list = dir.file("servers.xml");
  ASSERT_TRUE(orvtest::WriteFile(list, "<Brevant><ServerList name=\"sample.mpt\">"
                                       "<Server>" + a.HostPort() + "</Server>"
                                       "<Server>127.0.0.1:" + std::to_string(orvtest::DeadPort()) + "</Server>"
                                       "<Server>" + b.HostPort() + "</Server>"
                                       "</ServerList></Brevant>"));
  Open("serverlist@file://" + list);
  EXPECT_EQ(UNITNET_FAIL, Header("serverlist@file://" + list));
  EXPECT_EQ(1, a.Handler().CountOf(mptnet::kCmdHeader));
  EXPECT_EQ(1, b.Handler().CountOf(mptnet::kCmdHeader));
}

TEST_F(IOUnitNetServerTest, EmptyOrBrokenServerListsFailCleanly) {
  const std::string empty = dir.file("empty.xml");
  ASSERT_TRUE(orvtest::WriteFile(empty, "<Brevant><ServerList name=\"sample.mpt\"></ServerList></Brevant>"));
  const std::string nameless = dir.file("nameless.xml");
  ASSERT_TRUE(orvtest::WriteFile(nameless, "<Brevant><ServerList><Server>h</Server></ServerList></Brevant>"));
  // Three ways to end up without a server: a list with no entries, a list without a database name
  // and a file that does not exist. All must give the general failure and none may hang or crash.
  for (const std::string& file : {empty, nameless, dir.file("absent.xml")}) {
    Open("serverlist@" + file);
    EXPECT_EQ(UNITNET_FAIL, Header("serverlist@" + file)) << file;
  }
}

// A server that stalls before each reply and cuts every third one short: a
// fetch either completes with the file's bytes or fails with -1, and a
// reconnected thread carries on.
TEST_F(IOUnitNetServerTest, StallsAndDroppedRepliesCompleteOrFail) {
  MptServeOptions options;
  options.delayMs = 20;
  options.dropEvery = 3;
  CMptServer& server = servers.Start(options);
  const std::string name = "sample.mpt@" + server.HostPort();
  Open(name);
  ASSERT_EQ(0, Header(name));  // the first reply is never the dropped one
  ConnectThreads();
  int done = 0;
  int failed = 0;
  for (int i = 0; i < 12; ++i) {
    // The three blocks are taken in turn, so that a buffer still holding the previous block cannot
    // pass for the new one.
    const nettest::TestBlock& block = db.blocks[size_t(i % 3)];
    manager.HandOver(0, tSon{block.pos, block.Size(), 0}, 0xFFFF);
    const int rc = unit->GetBlockIO(0, 0);
    tReadThreadData* r = manager.GetReadThreadData(0);
    if (rc == 0) {
      ++done;
      EXPECT_TRUE(SameBox(block.box, r->Box));
      EXPECT_EQ(block.side + block.subs[0], std::string(reinterpret_cast<char*>(r->pData) + 96,
                                                        block.side.size() + block.subs[0].size()));
      EXPECT_EQ(0, r->nFailed);
    } else {
      ++failed;
      EXPECT_EQ(-1, rc);
      EXPECT_EQ(1, r->nFailed);
      // The connection is down; the manager connects it again.
      EXPECT_EQ(MPTNET_CLOSED, unit->GetClient(0)->GetState());
      unit->GetClient(0)->Connect(unit->GetServerText().c_str());
      // Connecting again is not enough: the client has to be given the map name as well, in the
      // same two steps as in ConnectThreads.
      unit->GetClient(0)->SetFileName(unit->GetMapName());
    }
  }
  EXPECT_GT(done, 0);
  EXPECT_GT(failed, 0);
  // The counts match exactly, so a dropped reply costs one fetch: the reader does not quietly
  // repeat a request, and it does not fail without a drop.
  EXPECT_EQ(failed, server.Dropped());
}

// A read that waits on a stalled server ends when the database closes: one
// thread's abort, then every thread's, then the reader goes.
TEST_F(IOUnitNetServerTest, AbortEndsStalledReadsAndShutDownDoesNotHang) {
  CMptServer& server = servers.Start();
  MptServeOptions slow;
  // Ten minutes, far longer than the test waits for anything, so a read that returns has been
  // ended by the abort and not by a reply.
  slow.delayMs = 600000;
  CMptServer& stalled = servers.Start(slow);
  RegisterNetUnitIO();
  IUnitIO* io = nullptr;
  ASSERT_EQ(0, CreateLightObject(GuidIOUnitNet, IID_IUnitIO, reinterpret_cast<void**>(&io)));
  const std::string name = "sample.mpt@" + server.HostPort();
  io->SetClientIO(&manager, 0);
  io->OpenIO(ParseDatabaseName(name.c_str()), 0);
  IUnknown* made = nullptr;
  ASSERT_EQ(0, io->GetHeaderIO(ParseDatabaseName(name.c_str()), 0, 0, nullptr, &made));
  delete static_cast<CHeader*>(made);
  CIOUnitNet* inner = GetUnitNet();
  for (int t = 0; t < inner->GetClientCount(); ++t) {
    // The header came from the working server. The clients are now pointed at the stalled one, so
    // that the block reads are what gets stuck.
    inner->GetClient(t)->Connect(stalled.HostPort().c_str());
    inner->GetClient(t)->SetFileName("sample.mpt");
  }

  // One thread, aborted alone.
  manager.HandOver(0, tSon{db.Root().pos, db.Root().Size(), 0}, 0xFFFF);
  int result = 0;
  std::thread reader([&] { result = io->GetBlockIO(0, 0); });
  // Waits until the request has reached the server; an abort sent earlier could find no read to
  // end.
  ASSERT_TRUE(WaitFor([&] { return stalled.Handler().Total() >= 1; }));
  // The abort takes a pointer to the thread number and must end the read of that thread.
  int thread = 0;
  io->SetParamIO(UNITNET_PARAM_ABORT_THREAD, &thread);
  reader.join();
  EXPECT_EQ(-1, result);
  EXPECT_EQ(1, manager.GetReadThreadData(0)->nFailed);
  EXPECT_EQ(MPTNET_CLOSED, inner->GetClient(0)->GetState());

  // Three threads at once, aborted together.
  std::vector<std::thread> readers;
  // Sized before the threads start, so that the elements stay in place and each thread writes one
  // of its own. The values are read after the join.
  std::vector<int> results(3, 0);
  for (int t = 1; t <= 3; ++t) {
    manager.HandOver(t, tSon{db.blocks[size_t(t % 3)].pos, db.blocks[size_t(t % 3)].Size(), 0}, 0xFFFF);
    readers.emplace_back([&, t] { results[size_t(t - 1)] = io->GetBlockIO(t, 0); });
  }
  // Four is the one request of the first part plus the three made here, so all three reads are
  // waiting when the abort comes.
  ASSERT_TRUE(WaitFor([&] { return stalled.Handler().Total() >= 4; }));
  io->SetParamIO(UNITNET_PARAM_ABORT_ALL, nullptr);
  for (std::thread& r : readers) r.join();
  for (int rc : results) EXPECT_EQ(-1, rc);

  // Shut-down: the reader and the interface go while the server still stalls.
  ResetLightObjects();
}

// A server that trickles the header reply passes every per-step guard of
// the network interface; the request's own deadline ends it.
TEST_F(IOUnitNetServerTest, ATricklingHeaderReplyEndsAtItsDeadline) {
  // Short enough to keep the test quick. The value is shared by the whole process, so it is reset
  // at the end of the test, and nothing in between may leave the test early.
  GetStreamingTimings().headerRequestMs = 300;
  // The reply holds zero bytes, so these pieces are built with explicit lengths; from a plain
  // literal the string would stop at the first zero.
  std::string reply = orvtest::HostileHttpServer::Head("") + std::string("MSRV\x95\0", 6);
  reply += std::string("\x64\0\0\0", 4) + std::string(100, 'x');
  orvtest::HostileHttpServer trickle(orvtest::HostileHttpServer::Trickle(reply, 2, 200));
  CMptNetClient client;
  client.Connect(trickle.HostPort().c_str());
  // The request keeps a pointer into this buffer, which therefore has to outlive the GetHeader
  // call.
  std::vector<char> buffer(mptnet::kWorkBufferSize);
  _HeaderRequestInfo info;
  info.File = "sample.mpt";
  info.buffer = buffer.data();
  EXPECT_EQ(-1, client.GetHeader(&info));
  // The error text separates the deadline from other failures, which would give -1 as well.
  EXPECT_EQ(CMptNetClient::kHeaderTimedOut, client.GetErrorText());
  ResetStreamingTimings();
}

}  // namespace
}  // namespace io_unit_net_server_test
