// CProfile: loading, sections and key reads. The record items and the
// multi-line conversions are in ProfileRecord.cpp, the writer in
// ProfileWrite.cpp.
#include "app/base/project/Profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "app/base/shared/Messages.h"
#include "app/base/shared/Numbers.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/file/File.h"
#include "wximpl/file/LFCCMemFile.h"

namespace {

constexpr int kValueStep = 102400;
// String-table ids of the reader's messages.
constexpr unsigned kValueRunsOut = 20004;
constexpr unsigned kValueTooLong = 20135;
constexpr unsigned kRestoreBackup = 57854;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view line, std::size_t p) {
  while (p < line.size() && IsBlank(line[p])) ++p;
  return p;
}

}  // namespace

tProfileLimits& ProfileLimits() {
  static tProfileLimits limits;
  return limits;
}

void ResetProfileLimits() { ProfileLimits() = tProfileLimits(); }

int ReAlocStr(char** buffer, int size, int needed) {
  if (size > needed && *buffer != nullptr) return size;
  // At least one step, and at least twice the old size: a value joined from
  // many lines is copied a bounded number of times per byte, not once per
  // step of its length.
  int grown = *buffer != nullptr && size > kValueStep ? size : kValueStep;
  while (grown <= needed) grown = grown > INT_MAX / 2 ? needed + 1 : grown * 2;
  char* fresh = new char[static_cast<std::size_t>(grown)];
  const int kept = *buffer != nullptr ? size : 0;
  if (kept > 0) std::memcpy(fresh, *buffer, static_cast<std::size_t>(kept));
  std::memset(fresh + kept, 0, static_cast<std::size_t>(grown - kept));
  delete[] *buffer;
  *buffer = fresh;
  return grown;
}

CProfile::CProfile() = default;

CProfile::CProfile(const char* path, int load) {
  if (load) SetFile(path);
}

CProfile::~CProfile() { delete[] m_pValue; }

void CProfile::CloseFile() {
  ReleaseText();
  m_nCurPos = 0;
  m_nFileType = FILE_TYPE_NONE;
  DropFile();
}

void CProfile::ReleaseText() {
  m_pData.reset();
  m_nDataLen = 0;
  m_nDataSize = 0;
  TextChanged();
}

bool CProfile::TextFits(uint64_t length) {
  // The text's length is an unsigned int and its room an int; a value read
  // from it takes one byte more.
  return length <= static_cast<uint64_t>(ProfileLimits().maxTextBytes) && length < static_cast<uint64_t>(INT_MAX);
}

void CProfile::AdoptText(std::unique_ptr<char[]> data, unsigned int length) {
  m_pData = std::move(data);
  m_nDataLen = length;
  m_nDataSize = static_cast<int>(length);
  TextChanged();
  m_nCurPos = 0;
}

bool CProfile::OpenFileObject(const char* path) {
  DropFile();
  auto file = std::make_unique<CFile>();
  if (!file->Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  m_pFile = std::move(file);
  return true;
}

void CProfile::SetFileObject(std::unique_ptr<CFile> file) {
  DropFile();
  m_pFile = std::move(file);
}

void CProfile::DropFile() {
  if (m_pFile) m_pFile->Close();
  m_pFile.reset();
}

bool CProfile::ReadFileObject() {
  const long long length = m_pFile ? m_pFile->GetLength() : 0;
  // Only a file within the limits is read, before anything is allocated
  // for it (a read takes at most 4 GB - 1 bytes at once).
  const bool fits = length > 0 && length <= ProfileLimits().maxFileBytes && TextFits(static_cast<uint64_t>(length));
  std::unique_ptr<char[]> data(fits ? new (std::nothrow) char[static_cast<std::size_t>(length)] : nullptr);
  const unsigned int wanted = static_cast<unsigned int>(fits ? length : 0);
  const bool read = data && m_pFile->Read(data.get(), wanted) == wanted;
  DropFile();
  if (!read) return false;
  AdoptText(std::move(data), wanted);
  return true;
}

void CProfile::CopyFileName(const char* path) {
  // The packed reader reads its own file name again as a text.
  if (path == m_szFileName) return;
  std::strncpy(m_szFileName, path, kMaxPath);
  m_szFileName[kMaxPath] = 0;
}

// Not the whole path lower-cased and cut at its last dot: on this case-
// sensitive file system that names another file, and a dot in a folder's
// name puts the backup (which writing deletes) in another folder.
std::string CProfile::BackupName(const char* path) {
  std::string name = path != nullptr ? path : "";
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // A dot that begins the file name ("/x/.hidden") is no extension.
  if (dot != std::string::npos && dot > start) name.resize(dot);
  return name + ".bak";
}

int CProfile::SetFile(const char* path) {
  DropFile();
  if (path == nullptr || *path == 0) return 0;
  CopyFileName(path);
  if (!OpenFileObject(path)) return 0;
  if (m_pFile->GetLength() == 0) {
    // An empty file with a backup: the user may restore it.
    const std::string backup = BackupName(path);
    struct stat st {};
    if (::stat(backup.c_str(), &st) != 0) {
      DropFile();
      return 0;
    }
    CString question;
    question.Format(kRestoreBackup, path);
    // Asked through OvMessageBox (owned by the main window, captioned
    // "Orvandel Error"): a load the page runs without messages, or with them
    // suppressed, must not stop the browser's thread on a modal question; it
    // is answered no there and the empty file stays as it is.
    if (OvMessageBox(question, kOvWarningCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      DropFile();
      return 0;
    }
    DropFile();
    ::unlink(path);
    if (::rename(backup.c_str(), path) != 0 || !OpenFileObject(path)) return 0;
  }
  return ReadFileObject() ? 1 : 0;
}

int CProfile::SetFile(const void* data, uint64_t length) {
  DropFile();
  if (data == nullptr || length == 0 || !TextFits(length)) return 0;
  // Read through a memory file over the bytes, as a file is read.
  SetFileObject(std::make_unique<CMemFile>(static_cast<unsigned char*>(const_cast<void*>(data)),
                                           static_cast<unsigned int>(length)));
  return ReadFileObject() ? 1 : 0;
}

int CProfile::TakeText(const char* data, uint64_t length) {
  std::unique_ptr<char[]> copy(TextFits(length) ? new (std::nothrow) char[static_cast<std::size_t>(length)] : nullptr);
  if (!copy) {
    ReleaseText();
    m_nCurPos = 0;
    return 0;
  }
  if (length > 0) std::memcpy(copy.get(), data, static_cast<std::size_t>(length));
  AdoptText(std::move(copy), static_cast<unsigned int>(length));
  return length > 0 ? 1 : 0;
}

int CProfile::TakeText(std::string&& text) {
  const std::string taken = std::move(text);
  return TakeText(taken.data(), taken.size());
}

bool CProfile::ReadNextLine() {
  m_strLine.Empty();
  const unsigned int end = m_nDataLen;
  const char* data = m_pData.get();
  while (m_nCurPos < end && IsBreak(data[m_nCurPos])) ++m_nCurPos;
  if (m_nCurPos >= end) return false;
  const char* start = data + m_nCurPos;
  // The nearer of the next LF and the next CR; CR is looked for only before
  // the LF, so a text of one kind of break is scanned once.
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', end - m_nCurPos));
  const std::size_t span = lf != nullptr ? static_cast<std::size_t>(lf - start) : end - m_nCurPos;
  const char* cr = static_cast<const char*>(std::memchr(start, '\r', span));
  const char* stop = cr != nullptr ? cr : lf;
  // The last characters without a break after them are never a line.
  if (stop == nullptr) return false;
  m_strLine = CString(reinterpret_cast<const unsigned char*>(start), static_cast<unsigned long>(stop - start));
  m_nCurPos += static_cast<unsigned int>(stop - start) + 1;
  ++m_nLinesRead;
  return true;
}

int CProfile::SetSection(const char* name) {
  if (m_nDataLen == 0 || name == nullptr) return 0;
  const std::size_t length = std::strlen(name);
  m_nCurPos = 0;
  while (ReadNextLine()) {
    const std::string_view line = Line();
    if (line.size() >= length + 2 && line[0] == '[' && line.compare(1, length, name) == 0 && line[length + 1] == ']') {
      m_nSectionPos = static_cast<int>(m_nCurPos);
      return 1;
    }
  }
  m_nCurPos = m_nDataLen;
  return 0;
}

void CProfile::AppendValue(const char* text, std::size_t length) {
  // A value is never longer than the text, which is below INT_MAX bytes.
  m_nValueSize = ReAlocStr(&m_pValue, m_nValueSize, static_cast<int>(m_nValueLen + length + 1));
  std::memcpy(m_pValue + m_nValueLen, text, length);
  m_nValueLen += length;
  m_pValue[m_nValueLen] = 0;
}

int CProfile::FindValue(const char* key, bool limited) {
  m_nValueLen = 0;
  m_value = std::string_view();
  if (key == nullptr) return 0;
  const std::size_t keyLength = std::strlen(key);
  std::size_t p = 0;
  std::string_view line;
  for (;;) {
    if (!ReadNextLine()) return 0;
    line = Line();
    if (line[0] == '[') return 0;
    if (line[0] == ';') continue;
    p = SkipBlanks(line, 0);
    if (line.compare(p, keyLength, key) != 0) continue;
    p = SkipBlanks(line, p + keyLength);
    if (p >= line.size() || line[p] != '=') continue;
    p = SkipBlanks(line, p + 1);
    // An empty value is missing, and the search stops at it.
    if (p >= line.size()) return 0;
    break;
  }
  std::size_t length = line.size() - p;
  if (limited && length > static_cast<std::size_t>(kMaxBufferValue)) {
    AppendValue(line.data() + p, kMaxBufferValue);
    CString warning;
    warning.Format(kValueTooLong, key);
    OvWarningMessage(warning, MB_ICONSTOP);
    m_value = std::string_view(m_pValue, m_nValueLen);
    return 1;
  }
  // A value of one line is read where it stands in the current line.
  if (line.back() != '\\' && line.back() != '/') {
    m_value = Unquoted(line.substr(p));
    return 1;
  }
  AppendValue(line.data() + p, length);
  while (m_nValueLen > 0 && (m_pValue[m_nValueLen - 1] == '\\' || m_pValue[m_nValueLen - 1] == '/')) {
    if (!ReadNextLine()) {
      OvWarningMessage(kValueRunsOut);
      return 0;
    }
    line = Line();
    if (line[0] == ';' || line[0] == '[') continue;
    if (limited && m_nValueLen + line.size() > static_cast<std::size_t>(kMaxBufferValue)) {
      CString warning;
      warning.Format(kValueTooLong, key);
      OvWarningMessage(warning, MB_ICONSTOP);
      m_value = std::string_view(m_pValue, m_nValueLen);
      return 1;
    }
    --m_nValueLen;
    AppendValue(line.data(), line.size());
  }
  const std::string_view joined = Unquoted(std::string_view(m_pValue, m_nValueLen));
  // The value buffer keeps its value at its start.
  if (joined.data() != m_pValue) std::memmove(m_pValue, joined.data(), joined.size());
  m_nValueLen = joined.size();
  m_pValue[m_nValueLen] = 0;
  m_value = std::string_view(m_pValue, m_nValueLen);
  return 1;
}

std::string_view CProfile::Unquoted(std::string_view value) {
  if (value.size() > 5 && value.substr(0, 3) == "<{>" && value.substr(value.size() - 3) == "<}>")
    return value.substr(3, value.size() - 6);
  return value;
}

const char* CProfile::ValueText() {
  if (m_value.data() != m_pValue) {
    // A view into the text (never into the buffer itself): copied into the
    // value buffer, which ends it.
    const std::string_view view = m_value;
    m_nValueLen = 0;
    AppendValue(view.data(), view.size());
  } else {
    m_pValue[m_value.size()] = 0;
  }
  return m_pValue;
}

int CProfile::SectionValue(const char* key, bool limited) {
  if (m_nDataLen == 0 || m_nSectionPos < 0) return 0;
  return FindFromSection(key, limited);
}

namespace {

// A key the index can answer for: not empty, without blanks, tabs and "=".
bool IsPlainKey(const char* key) {
  if (key == nullptr || *key == 0) return false;
  for (const char* c = key; *c; ++c)
    if (*c == ' ' || *c == '\t' || *c == '=') return false;
  return true;
}

}  // namespace

const CProfile::tSectionKeys& CProfile::IndexSectionKeys() {
  const auto known = m_Keys.find(m_nSectionPos);
  if (known != m_Keys.end()) return known->second;
  tSectionKeys& keys = m_Keys[m_nSectionPos];
  // The lines as the forward search reads them: comments skipped, the next
  // header ends the section (and is consumed).
  m_nCurPos = static_cast<unsigned int>(m_nSectionPos);
  for (;;) {
    const unsigned int lineStart = m_nCurPos;
    if (!ReadNextLine()) break;
    const std::string_view line = Line();
    if (line[0] == '[') break;
    if (line[0] == ';') continue;
    const std::size_t p = SkipBlanks(line, 0);
    std::size_t q = p;
    while (q < line.size() && !IsBlank(line[q]) && line[q] != '=') ++q;
    const std::size_t eq = SkipBlanks(line, q);
    if (q == p || eq >= line.size() || line[eq] != '=') continue;
    // The search reads from the line's first character after the breaks
    // before it, which is where a search from lineStart would begin too.
    // The key as it stands in the text (the line is a copy): the line ends
    // one break character before the position.
    const char* text = m_pData.get() + (m_nCurPos - 1 - line.size());
    keys.lines.emplace(std::string_view(text + p, q - p), lineStart);
  }
  keys.end = m_nCurPos;
  return keys;
}

int CProfile::FindFromSection(const char* key, bool limited) {
  // The first read of a section walks it as the search does; its index is
  // built when the same section is read again.
  const bool again = m_Keys.count(m_nSectionPos) != 0 || !m_ReadOnce.insert(m_nSectionPos).second;
  if (!again || !IsPlainKey(key)) {
    m_nCurPos = static_cast<unsigned int>(m_nSectionPos);
    return FindValue(key, limited);
  }
  const tSectionKeys& keys = IndexSectionKeys();
  const auto found = keys.lines.find(std::string_view(key));
  if (found == keys.lines.end()) {
    // The search would read to the section's end and find nothing.
    m_nValueLen = 0;
    m_value = std::string_view();
    m_strLine.Empty();
    m_nCurPos = keys.end;
    return 0;
  }
  m_nCurPos = found->second;
  return FindValue(key, limited);
}

int CProfile::GetNextString(const char* key, CString& value) {
  if (!FindValue(key, false)) return 0;
  value = CString(reinterpret_cast<const unsigned char*>(m_value.data()), static_cast<unsigned long>(m_value.size()));
  return 1;
}

int CProfile::GetNextString(const char* key, char* value) {
  if (!FindValue(key, true)) return 0;
  std::memcpy(value, m_value.data(), m_value.size());
  value[m_value.size()] = 0;
  return 1;
}

int CProfile::ValueToRecord(int found) {
  if (!found) {
    SetPos(0);
    return 0;
  }
  m_strBuffer = CString(reinterpret_cast<const unsigned char*>(m_value.data()), static_cast<unsigned long>(m_value.size()));
  SetPos(0);
  RecordChanged();
  return 1;
}

int CProfile::GetNextStringToBuffer(const char* key) { return ValueToRecord(FindValue(key, false)); }

int CProfile::GetString(const char* key, CString& value) {
  if (!SectionValue(key, false)) return 0;
  value = CString(reinterpret_cast<const unsigned char*>(m_value.data()), static_cast<unsigned long>(m_value.size()));
  return 1;
}

int CProfile::GetString(const char* key, char* value) {
  if (!SectionValue(key, true)) return 0;
  std::memcpy(value, m_value.data(), m_value.size());
  value[m_value.size()] = 0;
  return 1;
}

int CProfile::GetStringToBuffer(const char* key) { return ValueToRecord(SectionValue(key, false)); }

int CProfile::GetInteger(const char* key, int* value) {
  const int found = SectionValue(key, false);
  *value = found ? OvReadInt(ValueText()) : 0;
  return found;
}

int CProfile::GetInteger(const char* key, int& value, int def) {
  const int found = SectionValue(key, false);
  value = found ? OvReadInt(ValueText()) : def;
  return found ? found : def;
}

int CProfile::GetDouble(const char* key, double* value) {
  const int found = SectionValue(key, false);
  *value = found ? std::strtod(ValueText(), nullptr) : 0.0;
  return found;
}

int CProfile::GetDouble(const char* key, double& value, double def) {
  const int found = SectionValue(key, false);
  value = found ? std::strtod(ValueText(), nullptr) : def;
  return found;
}

int CProfile::GetFiniteDouble(const char* key, double& value, double def) {
  const int found = GetDouble(key, value, def) && std::isfinite(value);
  if (!found) value = def;
  return found;
}

int CProfile::GetString(const char* section, const char* key, char* value) {
  if (!SetSection(section)) return 0;
  return GetNextString(key, value);
}

int CProfile::GetInteger(const char* section, const char* key, int* value) {
  if (!SetSection(section)) return 0;
  const int found = FindValue(key, false);
  *value = found ? OvReadInt(ValueText()) : 0;
  return found;
}

int CProfile::GetDouble(const char* section, const char* key, double* value) {
  if (!SetSection(section)) return 0;
  const int found = FindValue(key, false);
  *value = found ? std::strtod(ValueText(), nullptr) : 0.0;
  return found;
}
