// mptserve from an untrusted client: the input is sent as the bytes of one
// connection to a server on loopback that serves a folder holding one small
// database, through its head parsing, Content-Length handling, request
// targets, hexadecimal and percent decoding and block requests. Every reply
// is matched with the request the server understood; a block request that
// was answered must give exactly the bytes of one of the database's block
// records (its record and side data, the sub-blocks its mask asks for), and
// nothing else is ever answered with data but a header or a disconnect.
// Each run has a server of its own and no deadline that a loaded machine
// could reach, so a run's outcome depends on its bytes only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/net/NetProtocol.h"
#include "fuzz/FuzzTemp.h"
#include "tests/engine/streaming/net/support/NetTestDatabase.h"
#include "tests/support/hostile/RawClient.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

const nettest::TestDatabase& Database() {
  static const nettest::TestDatabase db = nettest::WriteTestDatabase(FuzzTempFolder(), "sample.mpt");
  return db;
}

struct Reply {
  int status = 0;
  std::string body;
};

// The replies in `bytes`, in order; a reply cut short ends the list.
std::vector<Reply> SplitReplies(const std::string& bytes) {
  std::vector<Reply> replies;
  size_t at = 0;
  for (;;) {
    const size_t end = bytes.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const std::string head = bytes.substr(at, end + 2 - at);
    Reply r;
    if (std::strncmp(head.c_str(), "HTTP/1.1 ", 9) != 0) __builtin_trap();
    r.status = std::atoi(head.c_str() + 9);
    const size_t length = head.find("\r\nContent-Length: ");
    if (length == std::string::npos) __builtin_trap();
    const size_t n = std::strtoul(head.c_str() + length + 18, nullptr, 10);
    if (bytes.size() - (end + 4) < n) break;
    r.body = bytes.substr(end + 4, n);
    replies.push_back(r);
    at = end + 4 + n;
  }
  if (at != bytes.size()) __builtin_trap();  // bytes outside any reply
  return replies;
}

// Whether `text` is all hexadecimal digits (1 to 16 of them): its value.
bool Hex(const std::string& text, unsigned long long* value) {
  if (text.empty() || text.size() > 16) return false;
  char* end = nullptr;
  *value = std::strtoull(text.c_str(), &end, 16);
  return *end == '\0' && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The reply body a block request for the record at `position` with `mask`
// must have; empty when no record of the database lies there.
std::string ExpectedBlock(unsigned long long position, unsigned long long mask) {
  for (const nettest::TestBlock& b : Database().blocks) {
    if (static_cast<unsigned long long>(b.pos) != position) continue;
    std::string body("MSRV\x92\0", 6);
    body += std::string(2, '\0');  // no block message
    if (mask & mptnet::kMaskWithBox) {
      unsigned char record[BIGBOX_SIZE];
      WriteBigBox(b.box, record);
      body.append(reinterpret_cast<char*>(record), sizeof record);
      body += b.side;
    }
    for (int i = 0; i < BLOCK_SUB_COUNT; ++i)
      if (mask & (1ull << i)) body += b.subs[size_t(i)];
    return body;
  }
  return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  MptServeOptions options;
  options.dir = FuzzTempFolder();
  options.keepRequests = true;
  // The whole input is sent at once and the sending side closed, so no
  // deadline is needed to end a run: deadlines far past any run keep its
  // outcome a matter of the bytes alone, however loaded the machine.
  options.idleTimeoutMs = 60000;
  options.headTimeoutMs = 60000;
  options.bodyTimeoutMs = 60000;
  Database();
  CMptServer server;
  std::string error;
  if (!server.Start(options, &error)) std::abort();

  orvtest::RawClient client(server.Port());
  if (!client.Connected()) std::abort();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::thread sender([&] {
    client.Send(input);
    client.FinishSending();
  });
  const std::string received = client.ReadUntilClosed(std::chrono::seconds(60));
  sender.join();
  server.Stop();

  // Replies without a request the handler saw: 405 for a method other than
  // GET, and the last reply of a connection ended by its framing (400, 501).
  const std::vector<MptServeRequest> requests = server.Handler().Requests();
  size_t next = 0;
  for (const Reply& r : SplitReplies(received)) {
    if (r.status == 405) continue;
    if (next == requests.size()) {
      if (r.status != 400 && r.status != 501) __builtin_trap();
      continue;
    }
    const MptServeRequest& q = requests[next++];
    if (r.status != 200) continue;
    if (q.command == mptnet::kCmdNewBlock) {
      unsigned long long position = 0, mask = 0;
      if (q.fields.size() < 4 || !Hex(q.fields[1], &position) || !Hex(q.fields[3], &mask)) __builtin_trap();
      const std::string expected = ExpectedBlock(position, mask);
      if (expected.empty() || r.body != expected) __builtin_trap();
    } else if (q.command != mptnet::kCmdHeader && q.command != mptnet::kCmdDisconnect) {
      __builtin_trap();
    }
  }
  return 0;
}
