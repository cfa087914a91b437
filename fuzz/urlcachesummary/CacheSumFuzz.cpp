// Opens the URL disk cache on an arbitrary "CacheSum.bin", then checks,
// registers and evicts files in it and closes it again. Every name the cache
// touches must stay inside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/streaming/urlcache/UrlCache.h"
#include "fuzz/FuzzTemp.h"

namespace {

// The cache folder, inside the run's temporary folder.
const std::string& Folder() {
  static const std::string folder = FuzzTempFolder() + "/cache";
  return folder;
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  std::string parent = folder.substr(0, folder.rfind('/'));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) std::abort();
  // A file beside the cache folder that no cache operation may reach.
  WriteAll(parent + "/outside", {'o'});

  // First byte: bit 0 set puts a sound header before the rest and pads the
  // image to its full size, so that the records themselves are exercised.
  std::vector<unsigned char> image;
  if (size > 0 && (data[0] & 1)) {
    image.assign(static_cast<size_t>(kBVCacheSumBytes), 0);
    std::memcpy(image.data(), "BVC0", 4);
    image[4] = 1;
    image[9] = 0x20;  // 8192
    size_t n = size - 1;
    if (n > image.size() - 20) n = image.size() - 20;
    std::memcpy(image.data() + 20, data + 1, n);
  } else if (size > 0) {
    image.assign(data + 1, data + size);
  }
  WriteAll(folder + "/CacheSum.bin", image);
  WriteAll(folder + "/stray", {'s'});

  if (BVInitCache(folder.c_str(), kBVCacheSumBytes + 64) != 0) std::abort();
  BVIsFileInCache("http://h/a.x");
  bvFileData f{};
  f.url = strdup("http://h/big.bin");
  f.size = 100;
  f.bytes = static_cast<char*>(std::calloc(100, 1));
  f.expiry = 0x7fffffff;
  BVWriteFileToCache(&f);  // larger than the limit: evicts everything, then itself
  BVCloseFile(&f);
  int64_t total = -1;
  BVGetTotalSize(&total);
  if (total != 0) std::abort();
  BVUninitCache();

  FILE* outside = std::fopen((parent + "/outside").c_str(), "rb");
  if (!outside) std::abort();
  std::fclose(outside);
  return 0;
}
