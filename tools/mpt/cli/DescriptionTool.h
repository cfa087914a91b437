// The command line of the tools that write a file from a description
// (xwrite, fltwrite): TOOL OUT DESCRIPTION, the description read from a file
// or from standard input ("-"). A folder or an unreadable file as the
// description, an output that cannot be written and an unknown option are
// refused with their reason before anything is written.
#pragma once

#include <functional>
#include <string>

namespace mpttool {

struct tDescriptionTool {
  const char* name;   // "xwrite": the start of every message
  const char* usage;  // printed for -h/--help and after a usage error
  const char* what;   // "OUT.x and SCENE": what the command line needs
  // Reads the description: "" or why not (a line number and its reason).
  std::function<std::string(const std::string& text)> parse;
  // Writes the file: false when it could not be written.
  std::function<bool(const std::string& out)> write;
  // The line printed after "wrote OUT: ".
  std::function<std::string()> summary;
};

// The whole tool: 0 written, 1 a file that cannot be read or written, 2 bad
// arguments or a description that does not read.
int RunDescriptionTool(int argc, char** argv, const tDescriptionTool& tool);

}  // namespace mpttool
