/*
 * Opens a path for reading only if it names a regular file, and reports failure as null.
 */
#include "engine/media/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log/Log.h"

FILE* OpenRegularFile(const char* path) {
  if (!path || !*path) {
    errno = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
  // reject it.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    OrvLog("\"%s\" is not a regular file; not read\n", path);
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  // Reads of a regular file never block for long; the stream reads as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* stream = ::fdopen(fd, "rb");
  // A successful fdopen takes over the descriptor, so it is closed here only on failure.
  if (!stream) ::close(fd);
  return stream;
}
