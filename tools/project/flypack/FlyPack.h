// The packed form of a ".FLY" project, written from the format's table:
//   0   3  "FLY"
//   3   4  int32 (little-endian): the offset of the packed block
//   7   1  format (1)
//   B   4  int32: the length of the plain text (B: the block offset)
//   B+4 .. the plain text as one zlib stream (compress2)
// The offset, format and plain length can be set to any value, so that
// tests can make the broken files a reader must refuse: the block always
// follows the header at 8, whatever offset the header announces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace flypack {

struct tOptions {
  int32_t offset = 8;
  int format = 1;
  std::optional<int64_t> plainLength;  // the text's own length when empty
};

// The packed bytes of text; false when zlib fails.
bool Pack(const std::string& text, const tOptions& options, std::string& packed);

}  // namespace flypack
