// mptskypictures OUTDIR: writes sun.png, moon.png and flare.png, discs of one
// colour on transparent 64 x 64 squares, for mptview's --sun and --moon and
// the sky's lens flare.
#include <cstdio>
#include <string>

#include "tests/support/sky/SkyPictures.h"
#include "tools/mpt/cli/ToolMessages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mptskypictures OUTDIR\n");
    return mpttool::kExitUsage;
  }
  const std::string folder = argv[1];
  const std::string problem = mpttool::FolderProblem(folder);
  if (!problem.empty()) {
    std::fprintf(stderr, "mptskypictures: cannot write into %s: %s\n", folder.c_str(), problem.c_str());
    return mpttool::kExitFailure;
  }
  const struct {
    const char* name;
    uint32_t rgb;
  } pictures[] = {{"sun.png", orvtest::kSunRgb}, {"moon.png", orvtest::kMoonRgb}, {"flare.png", orvtest::kFlareRgb}};
  for (const auto& p : pictures) {
    const std::string path = folder + "/" + p.name;
    if (!orvtest::WritePicturePng(orvtest::DiscPicture(64, p.rgb), path)) {
      std::fprintf(stderr, "mptskypictures: cannot write %s\n", path.c_str());
      return mpttool::kExitFailure;
    }
    std::printf("%s\n", path.c_str());
  }
  return mpttool::kExitSuccess;
}
