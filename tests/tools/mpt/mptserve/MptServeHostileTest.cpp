// mptserve against hostile clients on loopback: names that open no database
// of the folder, floods that would pile up descriptors or the request log,
// broken HTTP framing, idle and excess connections, and a process out of
// descriptors. After each attack the server still answers a normal request.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"
#include "engine/streaming/net/NetProtocol.h"
#include "tests/engine/streaming/net/support/NetTestDatabase.h"
#include "tests/support/Poll.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "tests/support/hostile/RawClient.h"
#include "tools/mpt/mptserve/MptServeHandler.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How soon a normal client must be served beside a flood, in every build:
// on two cores kept busy beside the test, the slowest of 200 probes beside
// the never-reading flood took 0.26 s in the plain build, 0.77 s under
// AddressSanitizer and 0.38 s under ThreadSanitizer.
constexpr seconds kServedBound{2};

class MptServeHostile : public ::testing::Test {
 protected:
  MptServeHostile() {
    db = nettest::WriteTestDatabase(dir.path(), "sample.mpt");
    options.dir = dir.path();
    char text[32];
    std::snprintf(text, sizeof(text), "%llX", db.Root().pos);
    pos = text;
  }
  std::string BlockTarget(const std::string& name) const { return "/92?" + name + "?" + pos + "?0?10000?proxy=1"; }
  // One normal request over a fresh connection: the reply's status.
  static int Normal(const CMptServer& server, const std::string& target = "/99?uid=1?proxy=1") {
    orvtest::RawClient client(server.Port());
    if (!client.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) return 0;
    return orvtest::StatusOf(client.ReadHead(seconds(20)));
  }
  std::unique_ptr<CMptServer> Serve() {
    auto server = std::make_unique<CMptServer>();
    std::string error;
    EXPECT_TRUE(server->Start(options, &error)) << error;
    return server;
  }

  orvtest::TempDir dir;
  orvtest::TempDir outside;
  nettest::TestDatabase db;
  MptServeOptions options;
  std::string pos;
};

TEST_F(MptServeHostile, ServesOnlyDatabasesInsideTheFolder) {
  // A file whose blocks look sound but that has no database header, a link
  // to a database outside the folder, and a link inside it.
  std::string bytes = orvtest::ReadFile(db.path);
  bytes.replace(0, 4, "\x7f" "ELF");
  ASSERT_TRUE(orvtest::WriteFile(dir.file("program"), bytes));
  const nettest::TestDatabase far = nettest::WriteTestDatabase(outside.path(), "far.mpt");
  ASSERT_EQ(0, symlink(far.path.c_str(), dir.file("far.mpt").c_str()));
  ASSERT_EQ(0, symlink(outside.path().c_str(), dir.file("elsewhere").c_str()));
  ASSERT_EQ(0, symlink("sample.mpt", dir.file("alias.mpt").c_str()));

  CMptServeHandler handler(options);
  std::string body;
  const struct {
    const char* name;
    int status;
  } cases[] = {
      {"sample.mpt", 200},       {"alias.mpt", 200},          {"program", 404},
      {"far.mpt", 404},          {"elsewhere/far.mpt", 404},  {"sample.mpt%00x", 404},
      {"sample.mpt%0A", 404},    {"sample%01.mpt", 404},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, handler.Answer(BlockTarget(c.name), &body)) << c.name;
}

// A block request serves only the block records that the database's own
// index gives. A database overwritten in place (the same inode, as `cp`
// does) is judged again: by other bytes it serves nothing, not even blocks
// that look sound; by a database again it is served again.
TEST_F(MptServeHostile, ServesOnlyIndexedBlocksAndNothingOnceOverwrittenInPlace) {
  const std::string original = orvtest::ReadFile(db.path);
  const long long dataEnd = static_cast<long long>(original.size()) - RecordGetU32(
      reinterpret_cast<const unsigned char*>(original.data()) + 4);
  // A copy of the root block that no link leads to, just before the header.
  std::string orphaned = original.substr(0, size_t(dataEnd)) +
                         original.substr(size_t(db.Root().pos), size_t(db.Root().Size())) +
                         original.substr(size_t(dataEnd));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("orphan.mpt"), orphaned));
  auto target = [](const char* name, long long pos) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llX", pos);
    return std::string("/92?") + name + "?" + text + "?0?1FFFF?proxy=1";
  };
  CMptServeHandler handler(options);
  std::string body;
  for (const auto& b : db.blocks) EXPECT_EQ(200, handler.Answer(target("sample.mpt", b.pos), &body));
  EXPECT_EQ(200, handler.Answer(target("orphan.mpt", db.Root().pos), &body));
  EXPECT_EQ(404, handler.Answer(target("orphan.mpt", dataEnd), &body)) << "a block no link leads to";
  EXPECT_EQ(404, handler.Answer(target("sample.mpt", db.Root().pos + 96), &body));

  std::string program = orvtest::ReadFile("/proc/self/exe").substr(0, 65536);
  std::string renamed = original;
  renamed.replace(0, 4, "\x7f" "ELF");
  const struct {
    const char* what;
    std::string bytes;
    int status;  // of every block request after the overwrite
  } cases[] = {
      {"a program's bytes", program, 404},
      {"the same blocks under another magic", renamed, 404},
      {"the database again", original, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In place: the file keeps its inode.
    const int fd = open(db.path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(c.bytes.size()), write(fd, c.bytes.data(), c.bytes.size()));
    close(fd);
    for (const auto& b : db.blocks) {
      body.clear();
      EXPECT_EQ(c.status, handler.Answer(target("sample.mpt", b.pos), &body));
      if (c.status != 200) {
        EXPECT_TRUE(body.empty());
      }
    }
  }
}

TEST_F(MptServeHostile, NamesWithControlBytesAndManyFilesKeepFewHandles) {
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(orvtest::WriteFile(dir.file("copy" + std::to_string(i) + ".mpt"), orvtest::ReadFile(db.path)));
  CMptServeHandler handler(options);
  std::string body;
  const int before = orvtest::OpenDescriptors();
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(404, handler.Answer(BlockTarget("sample.mpt%00" + std::to_string(i)), &body));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(200, handler.Answer(BlockTarget("copy" + std::to_string(i) + ".mpt"), &body));
  EXPECT_LE(handler.OpenFiles(), CMptServeFiles::kMaxOpen);
  EXPECT_LE(orvtest::OpenDescriptors(), before + int(CMptServeFiles::kMaxOpen));
  EXPECT_EQ(200, handler.Answer(BlockTarget("sample.mpt"), &body));
}

TEST_F(MptServeHostile, KeepsTheRequestLogOnlyWhenAskedAndBounded) {
  const std::string longTarget = "/92?" + std::string(60000, 'a') + "?1?0?1";
  std::string body;
  CMptServeHandler quiet(options);
  for (int i = 0; i < 200; ++i) quiet.Answer(longTarget, &body);
  EXPECT_TRUE(quiet.Requests().empty());
  EXPECT_EQ(200, quiet.Total());
  options.keepRequests = true;
  CMptServeHandler keeping(options);
  for (size_t i = 0; i < CMptServeHandler::kMaxKept + 10; ++i) keeping.Answer("/99?uid=1", &body);
  EXPECT_EQ(CMptServeHandler::kMaxKept, keeping.Requests().size());
}

TEST_F(MptServeHostile, BrokenFramingIsRefusedAndClosed) {
  options.idleTimeoutMs = 200;
  auto server = Serve();
  const struct {
    const char* what;
    std::string bytes;
    int status;  // 0: closed without a reply
  } cases[] = {
      {"chunked", "GET /99?uid=1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n/99?uid=2\r\n0\r\n\r\n", 501},
      {"body never sent", "GET /99?uid=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n", 0},
      {"head never ends", "GET /99?uid=1 HTTP/1.1\r\nHost: x\r\n", 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orvtest::RawClient client(server->Port());
    ASSERT_TRUE(client.Send(c.bytes));
    bool closed = false;
    const std::string reply = client.ReadUntilClosed(seconds(20), &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(c.status, orvtest::StatusOf(reply)) << reply;
    EXPECT_EQ(std::string::npos, reply.find("HTTP/1.1", 1)) << "a body read as a second request";
  }
  EXPECT_EQ(0, server->Handler().Total());
  EXPECT_EQ(200, Normal(*server));
}

// A connection the server ends while its client is still sending (a refused
// framing followed by more bytes) is closed gracefully: the client reads the
// refusal in full even when it reads only after the server has finished. A
// close with bytes unread would reset the connection and drop the reply.
TEST_F(MptServeHostile, ARefusalIsNotLostToBytesTheClientStillSent) {
  auto server = Serve();
  const std::string refused = "GET /99?uid=1 HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n";
  for (const size_t after : {size_t(0), size_t(1000), size_t(100000)}) {
    SCOPED_TRACE(after);
    orvtest::RawClient client(server->Port());
    ASSERT_TRUE(client.Send(refused + std::string(after, 'x')));
    client.FinishSending();
    // The server has finished with the connection before anything is read.
    ASSERT_TRUE(orvtest::PollUntil([&] { return server->OpenConnections() == 0; }));
    bool closed = false;
    const std::string reply = client.ReadUntilClosed(seconds(20), &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(400, orvtest::StatusOf(reply)) << reply;
  }
  EXPECT_EQ(200, Normal(*server));
}

TEST_F(MptServeHostile, IdleConnectionsAreBoundedAndTimedOut) {
  options.maxConnections = 4;
  options.idleTimeoutMs = 300;
  auto server = Serve();
  std::vector<std::unique_ptr<orvtest::RawClient>> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<orvtest::RawClient>(server->Port()));
  // The slots fill (which of the idle ones hold them changes as the full
  // server closes the oldest and the idle time-out closes the rest, so the
  // open count is not waited for: it may pass 4 and fall back between polls).
  EXPECT_TRUE(orvtest::PollUntil([&] { return server->Connections() >= 4; }, seconds(20)));
  EXPECT_EQ(200, Normal(*server));  // served once the idle ones are closed
  EXPECT_LE(server->OpenConnections(), 4u);
  for (auto& c : idle) {
    bool closed = false;
    c->ReadUntilClosed(seconds(20), &closed);
    EXPECT_TRUE(closed);
  }
}

// A full server closes a connection only to let a new client in, and then
// one that waits for its client, never one whose reply is being made: the
// connection let in last keeps its slot until someone else knocks, and a
// client that knocks while the only slot is busy is let in once that reply
// is sent, not when the busy connection's idle time-out passes.
TEST_F(MptServeHostile, AFullServerClosesOnlyIdleConnectionsAndOnlyForNewClients) {
  options.maxConnections = 1;
  options.delayMs = 300;  // each reply is busy this long
  options.idleTimeoutMs = 60000;
  auto server = Serve();
  const std::string request = "GET /99?uid=1?proxy=1 HTTP/1.1\r\nHost: x\r\n\r\n";
  orvtest::RawClient first(server->Port());
  ASSERT_TRUE(orvtest::PollUntil([&] { return server->Connections() == 1; }));
  ASSERT_TRUE(first.Send(request));
  ASSERT_TRUE(orvtest::PollUntil([&] { return server->Handler().Total() == 1; })) << "the only connection was closed";
  orvtest::RawClient second(server->Port());  // knocks while the reply is made
  ASSERT_TRUE(second.Send(request));
  EXPECT_EQ(200, orvtest::StatusOf(first.ReadHead(seconds(20)))) << "closed while its reply was made";
  EXPECT_EQ(200, orvtest::StatusOf(second.ReadHead(seconds(10)))) << "let in only at the idle time-out";
  bool closed = false;
  first.ReadUntilClosed(seconds(20), &closed);
  EXPECT_TRUE(closed) << "the idle one makes room";
  EXPECT_EQ(1, server->Evicted());
}

// A client that sends requests and never reads the replies: once the
// replies fill the connection, the server's send gives up and closes it.
TEST_F(MptServeHostile, AClientThatStopsReadingIsClosed) {
  options.idleTimeoutMs = 300;
  auto server = Serve();
  orvtest::RawClient client(server->Port());
  std::string requests;
  for (int i = 0; i < 200000; ++i) requests += "GET /99?uid=1 HTTP/1.1\r\n\r\n";
  std::thread sender([&] { client.Send(requests); });  // ends when the server closes
  EXPECT_TRUE(orvtest::PollUntil([&] { return server->OpenConnections() == 0 && server->Connections() == 1; },
                                 seconds(60)));
  sender.join();
  EXPECT_EQ(200, Normal(*server));
}

// Whether a normal request over a fresh connection is answered 200 within
// `bound` (the bound a user would wait).
bool ServedWithin(const CMptServer& server, std::chrono::milliseconds bound) {
  orvtest::RawClient client(server.Port());
  return client.Send("GET /99?uid=1?proxy=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") &&
         orvtest::StatusOf(client.ReadHead(bound)) == 200;
}

// 64 connections whose request heads trickle in a byte at a time, or whose
// Content-Length no body can meet, fill every slot of a server with its
// default limits; a normal client is still served within 2 s in every
// probe, and the lengths are answered 400 and closed.
TEST_F(MptServeHostile, SlowHeadsAndImpossibleLengthsLeaveNormalClientsServed) {
  constexpr int kAttackers = 64;
  constexpr int kProbes = 10;
  auto server = Serve();
  ASSERT_EQ(kAttackers, options.maxConnections);

  // Heads that never end: every connection gets one more byte every 100 ms;
  // one that was closed is opened again, as an attacker would.
  {
    std::vector<std::unique_ptr<orvtest::RawClient>> slow(kAttackers);
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::thread attacker([&] {
      std::unique_lock<std::mutex> guard(lock);
      while (!done) {
        for (auto& c : slow) {
          if (!c || !c->Send("X")) {
            c = std::make_unique<orvtest::RawClient>(server->Port());
            c->Send("GET /99?uid=2 HTTP/1.1\r\nX-Slow: ");
          }
        }
        wake.wait_for(guard, milliseconds(100), [&] { return done; });
      }
    });
    EXPECT_TRUE(orvtest::PollUntil([&] { return server->OpenConnections() == size_t(kAttackers); }, seconds(20)));
    for (int i = 0; i < kProbes; ++i) EXPECT_TRUE(ServedWithin(*server, kServedBound)) << "probe " << i;
    {
      std::lock_guard<std::mutex> guard(lock);
      done = true;
    }
    wake.notify_all();
    attacker.join();
  }
  EXPECT_GT(server->Evicted(), 0);

  // Lengths that are negative, not decimal or too large: 400, then closed.
  const char* lengths[] = {"-1", "18446744073709551615", "0x10", "+5", "1e3", "99999999999999999999999"};
  std::vector<std::unique_ptr<orvtest::RawClient>> liars;
  for (int i = 0; i < kAttackers; ++i) {
    liars.push_back(std::make_unique<orvtest::RawClient>(server->Port()));
    liars.back()->Send(std::string("GET /99?uid=3 HTTP/1.1\r\nContent-Length: ") + lengths[size_t(i) % 6] +
                       "\r\n\r\n");
  }
  for (int i = 0; i < kProbes; ++i) EXPECT_TRUE(ServedWithin(*server, kServedBound)) << "probe " << i;
  for (size_t i = 0; i < liars.size(); ++i) {
    bool closed = false;
    const std::string reply = liars[i]->ReadUntilClosed(seconds(20), &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(400, orvtest::StatusOf(reply)) << lengths[i % 6];
  }
  EXPECT_EQ(0, server->Handler().CountOf(0x99) - 2 * kProbes);
}

// 64 clients that send requests and never read the replies hold every slot
// once the replies fill their connections; a normal client is still served
// within 2 s in every probe.
TEST_F(MptServeHostile, ClientsThatNeverReadDoNotHoldEverySlot) {
  constexpr int kAttackers = 64;
  auto server = Serve();
  // Replies of a few kilobytes each: far more than the connections hold.
  std::string requests;
  for (int i = 0; i < 4000; ++i) requests += "GET /92?sample.mpt?" + pos + "?0?1FFFF?proxy=1 HTTP/1.1\r\n\r\n";
  std::vector<std::unique_ptr<orvtest::RawClient>> clients;
  std::vector<std::thread> senders;
  for (int i = 0; i < kAttackers; ++i) {
    clients.push_back(std::make_unique<orvtest::RawClient>(server->Port()));
    // Ends when the server closes the connection or stops.
    senders.emplace_back([&requests, c = clients.back().get()] { c->Send(requests); });
  }
  // Every attacker connected (each took a slot; on a loaded machine the first
  // may already have been closed for a stalled head before the last came in),
  // and the replies piling up unread.
  EXPECT_TRUE(orvtest::PollUntil([&] { return server->Connections() >= kAttackers; }, seconds(20)));
  EXPECT_TRUE(orvtest::PollUntil([&] { return server->Handler().CountOf(0x92) > 10 * kAttackers; }, seconds(20)));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(ServedWithin(*server, kServedBound)) << "probe " << i;
  server->Stop();
  for (std::thread& t : senders) t.join();
}

// A client that sends its requests on end without reading the replies is
// answered for as long as the replies fit in its connection, so the server
// is never waiting for it; with it in the only slot, a new client is still
// let in at once rather than after every one of its requests.
TEST_F(MptServeHostile, AClientThatSendsRequestsOnEndMakesRoomForANewOne) {
  options.maxConnections = 1;
  options.delayMs = 50;  // its 200 requests take 10 s to answer
  auto server = Serve();
  orvtest::RawClient greedy(server->Port());
  std::string requests;
  for (int i = 0; i < 200; ++i) requests += "GET /99?uid=1?proxy=1 HTTP/1.1\r\n\r\n";
  ASSERT_TRUE(greedy.Send(requests));
  ASSERT_TRUE(orvtest::PollUntil([&] { return server->Handler().Total() >= 3; }));  // two replies sent
  EXPECT_TRUE(ServedWithin(*server, kServedBound));
  bool closed = false;
  greedy.DrainUntilClosed(seconds(20), &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(1, server->Evicted());
}

// A request body that trickles in has a deadline of its own.
TEST_F(MptServeHostile, ATricklingBodyEndsAtItsDeadline) {
  options.bodyTimeoutMs = 300;
  auto server = Serve();
  orvtest::RawClient client(server->Port());
  ASSERT_TRUE(client.Send("GET /99?uid=1 HTTP/1.1\r\nContent-Length: 1000\r\n\r\n"));
  bool closed = false;
  // A byte every 50 ms would keep the idle time-out from ever passing.
  for (int i = 0; i < 200 && !closed; ++i) {
    if (!client.Send("b")) break;
    client.ReadUntilClosed(milliseconds(50), &closed);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(0, server->Handler().Total());
}

// Millions of disconnect requests: what the server keeps of them is
// bounded, and its resident memory stays where it was.
TEST_F(MptServeHostile, DisconnectFloodsLeaveMemoryBounded) {
#if defined(ORV_TEST_SANITIZED)
  // The sanitizers hold freed memory back and keep shadows of their own:
  // the resident size says nothing there, and the flood is cut short.
  constexpr int kRequests = 300000;
  constexpr bool kMeasure = false;
#else
  constexpr int kRequests = 3000000;
  constexpr bool kMeasure = true;
#endif
  constexpr int kBatch = 10000;
  auto server = Serve();
  auto flood = [&](int count) {
    orvtest::RawClient client(server->Port());
    std::thread sender([&] {
      std::string batch;
      for (int i = 0; i < kBatch; ++i) batch += "GET /99?uid=7?proxy=1 HTTP/1.1\r\n\r\n";
      for (int sent = 0; sent + kBatch < count; sent += kBatch)
        if (!client.Send(batch)) return;
      client.Send("GET /99?uid=7?proxy=1 HTTP/1.1\r\nConnection: close\r\n\r\n");
    });
    bool closed = false;
    client.DrainUntilClosed(seconds(240), &closed);
    sender.join();
    EXPECT_TRUE(closed);
  };
  // The server's threads and buffers made, and the allocator's arenas of the
  // threads that a flood starts (each flood starts its own) taken, before the
  // measure: twice, since a second thread may still get an arena of its own.
  flood(2 * kBatch);
  flood(2 * kBatch);
  const long before = orvtest::ResidentBytes();
  flood(kRequests);
  const long after = orvtest::ResidentBytes();
  EXPECT_GE(server->Handler().CountOf(0x99), kRequests);
  EXPECT_LE(server->Handler().Disconnected().size(), CMptServeHandler::kMaxKept);
  if (kMeasure) {
    EXPECT_LT(after - before, 1 << 20) << "resident memory grew from " << before << " to " << after << " bytes";
  }
  EXPECT_EQ(200, Normal(*server));
}

// The accept loop meets EMFILE: it waits and goes on once descriptors are free.
TEST_F(MptServeHostile, OutOfDescriptorsTheServerBacksOffAndRecovers) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined behaviour checker of this build tests whether an object's
  // memory is readable by writing it through a pipe; with every descriptor in
  // use it cannot, and it reports a starting thread as an object of the wrong
  // type. The case runs in the thread-checking and plain builds.
  GTEST_SKIP() << "needs descriptors for the undefined behaviour checker";
#endif
  auto server = Serve();
  rlimit old{};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
  rlimit low = old;
  low.rlim_cur = std::min<rlim_t>(old.rlim_cur, rlim_t(orvtest::OpenDescriptors() + 40));
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
  std::vector<std::unique_ptr<orvtest::RawClient>> flood;
  // Connections until this process has no descriptor left; then one freed
  // and taken again by a new connection, which the server cannot accept.
  for (int i = 0; i < 1000 && server->BackOffs() == 0; ++i) {
    auto client = std::make_unique<orvtest::RawClient>(server->Port());
    if (client->Connected()) {
      flood.push_back(std::move(client));
    } else if (!flood.empty()) {
      flood.erase(flood.begin());
      orvtest::PollUntil([&] { return server->BackOffs() > 0; }, milliseconds(50));
    }
  }
  EXPECT_GT(server->BackOffs(), 0);
  flood.clear();
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &old));
  EXPECT_EQ(200, Normal(*server));
}

}  // namespace
