// mptheightgen: writes a synthetic height grid (16-bit grey PNG, metres).
//   mptheightgen WIDTH HEIGHT -o OUT.png [--highest METRES] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/mpt/mptbuild/HeightGen.h"

int main(int argc, char** argv) {
  int width = 0, height = 0, highest = 4000;
  unsigned seed = 1;
  std::string out;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--highest" && i + 1 < argc) {
      highest = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else if (positional == 0) {
      width = std::atoi(argv[i]);
      ++positional;
    } else if (positional == 1) {
      height = std::atoi(argv[i]);
      ++positional;
    } else {
      std::fprintf(stderr, "mptheightgen: unexpected argument %s\n", argv[i]);
      return 1;
    }
  }
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || out.empty() || highest < 0 || highest > 65535) {
    std::fprintf(stderr,
                 "usage: mptheightgen WIDTH HEIGHT -o OUT.png [--highest METRES] [--seed N]\n"
                 "  WIDTH and HEIGHT from 1 to 16384, METRES from 0 to 65535\n");
    return 1;
  }
  std::string error;
  if (!mpt::SavePngGray16(out, mpt::MakeSyntheticHeights(width, height, highest, seed), &error)) {
    std::fprintf(stderr, "mptheightgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s: %dx%d heights from 0 to %d m\n", out.c_str(), width, height, highest);
  return 0;
}
