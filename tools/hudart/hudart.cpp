// hudart: writes the navigation control's artwork into a folder (by
// default resources/res beside the sources is where it is kept).
//   hudart <folder>
#include <cstdio>
#include <string>

#include "tools/hudart/HudArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hudart <folder>\n");
    return 2;
  }
  std::string error;
  if (!WriteHudArt(argv[1], &error)) {
    std::fprintf(stderr, "hudart: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
