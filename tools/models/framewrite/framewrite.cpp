// framewrite: writes a label frame image (a border image with one frame) as
// PNG, for scenes and tests.
//   framewrite OUT.png [--corner N] [--colour #rrggbb]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/models/framewrite/FrameWriter.h"

namespace {

// Reads an output path, a corner size and a colour from the command line, has the frame image
// built from them and saves it as PNG. Options are checked as they are met, so the first bad one
// ends the run with code 2 before anything is written; a failed save gives 1.
const char* const kUsage =
    "usage: framewrite OUT.png [--corner N] [--colour #rrggbb]\n"
    "  OUT.png    the frame image to write: one frame of a label's border\n"
    "  --corner   the band's width: corners of N x N pixels, 1 to 64 (default 3)\n"
    "  --colour   the band's colour (default #f0f0f0)\n";

int Usage(const std::string& error) {
  std::fprintf(stderr, "framewrite: %s\n%s", error.c_str(), kUsage);
  return 2;
}

// Demands '#' plus six characters, then parses them as base 16: "#f0f0f0" gives 0xF0F0F0, while
// "#f0f" fails on length and "#12345g" because parsing stops at the g. On failure *rgb keeps its
// value.
bool ParseColour(const char* text, uint32_t* rgb) {
  if (text[0] != '#' || std::strlen(text) != 7) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text + 1, &end, 16);
  if (*end != '\0') return false;
  *rgb = uint32_t(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int corner = 3;
  uint32_t rgb = 0xF0F0F0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--corner") {
      char* end = nullptr;
      const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      // The missing-value test must stay first: without a value end is still null and may not be
      // read. An empty value parses as 0 and fails the range test.
      if (i + 1 >= argc || *end != '\0' || n < 1 || n > 64) return Usage("--corner needs a number from 1 to 64");
      corner = int(n);
      ++i;
    } else if (a == "--colour") {
      if (i + 1 >= argc || !ParseColour(argv[i + 1], &rgb)) return Usage("--colour needs #rrggbb");
      // A band in this colour could not be told from the marker pixels.
      if (rgb == framewrite::kMarkerRgb) return Usage("--colour may not be the marker colour #f800f8");
      ++i;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (out.empty()) {
      out = a;
    } else {
      return Usage("more than one output given");
    }
  }
  if (out.empty()) return Usage("an output OUT.png is needed");
  // Corner 3 puts the right ruler at column 9 and the bottom one at row 9, so the image is 11 x
  // 10.
  const mpt::CRgbImage image = framewrite::FrameImage(corner, rgb);
  std::string error;
  if (!mpt::SavePngRgb(out, image, &error)) {
    std::fprintf(stderr, "framewrite: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s: a frame with %d-pixel corners, %d x %d pixels\n", out.c_str(), corner, image.width,
              image.height);
  return 0;
}
