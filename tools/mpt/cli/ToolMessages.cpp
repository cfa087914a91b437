/*
 * Words the reasons why a path or a server cannot be used, and reads the command line of
 * one-operand tools. The checks return an empty string for success and build on each other:
 * CannotWrite asks OutputProblem, which asks FolderProblem about the parent folder when the file
 * does not exist yet. System errors are put into words by ErrnoText.
 */
#include "tools/mpt/cli/ToolMessages.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mpttool {

namespace {

// The folder a file of path goes into: "." for a bare name.
std::string FolderOf(const std::string& path) {
  // "out.x" gives ".", "/out.x" gives "/" and "a/b/out.x" gives "a/b".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// One attempt on one address: 0 when it connects, else the errno.
int TryConnect(const addrinfo* a, int timeoutMs) {
  // The socket is non-blocking so that poll, not the system's own connect timeout, limits the
  // wait.
  const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return errno;
  int error = 0;
  if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = poll(&p, 1, timeoutMs);
      socklen_t length = sizeof error;
      // poll returning 0 means the time ran out. Otherwise getsockopt overwrites error with the
      // outcome of the connection, 0 if it was made.
      if (ready == 0) {
        error = ETIMEDOUT;
      } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
      }
    }
  }
  close(fd);
  return error;
}

}  // namespace

std::string ErrnoText(int error) {
  if (error == ENOENT) return "no such file";
  if (error == ENOTDIR) return "a part of the path is not a folder";
  std::string text = std::strerror(error);
  // Lowers a leading capital, as the text follows a colon: "Permission denied" becomes "permission
  // denied".
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

int ReadOneOperand(int argc, char** argv, const char* tool, const char* usage, const char* what,
                   const char* needed, std::string* operand) {
  const auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n%s", tool, message.c_str(), usage);
    return kExitUsage;
  };
  operand->clear();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(usage, stdout);
      return kExitSuccess;
    }
    if (a.size() > 1 && a[0] == '-') return fail("unknown option " + a);
    // An operand counts as given once it is not empty, so an argument of "" is treated as missing.
    if (!operand->empty()) return fail(std::string("more than one ") + what + " given (" + *operand + ", " + a + ")");
    *operand = a;
  }
  if (operand->empty()) return fail(needed);
  // Differs from the exit codes 0 to 2, so the caller can tell "go on" from "return this".
  return -1;
}

std::string FileProblem(const std::string& path, Emptiness empty) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return ErrnoText(errno);
  if (S_ISDIR(st.st_mode)) return kIsAFolder;
  // Tested before the open below, because opening a named pipe for reading would wait for a
  // writer.
  if (!S_ISREG(st.st_mode)) return kNotARegularFile;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoText(errno);
  close(fd);
  if (st.st_size == 0 && empty == Emptiness::kRefused) return kFileIsEmpty;
  return std::string();
}

std::string FolderProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such folder" : ErrnoText(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  return std::string();
}

std::string OutputProblem(const std::string& path) {
  if (path.empty()) return "no file name";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (access(path.c_str(), W_OK) != 0) return ErrnoText(errno);
    return std::string();
  }
  // ENOENT means a new file, or a missing folder on the way to it; the checks below tell which.
  if (errno != ENOENT) return ErrnoText(errno);
  if (path.back() == '/') return "no such folder";
  const std::string folder = FolderOf(path);
  const std::string problem = FolderProblem(folder);
  if (!problem.empty()) return problem;
  // Creating an entry in a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return ErrnoText(errno);
  return std::string();
}

std::string CannotWrite(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const std::string problem = OutputProblem(path);
    if (!problem.empty()) return "cannot write " + path + ": " + problem;
  }
  return std::string();
}

std::string ConnectProblem(const std::string& host, int port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_FAIL) return "no such host";
  if (rc != 0) return gai_strerror(rc);
  int error = 0;
  // Stops at the first address that connects; if none does, the last one's error is reported. The
  // wait applies to each address: two silent ones at 1000 ms take about two seconds.
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    error = TryConnect(a, timeoutMs);
    if (error == 0) break;
  }
  freeaddrinfo(found);
  if (error == 0) return std::string();
  if (error == ETIMEDOUT) return "timed out";
  return ErrnoText(error);
}

}  // namespace mpttool
