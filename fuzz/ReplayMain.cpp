// Replays a fuzz target's corpus: every file named on the command line, or
// found in a folder named there, is passed once to LLVMFuzzerTestOneInput.
// Used as a regression test in every build; a crash or sanitizer report fails it.
//
// The target runs with TMPDIR set to a fresh folder. When everything else has
// run at exit, that folder must be empty: a file a target leaves behind fails
// the replay, so no run litters the machine's temporary folder.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

char g_replayTemp[4096] = "";

// Registered before the target can register anything, so it runs last.
void CheckNothingLeftBehind() {
  std::error_code error;
  bool left = false;
  for (const auto& e : std::filesystem::directory_iterator(g_replayTemp, error)) {
    std::fprintf(stderr, "replay: left behind in the temporary folder: %s\n", e.path().filename().c_str());
    left = true;
  }
  std::filesystem::remove_all(g_replayTemp, error);
  if (left) {
    std::fflush(stdout);
    ::_exit(1);
  }
}

bool MakePrivateTemp() {
  std::snprintf(g_replayTemp, sizeof g_replayTemp, "%s/orv-replay-XXXXXX", FuzzTempBase());
  if (::mkdtemp(g_replayTemp) == nullptr) return false;
  ::setenv("TMPDIR", g_replayTemp, 1);
  std::atexit(CheckNothingLeftBehind);
  return true;
}

int RunFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of exactly the file's size, so that reads past the end are caught.
  std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!MakePrivateTemp()) {
    std::fprintf(stderr, "replay: cannot make a temporary folder\n");
    return 1;
  }
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      // In name order, so that every replay runs the same sequence.
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) count += RunFile(f);
    } else if (std::filesystem::exists(p)) {
      count += RunFile(p);
    } else {
      std::fprintf(stderr, "replay: %s not found\n", argv[i]);
      return 1;
    }
  }
  // The empty input is always part of the corpus.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs\n", count + 1);
  return 0;
}
