// Fuzz target of the database header reader: the input is written as a file
// and read as a database file or header file (plain and filtered), and
// parsed as a header text; a header that was read is saved back into the
// file (packed or not) and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/streaming/mpt/Header.h"
#include "fuzz/FuzzTemp.h"

namespace {

const std::string& FuzzFile() {
  static const std::string path = FuzzTempFolder() + "/header.mpt";
  return path;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFile();
  if (path.empty() || !WriteAll(path, data, size)) return 0;
  const int filtered = size > 0 ? (data[size - 1] & 1) : 0;

  CHeader header;
  header.GetFormatCode(path.c_str());
  if (header.Init(path.c_str(), nullptr, filtered) == 0) {
    header.DeleteNotSend();
    if (header.Save(nullptr, HEADER_SAVE_IN_DATABASE, filtered ^ 1) == 1) {
      CHeader again;
      again.Init(path.c_str());
    }
  }
  CHeader text;
  if (size > 0 && size < 0x7FFFFFFF) text.InitFromBuffer(reinterpret_cast<const char*>(data), int(size), nullptr, filtered);
  return 0;
}
