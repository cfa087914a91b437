// CMptServeHandler: the streaming protocol side of mptserve. It answers one
// request target at a time ("/95?<scrambled>?proxy=1", "/92?map?pos?size?
// mask?uid=..?ver=..?mg=..?proxy=1", "/99?uid=..?proxy=1") from the
// databases in a folder, and counts what it was asked. Thread-safe: every
// connection thread of the server calls it.
//
// Served: the header request 0x95 (the database header in the scrambled
// text reply, five read threads, block messages on), the block request 0x92
// (a block message of length 0, then the BIGBOX and side data when the mask
// asks for them, then the selected sub-blocks) and the disconnect 0x99 (two
// bytes). Anything else, and any request that names no database, an unknown
// position or an inconsistent block, is refused (HTTP 404).
//
// A block reply, and a header reply that gives a database's header, may be
// kept by any HTTP cache between the server and its clients: each carries a
// validator (ETag) made from the identity of the database file as it was
// checked (device, inode, size, times, where its blocks end) and, for a
// block, the digest of its record and side data and the mask asked for. A
// request whose If-None-Match holds the current validator is answered 304
// with no body. Every other reply (refusals, server errors in a header
// reply, the disconnect) has no validator and is not to be kept.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/mpt/mptserve/MptServeFiles.h"

struct MptServeOptions {
  std::string dir;       // the folder of the databases
  int port = 0;          // 0: a free port
  int delayMs = 0;       // stall before each reply
  int dropEvery = 0;     // cut every Nth reply short (0: never)
  int headerError = 0;   // answer every header request with this server error code (0: none)
  int numThreads = 5;    // the read threads the header reply asks for
  bool keepRequests = false;  // keep the requests for Requests() (tests)
  // The grain, in seconds, to which a database file's times are compared
  // (0: as the file system keeps them). A coarse grain stands in for a file
  // system whose times do not move across a write in place (tests).
  int timeGrainSeconds = 0;
  // Connections served at once. When every slot is taken and a new client
  // comes, the connection that has waited longest for its client (for a
  // request, or for room for a reply) is closed to make room for it, or with
  // none waited for, the one whose client has sent most requests without
  // reading the replies; while every one is being answered, new ones wait
  // in the listening queue.
  int maxConnections = 64;
  // A connection that sends nothing for this long is closed (a request head
  // or body that never ends included).
  int idleTimeoutMs = 30000;
  // A request head must arrive whole within this long of its first byte,
  // and a request body within this long of its head.
  int headTimeoutMs = 5000;
  int bodyTimeoutMs = 5000;
  // How long, in seconds, a cache may keep a block or header reply
  // (Cache-Control: public, max-age).
  int maxAgeSeconds = 86400;
  // A file that gets one line per request answered ("GET target status
  // bytes"); empty: none.
  std::string logPath;
};

// One request as the handler understood it.
struct MptServeRequest {
  int command = -1;                 // -1: not a protocol request
  std::vector<std::string> fields;  // the fields after the command, percent-decoded
};

class CMptServeHandler {
 public:
  explicit CMptServeHandler(MptServeOptions options);
  ~CMptServeHandler();
  CMptServeHandler(const CMptServeHandler&) = delete;
  CMptServeHandler& operator=(const CMptServeHandler&) = delete;

  // Answers one request target: the HTTP status (200, 400 or 404) and, for
  // 200, the reply body (the 6-byte preamble and the payload).
  int Answer(const std::string& target, std::string* body);
  // The same, for a request that carries an If-None-Match (empty: none):
  // 304 with an empty body when it holds the reply's current validator.
  // *etag receives the validator of a reply that caches may keep (200 or
  // 304), and is emptied for every other reply.
  int Answer(const std::string& target, const std::string& ifNoneMatch, std::string* body, std::string* etag);

  // Whether an If-None-Match value (a list of entity tags, or "*") holds
  // the entity tag etag, by the weak comparison.
  static bool MatchesIfNoneMatch(const std::string& ifNoneMatch, const std::string& etag);

  static constexpr size_t kMaxKept = 4096;

  const MptServeOptions& Options() const { return m_options; }
  // The requests kept (only with keepRequests; the first kMaxKept).
  std::vector<MptServeRequest> Requests() const;
  int CountOf(int command) const;
  int Total() const;
  // Database files kept open now.
  size_t OpenFiles() const { return m_files.OpenCount(); }
  // The user ids that asked to disconnect, in order (the first kMaxKept).
  std::vector<uint32_t> Disconnected() const;

  // Splits a target into the command and its percent-decoded fields (the
  // trailing "proxy=1" is dropped). false when it is not a protocol request.
  static bool ParseTarget(const std::string& target, MptServeRequest* request);

 private:
  int AnswerHeader(const MptServeRequest& request, const std::string& ifNoneMatch, std::string* body,
                   std::string* etag);
  int AnswerNewBlock(const MptServeRequest& request, const std::string& ifNoneMatch, std::string* body,
                     std::string* etag);
  int AnswerDisconnect(const MptServeRequest& request, std::string* body);
  static void Preamble(int command, std::string* body);

  MptServeOptions m_options;
  mutable std::mutex m_lock;
  std::vector<MptServeRequest> m_requests;
  std::map<int, int> m_counts;  // commands are -1 to 255: bounded
  int m_total = 0;
  std::vector<uint32_t> m_disconnected;
  uint32_t m_nextUser = 0x1000;
  CMptServeFiles m_files;
};
