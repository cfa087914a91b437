// Fuzz target of the LZRW3 unpacker: any bytes as a stream, unpacked into
// buffers of several sizes, and as a framed block; and any bytes packed and
// unpacked again, which must give them back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/lzrw3/Lzrw3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  std::vector<BYTE> work(LZRW3_WORK_SIZE);

  // As a stream, into rooms from nothing to more than any stream can give.
  for (size_t room : {size_t(0), size_t(1), size / 2, size * 2, size * 9 + 16}) {
    std::vector<BYTE> out(room);
    ULONG_PTR n = room;
    if (compress_(COMPRESS_ACTION_DECOMPRESS, work.data(), data, ULONG(size), out.data(), &n) == 0) {
      if (n > room) std::abort();
    }
  }

  // As a framed block.
  int plain = 0;
  unsigned char* back = LZRWDecompress(data, int(size), &plain);
  delete[] back;

  // Packing then unpacking gives the bytes back.
  if (size > 0) {
    std::vector<BYTE> packed(size + LZRW3_PACK_MARGIN);
    ULONG_PTR n = 0;
    compress_(COMPRESS_ACTION_COMPRESS, work.data(), data, ULONG(size), packed.data(), &n);
    if (n > size + 4) std::abort();
    std::vector<BYTE> out(size);
    ULONG_PTR m = size;
    if (compress_(COMPRESS_ACTION_DECOMPRESS, work.data(), packed.data(), ULONG(n), out.data(), &m) != 0 ||
        m != size || std::memcmp(out.data(), data, size) != 0)
      std::abort();
    int framed = 0;
    unsigned char* block = LZRWCompress(data, int(size), &framed);
    unsigned char* again = LZRWDecompress(block, framed, &plain);
    if (again == nullptr || size_t(plain) != size || std::memcmp(again, data, size) != 0) std::abort();
    delete[] again;
    delete[] block;
  }
  return 0;
}
