/*
 * Compresses a text with zlib and puts a 12-byte header before the stream: the letters FLY, a
 * four-byte offset, one format byte and a four-byte length.
 */
#include "tools/project/flypack/FlyPack.h"

#include <zlib.h>

#include <vector>

namespace flypack {

namespace {

// Lowest byte first on any machine: 0x01020304 becomes 04 03 02 01.
void PutInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool Pack(const std::string& text, const tOptions& options, std::string& packed) {
  // Goes in as the buffer's capacity; compress2 replaces it with the bytes used.
  uLongf streamLength = compressBound(static_cast<uLong>(text.size()));
  std::vector<Bytef> stream(streamLength);
  if (compress2(stream.data(), &streamLength, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
    return false;
  packed.assign("FLY");
  PutInt32(packed, static_cast<uint32_t>(options.offset));
  packed += static_cast<char>(options.format & 0xFF);
  PutInt32(packed, static_cast<uint32_t>(options.plainLength.value_or(static_cast<int64_t>(text.size()))));
  packed.append(reinterpret_cast<const char*>(stream.data()), streamLength);
  return true;
}

}  // namespace flypack
