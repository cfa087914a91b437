// The receive buffering of the network interface over libcurl, driven by a
// fake transfer: the input is a sequence of steps (bytes arriving in chunks
// of given sizes, reads of given lengths, aborts, new transfers), played
// against one connection's buffer as libcurl and read() play it. A chunk the
// buffer pauses is held and offered again, whole, when a read lets the
// transfer go on, as libcurl does. Every read must hand out exactly the next
// bytes of the transfer's stream, in order, and the buffer must stay bounded
// by its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/net/CurlDQNet.h"

namespace {

// Takes bytes off the front of the input; 0 when it is used up.
class Steps {
 public:
  Steps(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  unsigned Word() { return Byte() | Byte() << 8; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

uint8_t StreamByte(size_t i) { return uint8_t(i * 131 + (i >> 9) * 7 + 3); }

// One transfer's bytes in flight: what arrived at the buffer, what is held
// by a pause, and what the reads got.
struct FakeTransfer {
  size_t sent = 0;  // stream bytes the buffer took
  size_t read = 0;  // stream bytes the reads got
  std::vector<char> held;  // a chunk the buffer paused
  bool ended = false;       // refused: the transfer is over

  // Offers `n` more stream bytes (or the held chunk) to the buffer.
  void Offer(CurlDQNetConn& conn, size_t n) {
    if (ended) return;
    std::vector<char> chunk;
    if (!held.empty()) {
      chunk.swap(held);
    } else {
      for (size_t i = 0; i < n; ++i) chunk.push_back(char(StreamByte(sent + i)));
    }
    const size_t answer = conn.receive(chunk.data(), chunk.size());
    if (answer == CurlDQNetConn::kPauseTransfer) {
      if (!conn.paused) __builtin_trap();
      held.swap(chunk);
    } else if (answer == chunk.size()) {
      sent += chunk.size();
    } else if (answer == CurlDQNetConn::kRefuseBytes) {
      ended = true;
    } else {
      __builtin_trap();  // a partial count
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Steps steps(data, size);
  // A small limit, so that pauses come often.
  const size_t bufferMax = 1 + steps.Word() % 8192;
  CurlDQNetConn conn;
  conn.make_valid(1);
  conn.limit = bufferMax;
  FakeTransfer transfer;
  size_t largestChunk = 0;
  while (steps.More()) {
    switch (steps.Byte() % 5) {
      case 0:
      case 1: {  // bytes arrive, unless the transfer is paused
        const size_t n = 1 + steps.Word();
        largestChunk = std::max(largestChunk, n);
        if (!conn.paused) transfer.Offer(conn, n);
        break;
      }
      case 2: {  // a read of `length`: the transfer goes on until it is covered
        const size_t length = 1 + steps.Word();
        conn.limit = std::max(bufferMax, length);
        if (conn.paused) {
          conn.paused = false;
          transfer.Offer(conn, 0);
        }
        for (int more = steps.Byte() % 4; more > 0 && conn.unread() < length && !conn.paused; --more)
          transfer.Offer(conn, 1 + steps.Word());
        std::vector<char> out(length);
        const size_t n = conn.take(out.data(), length);
        if (n > length) __builtin_trap();
        for (size_t i = 0; i < n; ++i)
          if (uint8_t(out[i]) != StreamByte(transfer.read + i)) __builtin_trap();
        transfer.read += n;
        break;
      }
      case 3:  // an abort: whatever arrives next is refused
        conn.aborted.store(true);
        transfer.Offer(conn, 1 + steps.Byte());
        if (!transfer.ended) __builtin_trap();
        break;
      default:  // a new transfer on the connection, as get_url starts one
        conn.buffer.clear();
        conn.taken = 0;
        conn.paused = false;
        conn.aborted.store(false);
        conn.limit = bufferMax;
        transfer = FakeTransfer();
        break;
    }
    // Nothing lost or made up, and the buffer bounded by the limit.
    if (transfer.read + conn.unread() != transfer.sent) __builtin_trap();
    if (conn.unread() > conn.limit + largestChunk + 65536) __builtin_trap();
    if (conn.buffer.size() > 2 * (std::max(bufferMax, size_t(65536)) + largestChunk) + 65536) __builtin_trap();
  }
  return 0;
}
