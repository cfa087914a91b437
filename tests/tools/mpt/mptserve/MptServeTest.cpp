// mptserve: the request parsing and answers of its handler, and the
// executable as the demo and the tests start it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "engine/streaming/mpt/BlockRecord.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "tests/engine/streaming/net/support/NetTestDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/hostile/RawClient.h"
#include "wximpl/xml/XMLTree.h"
#include "tools/mpt/mptserve/MptServeHandler.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

// Table of targets for the static ParseTarget, which needs neither a database nor a running
// server. The accepted rows show the form: a slash, up to two hex digits (a single digit may be
// padded with a space, so "/ 5" is command 5), then fields split at question marks. Percent
// escapes are decoded and the trailing proxy=1 is not handed on as a field.
TEST(MptServeHandlerTest, TargetsSplitIntoCommandAndFields) {
  struct Case {
    const char* target;
    bool ok;
    int command;
    // What the request must hold in order; compared just for the rows that parse.
    std::vector<std::string> fields;
  } cases[] = {
      {"/92?a%20b.mpt?1F?ffffffff?10003?uid=10?ver=873?mg=x?proxy=1", true, 0x92,
       {"a b.mpt", "1F", "ffffffff", "10003", "uid=10", "ver=873", "mg=x"}},
      {"/99?proxy=1", true, 0x99, {}},
      {"/ 5?x", true, 5, {"x"}},
      {"/95", true, 0x95, {}},
      {"/zz?a", false, -1, {}},
      {"/123?a", false, -1, {}},
      {"95?a", false, -1, {}},
      {"", false, -1, {}},
  };
  for (const Case& c : cases) {
    // A new request for every row, so that fields of one row cannot make the next one pass.
    MptServeRequest request;
    EXPECT_EQ(c.ok, CMptServeHandler::ParseTarget(c.target, &request)) << c.target;
    // Checked for refused targets too: they have to leave -1 here, so a caller never sees a
    // half-parsed command.
    EXPECT_EQ(c.command, request.command) << c.target;
    if (c.ok) {
      EXPECT_EQ(c.fields, request.fields) << c.target;
    }
  }
}

// The block request of the root block of `name` with `mask`.
std::string RootBlockTarget(const nettest::TestDatabase& db, const std::string& name, const char* mask) {
  // The position travels as upper-case hex without a prefix. 64 bits give at most 16 digits, so 32
  // bytes leave ample room.
  char pos[32];
  std::snprintf(pos, sizeof(pos), "%llX", db.Root().pos);
  return "/92?" + name + "?" + pos + "?0?" + mask + "?uid=1001?ver=873?mg=x?proxy=1";
}

// The header request for `file`, as the client scrambles it.
std::string HeaderTarget(const char* file) {
  // The request is a small XML tree written out as text and then scrambled into one field of the
  // target.
  CXMLTree tree;
  tree.m_pRoot->SetKey("HeaderReq\\File", file);
  tree.m_pRoot->SetKey("HeaderReq\\Version", 873);
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  // Set by WriteToBuffer. Encode gets this length and not text.size(), because the buffer is one
  // byte larger than the size the tree reports.
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return "/95?" + mptnet::HeaderCoder().Encode(text.data(), length) + "?proxy=1";
}

// Calls the handler in-process, without sockets, on a temporary folder that holds one database.
// Tests construct the handler themselves, so they can change options first; a change made
// afterwards is not part of what the constructor was given. dir is declared before db, so the
// folder exists before the database is written into it.
class MptServeHandlerAnswers : public ::testing::Test {
 protected:
  MptServeHandlerAnswers() {
    db = nettest::WriteTestDatabase(dir.path(), "sample.mpt");
    options.dir = dir.path();
  }
  orvtest::TempDir dir;
  nettest::TestDatabase db;
  MptServeOptions options;
};

TEST_F(MptServeHandlerAnswers, RefusesNamesOutsideTheFolderAndUnknownRequests) {
  CMptServeHandler handler(options);
  std::string body;
  char pos[32];
  std::snprintf(pos, sizeof(pos), "%llX", db.Root().pos);
  // The good request comes first: it proves the position and mask sound, so the 404s in the loop
  // below are due to the name alone.
  EXPECT_EQ(200, handler.Answer(std::string("/92?sample.mpt?") + pos + "?0?10000?proxy=1", &body));
  // Some of these would reach a real file if handed to the file system as they are: "./sample.mpt"
  // is the very database just served, and must still get 404.
  for (const std::string name : {"../sample.mpt", "/etc/passwd", "a/../sample.mpt", "missing.mpt", "",
                                  "./sample.mpt", "sub\\sample.mpt"}) {
    EXPECT_EQ(404, handler.Answer("/92?" + name + "?" + pos + "?0?10000?proxy=1", &body)) << name;
  }
  // Positions that name no block, masks that are not numbers.
  EXPECT_EQ(404, handler.Answer("/92?sample.mpt?3?0?10000", &body));
  EXPECT_EQ(404, handler.Answer("/92?sample.mpt?FFFFFFFFFF?0?10000", &body));
  // One more hex digit makes another position: 1F0 would become 1F01, sixteen times the value plus
  // one.
  EXPECT_EQ(404, handler.Answer(std::string("/92?sample.mpt?") + pos + "1?0?10000", &body));
  // The line between the two refusals: 400 for a target that cannot be read (no number, fields
  // absent), 404 for a well-formed one that names nothing served.
  EXPECT_EQ(400, handler.Answer("/92?sample.mpt?xyz?0?10000", &body));
  EXPECT_EQ(400, handler.Answer("/92?sample.mpt", &body));
  // Requests this server does not serve, and a broken header request.
  EXPECT_EQ(404, handler.Answer("/91?sample.mpt?x?0?369?guid=0-0", &body));
  EXPECT_EQ(404, handler.Answer("/84?sample.mpt?8", &body));
  EXPECT_EQ(400, handler.Answer("/95?notscrambled", &body));
  EXPECT_EQ(400, handler.Answer("/nonsense", &body));
  // Refused requests are counted under their command as well.
  EXPECT_EQ(1, handler.CountOf(mptnet::kCmdOldHeader));
  // One served request, seven names, five bad positions or fields, two commands not served and two
  // broken targets: 17. Even "/nonsense", which yields no command, adds to the total.
  EXPECT_EQ(1 + 7 + 5 + 2 + 2, handler.Total());
}

TEST_F(MptServeHandlerAnswers, BlockRepliesFollowTheMask) {
  CMptServeHandler handler(options);
  char pos[32];
  std::snprintf(pos, sizeof(pos), "%llX", db.Root().pos);
  std::string body;
  // Bit 16 of the mask asks for the 96-byte record and the side data, bits 0 to 15 for the
  // sub-block of the same number. 0x10001 is therefore the record, the side data and sub-block 0.
  ASSERT_EQ(200, handler.Answer(std::string("/92?sample.mpt?") + pos + "?0?10001", &body));
  // Fatal on failure, because substr throws when its start lies beyond the end of the body.
  ASSERT_GE(body.size(), 8u);
  EXPECT_EQ(std::string(2, '\0'), body.substr(6, 2));  // no block message
  EXPECT_EQ(size_t(6 + 2 + 96) + db.Root().side.size() + db.Root().subs[0].size(), body.size());
  EXPECT_EQ(db.Root().side, body.substr(6 + 2 + 96, db.Root().side.size()));
  // Sub-blocks apart, side by side, and all of them, without the record.
  const auto& subs = db.Root().subs;
  std::string all;
  for (const std::string& sub : subs) all += sub;
  // Bits to sub-blocks: A000 is 1010 in the top four bits, so 15 and 13; 3009 sets 13, 12, 3 and
  // 0. The reply holds them in ascending order, whichever gaps lie between. Bit 16 is clear, so
  // neither record nor side data is sent.
  const struct {
    const char* mask;
    std::string sent;
  } cases[] = {
      {"A000", subs[13] + subs[15]},
      {"C000", subs[14] + subs[15]},
      {"3009", subs[0] + subs[3] + subs[12] + subs[13]},
      {"FFFF", all},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(200, handler.Answer(std::string("/92?sample.mpt?") + pos + "?0?" + c.mask, &body)) << c.mask;
    // The sub-blocks start right after the 6 leading bytes and the 2 bytes of the absent message.
    EXPECT_EQ(c.sent, body.substr(8)) << c.mask;
  }
  ASSERT_EQ(200, handler.Answer("/99?uid=beef", &body));
  EXPECT_EQ(8u, body.size());
  ASSERT_EQ(1u, handler.Disconnected().size());
  // The uid is read as hexadecimal text, so "beef" is recorded as 0xBEEF.
  EXPECT_EQ(0xBEEFu, handler.Disconnected()[0]);
}

// A block reply and a database's header carry a validator; a request that
// holds it gets 304 and no body; refusals, server errors and the disconnect
// carry none (a cache keeps nothing of them).
TEST_F(MptServeHandlerAnswers, KeepableRepliesCarryAValidatorThatAnswersNotModified) {
  CMptServeHandler handler(options);
  std::string body, etag;
  const std::string block = RootBlockTarget(db, "sample.mpt", "1FFFF");
  ASSERT_EQ(200, handler.Answer(block, "", &body, &etag));
  // Sixteen characters between two quotation marks. A weak tag would be longer by its W/ prefix.
  ASSERT_EQ(18u, etag.size()) << etag;  // a strong tag: the bytes are the same every time
  EXPECT_EQ('"', etag.front());
  // Kept apart because the calls below reuse body.
  const std::string full = body;
  // Besides the matching forms, the rows try a tag of equal length with other characters, and the
  // first eight characters of the right one closed with a quote: a mere prefix must not count as a
  // match.
  const struct {
    std::string ifNoneMatch;
    int status;
  } conditions[] = {
      {etag, 304},
      {"W/" + etag, 304},  // If-None-Match compares weakly
      {"*", 304},
      {"\"0000000000000000\", " + etag, 304},
      {"\"0000000000000000\"", 200},
      {etag.substr(0, 9) + "\"", 200},
      {"", 200},
  };
  for (const auto& c : conditions) {
    std::string tag;
    // The tag comes back with the 304 as well as with the 200. On a 304 the handler also has to
    // empty body, which may still hold the reply of an earlier row.
    EXPECT_EQ(c.status, handler.Answer(block, c.ifNoneMatch, &body, &tag)) << c.ifNoneMatch;
    EXPECT_EQ(etag, tag) << c.ifNoneMatch;
    EXPECT_EQ(c.status == 304 ? std::string() : full, body) << c.ifNoneMatch;
  }
  // Another mask is another reply.
  std::string other;
  ASSERT_EQ(200, handler.Answer(RootBlockTarget(db, "sample.mpt", "10001"), "", &body, &other));
  EXPECT_NE(etag, other);
  // If the tag did not depend on the mask, this would be a 304 and a cache would take the bytes of
  // one selection of sub-blocks for another.
  EXPECT_EQ(200, handler.Answer(RootBlockTarget(db, "sample.mpt", "10001"), etag, &body, &other));

  // The header: weak, since each reply carries a user id of its own.
  std::string header;
  ASSERT_EQ(200, handler.Answer(HeaderTarget("sample.mpt"), "", &body, &header));
  EXPECT_EQ(0u, header.rfind("W/\"", 0)) << header;
  EXPECT_EQ(304, handler.Answer(HeaderTarget("sample.mpt"), header, &body, &etag));
  EXPECT_TRUE(body.empty());

  // "*" matches whatever exists, so a handler that looked at the condition before the outcome
  // would turn these refusals into 304s. etag is not cleared between calls; the handler has to do
  // that.
  for (const std::string& target : {HeaderTarget("missing.mpt"), RootBlockTarget(db, "missing.mpt", "1FFFF"),
                                    std::string("/92?sample.mpt?3?0?10000"), std::string("/92?sample.mpt?xyz?0?1"),
                                    std::string("/99?uid=beef?proxy=1"), std::string("/84?sample.mpt?8")}) {
    handler.Answer(target, "*", &body, &etag);
    EXPECT_TRUE(etag.empty()) << target;
  }
  // With headerError set the header request still answers HTTP 200 and carries the error inside
  // the reply, so the status alone cannot decide whether a validator is given.
  MptServeOptions failing = options;
  failing.headerError = 50002;
  CMptServeHandler refusing(failing);
  EXPECT_EQ(200, refusing.Answer(HeaderTarget("sample.mpt"), "", &body, &etag));
  EXPECT_TRUE(etag.empty());
}

// A database written again in place is another file to a cache: its old
// validators no longer match.
TEST_F(MptServeHandlerAnswers, ADatabaseChangedInPlaceGetsNewValidators) {
  CMptServeHandler handler(options);
  std::string body, before, after, header;
  const std::string block = RootBlockTarget(db, "sample.mpt", "1FFFF");
  ASSERT_EQ(200, handler.Answer(block, "", &body, &before));
  ASSERT_EQ(200, handler.Answer(HeaderTarget("sample.mpt"), "", &body, &header));
  nettest::WriteTestDatabase(dir.path(), "sample.mpt");
  const timespec times[2] = {{1000000, 0}, {1000000, 0}};  // another time than any write now
  // Sets access and modification time to one fixed moment. Without it the second write could fall
  // into the same clock tick as the first and leave the times equal.
  ASSERT_EQ(0, utimensat(AT_FDCWD, db.path.c_str(), times, 0));
  // The same handler answers before and after, so it must notice the change by itself, even if it
  // still holds the file from the first request.
  EXPECT_EQ(200, handler.Answer(block, before, &body, &after));
  EXPECT_NE(before, after);
  EXPECT_FALSE(after.empty());
  std::string again;
  EXPECT_EQ(200, handler.Answer(HeaderTarget("sample.mpt"), header, &body, &again));
  EXPECT_NE(header, again);
}

// A block whose bytes change in place while the file's size and times stay
// (times kept to a grain coarser than the test) is no longer the block that
// was indexed: it is refused, not served under its old validator, and served
// again once its bytes are back.
TEST_F(MptServeHandlerAnswers, ABlockChangedInPlaceUnderTheSameTimesIsRefused) {
  // Has to be set before the handler is built. With so coarse a grain the file's times cannot
  // reveal the write below, which leaves the bytes of the block as the evidence.
  options.timeGrainSeconds = std::numeric_limits<int>::max();
  CMptServeHandler handler(options);
  const nettest::TestBlock& son = db.blocks[1];
  char pos[32];
  std::snprintf(pos, sizeof(pos), "%llX", son.pos);
  const std::string block = std::string("/92?sample.mpt?") + pos + "?0?1FFFF";
  std::string body, etag;
  ASSERT_EQ(200, handler.Answer(block, "", &body, &etag));
  const std::string served = body;

  // Overwrites just the record at the block's position. There is no O_TRUNC and pwrite stays
  // within the file, so inode and size are unchanged. A failed ASSERT leaves this lambda, not the
  // test.
  auto writeRecord = [&](const BIGBOX& box) {
    unsigned char wire[BIGBOX_SIZE];
    WriteBigBox(box, wire);
    const int fd = open(db.path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ssize_t(sizeof wire), pwrite(fd, wire, sizeof wire, off_t(son.pos)));
    close(fd);
  };
  BIGBOX changed = son.box;
  // XOR with a non-zero constant changes the value whatever it was.
  changed.nValue ^= 0x0F0F;  // still a sound record, of the same size
  writeRecord(changed);
  // Filled in advance, so that an empty tag afterwards proves the handler cleared it.
  std::string tag = "unset";
  EXPECT_EQ(404, handler.Answer(block, "", &body, &tag));
  EXPECT_TRUE(tag.empty()) << tag;
  EXPECT_EQ(1u, handler.OpenFiles()) << "the file kept its stamp: it is the one checked";

  writeRecord(son.box);
  EXPECT_EQ(200, handler.Answer(block, "", &body, &tag));
  EXPECT_EQ(served, body);
  // The same bytes give the same tag again, so a cache that kept the first reply can go on using
  // it.
  EXPECT_EQ(etag, tag);
}

// The executable, started as the demo starts it.
class MptServeProcess : public ::testing::Test {
 protected:
  // Ends a server that the test left running, also after a failed ASSERT. The guard matters: pid
  // is -1 after Wait or a failed fork, and kill(-1, SIGKILL) would go to every process this user
  // may signal.
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // The read end of the pipe stays open until here; closed earlier, a further line from the
    // server would raise SIGPIPE in it.
    if (out) std::fclose(out);
  }

  // Starts mptserve with args; reads its first line of output.
  std::string Start(const std::vector<std::string>& args) {
    // Standard output goes to a pipe, standard error to the file "stderr" in dir, which is also
    // the folder most tests serve. The call blocks until the child prints a line or closes its
    // output, so a returned listening line tells that the port can be used.
    int fds[2];
    if (pipe(fds) != 0) return "";
    const std::string errors = dir.file("stderr");
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      close(fds[0]);
      close(fds[1]);
      // execv wants pointers to writable characters, hence the copies; they must outlive the call,
      // as argv points into them.
      std::vector<char*> argv;
      std::string program = MPTSERVE_PATH;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached when execv fails. _exit skips the exit handlers and stdio buffers inherited from
      // the test process, which would otherwise run or be flushed twice.
      _exit(127);
    }
    // While the parent held a write end, fgets would never see the end of the stream, and a child
    // that died without printing would hang the test.
    close(fds[1]);
    // From here out owns the descriptor, and fclose in TearDown closes it.
    out = fdopen(fds[0], "r");
    char line[256] = {};
    if (!std::fgets(line, sizeof(line), out)) return "";
    return line;
  }

  // Returns the exit code, or -1 if a signal ended the process. Clearing pid keeps TearDown from
  // signalling a number that the system may have given to another process since.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  orvtest::TempDir dir;
  pid_t pid = -1;
  FILE* out = nullptr;
};

TEST_F(MptServeProcess, ServesTheHeaderAndStopsOnSignal) {
  nettest::WriteTestDatabase(dir.path(), "sample.mpt");
  // Port 0 lets the system choose a free port, so parallel runs do not collide; the real number is
  // read from the printed line.
  const std::string line = Start({dir.path(), "--port", "0", "--header-error", "50002"});
  int port = 0;
  ASSERT_EQ(1, std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port)) << line;
  ASSERT_GT(port, 0);

  IDQNet* net = DQNetCurlInstanceCreate();
  SetMptNetInterface(net);
  {
    // The inner scope destroys the client before the interface it works through is unset and
    // deleted.
    CMptNetClient client;
    client.Connect(("127.0.0.1:" + std::to_string(port)).c_str());
    std::vector<char> buffer(mptnet::kWorkBufferSize);
    _HeaderRequestInfo info;
    info.File = "sample.mpt";
    info.buffer = buffer.data();
    // 0 says that the exchange itself worked; the server's refusal arrives separately in
    // ErrorCode.
    ASSERT_EQ(0, client.GetHeader(&info));
    EXPECT_EQ(50002, info.ErrorCode);
  }
  SetMptNetInterface(nullptr);
  DQNetCurlInstanceDelete(net);

  kill(pid, SIGTERM);
  // 0 needs a handler for SIGTERM in the server: death by the signal's default action would make
  // Wait return -1.
  EXPECT_EQ(0, Wait());
}

// Over HTTP: what a cache may keep says so, with its validator, and a
// request that holds it gets a bodiless 304; a refusal says not to keep it.
// The log has a line per request.
TEST_F(MptServeProcess, RepliesTellCachesWhatToKeepAndTheLogHasALineEach) {
  const nettest::TestDatabase db = nettest::WriteTestDatabase(dir.path(), "sample.mpt");
  const std::string log = dir.file("requests.log");
  const std::string line = Start({dir.path(), "--max-age", "120", "--log", log});
  int port = 0;
  ASSERT_EQ(1, std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port)) << line;
  const std::string block = RootBlockTarget(db, "sample.mpt", "1FFFF");
  // extra is pasted between header lines, so it must be empty or end in CRLF. Since the server
  // closes after the reply, the result is the whole of it, head and body.
  auto get = [&](const std::string& target, const std::string& extra) {
    orvtest::RawClient client(static_cast<uint16_t>(port));
    EXPECT_TRUE(client.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "Connection: close\r\n\r\n"));
    return client.ReadUntilClosed(std::chrono::seconds(20));
  };
  const std::string ok = get(block, "");
  EXPECT_EQ(200, orvtest::StatusOf(ok)) << ok;
  EXPECT_NE(ok.find("\r\nCache-Control: public, max-age=120\r\n"), std::string::npos) << ok;
  const size_t at = ok.find("\r\nETag: ");
  ASSERT_NE(at, std::string::npos) << ok;
  // The match is 8 characters long, CRLF included, so the value starts at at + 8. The search for
  // its end starts at at + 2 to pass over the CRLF of the match itself. With at = 100 and the next
  // CRLF at 126, the length is 126 - 100 - 8 = 18.
  const std::string etag = ok.substr(at + 8, ok.find("\r\n", at + 2) - at - 8);

  const std::string same = get(block, "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(304, orvtest::StatusOf(same)) << same;
  EXPECT_NE(same.find("\r\nETag: " + etag + "\r\n"), std::string::npos) << same;
  EXPECT_EQ(same.find("Content-Length"), std::string::npos) << same;
  EXPECT_EQ(same.size(), same.find("\r\n\r\n") + 4) << same;  // no body

  for (const std::string& target : {RootBlockTarget(db, "missing.mpt", "1FFFF"), std::string("/92?sample.mpt?x")}) {
    const std::string refused = get(target, "If-None-Match: *\r\n");
    EXPECT_GE(orvtest::StatusOf(refused), 400) << refused;
    EXPECT_NE(refused.find("\r\nCache-Control: no-store\r\n"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("ETag"), std::string::npos) << refused;
  }
  // Read while the server still runs, so the lines must have reached the file by the time the
  // replies are finished, not at exit.
  std::istringstream lines(orvtest::ReadFile(log));
  std::vector<std::string> logged;
  for (std::string l; std::getline(lines, l);) logged.push_back(l);
  // Fatal, since the lines are indexed below: the full reply, the 304 and the two refusals, in the
  // order sent.
  ASSERT_EQ(4u, logged.size());
  EXPECT_EQ(0u, logged[0].rfind("GET " + block + " 200 ", 0)) << logged[0];
  EXPECT_EQ("GET " + block + " 304 0", logged[1]);
  EXPECT_EQ(0u, logged[2].rfind("GET /92?missing.mpt?", 0)) << logged[2];
  EXPECT_EQ(" 404 0", logged[2].substr(logged[2].size() - 6));
  EXPECT_EQ("GET /92?sample.mpt?x 400 0", logged[3]);
  kill(pid, SIGTERM);
  EXPECT_EQ(0, Wait());
}

TEST_F(MptServeProcess, DroppedRepliesFailTheClient) {
  nettest::WriteTestDatabase(dir.path(), "sample.mpt");
  const std::string line = Start({dir.path(), "--drop", "1", "--delay", "5"});
  int port = 0;
  ASSERT_EQ(1, std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port)) << line;
  IDQNet* net = DQNetCurlInstanceCreate();
  SetMptNetInterface(net);
  {
    CMptNetClient client;
    client.Connect(("127.0.0.1:" + std::to_string(port)).c_str());
    std::vector<char> buffer(mptnet::kWorkBufferSize);
    _HeaderRequestInfo info;
    info.File = "sample.mpt";
    info.buffer = buffer.data();
    // Unlike a refusal by the server, which returns 0 with an ErrorCode, a reply that never
    // arrives fails the call and leaves the client closed.
    EXPECT_EQ(-1, client.GetHeader(&info));
    EXPECT_EQ(MPTNET_CLOSED, client.GetState());
  }
  SetMptNetInterface(nullptr);
  DQNetCurlInstanceDelete(net);
}

TEST_F(MptServeProcess, BadArgumentsFoldersAndPortsExitWithAMessage) {
  nettest::WriteTestDatabase(dir.path(), "sample.mpt");
  // Serves below as a path that exists but is a file, not a folder.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.mpt"), ""));
  CMptServer holder;  // holds a port, so that it is in use
  MptServeOptions options;
  options.dir = dir.path();
  std::string error;
  ASSERT_TRUE(holder.Start(options, &error)) << error;
  const std::string taken = std::to_string(holder.Port()), d = dir.path();
  // Rows are arguments, exit code and expected text. Code 2 stands for a command line that is
  // wrong in itself, 1 for a sound one that fails on its surroundings: log, folder or port. One
  // set of arguments appears twice to check both the message and the usage text after the same
  // error.
  orvtest::ExpectToolCases(MPTSERVE_PATH, {
      {"--help", 0, "usage: mptserve DIR"},
      {"", 2, "mptserve: a folder DIR is needed"},
      {d + " --port", 2, "mptserve: --port needs a number from 0 to 65535"},
      {d + " --port 70000", 2, "mptserve: --port needs a number from 0 to 65535"},
      {d + " --port 70000", 2, "usage: mptserve DIR"},
      {d + " --delay x", 2, "mptserve: --delay needs a number"},
      {d + " --header-error 0", 2, "mptserve: --header-error needs a number from 50001 to 50254"},
      {d + " --max-age -1", 2, "mptserve: --max-age needs a number from 0"},
      {d + " --log", 2, "mptserve: --log needs a file"},
      {d + " --log " + dir.file("no/such/folder/log"), 1, "mptserve: cannot write the log " + dir.file("no/such/folder/log")},
      {d + " --bogus", 2, "mptserve: unknown option --bogus"},
      {d + " second", 2, "mptserve: more than one folder given"},
      {dir.file("absent"), 1, "mptserve: cannot serve " + dir.file("absent") + ": no such folder"},
      {dir.file("empty.mpt"), 1, "mptserve: cannot serve " + dir.file("empty.mpt") + ": not a folder"},
      {d + " --port " + taken, 1, "mptserve: cannot listen on 127.0.0.1:" + taken + ": port " + taken + " is in use"},
  });
}

TEST_F(MptServeProcess, AFolderWithoutADatabaseIsServedWithANote) {
  ASSERT_TRUE(orvtest::WriteFile(dir.file("notes.txt"), "not a database"));
  const std::string line = Start({dir.path(), "--port", "0"});
  EXPECT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  // Read right after the listening line arrived, so the note has to be written before that line is
  // printed.
  EXPECT_NE(orvtest::ReadFile(dir.file("stderr")).find("mptserve: " + dir.path() + " holds no terrain database"),
            std::string::npos);
  kill(pid, SIGTERM);
  EXPECT_EQ(0, Wait());
}

}  // namespace
