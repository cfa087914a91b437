// A level-of-detail package whose "lod.xml" is the input: the package (with
// a model and one level file beside it) is copied with its levels and its
// last level unpacked. Level names that are not plain file names must be
// refused: nothing may appear outside the target folder, nothing may be
// taken from outside the package's folder, and no temporary folder may be
// left behind.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTemp.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/models/package/PackageWriter.h"
#include "wximpl/file/Folders.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string root = FuzzTempFolder() + "/run";
  static orvtest::CNullGraphicsManager* gm = new orvtest::CNullGraphicsManager;
  WxDeleteDirectoryWithFiles(root.c_str(), 1);
  const std::string src = root + "/src", dst = root + "/dst", tmp = root + "/tmp";
  for (const std::string& f : {root, src, dst, tmp}) mkdir(f.c_str(), 0700);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  char base[4096];
  if (GetTempPath(sizeof base, base) <= 0) std::abort();
  const std::string tempBase = base;
  // A file beside the package folder that no level may reach.
  if (FILE* f = std::fopen((root + "/secret.x").c_str(), "wb")) std::fclose(f);
  if (FILE* f = std::fopen((src + "/m0.x").c_str(), "wb")) std::fclose(f);
  const std::string package = src + "/model.xpc";
  if (!WriteModelPackage(package, {{"lod.xml", std::vector<unsigned char>(data, data + size), true},
                                   {"model.x", Bytes("model"), true}}))
    std::abort();
  gm->CopyLODXFile(package.c_str(), dst.c_str());
  gm->UncompressLODXFile(package.c_str(), dst.c_str());
  if (FuzzFolderNames(root) != std::set<std::string>{"dst", "secret.x", "src", "tmp"}) std::abort();
  if (FuzzFolderNames(src) != std::set<std::string>{"m0.x", "model.xpc"}) std::abort();
  if (!FuzzFolderNames(tempBase).empty()) std::abort();  // a temporary folder left behind
  for (const std::string& name : FuzzFolderNames(dst))
    if (name == "secret.x") std::abort();
  WxDeleteDirectoryWithFiles(root.c_str(), 1);
  return 0;
}
