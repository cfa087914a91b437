#include "engine/streaming/urlcache/UrlCache.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/streaming/urlcache/MD5.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "platform/log/Log.h"
#include "wximpl/file/IOFILE.h"
#include "wximpl/sync/CriticalSection.h"

namespace {

// The process-wide cache, present between BVInitCache and BVUninitCache.
struct CacheState {
  std::string folder;   // without a trailing '/'
  std::string sumPath;  // folder + "/CacheSum.bin"
  int64_t limit = 0;    // bytes the files may take
  bool changed = false;
  int64_t total = 0;
  std::vector<bvMetaFileData> records;
  CRITICAL_SECTION lock = nullptr;
};

std::atomic<CacheState*> g_cache{nullptr};

// --- little-endian fields of the summary file ---

void PutI32(unsigned char* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
void PutI64(unsigned char* p, int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
int32_t GetI32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
int64_t GetI64(const unsigned char* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
  return static_cast<int64_t>(u);
}
uint32_t DigestWord(const unsigned char* d, int i) {
  return uint32_t(d[4 * i]) | (uint32_t(d[4 * i + 1]) << 8) | (uint32_t(d[4 * i + 2]) << 16) |
         (uint32_t(d[4 * i + 3]) << 24);
}

// Record field offsets inside one 46-byte record.
constexpr int kRecState = 0;
constexpr int kRecDigest = 4;
constexpr int kRecExpiry = 20;
constexpr int kRecAccess = 24;
constexpr int kRecSize = 28;
constexpr int kRecExt = 36;
static_assert(kRecExt + kBVCacheExtChars + 1 == kBVCacheRecordBytes, "a record is 46 bytes");

void EncodeRecord(const bvMetaFileData& r, unsigned char* p) {
  PutI32(p + kRecState, r.state);
  std::memcpy(p + kRecDigest, r.digest, 16);
  PutI32(p + kRecExpiry, r.expiry);
  PutI32(p + kRecAccess, r.lastAccess);
  PutI64(p + kRecSize, r.size);
  std::memcpy(p + kRecExt, r.ext, kBVCacheExtChars + 1);
}

void DecodeRecord(const unsigned char* p, bvMetaFileData* r) {
  r->state = GetI32(p + kRecState);
  std::memcpy(r->digest, p + kRecDigest, 16);
  r->expiry = GetI32(p + kRecExpiry);
  r->lastAccess = GetI32(p + kRecAccess);
  r->size = GetI64(p + kRecSize);
  std::memcpy(r->ext, p + kRecExt, kBVCacheExtChars + 1);
}

// An extension (without its dot) that can be part of a file name in the
// cache folder: not empty, no path separator, no "..".
bool UsableExtension(const char* ext, size_t len) {
  if (len == 0) return false;
  for (size_t i = 0; i < len; ++i) {
    if (ext[i] == '/' || ext[i] == '\\') return false;
    if (ext[i] == '.' && i + 1 < len && ext[i + 1] == '.') return false;
  }
  return true;
}

// A record as read from disk is usable when its state is known and, in use,
// its size is not negative and its extension is a terminated, usable name part.
bool RecordIsSound(const bvMetaFileData& r) {
  if (r.state == 0) return true;
  if (r.state != 1 || r.size < 0) return false;
  size_t len = strnlen(r.ext, sizeof r.ext);
  if (len == sizeof r.ext) return false;
  return len == 0 || UsableExtension(r.ext, len);
}

void BVInitCacheSumDefaults(CacheState* c) {
  c->total = 0;
  c->records.assign(kBVCacheRecordCount, bvMetaFileData{});
}

// Reads "CacheSum.bin": true when it is present and sound, with the records
// and the total filled in.
bool ReadSummary(CacheState* c) {
  IOFILE f;
  if (f.Open(c->sumPath.c_str(), IOMODE_READ) != 0) return false;
  std::vector<unsigned char> image(static_cast<size_t>(kBVCacheSumBytes));
  if (f.Read(image.data(), kBVCacheHeaderBytes) != 0) return false;
  if (std::memcmp(image.data(), kBVCacheMagic, 4) != 0 || GetI32(&image[4]) != kBVCacheVersion ||
      GetI32(&image[8]) != kBVCacheRecordCount)
    return false;
  if (f.Read(image.data() + kBVCacheHeaderBytes, kBVCacheSumBytes - kBVCacheHeaderBytes) != 0)
    return false;
  f.Close();

  std::vector<bvMetaFileData> records(kBVCacheRecordCount);
  int64_t sum = 0;
  for (int i = 0; i < kBVCacheRecordCount; ++i) {
    bvMetaFileData& r = records[i];
    DecodeRecord(&image[kBVCacheHeaderBytes + size_t(i) * kBVCacheRecordBytes], &r);
    if (!RecordIsSound(r)) {
      OrvLog("URL cache: record %d of %s is damaged", i, c->sumPath.c_str());
      return false;
    }
    if (r.state == 0) {
      r = bvMetaFileData{};
    } else {
      if (r.size > std::numeric_limits<int64_t>::max() - sum) return false;
      sum += r.size;
    }
  }
  // The total is the records' sum: a stored total that differs from them
  // would keep the folder above its limit (or evict files that fit).
  int64_t stored = GetI64(&image[12]);
  if (stored != sum)
    OrvLog("URL cache: summary total %lld differs from its records (%lld); using the records",
           static_cast<long long>(stored), static_cast<long long>(sum));
  c->records.swap(records);
  c->total = sum;
  return true;
}

// Deletes every file in the folder (links as themselves); folders in it
// stay: the application keeps its downloads too large for the cache in
// folders there, which another viewer may be using.
void DeleteFilesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

// BVInitFromCacheSumFile: load the summary, delete it from disk (while the
// cache is open there is none there), and empty the folder when it was
// missing or unsound.
void BVInitFromCacheSumFile(CacheState* c) {
  bool valid = ReadSummary(c);
  IOFILE::Delete(c->sumPath.c_str());
  if (!valid) {
    OrvLog("URL cache: no usable summary in %s; emptying the folder", c->folder.c_str());
    DeleteFilesIn(c->folder);
    BVInitCacheSumDefaults(c);
  }
}

// BVUpdateCacheSum: writes the image; a file that cannot be written whole is
// removed again, so that a short summary is never left behind.
int BVUpdateCacheSum(CacheState* c) {
  std::vector<unsigned char> image(static_cast<size_t>(kBVCacheSumBytes), 0);
  std::memcpy(image.data(), kBVCacheMagic, 4);
  PutI32(&image[4], kBVCacheVersion);
  PutI32(&image[8], kBVCacheRecordCount);
  PutI64(&image[12], c->total);
  for (int i = 0; i < kBVCacheRecordCount; ++i)
    EncodeRecord(c->records[i], &image[kBVCacheHeaderBytes + size_t(i) * kBVCacheRecordBytes]);
  int rc = -1;
  IOFILE f;
  if (f.Open(c->sumPath.c_str(), IOMODE_WRITE) == 0) {
    rc = f.Write(image.data(), kBVCacheSumBytes);
    if (f.Flush() != 0) rc = -1;
    f.Close();
  }
  if (rc != 0) {
    OrvLog("URL cache: cannot write %s", c->sumPath.c_str());
    IOFILE::Delete(c->sumPath.c_str());
  }
  c->changed = false;
  return rc;
}

// The name parts of a URL: its digest, and its extension (after the dot) as
// the file name and the record use it.
struct UrlName {
  unsigned char digest[16];
  const char* ext = nullptr;  // into the URL, after the dot; null for none
  size_t extLen = 0;          // cut to kBVCacheExtChars
};

// The file name and the record use the same extension, cut to what the
// record keeps: otherwise evicting a record would delete a name other than
// its file's, and the folder would outgrow its limit. An extension with a
// path separator or ".." is no extension: a separator would name a file in a
// folder below the cache folder, which does not exist, and ".." with one a
// file outside the cache folder.
UrlName NameOf(const char* url) {
  UrlName n;
  MD5Digest(url, std::strlen(url), n.digest);
  const char* dot = std::strrchr(url, '.');
  if (dot) {
    size_t len = std::strlen(dot + 1);
    if (UsableExtension(dot + 1, len)) {
      n.ext = dot + 1;
      n.extLen = len < size_t(kBVCacheExtChars) ? len : size_t(kBVCacheExtChars);
    }
  }
  return n;
}

// folder "/" digest ["." ext]; false when it does not fit outSize.
bool FormatName(const std::string& folder, const unsigned char* digest, const char* ext,
                size_t extLen, char* out, size_t outSize) {
  int n = std::snprintf(out, outSize, "%s/%08X%08X%08X%08X%s%.*s", folder.c_str(),
                        DigestWord(digest, 0), DigestWord(digest, 1), DigestWord(digest, 2),
                        DigestWord(digest, 3), extLen ? "." : "", static_cast<int>(extLen),
                        extLen ? ext : "");
  if (n < 0 || size_t(n) >= outSize) {
    if (outSize) out[0] = 0;
    return false;
  }
  return true;
}

std::string NameOfRecord(const CacheState* c, const bvMetaFileData& r) {
  size_t extLen = strnlen(r.ext, sizeof r.ext);
  std::vector<char> buf(c->folder.size() + 64);
  FormatName(c->folder, r.digest, r.ext, extLen, buf.data(), buf.size());
  return buf.data();
}

int32_t ToStamp(int64_t t) {
  if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (t < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// BVFindMetaFileData: the first record with this digest and size; the state
// is not consulted (a free record is all zeros).
bvMetaFileData* BVFindMetaFileData(CacheState* c, const unsigned char* digest, int64_t size) {
  uint64_t head;
  std::memcpy(&head, digest, sizeof head);
  for (bvMetaFileData& r : c->records) {
    uint64_t h;
    std::memcpy(&h, r.digest, sizeof h);
    if (h == head && r.size == size && std::memcmp(r.digest, digest, 16) == 0)
      return &r;
  }
  return nullptr;
}

// BVGetFreeMetaFileData: with evict 0 the first free record, if any;
// otherwise the in-use record with the oldest access time (the first of
// equals), passing over `spare` while any other record is in use. `spare` is
// the file just registered, which goes last: by access time alone it would
// go first when an older record shares its second and comes before it.
bvMetaFileData* BVGetFreeMetaFileData(CacheState* c, int evict, const bvMetaFileData* spare) {
  if (!evict)
    for (bvMetaFileData& r : c->records)
      if (r.state == 0) return &r;
  bvMetaFileData* oldest = nullptr;
  for (bvMetaFileData& r : c->records) {
    if (r.state != 1 || &r == spare) continue;
    if (!oldest || r.lastAccess < oldest->lastAccess) oldest = &r;
  }
  if (!oldest && spare && spare->state == 1) oldest = const_cast<bvMetaFileData*>(spare);
  return oldest;
}

// BVDeleteFileFromCache: deletes the file and frees its record.
void BVDeleteFileFromCache(CacheState* c, const char* path, bvMetaFileData* r) {
  if (path) IOFILE::Delete(path);
  if (r) {
    c->changed = true;
    c->total -= r->size;
    *r = bvMetaFileData{};
  }
}

// BVDeleteOldFileFromCache: removes a record together with the file it
// describes, named exactly as it was named when it was created.
void BVDeleteOldFileFromCache(CacheState* c, bvMetaFileData* r) {
  std::string path = NameOfRecord(c, *r);
  BVDeleteFileFromCache(c, path.c_str(), r);
}

int UpdateFileMetaDataLocked(CacheState* c, bvFileData* file) {
  UrlName n = NameOf(file->url);
  int64_t now = bvGetCurrentTime();

  bvMetaFileData* r = BVFindMetaFileData(c, n.digest, file->size);
  // One URL has one file on disk: records of the same URL with another size
  // describe content that the new file has replaced. They go without
  // deleting the file, which is now this record's, and before a record is
  // chosen: evicting one of them would delete the new file under its own
  // name and still report it stored.
  for (bvMetaFileData& other : c->records) {
    if (&other == r || other.state != 1 || std::memcmp(other.digest, n.digest, 16) != 0) continue;
    BVDeleteFileFromCache(c, nullptr, &other);
  }
  if (r) {
    c->total -= r->size;
  } else {
    // The first free record; when none is free, the least recently used
    // one, whose file is evicted first.
    r = BVGetFreeMetaFileData(c, 0, nullptr);
    if (!r) return -1;
    if (r->state == 1) BVDeleteOldFileFromCache(c, r);
  }

  *r = bvMetaFileData{};
  r->state = 1;
  std::memcpy(r->digest, n.digest, 16);
  r->expiry = file->expiry;
  r->lastAccess = ToStamp(now);
  r->size = file->size;
  if (n.ext) std::memcpy(r->ext, n.ext, n.extLen);
  c->changed = true;
  c->total += file->size;

  // Evict the least recently used files until the total fits; the file just
  // registered goes last.
  while (c->total > c->limit) {
    bvMetaFileData* victim = BVGetFreeMetaFileData(c, 1, r);
    if (!victim) break;
    BVDeleteOldFileFromCache(c, victim);
  }
  return 0;
}

bool UsableDescription(const bvFileData* file) {
  return file && file->url && file->size >= 0;
}

// A temporary name beside the cache file, unique in the process.
std::string TempNameFor(const char* cacheName) {
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".part-%ld-%u", static_cast<long>(getpid()),
                counter.fetch_add(1));
  return std::string(cacheName) + suffix;
}

}  // namespace

int BVInitCache(const char* folder, int64_t size, int /*flags*/) {
  // Refused when open: a second state would leave the first, with its lock, to nobody.
  if (!folder || !*folder || g_cache.load()) return -1;
  auto* c = new CacheState;
  InitializeCriticalSection(&c->lock);
  c->folder = folder;
  while (c->folder.size() > 1 && c->folder.back() == '/') c->folder.pop_back();
  c->sumPath = c->folder + "/" + kBVCacheSumName;
  c->limit = size - kBVCacheSumBytes;
  BVInitCacheSumDefaults(c);
  BVInitFromCacheSumFile(c);
  c->changed = false;
  g_cache.store(c);
  return 0;
}

int BVUninitCache() {
  CacheState* c = g_cache.exchange(nullptr);
  if (!c) return -1;
  int rc;
  {
    CCriticalSectionHold hold(&c->lock);
    // Written at every close: the summary was deleted at opening, and a
    // cache without one is emptied at the next opening.
    rc = BVUpdateCacheSum(c);
  }
  DeleteCriticalSection(&c->lock);
  delete c;
  return rc;
}

int BVIsCacheOpen() { return g_cache.load() ? 1 : 0; }

int BVGetCacheFileName(const char* url, char* out, int outSize, DWORD* digestOut,
                       const char** extOut) {
  if (out && outSize > 0) out[0] = 0;
  CacheState* c = g_cache.load();
  if (!url || !out || outSize <= 0 || !c) return -1;
  UrlName n = NameOf(url);
  // outSize is kept: a name longer than the caller's buffer would be written past it.
  if (!FormatName(c->folder, n.digest, n.ext, n.extLen, out, size_t(outSize))) return -1;
  if (digestOut)
    for (int i = 0; i < 4; ++i) digestOut[i] = DigestWord(n.digest, i);
  if (extOut) *extOut = n.ext;
  return 0;
}

int BVIsFileInCache(const char* url) {
  CacheState* c = g_cache.load();
  if (!c || !url) return 0;
  CCriticalSectionHold hold(&c->lock);
  UrlName n = NameOf(url);
  std::vector<char> name(c->folder.size() + 64);
  if (!FormatName(c->folder, n.digest, n.ext, n.extLen, name.data(), name.size())) return 0;
  // Only a regular file is a cached file; its size on disk picks the record.
  struct stat st;
  if (::stat(name.data(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  bvMetaFileData* r = BVFindMetaFileData(c, n.digest, static_cast<int64_t>(st.st_size));
  if (!r) return 0;
  int64_t now = bvGetCurrentTime();
  if (r->expiry < now) {
    BVDeleteFileFromCache(c, name.data(), r);
    return 0;
  }
  r->lastAccess = ToStamp(now);
  return 1;
}

int BVUpdateFileMetaData(bvFileData* file) {
  CacheState* c = g_cache.load();
  if (!c || !UsableDescription(file)) return -1;
  CCriticalSectionHold hold(&c->lock);
  return UpdateFileMetaDataLocked(c, file);
}

int BVMoveFileToCache(const char* tempPath, bvFileData* file) {
  CacheState* c = g_cache.load();
  if (!tempPath) return -1;
  if (!c || !UsableDescription(file)) {
    IOFILE::Delete(tempPath);
    return -1;
  }
  CCriticalSectionHold hold(&c->lock);
  UrlName n = NameOf(file->url);
  std::vector<char> name(c->folder.size() + 64);
  if (!FormatName(c->folder, n.digest, n.ext, n.extLen, name.data(), name.size()) ||
      IOFILE::Rename(tempPath, name.data()) != 0) {
    IOFILE::Delete(tempPath);
    return -1;
  }
  return UpdateFileMetaDataLocked(c, file);
}

// The file is written first and registered only once it is whole: a record
// of a file that could not be written would count bytes that are not there.
int BVWriteFileToCache(bvFileData* file) {
  CacheState* c = g_cache.load();
  if (!c || !UsableDescription(file) || (file->size > 0 && !file->bytes)) return -1;
  std::vector<char> name(c->folder.size() + 64);
  if (BVGetCacheFileName(file->url, name.data(), int(name.size())) != 0) return -1;
  std::string temp = TempNameFor(name.data());
  int rc = -1;
  {
    IOFILE f;
    if (f.Open(temp.c_str(), IOMODE_WRITE) == 0) {
      rc = file->size > 0 ? f.Write(file->bytes, file->size) : 0;
      if (f.Flush() != 0) rc = -1;
      f.Close();
    }
  }
  if (rc != 0) {
    IOFILE::Delete(temp.c_str());
    return -1;
  }
  return BVMoveFileToCache(temp.c_str(), file);
}

int BVGetTempFileName(const char* url, char* out, int outSize) {
  if (out && outSize > 0) out[0] = 0;
  CacheState* c = g_cache.load();
  if (!c || !url || !out || outSize <= 0) return -1;
  std::vector<char> name(c->folder.size() + 64);
  if (BVGetCacheFileName(url, name.data(), int(name.size())) != 0) return -1;
  std::string temp = TempNameFor(name.data());
  if (temp.size() >= size_t(outSize)) return -1;
  std::memcpy(out, temp.c_str(), temp.size() + 1);
  return 0;
}

int BVCloseFile(bvFileData* file) {
  if (!file) return 0;
  std::free(file->url);
  std::free(file->bytes);
  file->url = nullptr;
  file->bytes = nullptr;
  return 0;
}

int64_t bvGetCurrentTime() {
  int64_t (*clock)() = UrlFileTimes().clock;
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

int BVGetTotalSize(int64_t* total) {
  CacheState* c = g_cache.load();
  if (!c || !total) return -1;
  CCriticalSectionHold hold(&c->lock);
  *total = c->total;
  return 0;
}

int BVGetSizeLimit(int64_t* limit) {
  CacheState* c = g_cache.load();
  if (!c || !limit) return -1;
  CCriticalSectionHold hold(&c->lock);
  *limit = c->limit;
  return 0;
}

int BVCopyRecords(bvMetaFileData* records) {
  CacheState* c = g_cache.load();
  if (!c || !records) return -1;
  CCriticalSectionHold hold(&c->lock);
  std::memcpy(static_cast<void*>(records), c->records.data(),
              sizeof(bvMetaFileData) * kBVCacheRecordCount);
  return 0;
}
