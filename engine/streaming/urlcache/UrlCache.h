// The URL disk cache: one process-wide folder of files named by the MD5 digest
// of their URL, and the summary "CacheSum.bin" that records each file's
// digest, size, expiry time and last access time and bounds the folder's total
// size by evicting the least recently used files.
//
// While the cache is open the summary lives in memory only: opening reads and
// deletes "CacheSum.bin", closing writes it back. A missing, short or foreign
// summary means the folder cannot be trusted, and opening empties it.
#pragma once

#include <cstdint>

#include "wximpl/base/Win32Types.h"

// The summary file's layout: a 20-byte header, then a fixed table of records.
constexpr char kBVCacheSumName[] = "CacheSum.bin";
constexpr char kBVCacheMagic[4] = {'B', 'V', 'C', '0'};
constexpr int32_t kBVCacheVersion = 1;
constexpr int kBVCacheRecordCount = 8192;
constexpr int kBVCacheHeaderBytes = 20;
constexpr int kBVCacheRecordBytes = 46;
constexpr int64_t kBVCacheSumBytes =
    kBVCacheHeaderBytes + int64_t(kBVCacheRecordCount) * kBVCacheRecordBytes;
static_assert(kBVCacheSumBytes == 376852, "the summary file is 376852 bytes");
// The longest extension a record keeps (without its dot).
constexpr int kBVCacheExtChars = 9;

// One record of the summary (in memory; the file holds it field by field).
struct bvMetaFileData {
  int32_t state;                         // 0 free, 1 in use
  unsigned char digest[16];              // MD5 of the URL, in the digest's byte order
  int32_t expiry;                        // seconds since 1970-01-01 UTC
  int32_t lastAccess;                    // same clock
  int64_t size;                          // bytes of the cached file
  char ext[kBVCacheExtChars + 1];        // extension without its dot, NUL-padded
};

// A file handed to registration.
struct bvFileData {
  char* url;       // a heap copy (malloc), freed by BVCloseFile
  int64_t size;    // bytes
  char* bytes;     // the file's bytes in memory (malloc) or null
  int32_t expiry;  // seconds since 1970-01-01 UTC
};

// Opens the cache in folder with a size limit in bytes (the summary's own
// size is taken off it). flags is unused. 0, or -1 when the folder is not
// given or the cache is already open.
int BVInitCache(const char* folder, int64_t size, int flags = 0);
// Writes the summary back and closes the cache. 0, or -1 when it was not open
// or the summary could not be written.
int BVUninitCache();
// 1 while the cache is open.
int BVIsCacheOpen();

// Writes the cache file name of url (folder, "/", 32 upper-case hex digits,
// then the URL's extension) into out, at most outSize bytes with the NUL.
// The extension is the text from the URL's last '.', cut to 9 characters after
// the dot; one that is empty or holds '/', '\' or ".." counts as none.
// digestOut (optional) receives the digest as four little-endian words;
// extOut (optional) points into url just after the extension's dot, or is null
// when there is none. 0, or -1 (out empty) when the cache is closed or the
// name does not fit.
int BVGetCacheFileName(const char* url, char* out, int outSize, DWORD* digestOut = nullptr,
                       const char** extOut = nullptr);
// 1 when the URL's file is in the cache and not expired (and the access time
// is refreshed); an expired file is deleted. Else 0.
int BVIsFileInCache(const char* url);
// Registers a file just written under its cache name, then evicts the least
// recently used files until the total fits the limit. 0, or -1 when the cache
// is closed or the description is unusable.
int BVUpdateFileMetaData(bvFileData* file);
// Writes the file's in-memory bytes under its cache name and registers it.
// 0, or -1 when the file cannot be created or written (nothing is registered).
int BVWriteFileToCache(bvFileData* file);
// Moves a completely written file (tempPath, in the cache folder) to the cache
// name of file->url and registers it, in one hold of the cache lock. 0, or -1
// (the temporary file removed, nothing registered).
int BVMoveFileToCache(const char* tempPath, bvFileData* file);
// A name for a file being written for url: beside its cache name, unique in
// the process, removed again at any failure. 0, or -1 (out empty).
int BVGetTempFileName(const char* url, char* out, int outSize);
// Frees the URL copy and the bytes of a description.
int BVCloseFile(bvFileData* file);
// The cache's clock, seconds since 1970-01-01 UTC.
int64_t bvGetCurrentTime();

// Read-only views for diagnostics and tests: the total of the in-use records,
// and a copy of the whole record table (kBVCacheRecordCount records).
// -1 when the cache is closed.
int BVGetTotalSize(int64_t* total);
// The size limit of the cache's files (the summary's size taken off); -1
// when the cache is closed.
int BVGetSizeLimit(int64_t* limit);
int BVCopyRecords(bvMetaFileData* records);
