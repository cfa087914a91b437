// xpcpack: writes a model package from files.
//   xpcpack OUT.xpc NAME=FILE [=NAME=FILE ...]   (prefix NAME with '=' to store it unpacked)
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/media/package/ModelPackage.h"
#include "tools/models/package/PackageWriter.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

// Packs named files into one model package. The arguments are fully checked before any file is
// touched; then the output is probed, the inputs are read into memory and the package is written
// last. Mistakes in the arguments end with the usage text, file trouble with a plain message and a
// different exit code.
const char* const kUsage =
    "usage: xpcpack OUT.xpc NAME=FILE [NAME=FILE ...]\n"
    "  OUT.xpc     the model package to write\n"
    "  NAME=FILE   an entry: the file FILE stored under the name NAME, packed\n"
    "              (NAME may hold folders separated by '/', for example tex/wall.png=wall.png)\n"
    "  =NAME=FILE  the same entry stored as it is, not packed\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "xpcpack: %s\n%s", message.c_str(), kUsage);
  return mpttool::kExitUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "xpcpack: %s\n", message.c_str());
  return mpttool::kExitFailure;
}

// The whole file; false when it cannot be read to its end.
bool ReadWhole(const std::string& path, std::vector<unsigned char>* data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data->insert(data->end(), buffer, buffer + n);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Looks at each argument before the entries are parsed, so help works without an output name. An
  // entry beginning with '-' is refused here too, while a lone "-" passes.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    }
    if (a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
  }
  if (argc < 3) return Usage(argc < 2 ? "OUT.xpc and at least one NAME=FILE are needed" : "at least one NAME=FILE is needed");
  std::vector<tPackageEntry> entries;
  // Runs parallel to entries: files[k] is the source of entries[k], so both must grow together.
  std::vector<std::string> files;
  std::set<std::string> names;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    tPackageEntry e;
    if (!arg.empty() && arg[0] == '=') {
      e.packed = false;
      arg.erase(0, 1);
    }
    // Splits at the first '=', so "a=b=c.png" is the entry a from the file b=c.png. The storing
    // prefix is already gone, hence "==x" has an empty name and is refused.
    const size_t eq = arg.find('=');
    // Quotes argv[i] because arg may have lost its prefix.
    if (eq == std::string::npos || eq == 0) return Usage(std::string(argv[i]) + " is not NAME=FILE or =NAME=FILE");
    e.name = arg.substr(0, eq);
    // The reader skips a name that would leave its folder, and a second
    // entry of the same name would overwrite the first.
    if (!IsSafePackageName(e.name.c_str()))
      return Usage("the entry name " + e.name + " would leave the package's folder (absolute, or with a '..' part)");
    if (!names.insert(e.name).second) return Usage("the entry name " + e.name + " is given twice");
    files.push_back(arg.substr(eq + 1));
    entries.push_back(std::move(e));
  }
  // Asked before the inputs are read, so a bad output path is reported without loading them.
  const std::string unwritable = mpttool::CannotWrite({argv[1]});
  if (!unwritable.empty()) return Fail(unwritable);
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::string& file = files[k];
    // Empty input files are accepted; they become entries without data.
    const std::string problem = mpttool::FileProblem(file, mpttool::Emptiness::kAllowed);
    if (!problem.empty()) return Fail("cannot read " + file + " for the entry " + entries[k].name + ": " + problem);
    if (!ReadWhole(file, &entries[k].data)) return Fail("cannot read " + file + " for the entry " + entries[k].name);
  }
  if (!WriteModelPackage(argv[1], entries)) return Fail(std::string("cannot write ") + argv[1]);
  std::printf("wrote %s: %zu entries\n", argv[1], entries.size());
  return mpttool::kExitSuccess;
}
