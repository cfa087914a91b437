// mptskypictures OUTDIR: writes sun.png, moon.png and flare.png, discs of one
// colour on transparent 64 x 64 squares, for mptview's --sun and --moon and
// the sky's lens flare. The folder is made when it does not exist.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/sky/SkyPictures.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

const char* const kUsage =
    "usage: mptskypictures OUTDIR\n"
    "  OUTDIR  the folder to write sun.png, moon.png and flare.png into (made when it\n"
    "          does not exist): discs of one colour on transparent 64 x 64 squares, for\n"
    "          mptview's --sun and --moon\n"
    "Prints the name of each picture written.\n";

// "" when the folder exists or was made; otherwise why not.
std::string MakeFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec) && !ec) std::filesystem::create_directories(folder, ec);
  if (ec) return mpttool::ErrnoText(ec.value());
  return mpttool::FolderProblem(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  const int read = mpttool::ReadOneOperand(argc, argv, "mptskypictures", kUsage, "folder", "a folder OUTDIR is needed", &folder);
  if (read >= 0) return read;
  const std::string problem = MakeFolder(folder);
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
    std::string failure = mpttool::CannotWrite({path});
    if (failure.empty() && !orvtest::WritePicturePng(orvtest::DiscPicture(64, p.rgb), path))
      failure = "cannot write " + path;
    if (!failure.empty()) {
      std::fprintf(stderr, "mptskypictures: %s\n", failure.c_str());
      return mpttool::kExitFailure;
    }
    std::printf("%s\n", path.c_str());
  }
  return mpttool::kExitSuccess;
}
