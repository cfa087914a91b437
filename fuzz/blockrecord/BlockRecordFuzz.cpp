// Feeds arbitrary bytes to the block-record readers, as a read thread would
// hold them after a read. Input: one mode byte, then the record bytes.
//   mode bit 0 clear: a BIGBOX, its side data and data; the record is checked
//                     against the bytes (CheckBlock) and, when it passes,
//                     every side link and piece the readers give must lie
//                     within the bytes.
//   mode bit 0 set:   a DISKDATA and its data, placed at offset 32 of a read
//                     buffer and converted (ConvertToBigBox) as a block of
//                     level (mode >> 1) & 3; a converted block must pass the
//                     same checks.
// The bytes are copied to an exactly sized buffer so that any read past them
// is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/streaming/mpt/BlockAddData.h"

namespace {

void CheckPieces(const BIGBOX& box, const unsigned char* side, int64_t bytes) {
  if (!CBlockAddData::CheckBlock(&box, bytes)) return;
  for (int n = 0; n <= BLOCK_SIDE_COUNT; ++n) {
    const unsigned char* link = CBlockAddData::GetSideBlock(n, &box, side);
    if (link != nullptr && (link < side || link + SON_RECORD_SIZE > side + box.nSideLength)) std::abort();
    if (link != nullptr) {
      tSon son;
      ReadSon(link, &son);
    }
  }
  for (int i = -1; i <= BLOCK_SUB_COUNT + 1; ++i) {
    int size = -1, offset = -1;
    if (CBlockAddData::GetBlockBoxSize(i, &box, side, &size, &offset) == 1) {
      if (size < 0 || offset < 0 || int64_t(offset) + size > box.nLength) std::abort();
      volatile unsigned char touch = 0;
      for (int k = 0; k < size; k += 97) touch = touch ^ side[offset + k];
    } else if (size != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0];
  const size_t n = size - 1;
  if ((mode & 1) == 0) {
    if (n < size_t(BIGBOX_SIZE)) return 0;
    std::vector<unsigned char> block(data + 1, data + size);
    BIGBOX box;
    ReadBigBox(block.data(), &box);
    CheckPieces(box, block.data() + BIGBOX_SIZE, int64_t(n) - BIGBOX_SIZE);
    return 0;
  }
  std::vector<unsigned char> buffer(CONVERT_READ_POSITION + n, 0);
  for (size_t i = 0; i < n; ++i) buffer[CONVERT_READ_POSITION + i] = data[1 + i];
  tReadThreadData r;
  r.pData = buffer.data();
  r.nLevel = (mode >> 1) & 3;
  r.Son.nMapId = 3;
  if (ConvertToBigBox(&r, int64_t(buffer.size())) != 0) return 0;
  if (r.nReadPos < 0 || size_t(r.nReadPos) > buffer.size()) std::abort();
  // The side data and the data now form one range from the read position.
  if (!CBlockAddData::CheckBlock(&r.Box, int64_t(buffer.size()) - r.nReadPos)) std::abort();
  CheckPieces(r.Box, buffer.data() + r.nReadPos, int64_t(buffer.size()) - r.nReadPos);
  return 0;
}
