// xpcpack: writes a model package from files.
//   xpcpack OUT.xpc NAME=FILE [NAME=FILE ...]   (prefix NAME with '=' to store it unpacked)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/models/package/PackageWriter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xpcpack OUT.xpc NAME=FILE [=NAME=FILE ...]\n");
    return 2;
  }
  std::vector<tPackageEntry> entries;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    tPackageEntry e;
    if (!arg.empty() && arg[0] == '=') {
      e.packed = false;
      arg.erase(0, 1);
    }
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "xpcpack: %s is not NAME=FILE\n", argv[i]);
      return 2;
    }
    e.name = arg.substr(0, eq);
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "xpcpack: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entries.push_back(std::move(e));
  }
  if (!WriteModelPackage(argv[1], entries)) {
    std::fprintf(stderr, "xpcpack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
