// Turns arbitrary text into download requests and cache names: the folder
// URL and file (split at the first newline) into host, port and path, the
// joined URL into a cache file name for a small caller's buffer, and the
// folder into a local path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/streaming/download/DownloadUrl.h"
#include "engine/streaming/urlcache/UrlCache.h"
#include "fuzz/FuzzTemp.h"

namespace {

// The cache is only asked for names here: an empty folder for the whole run.
struct Scratch {
  Scratch() {
    if (BVInitCache(FuzzTempFolder().c_str(), 1 << 20) != 0) std::abort();
  }
  ~Scratch() { BVUninitCache(); }
};

void OpenCacheOnce() { static Scratch scratch; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpenCacheOnce();
  if (size == 0) return 0;
  int outSize = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();  // as the callers see it: up to the first NUL
  size_t nl = text.find('\n');
  std::string folder = text.substr(0, nl);
  std::string file = nl == std::string::npos ? std::string() : text.substr(nl + 1);

  tDownloadTarget t = SplitDownloadUrl(folder.c_str(), file.c_str());
  if (t.path.empty() || t.path.size() < file.size()) std::abort();

  std::string url = folder + "/" + file;
  std::vector<char> out(static_cast<size_t>(outSize) + 1, '#');
  if (BVGetCacheFileName(url.c_str(), out.data(), outSize) == 0) {
    // A name is the folder, '/', 32 digits and an extension without separators.
    const char* name = std::strrchr(out.data(), '/');
    if (!name || std::strlen(name + 1) < 32 || std::strchr(name + 1, '\\')) std::abort();
  }
  if (out[static_cast<size_t>(outSize)] != '#') std::abort();

  std::vector<char> local(static_cast<size_t>(outSize) + 1, '#');
  CLomixLoadable::FilePathToLocalPath(folder.c_str(), local.data(), outSize);
  if (local[static_cast<size_t>(outSize)] != '#') std::abort();
  // Decoding only shortens: the local path is never longer than the name.
  if (outSize > 0 && std::strlen(local.data()) > folder.size()) std::abort();
  return 0;
}
