// mptheightgen: writes a synthetic height grid (16-bit grey PNG, metres).
//   mptheightgen WIDTH HEIGHT -o OUT.png [--highest METRES] [--seed N]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/mptbuild/HeightGen.h"

namespace {

const char* const kUsage =
    "usage: mptheightgen WIDTH HEIGHT -o OUT.png [--highest METRES] [--seed N]\n"
    "  WIDTH HEIGHT  the grid's size, each from 1 to 16384 samples\n"
    "  -o            the 16-bit grey PNG to write, one sample a metre\n"
    "  --highest     the highest point in metres, 0 to 65535 (default 4000)\n"
    "  --seed        the seed of the synthetic relief (default 1); the same seed gives the same grid\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "mptheightgen: %s\n%s", message.c_str(), kUsage);
  return mpttool::kExitUsage;
}

// A whole number from low to high, the whole text.
bool ParseInt(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  // strtol reports a number too large for long only through errno, which it never clears itself.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // end == text catches text without digits, and *end != 0 catches trailing characters, as in
  // "12m". The value is stored only after all tests, so a refused text leaves the default in
  // place.
  if (errno != 0 || end == text || *end != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // These defaults stand unless an option replaces them; size is filled in the order WIDTH,
  // HEIGHT.
  long size[2] = {0, 0}, highest = 4000, seed = 1;
  std::string out;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    } else if (a == "-o") {
      if (!hasValue) return Usage("-o needs a file name");
      out = argv[++i];
    } else if (a == "--highest") {
      if (!hasValue || !ParseInt(argv[i + 1], 0, 65535, &highest)) return Usage("--highest needs metres from 0 to 65535");
      ++i;
    } else if (a == "--seed") {
      if (!hasValue || !ParseInt(argv[i + 1], 0, 4294967295L, &seed)) return Usage("--seed needs a number from 0 to 4294967295");
      ++i;
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      return Usage("unknown option " + a);
    } else if (positional < 2) {
      // positional picks both the slot to fill and the name in the message: 0 is WIDTH, 1 is
      // HEIGHT.
      if (!ParseInt(argv[i], 1, 16384, &size[positional]))
        return Usage(std::string(positional == 0 ? "WIDTH" : "HEIGHT") + " must be a number from 1 to 16384, not " + a);
      ++positional;
    } else {
      return Usage("unexpected argument " + a);
    }
  }
  if (positional < 2) return Usage("WIDTH and HEIGHT are needed");
  if (out.empty()) return Usage("-o OUT.png is needed");

  // Checked before the heights are made, since the largest grid has 16384 * 16384 = 268,435,456
  // samples to compute.
  const std::string unwritable = mpttool::CannotWrite({out});
  if (!unwritable.empty()) {
    std::fprintf(stderr, "mptheightgen: %s\n", unwritable.c_str());
    return mpttool::kExitFailure;
  }
  std::string error;
  // The casts to int lose nothing, because ParseInt has already limited the sizes to 16384 and
  // highest to 65535.
  if (!mpt::SavePngGray16(out, mpt::MakeSyntheticHeights(int(size[0]), int(size[1]), int(highest), unsigned(seed)),
                          &error)) {
    std::fprintf(stderr, "mptheightgen: %s\n", error.c_str());
    return mpttool::kExitFailure;
  }
  std::printf("wrote %s: %ldx%ld synthetic heights from 0 to %ld m\n", out.c_str(), size[0], size[1], highest);
  return mpttool::kExitSuccess;
}
