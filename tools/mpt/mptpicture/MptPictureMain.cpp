// mptpicture FILE.png [--not-uniform] [--seams [X0 Y0 X1 Y1]] [--mean X0 Y0 X1 Y1]
//
// Checks a drawn picture: --not-uniform fails when the picture is one colour
// (a view that drew nothing), --seams fails when a column or row of the
// region (the whole picture by default) differs from its neighbour much
// more than the lines around it do, over the whole region or (a soft seam)
// over a long run of it, or when a thin crack line runs through it
// (PictureChecks.h), --mean prints the mean
// colour of a region. One line per check; exit 0 when every check holds, 1
// when one fails or the picture cannot be read, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptpicture/PictureChecks.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr,
               "mptpicture: %s\nusage: mptpicture FILE.png [--not-uniform] [--seams [X0 Y0 X1 Y1]] "
               "[--mean X0 Y0 X1 Y1]\n",
               problem);
  return mpttool::kExitUsage;
}

bool Integer(const char* text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -100000 || v > 100000) return false;
  *out = int(v);
  return true;
}

// Four integers at argv[i + 1 ..]; false when they are not there.
bool Region(int argc, char** argv, int i, int r[4]) {
  if (i + 4 >= argc) return false;
  for (int k = 0; k < 4; ++k)
    if (!Integer(argv[i + 1 + k], &r[k])) return false;
  return true;
}

// "" when the box X0 Y0 X1 Y1 (X1 and Y1 past its last column and row) holds
// at least one pixel and lies inside the picture; else why not.
std::string BoxProblem(const char* option, const int r[4], const mpt::CRgbImage& image) {
  if (r[0] >= 0 && r[1] >= 0 && r[0] < r[2] && r[1] < r[3] && r[2] <= image.width && r[3] <= image.height) return "";
  return std::string(option) + " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) +
         " " + std::to_string(r[3]) + " is not a box inside the picture: it needs 0 <= X0 < X1 <= " +
         std::to_string(image.width) + " and 0 <= Y0 < Y1 <= " + std::to_string(image.height);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: mptpicture FILE.png [--not-uniform] [--seams [X0 Y0 X1 Y1]] [--mean X0 Y0 X1 Y1]\n");
    return mpttool::kExitSuccess;
  }
  if (argc < 3) return Usage("a picture and at least one check are needed");
  const std::string path = argv[1];
  mpt::CRgbImage image;
  std::string error;
  if (!mpt::LoadImageFile(path, &image, &error)) {
    std::fprintf(stderr, "mptpicture: cannot read %s: %s\n", path.c_str(), error.c_str());
    return mpttool::kExitFailure;
  }
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--not-uniform") {
      const bool uniform = mptpicture::IsUniform(image.rgb);
      std::printf("%s: %s\n", path.c_str(), uniform ? "one colour only (FAILED)" : "not uniform");
      failed += uniform;
    } else if (a == "--seams") {
      int r[4] = {0, 0, image.width, image.height};
      if (Region(argc, argv, i, r)) i += 4;
      if (const std::string problem = BoxProblem("--seams", r, image); !problem.empty()) return Usage(problem.c_str());
      const mptpicture::tSeam s = mptpicture::FindSeam(image.rgb, image.width, image.height, r[0], r[1], r[2], r[3]);
      const mptpicture::tSoftSeam soft =
          mptpicture::FindSoftSeam(image.rgb, image.width, image.height, r[0], r[1], r[2], r[3]);
      const mptpicture::tCrack c = mptpicture::FindCrack(image.rgb, image.width, image.height, r[0], r[1], r[2], r[3]);
      if (s.Holds() && soft.Holds() && c.Holds()) {
        std::printf("%s: no seam\n", path.c_str());
      }
      if (!s.Holds()) {
        std::printf("%s: seam at %s %d: %.2f against %.2f around it (FAILED)\n", path.c_str(),
                    s.column ? "column" : "row", s.at, s.d, s.reference);
        ++failed;
      }
      if (!soft.Holds()) {
        std::printf("%s: soft seam at %s %d over %s %d to %d: %.2f against %.2f around it (FAILED)\n", path.c_str(),
                    soft.column ? "column" : "row", soft.at, soft.column ? "rows" : "columns", soft.from, soft.to,
                    soft.d, soft.reference);
        ++failed;
      }
      if (!c.Holds()) {
        std::printf("%s: crack of %d pixels %s from %d %d (FAILED)\n", path.c_str(), c.length,
                    c.down ? "down" : "across", c.x, c.y);
        ++failed;
      }
    } else if (a == "--mean") {
      int r[4];
      if (!Region(argc, argv, i, r)) return Usage("--mean needs X0 Y0 X1 Y1");
      i += 4;
      if (const std::string problem = BoxProblem("--mean", r, image); !problem.empty()) return Usage(problem.c_str());
      double mean[3];
      if (!mptpicture::MeanColour(image.rgb, image.width, image.height, r[0], r[1], r[2], r[3], mean)) {
        std::fprintf(stderr, "mptpicture: the region lies outside %s\n", path.c_str());
        return mpttool::kExitFailure;
      }
      std::printf("%s: mean %.1f %.1f %.1f\n", path.c_str(), mean[0], mean[1], mean[2]);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  return failed ? mpttool::kExitFailure : mpttool::kExitSuccess;
}
