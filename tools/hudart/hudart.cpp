// hudart: writes the navigation control's artwork into a folder (by
// default resources/res beside the sources is where it is kept).
//   hudart <folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/hudart/HudArt.h"

namespace {

constexpr const char* kUsage =
    "usage: hudart FOLDER\n"
    "  writes the navigation control's artwork (its pictures and masks) into the existing FOLDER;\n"
    "  the artwork kept in the sources lies in resources/res\n"
    "exit codes: 0 written, 1 the folder or a file cannot be written, 2 a bad command line\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc != 2) {
    std::fprintf(stderr, "hudart: give one folder\n%s", kUsage);
    return 2;
  }
  // A folder whose name begins with a dash is written as ./-name.
  if (argv[1][0] == '-') {
    std::fprintf(stderr, "hudart: unknown option %s\n%s", argv[1], kUsage);
    return 2;
  }
  std::string error;
  if (!WriteHudArt(argv[1], &error)) {
    std::fprintf(stderr, "hudart: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
