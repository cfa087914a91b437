// Unpacks the input as a model package into a fresh folder and checks that
// nothing appeared outside it.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/media/package/ModelPackage.h"
#include "wximpl/file/Folders.h"

namespace {

int Entries(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
  closedir(d);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char pattern[] = "/tmp/orv-xpcfuzz-XXXXXX";
  if (!mkdtemp(pattern)) return 0;
  const std::string root = pattern;
  const std::string package = root + "/p.xpc", inside = root + "/out/in";
  if (FILE* f = std::fopen(package.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  wxCreateFilePath(inside.c_str());
  char name[kPackagePathMax + 1] = "model";
  UnCompressAllFiles(inside.c_str(), package.c_str(), name);
  // Only p.xpc and out in the root, only in inside out.
  if (Entries(root) != 2 || Entries(root + "/out") != 1) std::abort();
  IsCompressed(package.c_str());
  WxDeleteDirectoryWithFiles(root.c_str(), 1);
  return 0;
}
