#include "engine/media/package/ModelPackage.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lzrw3/Lzrw3.h"
#include "engine/media/io/RegularFile.h"
#include "platform/log/Log.h"
#include "wximpl/file/Folders.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint32_t Le32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The package being read, with the bytes left after the read position.
struct tReader {
  File file;
  uint64_t left = 0;

  bool Read(void* out, uint64_t n) {
    if (n > left || std::fread(out, 1, n, file.get()) != n) return false;
    left -= n;
    return true;
  }
};

bool Open(const char* path, tReader* r) {
  r->file.reset(OpenRegularFile(path));
  if (!r->file) return false;
  if (std::fseek(r->file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(r->file.get());
  if (size < 0 || std::fseek(r->file.get(), 0, SEEK_SET) != 0) return false;
  r->left = static_cast<uint64_t>(size);
  return true;
}

// Splits the table into names; false when the last one is not ended.
bool SplitNames(const std::vector<char>& table, std::vector<std::string>* names) {
  size_t at = 0;
  while (at < table.size()) {
    const void* end = std::memchr(table.data() + at, 0, table.size() - at);
    if (!end) return false;
    const size_t length = static_cast<const char*>(end) - (table.data() + at);
    names->emplace_back(table.data() + at, length);
    at += length + 1;
  }
  return true;
}

bool WriteEntry(const char* folder, const std::string& name, const unsigned char* data,
                size_t size) {
  if (!IsSafePackageName(name.c_str())) {
    OrvLog("model package: entry \"%s\" would leave the folder; skipped\n", name.c_str());
    return false;
  }
  const std::string path = std::string(folder) + "/" + name;
  if (path.size() > static_cast<size_t>(kPackagePathMax)) return false;
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !wxCreateFilePath(path.substr(0, slash).c_str())) return false;
  File out(std::fopen(path.c_str(), "wb"));
  if (!out) {
    OrvLog("model package: cannot create \"%s\"; skipped\n", path.c_str());
    return false;
  }
  // An empty entry is an empty file (an empty entry's bytes may be null).
  return size == 0 || std::fwrite(data, 1, size, out.get()) == size;
}

// Reads one entry's bytes and unpacks them; false when the package ends
// early, a size cannot be right or the stream is malformed.
bool ReadEntry(tReader& r, BYTE* work, std::vector<unsigned char>* plain) {
  unsigned char sizes[8];
  if (!r.Read(sizes, 8)) return false;
  const uint32_t P = Le32(sizes), U = Le32(sizes + 4);
  if (P == 0) {
    if (U > r.left) return false;
    plain->resize(U);
    return r.Read(plain->data(), U);
  }
  if (P > r.left || U > kLzrwMaxExpansion * P) return false;
  std::vector<unsigned char> packed(P);
  if (!r.Read(packed.data(), P)) return false;
  plain->resize(U);
  ULONG_PTR length = U;
  // The stream must give exactly the plain size the entry announces: a
  // shorter file would be written as if it were whole.
  if (compress_(COMPRESS_ACTION_DECOMPRESS, work, packed.data(), P, plain->data(), &length) != 0)
    return false;
  return length == U;
}

bool IsModelName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const char* ext = name.c_str() + dot + 1;
  return strcasecmp(ext, "x") == 0 || strncasecmp(ext, "flt", 3) == 0;
}

void ChooseModelName(const std::vector<std::string>& names, char* name) {
  if (!std::strchr(name, '.') && std::strlen(name) < static_cast<size_t>(kPackagePathMax))
    std::strcat(name, ".");
  for (const std::string& n : names) {
    if (!IsModelName(n) || !IsSafePackageName(n.c_str()) || n.size() > size_t(kPackagePathMax))
      continue;
    std::memcpy(name, n.c_str(), n.size() + 1);
    return;
  }
}

}  // namespace

bool IsSafePackageName(const char* name) {
  if (!name || !*name || name[0] == '/') return false;
  for (const char* part = name; part;) {
    const char* slash = std::strchr(part, '/');
    const size_t length = slash ? static_cast<size_t>(slash - part) : std::strlen(part);
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part = slash ? slash + 1 : nullptr;
  }
  return true;
}

int IsCompressed(const char* path) {
  File f(path ? OpenRegularFile(path) : nullptr);
  unsigned char head[4];
  if (!f || std::fread(head, 1, 4, f.get()) != 4) return 0;
  return std::memcmp(head, kPackageMagic, 3) == 0;
}

int UnCompressAllFiles(const char* folder, const char* package, char* name) {
  return UnCompressAllFiles(folder, package, name, nullptr);
}

int UnCompressAllFiles(const char* folder, const char* package, char* name, const std::atomic<bool>* stop) {
  tReader r;
  if (!folder || !package || !Open(package, &r)) return 1;
  unsigned char head[kPackageHeaderSize];
  if (!r.Read(head, sizeof(head)) || std::memcmp(head, kPackageMagic, 3) != 0) return 1;
  const uint32_t L = Le32(head + 4);
  if (L > r.left) return 1;
  std::vector<char> table(L);
  std::vector<std::string> names;
  if (!r.Read(table.data(), L) || !SplitNames(table, &names)) return 1;

  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  std::vector<unsigned char> plain;
  for (const std::string& entry : names) {
    if (stop && stop->load()) return 1;
    // A name that would leave the folder means the package was not made by a
    // packer: nothing of it is trusted further.
    if (!IsSafePackageName(entry.c_str())) {
      OrvLog("model package: \"%s\" holds the unsafe name \"%s\"\n", package, entry.c_str());
      return 1;
    }
    if (!ReadEntry(r, work.data(), &plain)) {
      OrvLog("model package: \"%s\" ends early at \"%s\"\n", package, entry.c_str());
      return 1;
    }
    WriteEntry(folder, entry, plain.data(), plain.size());
  }
  if (name) ChooseModelName(names, name);
  return 0;
}
