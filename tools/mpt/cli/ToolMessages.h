// What the command-line tools share when they talk to their user: the exit
// codes (0 success, 1 a failure, 2 a usage error) and the reason a file named
// on the command line cannot be read, in plain words ("no such file", "it is
// a folder", "the file is empty").
#pragma once

#include <string>

namespace mpttool {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the work failed: a message on standard error
constexpr int kExitUsage = 2;    // bad arguments: a message (and the usage) on standard error

// The reasons FileProblem gives for a file that is there but cannot serve.
inline constexpr char kIsAFolder[] = "it is a folder, not a file";
inline constexpr char kNotARegularFile[] = "not a regular file";
inline constexpr char kFileIsEmpty[] = "the file is empty";

// "" when path is a regular file that can be opened for reading and is not
// empty; otherwise why not, for "cannot open PATH: <reason>".
std::string FileProblem(const std::string& path);

// "" when path is a folder; otherwise why it cannot serve as one.
std::string FolderProblem(const std::string& path);

// errno's text as it follows a colon: "no such file", "permission denied".
std::string ErrnoText(int error);

}  // namespace mpttool
