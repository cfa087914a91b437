#include "engine/core/lzrw3/Lzrw3.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

const compress_identity kIdentity = {
    LZRW3_ID,          LZRW3_WORK_SIZE,        "LZRW3",         "1.0",
    "31-Dec-1990",     "Public Domain",        // date, copyright
    "Ross N. Williams", "Renaissance Software",  // author, affiliation
    "Public Domain",                            // vendor
};

constexpr int kTableLength = 4096;
static_assert(kTableLength * 4 + 3 <= LZRW3_WORK_SIZE, "the work area holds the table when aligned");
constexpr uint32_t kMaxItem = 18;                   // longest copy item
constexpr uint32_t kMaxGroupPlain = 16 * kMaxItem;  // bytes one group can give
constexpr uint32_t kMaxGroupPacked = 16 * 2;        // item bytes of one group
constexpr uint32_t kFlagPacked = 0;
constexpr uint32_t kFlagStored = 1;

// Every table entry starts by pointing at this text.
const BYTE kStartString[kMaxItem + 1] = "123456789012345678";

// Table entries hold a position + 1 in the data; 0 means the start text.
// 4,096 entries of 32 bits fit the published work-area size.
typedef uint32_t Entry;

inline unsigned Hash(const BYTE* p) {
  return ((40543u * ((unsigned(p[0]) << 8) ^ (unsigned(p[1]) << 4) ^ unsigned(p[2]))) >> 4) & 0xFFFu;
}

inline Entry* TableIn(BYTE* work) {
  uintptr_t at = reinterpret_cast<uintptr_t>(work);
  at = (at + alignof(Entry) - 1) & ~(uintptr_t(alignof(Entry)) - 1);
  Entry* table = reinterpret_cast<Entry*>(at);
  for (int i = 0; i < kTableLength; ++i) table[i] = 0;
  return table;
}

inline void PutLE32(BYTE* p, uint32_t v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
  p[2] = BYTE(v >> 16);
  p[3] = BYTE(v >> 24);
}

inline uint32_t GetLE32(const BYTE* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Packs as the published algorithm does: the same items, the same delayed
// table updates for literals and the same fall-back to a stored copy as soon
// as the output passes the input's length.
ULONG Pack(BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst) {
  Entry* table = TableIn(work);
  const int64_t length = srcLength;
  const int64_t lastMatch = length - int64_t(kMaxItem);        // items may match here or before
  const int64_t lastGroup = length - int64_t(kMaxGroupPlain);  // whole groups here or before

  PutLE32(dst, kFlagPacked);
  int64_t out = LZRW3_FLAG_BYTES;
  int64_t controlAt = out;
  out += 2;
  uint32_t control = 0;
  int bits = 0;

  // Table entries of the one or two youngest literals, whose hashes wait for
  // the bytes that the unpacker needs to compute them; -1 = none.
  int pending1 = -1;
  int pending2 = -1;

  int64_t in = 0;
  for (;;) {
    if (out > length) {
      // Packing does not pay: store the input after the flag word.
      PutLE32(dst, kFlagStored);
      if (srcLength) std::memcpy(dst + LZRW3_FLAG_BYTES, src, srcLength);
      return srcLength + LZRW3_FLAG_BYTES;
    }
    int unroll = 16;
    bool tail = false;
    if (in > lastGroup) {
      unroll = 1;
      if (in > lastMatch) {
        if (in == length) break;
        tail = true;
      }
    }
    for (; unroll > 0; --unroll) {
      if (tail) {
        // Fewer than 18 bytes left: literals only and no more lookups, so
        // the table no longer matters.
        dst[out++] = src[in++];
        ++bits;
        continue;
      }
      const BYTE* ziv = src + in;
      const unsigned index = Hash(ziv);
      const Entry candidate = table[index];
      const BYTE* p = candidate == 0 ? kStartString : src + (candidate - 1);
      uint32_t match = 0;
      while (match < kMaxItem && p[match] == ziv[match]) ++match;
      if (match < 3) {
        dst[out++] = *ziv;
        if (pending2 >= 0) table[pending2] = Entry(in - 2 + 1);
        pending2 = pending1;
        pending1 = int(index);
        ++in;
      } else {
        dst[out++] = BYTE(((index & 0xF00) >> 4) | (match - 3));
        dst[out++] = BYTE(index & 0xFF);
        if (pending1 >= 0) {
          if (pending2 >= 0) {
            table[pending2] = Entry(in - 2 + 1);
            pending2 = -1;
          }
          table[pending1] = Entry(in - 1 + 1);
          pending1 = -1;
        }
        table[index] = Entry(in + 1);
        control |= 1u << bits;
        in += match;
      }
      ++bits;
    }
    if (bits == 16) {
      dst[controlAt] = BYTE(control);
      dst[controlAt + 1] = BYTE(control >> 8);
      controlAt = out;
      out += 2;
      control = 0;
      bits = 0;
    }
  }
  if (bits == 0) {
    // The last group reserved a control word but holds no item.
    out -= 2;
  } else {
    control |= (0xFFFFu << bits) & 0xFFFFu;  // unused positions read as set
    dst[controlAt] = BYTE(control);
    dst[controlAt + 1] = BYTE(control >> 8);
  }
  return ULONG(out);
}

// Groups between two looks at the stop flag: at most 1.2 MB of output.
constexpr unsigned kGroupsPerStopCheck = 4096;

// Unpacks with every read checked against the stream's end and every write
// against the room given. Returns the plain length, or -1 (also once *stop
// is set, which is read every kGroupsPerStopCheck groups).
int64_t Unpack(BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst, uint64_t room,
               const std::atomic<bool>* stop) {
  if (srcLength < LZRW3_FLAG_BYTES) return -1;
  const uint32_t flag = GetLE32(src);
  if (flag == kFlagStored) {
    const uint64_t n = srcLength - LZRW3_FLAG_BYTES;
    if (n > room) return -1;
    if (n) std::memcpy(dst, src + LZRW3_FLAG_BYTES, n);
    return int64_t(n);
  }
  if (flag != kFlagPacked) return -1;

  Entry* table = TableIn(work);
  const BYTE* ip = src + LZRW3_FLAG_BYTES;
  const BYTE* const end = src + srcLength;
  BYTE* op = dst;
  BYTE* const opEnd = dst + room;
  unsigned literals = 0;  // literals whose hashes wait for more bytes

  // Enters the table entries that a copy item completes: the pending
  // literals (now followed by three bytes) and the copy's own start.
  auto afterCopy = [&](BYTE* ziv, unsigned index) {
    if (literals) {
      BYTE* r = ziv - literals;
      table[Hash(r)] = Entry(r - dst + 1);
      if (literals == 2) {
        ++r;
        table[Hash(r)] = Entry(r - dst + 1);
      }
      literals = 0;
    }
    table[index] = Entry(ziv - dst + 1);
  };
  // A literal; the third pending one can be entered.
  auto afterLiteral = [&]() {
    if (++literals == 3) {
      BYTE* r = op - 3;
      table[Hash(r)] = Entry(r - dst + 1);
      literals = 2;
    }
  };

  // Whole groups while a group's items (and a 16-byte literal copy) fit both
  // buffers: no checks inside. A run of literals is taken whole (its length
  // is the count of clear control bits) and its table entries are entered
  // together, exactly as one literal at a time would enter them.
  unsigned groups = 0;
  while (size_t(end - ip) >= 2 + kMaxGroupPacked + 16 && size_t(opEnd - op) >= kMaxGroupPlain + 16) {
    if (stop && ++groups == kGroupsPerStopCheck) {
      groups = 0;
      if (stop->load(std::memory_order_relaxed)) return -1;
    }
    unsigned control = unsigned(ip[0]) | (unsigned(ip[1]) << 8) | 0x10000u;  // bit 16 marks the end
    ip += 2;
    for (;;) {
      // A run of k literals (k may be 0).
      const unsigned k = unsigned(__builtin_ctz(control));
      std::memcpy(op, ip, 16);
      op += k;
      ip += k;
      const unsigned pending = literals + k;
      for (BYTE* r = op - pending; r + 2 < op; ++r) table[Hash(r)] = Entry(r - dst + 1);
      literals = pending < 2 ? pending : 2;
      control >>= k;
      if (control == 1) break;

      // A copy item.
      const unsigned first = ip[0];
      const unsigned index = ((first & 0xF0) << 4) | ip[1];
      const unsigned n = (first & 0x0F) + 3;
      ip += 2;
      const Entry e = table[index];
      BYTE* ziv = op;
      if (e == 0) {
        std::memcpy(op, kStartString, kMaxItem);
      } else {
        const BYTE* from = dst + (e - 1);
        if (size_t(op - from) >= kMaxItem) {
          std::memcpy(op, from, kMaxItem);  // room for a whole item is known
        } else {
          for (unsigned i = 0; i < n; ++i) op[i] = from[i];  // overlapping: forward
        }
      }
      op += n;
      // The pending literals (0 to 2, just before ziv) are entered, in order.
      if (__builtin_expect(literals != 0, 0)) {
        if (literals == 2) table[Hash(ziv - 2)] = Entry(ziv - 2 - dst + 1);
        table[Hash(ziv - 1)] = Entry(ziv - 1 - dst + 1);
      }
      literals = 0;
      table[index] = Entry(ziv - dst + 1);
      control >>= 1;
      if (control == 1) break;
    }
  }

  // The rest, with every read and write checked.
  while (ip < end) {
    if (end - ip < 2) return -1;  // a control word cut short
    unsigned control = unsigned(ip[0]) | (unsigned(ip[1]) << 8);
    ip += 2;
    if (ip == end) return -1;  // a group without items is never written
    for (int k = 0; k < 16 && ip < end; ++k, control >>= 1) {
      if (control & 1) {
        if (end - ip < 2) return -1;  // a copy item cut short
        const unsigned first = ip[0];
        const unsigned index = ((first & 0xF0) << 4) | ip[1];
        const unsigned n = (first & 0x0F) + 3;
        ip += 2;
        if (size_t(opEnd - op) < n) return -1;
        const Entry e = table[index];
        const BYTE* from = e == 0 ? kStartString : dst + (e - 1);
        BYTE* ziv = op;
        for (unsigned i = 0; i < n; ++i) op[i] = from[i];
        op += n;
        afterCopy(ziv, index);
      } else {
        if (op == opEnd) return -1;
        *op++ = *ip++;
        afterLiteral();
      }
    }
  }
  return op - dst;
}

}  // namespace

int compress_(WORD action, BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst,
              ULONG_PTR* dstLength) {
  if (dstLength == nullptr) return -1;
  switch (action) {
    case COMPRESS_ACTION_IDENTITY:
      *dstLength = reinterpret_cast<ULONG_PTR>(&kIdentity);
      return 0;
    case COMPRESS_ACTION_COMPRESS:
      if (work == nullptr || dst == nullptr || (src == nullptr && srcLength != 0)) {
        *dstLength = 0;
        return -1;
      }
      *dstLength = Pack(work, src, srcLength, dst);
      return 0;
    case COMPRESS_ACTION_DECOMPRESS: {
      const uint64_t room = *dstLength;
      *dstLength = 0;
      if (work == nullptr || src == nullptr || (dst == nullptr && room != 0)) return -1;
      const int64_t n = Unpack(work, src, srcLength, dst, room, nullptr);
      if (n < 0) return -1;
      *dstLength = ULONG_PTR(n);
      return 0;
    }
    default:
      return -1;
  }
}

int Lzrw3Unpack(BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst, ULONG_PTR* dstLength,
                const std::atomic<bool>* stop) {
  if (dstLength == nullptr) return -1;
  const uint64_t room = *dstLength;
  *dstLength = 0;
  if (work == nullptr || src == nullptr || (dst == nullptr && room != 0)) return -1;
  const int64_t n = Unpack(work, src, srcLength, dst, room, stop);
  if (n < 0) return -1;
  *dstLength = ULONG_PTR(n);
  return 0;
}

namespace {

// The largest plain length a stream of n bytes can give: a group of 34
// bytes gives at most 288, so nine times the stream is a safe bound.
inline uint64_t MaxPlainFor(uint64_t streamLength) { return streamLength * 9; }

}  // namespace

unsigned char* LZRWCompress(const unsigned char* src, int length, int* framedLength) {
  if (framedLength) *framedLength = 0;
  if (src == nullptr || length < 1 || framedLength == nullptr) return nullptr;
  if (length > 0x7FFFFFFF - 1032) return nullptr;
  BYTE* work = new (std::nothrow) BYTE[LZRW3_WORK_SIZE];
  unsigned char* framed = new (std::nothrow) unsigned char[size_t(length) + 1032];
  if (work == nullptr || framed == nullptr) {
    delete[] work;
    delete[] framed;
    return nullptr;
  }
  ULONG_PTR packed = 0;
  compress_(COMPRESS_ACTION_COMPRESS, work, src, ULONG(length), framed + 8, &packed);
  delete[] work;
  PutLE32(framed, uint32_t(length));
  if (uint64_t(packed) * 100 / uint64_t(length) <= 90) {
    PutLE32(framed + 4, uint32_t(packed));
    *framedLength = int(packed) + 8;
  } else {
    PutLE32(framed + 4, uint32_t(length));
    std::memcpy(framed + 8, src, size_t(length));
    *framedLength = length + 8;
  }
  return framed;
}

unsigned char* LZRWDecompress(const unsigned char* framed, int framedLength, int* plainLength) {
  if (plainLength) *plainLength = 0;
  if (framed == nullptr || plainLength == nullptr || framedLength < 8) return nullptr;
  const uint32_t plain = GetLE32(framed);
  const uint32_t stored = GetLE32(framed + 4);
  if (stored > uint32_t(framedLength - 8) || plain > 0x7FFFFFFFu - 1024) return nullptr;
  if (stored == plain) {
    unsigned char* out = new (std::nothrow) unsigned char[plain ? plain : 1];
    if (out == nullptr) return nullptr;
    if (plain) std::memcpy(out, framed + 8, plain);
    *plainLength = int(plain);
    return out;
  }
  if (plain > MaxPlainFor(stored)) return nullptr;
  BYTE* work = new (std::nothrow) BYTE[LZRW3_WORK_SIZE];
  unsigned char* out = new (std::nothrow) unsigned char[size_t(plain) + 1024];
  if (work == nullptr || out == nullptr) {
    delete[] work;
    delete[] out;
    return nullptr;
  }
  ULONG_PTR got = plain;
  const int rc = compress_(COMPRESS_ACTION_DECOMPRESS, work, framed + 8, stored, out, &got);
  delete[] work;
  if (rc != 0 || got != plain) {
    delete[] out;
    return nullptr;
  }
  *plainLength = int(plain);
  return out;
}
