// mptheader: prints the header of a terrain database (or header file) as the
// engine's header reader reads it.
//   mptheader FILE
#include <cstdio>
#include <string>

#include "engine/streaming/mpt/Header.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/container/MptWriter.h"

namespace {

const char* const kUsage =
    "usage: mptheader FILE\n"
    "  FILE  a terrain database (.mpt) or header file; its header is printed as XML text\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "mptheader: %s\n%s", message.c_str(), kUsage);
  return mpttool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (!file.empty()) {
      return Usage("more than one file given (" + file + ", " + a + ")");
    }
    file = a;
  }
  if (file.empty()) return Usage("a FILE is needed");

  const std::string problem = mpttool::FileProblem(file);
  if (!problem.empty()) {
    std::fprintf(stderr, "mptheader: cannot open %s: %s\n", file.c_str(), problem.c_str());
    return mpttool::kExitFailure;
  }
  CHeader header;
  if (header.Init(file.c_str()) != 0) {
    std::fprintf(stderr, "mptheader: %s: not a terrain database or header file, or its header is damaged\n",
                 file.c_str());
    return mpttool::kExitFailure;
  }
  const std::string text = CMptWriter::HeaderText(header.m_Tree, true);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return mpttool::kExitSuccess;
}
