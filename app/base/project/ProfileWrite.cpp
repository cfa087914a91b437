// CProfile: the writer of project texts. A file written here keeps the file
// it replaces as its backup until the new text is wholly written, so an
// empty or partial file left by a failure can be restored on the next load.
#include "app/base/project/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/base/shared/Messages.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/file/File.h"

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
  DropFile();
  if (path == nullptr || *path == 0) {
    OvWarningMessage(kNoFileName);
    return 0;
  }
  CopyFileName(path);
  const std::string backup = BackupName(path);
  if (Exists(backup)) ::unlink(backup.c_str());
  if (Exists(path)) ::rename(path, backup.c_str());
  ReleaseText();
  m_nCurPos = 0;
  auto file = std::make_unique<CFile>();
  // Write-only: the platform's file has no read-write mode, and nothing reads
  // the file while it is written.
  if (!file->Open(path, CFile::modeCreate | CFile::modeWrite)) {
    CString warning;
    warning.Format(kCannotWrite, path);
    OvWarningMessage(warning, MB_ICONSTOP);
    return 0;
  }
  m_pFile = std::move(file);
  m_nSectionPos = -1;
  return 1;
}

int CProfile::AddToBuffer(const char* text) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (m_nDataLen + length > static_cast<std::size_t>(m_nDataSize)) {
    // Grown by the text's length as well as the step: a text longer than
    // the step would not fit otherwise.
    const std::size_t size = static_cast<std::size_t>(m_nDataSize) + length + kWriteStep;
    // A text that cannot grow (or would pass the int its room is) is
    // refused with 0; ending the viewer over a lack of memory would lose
    // what the page holds.
    std::unique_ptr<char[]> grown(size <= static_cast<std::size_t>(INT_MAX) ? new (std::nothrow) char[size] : nullptr);
    if (!grown) return 0;
    if (m_nDataLen > 0) std::memcpy(grown.get(), m_pData.get(), static_cast<std::size_t>(m_nDataLen));
    m_pData = std::move(grown);
    m_nDataSize = static_cast<int>(size);
  }
  if (length > 0) std::memcpy(m_pData.get() + m_nDataLen, text, length);
  m_nDataLen += static_cast<unsigned int>(length);
  TextChanged();
  return 1;
}

int CProfile::StartWritingSection(const char* name) {
  if (!m_pFile || m_nSectionPos != -1 || name == nullptr || std::strlen(name) > kMaxSectionName) return 0;
  AddToBuffer("[");
  AddToBuffer(name);
  AddToBuffer("]\n");
  m_nSectionPos = static_cast<int>(m_nDataLen);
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
  if (m_pFile) {
    unsigned int done = 0;
    while (done < m_nDataLen) {
      const unsigned int piece = m_nDataLen - done;
      const unsigned int wrote = m_pFile->Write(m_pData.get() + done, piece);
      done += wrote;
      if (wrote < piece) break;
    }
    DropFile();
    // The backup goes only once the new text is wholly written.
    if (done == m_nDataLen) {
      const std::string backup = BackupName(m_szFileName);
      if (Exists(backup)) ::unlink(backup.c_str());
    }
  }
  m_nSectionPos = -1;
}
