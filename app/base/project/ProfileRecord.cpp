// CProfile: the items of the current record, and the one-line form of texts
// of several lines.
#include "app/base/project/Profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "app/base/shared/Numbers.h"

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
  SetPos(0);
  RecordChanged();
  return m_strBuffer;
}

const char* CProfile::SetBuffer(const CString& text) {
  m_strBuffer = text;
  SetPos(0);
  RecordChanged();
  return m_strBuffer;
}

const char* CProfile::SetBuffer(CString&& text) {
  m_strBuffer = std::move(text);
  SetPos(0);
  RecordChanged();
  return m_strBuffer;
}

void CProfile::RecordChanged() {
  m_Tags.clear();
  m_bTagsIndexed = false;
}

void CProfile::SkipSeparators() {
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  const char* const end = record + length;
  while (m_pBufferPos < end && IsSeparator(*m_pBufferPos)) ++m_pBufferPos;
}

// Moves past the item at the position to the next blank; whether there was
// one (more items may follow) or the item ended the record.
int CProfile::EndOfNumberItem() {
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  const void* blank = std::memchr(record + Pos(), ' ', length - Pos());
  SetPos(blank != nullptr ? static_cast<std::size_t>(static_cast<const char*>(blank) - record) : length);
  return blank != nullptr ? 1 : 0;
}

int CProfile::GetIntegerFromBuffer(int* value) {
  SkipSeparators();
  const char* start = static_cast<const char*>(Record()) + Pos();
  char* end = nullptr;
  const int number = OvReadInt(start, &end);
  if (end == start) throw CProfileError(kNoNumber);
  *value = number;
  return EndOfNumberItem();
}

int CProfile::GetDoubleFromBuffer(double* value) {
  SkipSeparators();
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* start = static_cast<const char*>(Record()) + Pos();
  // The conversion sees at most 99 characters of the item. When a blank (or
  // the record's end) comes within them, the conversion stops there anyway
  // and reads the record in place; otherwise it reads a copy cut to 99.
  const std::size_t rest = length - Pos();
  const std::size_t window = std::min(rest, kMaxNumberItem);
  char item[kMaxNumberItem + 1];
  const char* text = start;
  if (rest > kMaxNumberItem && std::memchr(start, ' ', window) == nullptr) {
    std::memcpy(item, start, kMaxNumberItem);
    item[kMaxNumberItem] = 0;
    text = item;
  }
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text) throw CProfileError(kNoNumber);
  *value = number;
  return EndOfNumberItem();
}

std::size_t CProfile::StringEnd(std::size_t start) const {
  const std::string_view record(Record(), static_cast<std::size_t>(Record().GetLength()));
  const std::size_t marker = record.find("<}>", start);
  return marker == std::string_view::npos ? marker : marker + 3;
}

void CProfile::GetStringFromBuffer(CString& value) {
  SkipSeparators();
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  if (Pos() >= length) throw CProfileError(kEndOfRecord);
  for (std::size_t i = 0; i < 3; ++i) {
    if (Pos() + i >= length) throw CProfileError(kEndOfRecord);
    if (record[Pos() + i] != "<{>"[i]) throw CProfileError(kNotAString);
  }
  const std::size_t start = Pos() + 3;
  const std::size_t end = StringEnd(start);
  if (end == std::string::npos) throw CProfileError(kEndOfRecord);
  value = CString(reinterpret_cast<const unsigned char*>(record + start),
                  static_cast<unsigned long>(end - 3 - start));
  SetPos(end);
}

void CProfile::GetItemFromBuffer(CString& value) {
  SkipSeparators();
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  if (Pos() >= length) throw CProfileError(kEndOfRecord);
  const std::size_t start = Pos();
  while (m_pBufferPos < record + length && !IsSeparator(*m_pBufferPos)) ++m_pBufferPos;
  value = CString(reinterpret_cast<const unsigned char*>(record + start),
                  static_cast<unsigned long>(Pos() - start));
}

void CProfile::StepOverString() {
  const std::size_t end = StringEnd(Pos() + 3);
  SetPos(end == std::string::npos ? static_cast<std::size_t>(Record().GetLength()) : end);
}

bool CProfile::StepItem(std::size_t& nameStart, std::size_t& nameLength, bool& tag) {
  SkipSeparators();
  tag = false;
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  if (Pos() >= length) return false;
  if (length - Pos() >= 3 && std::memcmp(record + Pos(), "<{>", 3) == 0) {
    StepOverString();
    return true;
  }
  if (record[Pos()] == '(') {
    const char* close = static_cast<const char*>(std::memchr(record + Pos(), ')', length - Pos()));
    if (close == nullptr) return false;
    nameStart = Pos() + 1;
    // A longer name is cut: it then equals no label of its full length.
    nameLength = std::min(static_cast<std::size_t>(close - record) - nameStart, static_cast<std::size_t>(kMaxLabel));
    SetPos(static_cast<std::size_t>(close - record) + 1);
    tag = true;
    return true;
  }
  while (m_pBufferPos < record + length && !IsSeparator(*m_pBufferPos)) ++m_pBufferPos;
  return true;
}

int CProfile::GetLabelFromBuffer(char* label) {
  label[0] = 0;
  std::size_t start = 0;
  std::size_t length = 0;
  bool tag = false;
  if (!StepItem(start, length, tag)) return 0;
  if (tag) {
    std::memcpy(label, static_cast<const char*>(Record()) + start, length);
    label[length] = 0;
  }
  return 1;
}

int CProfile::SetLabelInBuffer(CString label) {
  // The walk from the record's start always meets the same tags, so it is
  // done once per record and its stops are looked up after that.
  if (!m_bTagsIndexed) {
    SetPos(0);
    tTagSpan span{};
    bool tag = false;
    while (StepItem(span.nameStart, span.nameLength, tag)) {
      if (!tag) continue;
      span.after = Pos();
      m_Tags.push_back(span);
    }
    m_nTagWalkEnd = Pos();
    m_bTagsIndexed = true;
  }
  const std::size_t wanted = static_cast<std::size_t>(label.GetLength());
  const char* record = Record();
  for (const tTagSpan& span : m_Tags) {
    if (span.nameLength == wanted && std::memcmp(record + span.nameStart, static_cast<const char*>(label), wanted) == 0) {
      SetPos(span.after);
      return 1;
    }
  }
  SetPos(m_nTagWalkEnd);
  return 0;
}

int CProfile::MoveToNextItemInBuffer() {
  const std::size_t length = static_cast<std::size_t>(Record().GetLength());
  const char* record = Record();
  const char* const end = record + length;
  while (m_pBufferPos < end && !IsSeparator(*m_pBufferPos)) ++m_pBufferPos;
  return m_pBufferPos < end ? 1 : 0;
}

CString CProfile::ConverMultiLineToLine(const CString& text) {
  const char* in = text;
  const std::size_t length = static_cast<std::size_t>(text.GetLength());
  std::string out;
  out.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = in[i];
    // An LF CR pair that a LF follows is left to the CR LF after it: read
    // back, "\n" is CR LF, so taking LF CR there would move the line feed
    // one place on at every save and load of the text.
    const bool crLf = c == '\r' && i + 1 < length && in[i + 1] == '\n';
    const bool lfCr = c == '\n' && i + 1 < length && in[i + 1] == '\r' && !(i + 2 < length && in[i + 2] == '\n');
    if (crLf || lfCr) {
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
