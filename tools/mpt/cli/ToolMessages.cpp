#include "tools/mpt/cli/ToolMessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mpttool {

std::string ErrnoText(int error) {
  if (error == ENOENT) return "no such file";
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

std::string FileProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return ErrnoText(errno);
  if (S_ISDIR(st.st_mode)) return kIsAFolder;
  if (!S_ISREG(st.st_mode)) return kNotARegularFile;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoText(errno);
  close(fd);
  if (st.st_size == 0) return kFileIsEmpty;
  return std::string();
}

std::string FolderProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such folder" : ErrnoText(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  return std::string();
}

}  // namespace mpttool
