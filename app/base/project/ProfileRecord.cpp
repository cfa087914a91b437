// CProfile: the items of the current record, and the one-line form of texts
// of several lines.
#include "app/base/project/Profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kNoNumber = "Error reading parameters";
constexpr const char* kEndOfRecord = "EOL";
constexpr const char* kNotAString = "String format incorrect";
// The longest number item converted.
constexpr std::size_t kMaxNumberItem = 99;

bool IsSeparator(char c) { return c == ' ' || c == ','; }

}  // namespace

const char* CProfile::SetBuffer(const char* text) {
  m_strBuffer = text;
  m_nBufferPos = 0;
  return m_strBuffer;
}

void CProfile::SkipSeparators() {
  const std::size_t length = static_cast<std::size_t>(m_strBuffer.GetLength());
  const char* record = m_strBuffer;
  while (m_nBufferPos < length && IsSeparator(record[m_nBufferPos])) ++m_nBufferPos;
}

int CProfile::GetIntegerFromBuffer(int* value) {
  SkipSeparators();
  const char* record = m_strBuffer;
  const char* start = record + m_nBufferPos;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(start, &end, 10);
  if (end == start) throw CProfileError(kNoNumber);
  *value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
  const char* blank = std::strchr(start, ' ');
  m_nBufferPos = blank != nullptr ? static_cast<std::size_t>(blank - record) : std::strlen(record);
  return blank != nullptr ? 1 : 0;
}

int CProfile::GetDoubleFromBuffer(double* value) {
  SkipSeparators();
  const char* record = m_strBuffer;
  const char* start = record + m_nBufferPos;
  // The item is copied first, at most 99 characters, and converted.
  char item[kMaxNumberItem + 1] = {};
  std::strncpy(item, start, kMaxNumberItem);
  char* end = nullptr;
  const double number = std::strtod(item, &end);
  if (end == item) throw CProfileError(kNoNumber);
  *value = number;
  const char* blank = std::strchr(start, ' ');
  m_nBufferPos = blank != nullptr ? static_cast<std::size_t>(blank - record) : std::strlen(record);
  return blank != nullptr ? 1 : 0;
}

std::size_t CProfile::StringEnd(std::size_t start) const {
  const std::string_view record(m_strBuffer, static_cast<std::size_t>(m_strBuffer.GetLength()));
  const std::size_t marker = record.find("<}>", start);
  return marker == std::string_view::npos ? marker : marker + 3;
}

void CProfile::GetStringFromBuffer(CString& value) {
  SkipSeparators();
  const std::size_t length = static_cast<std::size_t>(m_strBuffer.GetLength());
  const char* record = m_strBuffer;
  if (m_nBufferPos >= length) throw CProfileError(kEndOfRecord);
  for (std::size_t i = 0; i < 3; ++i) {
    if (m_nBufferPos + i >= length) throw CProfileError(kEndOfRecord);
    if (record[m_nBufferPos + i] != "<{>"[i]) throw CProfileError(kNotAString);
  }
  const std::size_t start = m_nBufferPos + 3;
  const std::size_t end = StringEnd(start);
  if (end == std::string::npos) throw CProfileError(kEndOfRecord);
  value = CString(reinterpret_cast<const unsigned char*>(record + start),
                  static_cast<unsigned long>(end - 3 - start));
  m_nBufferPos = end;
}

void CProfile::StepOverString() {
  const std::size_t end = StringEnd(m_nBufferPos + 3);
  m_nBufferPos = end == std::string::npos ? static_cast<std::size_t>(m_strBuffer.GetLength()) : end;
}

int CProfile::GetLabelFromBuffer(char* label) {
  label[0] = 0;
  SkipSeparators();
  const std::size_t length = static_cast<std::size_t>(m_strBuffer.GetLength());
  const char* record = m_strBuffer;
  if (m_nBufferPos >= length) return 0;
  if (std::strncmp(record + m_nBufferPos, "<{>", 3) == 0) {
    StepOverString();
    return 1;
  }
  if (record[m_nBufferPos] == '(') {
    const char* close = static_cast<const char*>(std::memchr(record + m_nBufferPos, ')', length - m_nBufferPos));
    if (close == nullptr) return 0;
    const char* name = record + m_nBufferPos + 1;
    // A longer name is cut: it then equals no label of its full length.
    const std::size_t size = std::min(static_cast<std::size_t>(close - name), static_cast<std::size_t>(kMaxLabel));
    std::memcpy(label, name, size);
    label[size] = 0;
    m_nBufferPos = static_cast<std::size_t>(close - record) + 1;
    return 1;
  }
  while (m_nBufferPos < length && !IsSeparator(record[m_nBufferPos])) ++m_nBufferPos;
  return 1;
}

int CProfile::SetLabelInBuffer(CString label) {
  m_nBufferPos = 0;
  char name[kMaxLabel + 1];
  for (;;) {
    SkipSeparators();
    const bool tag = m_nBufferPos < static_cast<std::size_t>(m_strBuffer.GetLength()) &&
                     static_cast<const char*>(m_strBuffer)[m_nBufferPos] == '(';
    if (!GetLabelFromBuffer(name)) return 0;
    if (tag && label == name) return 1;
  }
}

int CProfile::MoveToNextItemInBuffer() {
  const std::size_t length = static_cast<std::size_t>(m_strBuffer.GetLength());
  const char* record = m_strBuffer;
  while (m_nBufferPos < length && !IsSeparator(record[m_nBufferPos])) ++m_nBufferPos;
  return m_nBufferPos < length ? 1 : 0;
}

CString CProfile::ConverMultiLineToLine(const CString& text) {
  const char* in = text;
  const std::size_t length = static_cast<std::size_t>(text.GetLength());
  std::string out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = in[i];
    if (i + 1 < length && ((c == '\r' && in[i + 1] == '\n') || (c == '\n' && in[i + 1] == '\r'))) {
      out += "\\n";
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return CString(reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned long>(out.size()));
}

CString CProfile::ConverLineToMultiLine(const CString& text) {
  const char* in = text;
  const std::size_t length = static_cast<std::size_t>(text.GetLength());
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = in[i];
    if (c == '\\' && i + 1 < length && in[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else if (c == '\\' && i + 1 < length && in[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      out += c;
    }
  }
  return CString(reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned long>(out.size()));
}
