#include "engine/media/package/ModelPackage.h"

#include <strings.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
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

// Bytes read, unpacked or written between two looks at the stop flag: a
// stop takes effect within one such piece of any step, whatever the size of
// an entry or of the name table.
constexpr uint64_t kStopPiece = 1u << 20;

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// The package being read, with the bytes left after the read position.
struct tReader {
  File file;
  uint64_t left = 0;

  // Reads n bytes, in pieces, giving up once *stop is set.
  bool Read(void* out, uint64_t n, const std::atomic<bool>* stop = nullptr) {
    if (n > left) return false;
    auto* at = static_cast<unsigned char*>(out);
    for (uint64_t done = 0; done < n;) {
      if (Stopped(stop)) return false;
      const uint64_t piece = n - done < kStopPiece ? n - done : kStopPiece;
      if (std::fread(at + done, 1, piece, file.get()) != piece) return false;
      done += piece;
    }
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

// A buffer of n bytes left uninitialised: a large entry's or table's bytes
// are written before they are read, and zeroing them first would cost a
// pass over hundreds of megabytes that no stop can cut short.
using Bytes = std::unique_ptr<unsigned char[]>;
// Null when the memory cannot be had: a package announcing gigabytes fails
// as a broken one, where a thrown allocation would end the process from the
// unpacker's thread.
Bytes NewBytes(uint64_t n) { return Bytes(new (std::nothrow) unsigned char[n ? n : 1]); }

// Reads the name table of L bytes in pieces, counting its names as they
// come; false when the last one is not ended, a stop came, or the names
// counted so far could not all have an entry of at least its eight bytes
// of sizes in what follows the table (a table cut or forged; refused before
// more of it is read). The names stay in the table: tens of millions of
// short names would take many times its size as separate strings.
bool ReadNames(tReader& r, const Bytes& table, uint64_t L, const std::atomic<bool>* stop) {
  if (L > r.left) return false;
  const uint64_t after = r.left - L;  // the bytes that follow the table
  uint64_t count = 0;
  for (uint64_t at = 0; at < L;) {
    const uint64_t piece = L - at < kStopPiece ? L - at : kStopPiece;
    if (!r.Read(table.get() + at, piece, stop)) return false;
    for (const unsigned char* p = table.get() + at; (p = static_cast<const unsigned char*>(
                                                          std::memchr(p, 0, table.get() + at + piece - p))) != nullptr;
         ++p)
      ++count;
    if (count > after / 8) return false;
    at += piece;
  }
  return L == 0 || table[L - 1] == 0;
}

// Opens the entry's file for writing; null (with a log line) when the name
// would leave the folder or the file cannot be made.
File CreateEntry(const char* folder, const std::string& name) {
  if (!IsSafePackageName(name.c_str())) {
    OrvLog("model package: entry \"%s\" would leave the folder; skipped\n", name.c_str());
    return File();
  }
  const std::string path = std::string(folder) + "/" + name;
  if (path.size() > static_cast<size_t>(kPackagePathMax)) return File();
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !wxCreateFilePath(path.substr(0, slash).c_str())) return File();
  File out(std::fopen(path.c_str(), "wb"));
  if (!out) OrvLog("model package: cannot create \"%s\"; skipped\n", path.c_str());
  return out;
}

// Writes size bytes in pieces; false once *stop is set or a write fails.
bool WritePieces(FILE* out, const unsigned char* data, size_t size, const std::atomic<bool>* stop) {
  for (size_t done = 0; done < size;) {
    if (Stopped(stop)) return false;
    const size_t piece = size - done < kStopPiece ? size - done : static_cast<size_t>(kStopPiece);
    if (std::fwrite(data + done, 1, piece, out) != piece) return false;
    done += piece;
  }
  return true;
}

// Reads one entry and writes it into the folder (an entry whose file
// cannot be made is read and skipped). 1 when the package ends early, a
// size cannot be right or the stream is malformed; 2 when a stop came; 0.
int CopyEntry(tReader& r, BYTE* work, const char* folder,
              const std::string& name, const std::atomic<bool>* stop) {
  unsigned char sizes[8];
  if (!r.Read(sizes, 8)) return 1;
  const uint32_t P = Le32(sizes), U = Le32(sizes + 4);
  const uint64_t stored = P == 0 ? U : P;
  if (stored > r.left || (P != 0 && U > kLzrwMaxExpansion * P)) return 1;
  if (P == 0) {
    File out = CreateEntry(folder, name);
    // Stored bytes go through in pieces: no buffer of the entry's size.
    const Bytes buffer = NewBytes(stored < kStopPiece ? stored : kStopPiece);
    if (!buffer) return 1;
    for (uint64_t done = 0; done < stored;) {
      const uint64_t piece = stored - done < kStopPiece ? stored - done : kStopPiece;
      if (!r.Read(buffer.get(), piece)) return 1;
      if (out && !WritePieces(out.get(), buffer.get(), static_cast<size_t>(piece), stop)) return Stopped(stop) ? 2 : 1;
      if (Stopped(stop)) return 2;
      done += piece;
    }
    return 0;
  }
  const Bytes packed = NewBytes(P);
  if (!packed) return 1;
  if (!r.Read(packed.get(), P, stop)) return Stopped(stop) ? 2 : 1;
  const Bytes plain = NewBytes(U);
  if (!plain) return 1;
  ULONG_PTR length = U;
  // The stream must give exactly the plain size the entry announces: a
  // shorter file would be written as if it were whole.
  if (Lzrw3Unpack(work, packed.get(), P, plain.get(), &length, stop) != 0) return Stopped(stop) ? 2 : 1;
  if (length != U) return 1;
  File out = CreateEntry(folder, name);
  if (out && !WritePieces(out.get(), plain.get(), U, stop)) return Stopped(stop) ? 2 : 1;
  return 0;
}

bool IsModelName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const char* ext = name.c_str() + dot + 1;
  return strcasecmp(ext, "x") == 0 || strncasecmp(ext, "flt", 3) == 0;
}

void ChooseModelName(const char* table, size_t length, char* name) {
  if (!std::strchr(name, '.') && std::strlen(name) < static_cast<size_t>(kPackagePathMax))
    std::strcat(name, ".");
  for (size_t at = 0; at < length;) {
    const std::string n(table + at);
    at += n.size() + 1;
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
  const Bytes bytes = NewBytes(L);
  if (!bytes) return 1;
  if (!ReadNames(r, bytes, L, stop)) return 1;
  const char* const table = reinterpret_cast<const char*>(bytes.get());

  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  for (size_t at = 0; at < L;) {
    const std::string entry(table + at);
    at += entry.size() + 1;
    if (Stopped(stop)) return 1;
    // A name that would leave the folder means the package was not made by a
    // packer: nothing of it is trusted further.
    if (!IsSafePackageName(entry.c_str())) {
      OrvLog("model package: \"%s\" holds the unsafe name \"%s\"\n", package, entry.c_str());
      return 1;
    }
    const int copied = CopyEntry(r, work.data(), folder, entry, stop);
    if (copied == 2) return 1;
    if (copied != 0) {
      OrvLog("model package: \"%s\" ends early at \"%s\"\n", package, entry.c_str());
      return 1;
    }
  }
  if (name) ChooseModelName(table, L, name);
  return 0;
}
