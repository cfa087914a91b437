/*
 * Runs a command line through the shell with its output caught in two files of a temporary folder,
 * which are read back once the shell has ended. The table check sends each case along the same
 * path.
 */
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/TempDir.h"

namespace orvtest {

tToolRun RunTool(const std::string& command) {
  const TempDir dir;
  // The brackets put the redirections on the whole command, even one of several parts, and the
  // empty input gives a tool that reads it an end of file rather than a wait.
  const std::string line = "(" + command + ") >" + dir.file("out") + " 2>" + dir.file("err") + " </dev/null";
  const int status = std::system(line.c_str());
  tToolRun r;
  if (status != -1 && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.out = ReadFile(dir.file("out"));
  r.err = ReadFile(dir.file("err"));
  return r;
}

void ExpectToolCases(const std::string& tool, const std::vector<tToolCase>& cases) {
  const std::string name = tool.substr(tool.find_last_of('/') + 1);
  for (const tToolCase& c : cases) {
    SCOPED_TRACE(name + " " + c.args);
    const tToolRun r = RunTool(tool + " " + c.args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    const std::string& said = c.code == 0 ? r.out : r.err;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    if (c.code == 1) {
      EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace orvtest
