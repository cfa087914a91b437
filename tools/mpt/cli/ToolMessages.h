// What the command-line tools share when they talk to their user: the exit
// codes (0 success, 1 a failure, 2 a usage error) and the reason a file,
// folder or server named on the command line cannot be used, in plain words
// ("no such file", "it is a folder", "the file is empty", "connection
// refused").
#pragma once

#include <initializer_list>
#include <string>

namespace mpttool {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the work failed: a message on standard error
constexpr int kExitUsage = 2;    // bad arguments: a message (and the usage) on standard error

// The command line of a tool that takes one operand and no option but
// -h/--help: -1 with *operand set when it reads; otherwise the exit code to
// return: kExitSuccess after printing usage on standard output for -h or
// --help, kExitUsage after printing "TOOL: <problem>" and usage on standard
// error. what names the operand in the messages ("file", "folder"), and
// needed is the message when it is missing.
int ReadOneOperand(int argc, char** argv, const char* tool, const char* usage, const char* what,
                   const char* needed, std::string* operand);

// The reasons FileProblem gives for a file that is there but cannot serve.
inline constexpr char kIsAFolder[] = "it is a folder, not a file";
inline constexpr char kNotARegularFile[] = "not a regular file";
inline constexpr char kFileIsEmpty[] = "the file is empty";

// What FileProblem accepts.
enum class Emptiness { kRefused, kAllowed };

// "" when path is a regular file that can be opened for reading (and, unless
// allowed, is not empty); otherwise why not, for "cannot open PATH: <reason>".
std::string FileProblem(const std::string& path, Emptiness empty = Emptiness::kRefused);

// "" when path is a folder; otherwise why it cannot serve as one.
std::string FolderProblem(const std::string& path);

// "" when a file can be written at path (a new file in a folder that exists
// and may be written, or a file that exists and may be replaced); otherwise
// why not, for "cannot write PATH: <reason>": "it is a folder, not a file",
// "no such folder", "permission denied".
std::string OutputProblem(const std::string& path);

// "" when a file can be written at each path given (empty paths are
// skipped); otherwise "cannot write PATH: <reason>" for the first that
// cannot. Tools check their outputs with it before they start the work.
std::string CannotWrite(std::initializer_list<std::string> paths);

// "" when a connection to host:port can be made within timeoutMs; otherwise
// why not: "connection refused", "no such host", "timed out".
std::string ConnectProblem(const std::string& host, int port, int timeoutMs);

// errno's text as it follows a colon: "no such file", "permission denied".
std::string ErrnoText(int error);

}  // namespace mpttool
