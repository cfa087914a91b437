/*
 * Gives raw byte access to regular files through C library streams, with OpenRegular as the one
 * place where paths are opened and checked. An open object holds either a stream or, in deferred
 * mode, just a path with its own position and a cached size. Read, ReadAt and Write need the
 * stream and fail in deferred mode, while Seek, Tell and GetSize serve both. m_lastOp carries the
 * direction of the last transfer between Read, Write and Seek. Close resets both forms, after
 * which the object can be opened again.
 */
#include "wximpl/file/IOFILE.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void* IOFILE::m_hMainWnd = nullptr;

namespace {

// Opens path with open(2) flags and returns a stream, or null. The descriptor
// is opened without blocking so that a pipe or device cannot stall us, and
// anything that is not a regular file is refused before it is truncated or
// handed out as a stream.
FILE* OpenRegular(const char* path, int flags, bool truncate, const char* stdioMode) {
  // No caller passes O_TRUNC, because open would then empty the file before fstat has looked at
  // it. The mode 0666 matters only with O_CREAT and is reduced by the umask.
  int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself. Open creates a file only on ENOENT, so a
    // refused folder must not look like a missing path.
    errno = EISDIR;
    return nullptr;
  }
  // The type is now known, so blocking mode is restored for the stream. Emptying has to happen
  // here because fdopen does not truncate, even with "wb" or "w+b".
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0 ||
      (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  FILE* stream = ::fdopen(fd, stdioMode);
  // fdopen takes over the descriptor only when it succeeds; from then on fclose closes it.
  if (!stream) ::close(fd);
  return stream;
}

FILE* OpenRead(const char* path) { return OpenRegular(path, O_RDONLY, false, "rb"); }

}  // namespace

long long hlpGetFileSize(FILE* stream) {
  if (!stream) return -1;
  off_t here = ::ftello(stream);
  if (here < 0) return -1;
  if (::fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t size = ::ftello(stream);
  // The position is put back before size is examined, so a failed ftello at the end does not leave
  // the stream there.
  if (::fseeko(stream, here, SEEK_SET) != 0) return -1;
  return size < 0 ? -1 : static_cast<long long>(size);
}

IOFILE::IOFILE() = default;

IOFILE::~IOFILE() { Close(); }

int IOFILE::Open(const char* path, IOMODE mode) {
  if (IsOpen() || m_stream) return -1;
  if (!path || !*path) return -1;
  FILE* stream = nullptr;
  switch (mode) {
    case IOMODE_READ:
      stream = OpenRead(path);
      break;
    case IOMODE_WRITE:
      stream = OpenRegular(path, O_WRONLY | O_CREAT, true, "wb");
      break;
    case IOMODE_WRITE_EXISTING: {
      // Only an existing file that opens for reading is emptied; nothing is
      // created.
      FILE* probe = OpenRead(path);
      if (!probe) return -1;
      ::fclose(probe);
      // Without O_CREAT, a file that vanished after the probe makes this open fail instead of
      // being created anew.
      stream = OpenRegular(path, O_WRONLY, true, "wb");
      break;
    }
    case IOMODE_READWRITE:
      stream = OpenRegular(path, O_RDWR, false, "r+b");
      break;
    case IOMODE_READWRITE_CREATE:
    case IOMODE_READWRITE_CREATE2:
      stream = OpenRegular(path, O_RDWR, false, "r+b");
      // If another process creates the file between the two opens, its content survives, since
      // truncate is false and fdopen ignores the "w" for that purpose.
      if (!stream && errno == ENOENT) stream = OpenRegular(path, O_RDWR | O_CREAT, false, "w+b");
      break;
    case IOMODE_READWRITE_EMPTY:
      stream = OpenRegular(path, O_RDWR | O_CREAT, true, "w+b");
      break;
    case IOMODE_DEFERRED: {
      FILE* probe = OpenRead(path);
      if (!probe) return -1;
      ::fclose(probe);
      m_mode = mode;
      m_bDeferred = true;
      m_bHasPath = true;
      m_path = path;
      m_pos = 0;
      // -1 makes the first GetSize measure the file.
      m_size = -1;
      m_bEOF = false;
      return 0;
    }
    default:
      return -1;
  }
  if (!stream) return -1;
  m_mode = mode;
  m_stream = stream;
  m_bDeferred = false;
  m_bEOF = false;
  m_lastOp = LastOp::kNone;
  return 0;
}

int IOFILE::Close() {
  if (m_stream) {
    ::fclose(m_stream);
    m_stream = nullptr;
  }
  m_bDeferred = false;
  m_bHasPath = false;
  m_path.clear();
  m_pos = 0;
  m_size = -1;
  m_lastOp = LastOp::kNone;
  return 0;
}

// The C library requires a flush or seek between a write and a following read
// on the same stream (and a seek between a read and a following write).
bool IOFILE::SwitchTo(LastOp op) {
  if (m_lastOp != LastOp::kNone && m_lastOp != op) {
    // Moving by zero from the current position meets that requirement without changing where the
    // next transfer starts.
    if (::fseeko(m_stream, 0, SEEK_CUR) != 0) return false;
  }
  m_lastOp = op;
  return true;
}

int IOFILE::Read(void* buffer, long long n, long long* /*count*/) {
  if (!m_stream || !buffer || n <= 0) return -1;
  if (!SwitchTo(LastOp::kRead)) return -1;
  size_t got = ::fread(buffer, 1, static_cast<size_t>(n), m_stream);
  return got == static_cast<size_t>(n) ? 0 : -1;
}

int IOFILE::ReadAt(long long pos, void* buffer, long long n, long long* count) {
  if (count) *count = 0;
  if (!m_stream || !buffer || n <= 0 || pos < 0) return -1;
  // pread goes straight to the descriptor and would miss bytes still in the stream's buffer.
  if (m_lastOp == LastOp::kWrite && ::fflush(m_stream) != 0) return -1;
  const int fd = ::fileno(m_stream);
  auto* to = static_cast<unsigned char*>(buffer);
  long long got = 0;
  // pread may return less than asked: for n = 10 and a first result of 4, the next round asks for
  // 6 bytes at pos + 4. End of file or an error ends the loop, and count then tells how much
  // arrived.
  while (got < n) {
    const ssize_t r = ::pread(fd, to + got, static_cast<size_t>(n - got), static_cast<off_t>(pos + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  if (count) *count = got;
  return got == n ? 0 : -1;
}

int IOFILE::Write(const void* data, long long n) {
  if (!m_stream || !data || n <= 0) return -1;
  if (!SwitchTo(LastOp::kWrite)) return -1;
  size_t put = ::fwrite(data, 1, static_cast<size_t>(n), m_stream);
  return put == static_cast<size_t>(n) ? 0 : -1;
}

int IOFILE::Seek(long long offset, IOSEEK origin, long long* out) {
  if (m_bDeferred) {
    long long pos = m_pos;
    if (origin == IOSEEK_CUR) {
      pos = m_pos + offset;
    } else if (origin == IOSEEK_SET) {
      pos = offset;
    } else if (origin == IOSEEK_END) {
      long long size = -1;
      // A size that cannot be measured (the file went away) leaves the
      // position rather than recording one counted from -1.
      if (GetSize(&size) == 0) pos = size + offset;
    }
    // With a size of 100, IOSEEK_END and offset -10 store 90 here, which Tell then reports.
    m_pos = pos;
    if (out) *out = offset;
    return 0;
  }
  if (!m_stream) return -1;
  int whence = origin == IOSEEK_END ? SEEK_END : origin == IOSEEK_CUR ? SEEK_CUR : SEEK_SET;
  if (::fseeko(m_stream, static_cast<off_t>(offset), whence) != 0) return -1;
  // A successful fseeko already allows either direction next, so SwitchTo need not seek again.
  m_lastOp = LastOp::kNone;
  if (out) *out = offset;
  return 0;
}

int IOFILE::Tell(long long* out) {
  if (m_bDeferred) {
    if (out) *out = m_pos;
    return 0;
  }
  if (!m_stream) return -1;
  off_t pos = ::ftello(m_stream);
  if (pos < 0) return -1;
  if (out) *out = static_cast<long long>(pos);
  return 0;
}

int IOFILE::GetSize(long long* out) {
  long long size = -1;
  if (m_bDeferred) {
    // Measured through a short-lived stream on first demand, then kept until Close.
    if (m_size < 0) {
      FILE* stream = OpenRead(m_path.c_str());
      if (!stream) return -1;
      m_size = hlpGetFileSize(stream);
      ::fclose(stream);
      if (m_size < 0) return -1;
    }
    size = m_size;
  } else {
    // On a closed object the null stream yields -1, so no separate test is needed.
    size = hlpGetFileSize(m_stream);
    if (size < 0) return -1;
  }
  if (out) *out = size;
  return 0;
}

int IOFILE::Flush() {
  if (!m_stream) return -1;
  return ::fflush(m_stream) == 0 ? 0 : -1;
}

int IOFILE::SetEndOfFile() {
  if (!m_stream) return -1;
  // Buffered writes must reach the file before it is cut, or a later flush could extend it again.
  if (::fflush(m_stream) != 0) return -1;
  off_t pos = ::ftello(m_stream);
  if (pos < 0) return -1;
  return ::ftruncate(::fileno(m_stream), pos) == 0 ? 0 : -1;
}

bool IOFILE::IsOpen() const { return m_bDeferred ? m_bHasPath : m_stream != nullptr; }

int IOFILE::IsExist(const char* path) {
  if (!path || !*path) return 0;
  FILE* stream = OpenRead(path);
  if (!stream) return 0;
  ::fclose(stream);
  return 1;
}

int IOFILE::Rename(const char* from, const char* to) {
  if (!from || !to) return -1;
  return ::rename(from, to) == 0 ? 0 : -1;
}

int IOFILE::Delete(const char* path) {
  if (!path) return -1;
  return ::unlink(path) == 0 ? 0 : -1;
}

void IOFILE::SetMainWnd(void*) {}

long long IOFILE::GetLastWriteTime(const char*) { return 0; }

int IOFILE::CheckUNC(const char*, IOMODE) { return -1; }

int IOFILE::ConnectToUNC(char*) { return -1; }
