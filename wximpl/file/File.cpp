/*
 * Opens, reads, writes and positions one regular file through a POSIX descriptor, with further
 * helpers that work on paths alone. Opening first closes whatever the object held, and a
 * descriptor of -1 marks that nothing is open, which transfers and seeks test before anything
 * else. An open file is either read-only or write-only. Failures are reported through return
 * values whose form differs by method.
 */
#include "wximpl/file/File.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Opens path and keeps the descriptor only when it is a regular file. The
// open does not block, so a pipe without a peer is refused rather than waited
// for; blocking is switched back on for the regular file.
int OpenRegular(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The path made absolute against the current folder (links are not resolved).
std::string FullPath(const char* path) {
  if (path[0] == '/') return path;
  std::string cwd(PATH_MAX, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  // Cuts the buffer at the terminating zero; otherwise the appended path would land after PATH_MAX
  // characters of padding.
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  // The root folder already ends in a slash and must not get a second one.
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + path;
}

int WhenceOf(unsigned int origin) {
  if (origin == CFile::current) return SEEK_CUR;
  if (origin == CFile::end) return SEEK_END;
  // Any other origin counts from the start of the file.
  return SEEK_SET;
}

}  // namespace

CFile::CFile(const char* path, unsigned int flags) { Open(path, flags); }

CFile::~CFile() { CFile::Close(); }

BOOL CFile::Open(const char* path, unsigned int flags) {
  CFile::Close();
  if (!path || !*path) return FALSE;
  if (flags & modeCreate) {
    const int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return FALSE;
    ::close(fd);
  }
  // Writing empties an existing file even without modeCreate, while modeCreate without modeWrite
  // leaves an empty file open for reading.
  const int mode = (flags & modeWrite) ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
  m_fd = OpenRegular(path, mode);
  if (m_fd < 0) return FALSE;
  // Made absolute now, so a later change of the current folder does not alter what GetFilePath
  // returns. Close leaves the path in place.
  m_path = FullPath(path).c_str();
  return TRUE;
}

long long CFile::GetLength() {
  struct stat st;
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

void CFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

unsigned int CFile::Read(void* buffer, unsigned int n) {
  constexpr unsigned int kFailed = static_cast<unsigned int>(-1);
  if (m_fd < 0 || !buffer) return kFailed;
  char* out = static_cast<char*>(buffer);
  unsigned int done = 0;
  while (done < n) {
    const ssize_t got = ::read(m_fd, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    // An error discards the count even if earlier rounds delivered bytes, and the file position
    // stays advanced. A count below n means the end of the file was reached.
    if (got < 0) return kFailed;
    if (got == 0) break;
    done += static_cast<unsigned int>(got);
  }
  return done;
}

unsigned int CFile::Write(const void* data, unsigned int n) {
  if (m_fd < 0 || !data) return 0;
  const char* in = static_cast<const char*>(data);
  unsigned int done = 0;
  while (done < n) {
    const ssize_t put = ::write(m_fd, in + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // Unlike Read, a failure here still returns the bytes already written, so callers must compare
    // the result with n.
    if (put <= 0) break;
    done += static_cast<unsigned int>(put);
  }
  return done;
}

long long CFile::Seek(long long offset, unsigned int origin) {
  if (m_fd < 0) return -1;
  const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), WhenceOf(origin));
  return pos < 0 ? -1 : static_cast<long long>(pos);
}

long long CFile::SeekToEnd() {
  Seek(0, end);
  // The size comes from fstat, not from the seek, whose result is dropped; with no file open this
  // gives 0 where Seek gives -1.
  return GetLength();
}

CString CFile::GetFilePath() const { return m_path; }

BOOL CFile::Remove(const char* path) { return path && ::unlink(path) == 0 ? TRUE : FALSE; }

BOOL CFile::Rename(const char* oldPath, const char* newPath) {
  // rename replaces an existing file at newPath and fails when the two paths lie on different file
  // systems.
  return oldPath && newPath && ::rename(oldPath, newPath) == 0 ? TRUE : FALSE;
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) return FALSE;
  // The toolkit's standard range starts in 1970: an earlier time reads -1.
  const auto ticks = [](time_t t) { return t < 0 ? -1LL : static_cast<long long>(t); };
  status.m_ctime.SetTicks(ticks(st.st_ctime));
  status.m_mtime.SetTicks(ticks(st.st_mtime));
  status.m_atime.SetTicks(ticks(st.st_atime));
  status.m_size = static_cast<DWORD>(st.st_size);
  // Looks only at the owner's write bit, not at whether this process may write the file.
  status.m_attribute = (st.st_mode & S_IWUSR) ? 0 : CFileStatus::kReadOnly;
  return TRUE;
}
