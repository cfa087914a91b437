// The streaming server protocol as both ends see it: command codes, the
// protocol version, the reply framing sizes, the limits on reply lengths and
// the key of the scrambled text coder of the header request and reply. The
// client (CMptNetClient) and our server (mptserve) include this one header,
// so the two can never disagree.
//
// A request is one HTTP GET of "<scheme>://<host>[:<port>]/<request>?proxy=1",
// where <request> is the command as two lower-case hexadecimal digits and
// its fields, each after a '?'. A reply body is a 6-byte preamble (never
// interpreted by the client) followed by the command's payload, little-endian.
#pragma once

#include <cstdint>

#include "wximpl/encoding/BinStrKey.h"

namespace mptnet {

// Command codes (the first field of every request).
enum : int {
  kCmdSelectMap = 0x81,     // connection-oriented form only; never sent over HTTP
  kCmdGetBlock = 0x84,      // old record format: DISKDATA and the whole block
  kCmdSmallBlock = 0x85,    // old record format: selected sub-blocks, no record
  kCmdSmallBlockRec = 0x86, // old record format: DISKDATA and selected sub-blocks
  kCmdRandomBlock = 0x88,
  kCmdOldHeader = 0x91,
  kCmdNewBlock = 0x92,      // current record format: [BIGBOX and side data] sub-blocks
  kCmdHeader = 0x95,
  kCmdDisconnect = 0x99,
};

constexpr int kProtocolVersion = 873;
constexpr int kPreambleSize = 6;
constexpr int kReadPiece = 1024;  // the client reads a reply in pieces of at most this size

// The working buffer of a header request: a reply of up to kMaxHeaderReply
// bytes and the zero written after it.
constexpr int kMaxHeaderReply = 409600;
constexpr int kWorkBufferSize = kMaxHeaderReply + 1;
// Lengths the old header request accepts for its Mps text and header bytes.
constexpr int kMaxOldPart = 65536;
// The reply of the disconnect command.
constexpr int kDisconnectReply = 2;

// The block records on the wire are those of BlockRecord.h.
// Bit of the 0x92 mask that asks for the BIGBOX and side data first.
constexpr unsigned long kMaskWithBox = 0x10000;

// What the client's block calls return: the block arrived, the server asks
// to come back later or refuses the block (the block messages at the head of
// a block reply, "xml\\code"), or the request or its reply failed.
constexpr int kResultOk = 0;
constexpr int kResultRetry = 42;
constexpr int kResultRefused = 45;
constexpr int kResultFailed = -1;
constexpr int kMessageRetry = 60001;   // -> kResultRetry
constexpr int kMessageRefused = 60002; // -> kResultRefused

// Header reply error codes with a meaning of their own to the client.
constexpr int kServerErrorNoDatabase = 50001;  // the database is not served here
constexpr int kServerErrorFirst = 50001;
constexpr int kServerErrorLast = 50254;

// The scrambled coder of the header request and reply texts: BinStr prepared
// with MakeKey(kHeaderSeed) and then SetFullKey(kHeaderAlphabet). The
// alphabet is a permutation of the plain BinStr alphabet, so every scrambled
// text is also safe in a URL.
constexpr int32_t kHeaderSeed = 0x0369;
inline constexpr char kHeaderAlphabet[65] = "s9VJInl4Kbi6pwHgOyxPvD5GE_8YerdtfC-mLZFj1UQcM7NRAahWB3X20ozTukqS";

// Whether alphabet holds each character of the plain alphabet exactly once.
constexpr bool IsPlainPermutation(const char* alphabet) {
  for (int i = 0; i < 64; ++i) {
    int seen = 0;
    for (int j = 0; j < 64; ++j) seen += alphabet[j] == binstrkey::kPlainAlphabet[i] ? 1 : 0;
    if (seen != 1) return false;
  }
  return alphabet[64] == 0;
}
static_assert(IsPlainPermutation(kHeaderAlphabet), "the header alphabet permutes the plain one");
static_assert(kHeaderSeed != 0, "the header coder is a scrambled one");

}  // namespace mptnet
