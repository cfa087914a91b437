// Command-line tools run as a user runs them: the exit code and what they
// print, and a table of command lines checked against the exit code and the
// message each must give.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

struct tToolRun {
  int code = -1;  // the exit code; -1 when the tool did not end normally (a signal, an abort)
  std::string out, err;
};

// Runs a shell command line, its standard output and error kept apart.
tToolRun RunTool(const std::string& command);

// A command line (after the tool's path), the exit code it must end with and
// a text its output must hold: the standard output for code 0, the standard
// error otherwise.
struct tToolCase {
  std::string args;
  int code;
  std::string message;
};

// Runs the tool with each case's arguments and checks the exit code and the
// message. A failure (code 1) must also say it in one line that begins with
// the tool's name, so that a name and its reason are not repeated.
void ExpectToolCases(const std::string& tool, const std::vector<tToolCase>& cases);

}  // namespace orvtest
