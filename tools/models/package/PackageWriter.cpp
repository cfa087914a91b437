/*
 * Builds a model package in memory and writes it out in one go: magic, name table, then the entry
 * bodies. Bodies follow in the order of the names, which is what ties a body to its name.
 */
#include "tools/models/package/PackageWriter.h"

#include <cstdio>

#include "engine/core/lzrw3/Lzrw3.h"

namespace {

// Lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::vector<unsigned char> Pack(const std::vector<unsigned char>& data) {
  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  std::vector<unsigned char> stream(data.size() + LZRW3_PACK_MARGIN + LZRW3_FLAG_BYTES);
  // Goes in as the buffer's capacity and comes back as the stream's length, to which the buffer is
  // then cut.
  ULONG_PTR length = stream.size();
  compress_(COMPRESS_ACTION_COMPRESS, work.data(), data.data(), static_cast<ULONG>(data.size()),
            stream.data(), &length);
  stream.resize(length);
  return stream;
}

}  // namespace

std::vector<unsigned char> BuildModelPackage(const std::vector<tPackageEntry>& entries) {
  std::vector<unsigned char> out = {'x', 'p', 'c', 0};
  std::vector<unsigned char> table;
  for (const tPackageEntry& e : entries) {
    // Names are ended by a zero byte, so "a" and "b/c" make a table of 6 bytes.
    table.insert(table.end(), e.name.begin(), e.name.end());
    table.push_back(0);
  }
  Put32(out, static_cast<uint32_t>(table.size()));
  out.insert(out.end(), table.begin(), table.end());
  for (const tPackageEntry& e : entries) {
    // Empty data is stored even when packing is asked for; a packed size of 0 marks a stored body.
    const bool pack = e.packed && !e.data.empty();
    const std::vector<unsigned char> body = pack ? Pack(e.data) : e.data;
    Put32(out, pack ? static_cast<uint32_t>(body.size()) : 0);
    Put32(out, static_cast<uint32_t>(e.data.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

bool WriteModelPackage(const std::string& path, const std::vector<tPackageEntry>& entries) {
  const std::vector<unsigned char> bytes = BuildModelPackage(entries);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; it also reports errors
  // from flushing buffered data.
  return std::fclose(f) == 0 && ok;
}
