/*
 * Gives neutral answers for the cache manager's operations, keeps the last open failure under a
 * lock, and works out from a path why its file could not be opened. The failure is stored and
 * returned whole, so a reader never sees one failure's reason with another's detail.
 */
#include "engine/streaming/mpt/BaseICacheManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

INT_PTR CBaseICacheManager::GetICMParam(int, int) { return 0; }
int CBaseICacheManager::SetICMParam(int, int, void*) { return 1; }
int CBaseICacheManager::GetReadThreadNum() { return 0; }
void CBaseICacheManager::SetReadThreadNum(int) {}
tReadThreadData* CBaseICacheManager::GetReadThreadData(int) { return nullptr; }
int CBaseICacheManager::GetMapListIndexFromId(int, int) { return 0; }
int CBaseICacheManager::GetIdFromMapListIndex(int) { return 0; }
int CBaseICacheManager::DoBase(int, int, int, unsigned char**) { return 0; }
void CBaseICacheManager::SetRenderChannels(const char*) {}
char* CBaseICacheManager::GetRenderChannels() { return nullptr; }

void CBaseICacheManager::NoteOpenFailure(const tOpenFailure& failure) {
  std::lock_guard<std::mutex> lock(m_OpenFailureLock);
  m_OpenFailure = failure;
}

tOpenFailure CBaseICacheManager::GetOpenFailure() const {
  std::lock_guard<std::mutex> lock(m_OpenFailureLock);
  return m_OpenFailure;
}

tOpenFailure FileOpenFailure(const char* path) {
  tOpenFailure f;
  struct stat st {};
  if (path == nullptr || stat(path, &st) != 0) {
    f.reason = eOpenFailure::kFileUnreadable;
    // A null path never reached stat, so errno would be stale here.
    f.detail = path == nullptr ? ENOENT : errno;
    return f;
  }
  if (S_ISDIR(st.st_mode)) {
    f.reason = eOpenFailure::kFileIsFolder;
    return f;
  }
  // Must come before open, which would block on a FIFO that has no writer.
  if (!S_ISREG(st.st_mode)) {
    f.reason = eOpenFailure::kFileNotRegular;
    return f;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    f.reason = eOpenFailure::kFileUnreadable;
    f.detail = errno;
    return f;
  }
  close(fd);
  // The file opens, so only its content is left to blame: 0 bytes gives kFileEmpty, 1 byte or more
  // kHeaderUnreadable.
  f.reason = st.st_size == 0 ? eOpenFailure::kFileEmpty : eOpenFailure::kHeaderUnreadable;
  return f;
}
