/*
 * Runs a tool from its arguments to its exit code: options, output check, reading the description,
 * then the parse, write and summary callbacks in that order. A failing step ends the run, so write
 * sees only a description that parsed.
 */
#include "tools/mpt/cli/DescriptionTool.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/mpt/cli/ToolMessages.h"

namespace mpttool {

int RunDescriptionTool(int argc, char** argv, const tDescriptionTool& tool) {
  // Options are looked at before the count, so "TOOL -h" gets the usage although two operands are
  // missing. A lone "-" is an operand.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(tool.usage, stdout);
      return kExitSuccess;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n%s", tool.name, a.c_str(), tool.usage);
      return kExitUsage;
    }
  }
  if (argc != 3) {
    std::fprintf(stderr, "%s: %s are needed\n%s", tool.name, tool.what, tool.usage);
    return kExitUsage;
  }
  const std::string out = argv[1], source = argv[2];
  if (const std::string problem = CannotWrite({out}); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", tool.name, problem.c_str());
    return kExitFailure;
  }
  std::stringstream text;
  if (source == "-") {
    text << std::cin.rdbuf();
  } else {
    // Asked before the stream is tested, since it can name the reason.
    const std::string problem = FileProblem(source, Emptiness::kAllowed);
    std::ifstream in(source);
    if (!problem.empty() || !in) {
      std::fprintf(stderr, "%s: cannot read %s: %s\n", tool.name, source.c_str(),
                   problem.empty() ? "it cannot be opened" : problem.c_str());
      return kExitFailure;
    }
    // An empty file sets failbit on text, but str() still gives "" to parse.
    text << in.rdbuf();
  }
  if (const std::string error = tool.parse(text.str()); !error.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", tool.name, source.c_str(), error.c_str());
    return kExitUsage;
  }
  if (!tool.write(out)) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool.name, out.c_str());
    return kExitFailure;
  }
  std::printf("wrote %s: %s\n", out.c_str(), tool.summary().c_str());
  return kExitSuccess;
}

}  // namespace mpttool
