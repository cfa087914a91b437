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

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  // A result of 0 or more is the exit code to end with; a negative one means that the operand is
  // in file and work goes on.
  const int read = mpttool::ReadOneOperand(argc, argv, "mptheader", kUsage, "file", "a FILE is needed", &file);
  if (read >= 0) return read;

  // Asked before Init, whose failure is reported as a wrong or damaged file; a file that cannot be
  // opened gets its own reason this way.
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
  // Written by length, so a percent sign in the header is not taken as a format.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return mpttool::kExitSuccess;
}
