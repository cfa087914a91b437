/*
 * Holds an INI text as a list of sections, each a vector of strings with the name at index 0 and
 * whole lines after it, so a key is cut out again on every lookup instead of being stored. Loading
 * runs from the file to one string, then through the parser, which appends sections and feeds each
 * line to AddKey. The Win32-style get and set calls find a section first, then a line in it.
 * Changes stay in memory until SaveToDisk or FlushToDisk writes everything back, and FlushToDisk
 * needs the path that OpenINI or CreateINI remembered.
 */
#include "wximpl/ini/INI.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "wximpl/file/IOFILE.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Copies text[0, n) up to the first zero byte or a character stop accepts,
// at most INI_MAX_LINE characters; returns the count copied.
template <class Stop>
int CopyUntil(char* out, const char* text, int n, Stop stop) {
  // The bound on i is tested before text[i] is read, so nothing past n is touched. The stopping
  // character is not copied or counted.
  int i = 0;
  while (i < n && i < INI_MAX_LINE && text[i] != 0 && !stop(text[i])) {
    out[i] = text[i];
    ++i;
  }
  out[i] = 0;
  return i;
}

// The key of a line or of a key argument: the text up to the first blank,
// "=" or line end.
std::string KeyOf(const char* text) {
  char key[INI_MAX_LINE + 1];
  // The length passed is only a cap, so text must be zero-terminated. "width = 5" gives "width"; a
  // text that starts with a blank or "=" gives an empty key.
  const int n = CINI::NextBlankOrEqual(key, text, INI_MAX_LINE);
  return std::string(key, static_cast<size_t>(n));
}

// The sizes are compared first; without that, "Pan" would match the start of "Panel".
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Copies text to out cut to size - 1 characters and terminates it; the length.
unsigned long CopyOut(const char* text, char* out, unsigned long size) {
  // The caller must rule out size 0, because size - 1 would wrap round to a huge count. With size
  // 4, "hello" becomes "hel" and 3 is returned.
  const unsigned long n = std::min<unsigned long>(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
  return n;
}

}  // namespace

int CINI::NextRow(char* out, const char* text, int n) const {
  int i = 0, o = 0;
  while (i < n && text[i] != 0 && !IsLineEnd(text[i]) && o < INI_MAX_LINE) {
    // In continuation mode a backslash before CR LF joins the next line.
    if (m_continuation && text[i] == '\\' && i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n') {
      // Skips the backslash, CR and LF without storing them: "a=1\", CR LF, "2" becomes the row
      // "a=12". Since i then runs ahead of o, the length limit tests o.
      i += 3;
      continue;
    }
    out[o++] = text[i++];
  }
  // The skip that follows also takes in empty lines and the indentation of the next line.
  out[o] = 0;
  while (i < n && (IsLineEnd(text[i]) || IsBlank(text[i]))) ++i;
  return i;
}

int CINI::NextEqual(char* out, const char* text, int n) {
  return CopyUntil(out, text, n, [](char c) { return c == '=' || IsLineEnd(c); });
}

int CINI::NextBlankOrEqual(char* out, const char* text, int n) {
  return CopyUntil(out, text, n, [](char c) { return c == '=' || IsLineEnd(c) || IsBlank(c); });
}

int CINI::OpenINIFromBuff(const char* text, int n) {
  CloseINI();
  if (n <= 0) return 1;
  if (!text) return 0;
  char line[INI_MAX_LINE + 1];
  int pos = 0;
  // A zero byte ends the text: no line can be read across it, and a
  // reader that consumed nothing there would never get past it.
  while (pos < n && text[pos] != 0) {
    if (IsLineEnd(text[pos]) || IsBlank(text[pos])) {
      ++pos;
    } else if (text[pos] == '[') {
      // The extra 1 is the opening bracket. For "[Main]" CR LF, NextRow yields "Main]" and
      // consumes 7 bytes, so pos moves by 8.
      pos += 1 + NextRow(line, text + pos + 1, n - pos - 1);
      // The name is the rest of the line without its last character, the
      // closing bracket; a bare "[" gives an empty name.
      const size_t length = std::strlen(line);
      if (length > 0) line[length - 1] = 0;
      AddSection(line);
    } else {
      pos += NextRow(line, text + pos, n - pos);
      // Lines always go to the section added last. A repeated key replaces the earlier line in its
      // old place.
      if (!m_sections.empty()) AddKey(GetSectionCount() - 1, line);
    }
  }
  return 1;
}

int CINI::OpenINI(const char* path) {
  if (!path) return 0;
  IOFILE file;
  long long size = 0;
  // These checks come before the parser empties the object, so a failed open or read leaves the
  // old contents and path in place. The parser counts in int, hence the size limit.
  if (file.Open(path, IOMODE_READ) != 0 || file.GetSize(&size) != 0 || size > INT_MAX) return 0;
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && file.Read(text.data(), size) != 0) return 0;
  const int result = OpenINIFromBuff(text.data(), static_cast<int>(size));
  m_fileSize = size;
  // Set only after parsing, because OpenINIFromBuff clears the path through CloseINI.
  m_path = path;
  return result;
}

int CINI::CreateINI(const char* path) {
  if (!path) return 0;
  CloseINI();
  m_path = path;
  return 1;
}

int CINI::CloseINI() {
  // The continuation mode is not reset, so a ChangeFormat made before opening applies to that
  // parse.
  m_sections.clear();
  m_path.clear();
  return 1;
}

bool CINI::IsExist(const char* path) { return IOFILE::IsExist(path) != 0; }

int CINI::ChangeFormat(int continuation) {
  m_continuation = continuation != 0;
  return 1;
}

int CINI::AddSection(const char* name) {
  try {
    // Built apart and then moved in, so running out of memory midway leaves no half-made section.
    // Names are not checked for duplicates; SearchAppName finds the first.
    std::vector<std::string> section;
    section.reserve(64);
    section.emplace_back(name ? name : "");
    m_sections.push_back(std::move(section));
  } catch (const std::bad_alloc&) {
    return -1;  // memory ran out: the sections stay as they were
  }
  return GetSectionCount();
}

int CINI::FindLine(int section, const char* key) const {
  // Callers must have checked the section and a non-null key. Passing a whole line works too, as
  // AddKey does, since KeyOf cuts it.
  const std::string wanted = KeyOf(key);
  const auto& texts = m_sections[static_cast<size_t>(section)];
  // Lines only: a key named like its section must not match the name.
  for (size_t i = 1; i < texts.size(); ++i) {
    if (SameText(KeyOf(texts[i].c_str()), wanted)) return static_cast<int>(i);
  }
  return 0;
}

int CINI::AddKey(int section, const char* line) {
  if (!HasSection(section) || !line) return -1;
  auto& texts = m_sections[static_cast<size_t>(section)];
  const int found = FindLine(section, line);
  if (found > 0) {
    texts[static_cast<size_t>(found)] = line;
    return found;
  }
  texts.emplace_back(line);
  return static_cast<int>(texts.size()) - 1;
}

int CINI::DeleteSection(int index) {
  if (!HasSection(index)) return 0;
  m_sections.erase(m_sections.begin() + index);
  return 1;
}

int CINI::DeleteKey(int section, const char* key) {
  if (!HasSection(section)) return 0;
  const int found = key ? FindLine(section, key) : 0;
  if (found > 0) {
    auto& texts = m_sections[static_cast<size_t>(section)];
    texts.erase(texts.begin() + found);
  }
  return 1;
}

int CINI::SearchAppName(const char* name) const {
  const std::string wanted = name ? name : "";
  for (int i = 0; i < GetSectionCount(); ++i) {
    if (SameText(m_sections[static_cast<size_t>(i)][0], wanted)) return i;
  }
  // One past the last index, which HasSection rejects, so callers can pass the result on
  // unchecked.
  return GetSectionCount();
}

int CINI::SearchKeyName(int section, const char* key) const {
  if (!HasSection(section)) return -1;
  const auto& texts = m_sections[static_cast<size_t>(section)];
  const std::string wanted = KeyOf(key ? key : "");
  for (size_t i = 0; i < texts.size(); ++i) {
    if (SameText(KeyOf(texts[i].c_str()), wanted)) return static_cast<int>(i);
  }
  return static_cast<int>(texts.size());
}

unsigned long CINI::GetPrivateProfileString(const char* section, const char* key, const char* def,
                                            char* out, unsigned long size, const char*) {
  if (!out || size == 0) return 0;
  const char* fallback = def ? def : "";
  const int s = section ? SearchAppName(section) : GetSectionCount();
  if (!key) return HasSection(s) ? CopyOut("", out, size) : CopyOut(fallback, out, size);
  const int line = HasSection(s) ? FindLine(s, key) : 0;
  if (line == 0) return CopyOut(fallback, out, size);
  const std::string& text = m_sections[static_cast<size_t>(s)][static_cast<size_t>(line)];
  // Blanks after "=" stay in the value: "a = 5" gives " 5". A line without "=" gives an empty
  // value, not the default.
  const size_t equal = text.find('=');
  return CopyOut(equal == std::string::npos ? "" : text.c_str() + equal + 1, out, size);
}

int CINI::WritePrivateProfileString(const char* section, const char* key, const char* value,
                                    const char*) {
  if (!section) return 0;
  int s = SearchAppName(section);
  if (!key) return DeleteSection(s);
  if (!value) {
    DeleteKey(s, key);
    return 1;
  }
  std::string line = std::string(key) + "=" + value;
  if (line.size() > INI_MAX_LINE) line.resize(INI_MAX_LINE);
  // AddSection returns the new count, so the new section's index is one less.
  if (!HasSection(s)) s = AddSection(section) - 1;
  AddKey(s, line.c_str());
  return 1;
}

long long CINI::GetSaveBufferSize() const {
  long long size = 0;
  for (const auto& texts : m_sections) {
    // The 4 is two brackets plus CR LF, the 2 below a line's CR LF. Section "A" with line "x=1"
    // takes 5 + 5 = 10 bytes. SaveToBuffer checks no bounds, so both must change together.
    size += static_cast<long long>(texts[0].size()) + 4;
    for (size_t i = 1; i < texts.size(); ++i) size += static_cast<long long>(texts[i].size()) + 2;
  }
  return size;
}

long long CINI::SaveToBuffer(char* buffer) const {
  char* out = buffer;
  auto put = [&out](const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  for (const auto& texts : m_sections) {
    put("[" + texts[0] + "]\r\n");
    for (size_t i = 1; i < texts.size(); ++i) put(texts[i] + "\r\n");
  }
  return out - buffer;
}

bool CINI::SaveToDisk(const char* path) const {
  if (!path) return false;
  std::string text(static_cast<size_t>(GetSaveBufferSize()), '\0');
  SaveToBuffer(text.data());
  IOFILE file;
  if (file.Open(path, IOMODE_WRITE) != 0) return false;
  if (!text.empty() && file.Write(text.data(), static_cast<long long>(text.size())) != 0) return false;
  // Success is reported only once flush and close have both returned 0.
  return file.Flush() == 0 && file.Close() == 0;
}

bool CINI::FlushToDisk() const { return IsOpen() && SaveToDisk(m_path.c_str()); }
