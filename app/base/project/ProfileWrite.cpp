// CProfile: the writer of project texts. A file written here keeps the file
// it replaces as its backup until the new text is wholly written, so an
// empty or partial file left by a failure can be restored on the next load.
#include "app/base/project/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/base/shared/Messages.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

constexpr std::size_t kWriteStep = 1024000;
// A chunk of a written line ends at a blank after this many characters...
constexpr std::size_t kChunkSoft = 90;
// ...and at the latest after this many.
constexpr std::size_t kChunkHard = 4093;
constexpr unsigned kNoFileName = 20005;
constexpr unsigned kCannotWrite = 20127;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

int CProfile::OpenFileForWriting(const char* path) {
  if (m_nWriteFd >= 0) ::close(m_nWriteFd);
  m_nWriteFd = -1;
  if (path == nullptr || *path == 0) {
    OvWarningMessage(kNoFileName);
    return 0;
  }
  CopyFileName(path);
  const std::string backup = BackupName(path);
  if (Exists(backup)) ::unlink(backup.c_str());
  if (Exists(path)) ::rename(path, backup.c_str());
  std::string().swap(m_data);
  TextChanged();
  m_nCurPos = 0;
  m_nWriteFd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (m_nWriteFd < 0) {
    CString warning;
    warning.Format(kCannotWrite, path);
    OvWarningMessage(warning, MB_ICONSTOP);
    return 0;
  }
  m_nSectionPos = -1;
  return 1;
}

int CProfile::AddToBuffer(const char* text) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (m_data.size() + length > m_data.capacity()) m_data.reserve(m_data.capacity() + length + kWriteStep);
  m_data.append(text != nullptr ? text : "", length);
  TextChanged();
  return 1;
}

int CProfile::StartWritingSection(const char* name) {
  if (m_nWriteFd < 0 || m_nSectionPos != -1 || name == nullptr || std::strlen(name) > kMaxSectionName) return 0;
  AddToBuffer("[");
  AddToBuffer(name);
  AddToBuffer("]\n");
  m_nSectionPos = static_cast<int64_t>(m_data.size());
  return 1;
}

void CProfile::AddLine(const char* line) {
  if (line == nullptr) return;
  const std::size_t length = std::strlen(line);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < length && end - start < kChunkHard && !(end - start > kChunkSoft && line[end] == ' ')) ++end;
    std::string chunk(line + start, end - start);
    if (end >= length) {
      AddToBuffer((chunk + "\n").c_str());
      return;
    }
    AddToBuffer((chunk + "\\\n").c_str());
    start = end;
  }
}

int CProfile::EndWrittingSection() {
  m_nSectionPos = -1;
  return AddToBuffer("\n");
}

void CProfile::EndWritingFile() {
  if (m_nWriteFd >= 0) {
    std::size_t done = 0;
    while (done < m_data.size()) {
      const ssize_t wrote = ::write(m_nWriteFd, m_data.data() + done, m_data.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(m_nWriteFd);
    m_nWriteFd = -1;
    // The backup goes only once the new text is wholly written.
    if (done == m_data.size()) {
      const std::string backup = BackupName(m_szFileName);
      if (Exists(backup)) ::unlink(backup.c_str());
    }
  }
  std::string().swap(m_data);
  TextChanged();
  m_nSectionPos = -1;
}
