// CINI: an INI file (sections in square brackets, lines of a key, "=" and a
// value) kept in memory, read from a file or a buffer, asked and changed in
// the manner of the Win32 private-profile calls, and written back.
//
// A section is its name followed by its lines, each the whole line as read or
// written. The key of a line is its text up to the first blank, "=", carriage
// return or line feed; keys and section names compare ignoring case. Lines
// hold at most INI_MAX_LINE characters: a longer line read from a buffer is
// cut and its rest read as the next line.
//
// Every scan of outside text stops at a zero byte and at the length given.
// One object is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

constexpr int INI_MAX_LINE = 1023;

class CINI {
 public:
  CINI() = default;
  ~CINI() { CloseINI(); }
  CINI(const CINI&) = delete;
  CINI& operator=(const CINI&) = delete;

  // Reads the whole file and parses it; remembers the path. The parse
  // result, or 0 when the file cannot be opened, measured or read.
  int OpenINI(const char* path);
  // Replaces the contents by the n bytes of text (see the layout above).
  // Empty lines and the line ends and blanks after a line are skipped; lines
  // before the first section are dropped. In continuation mode a backslash
  // before a carriage return and line feed joins the next line to this one.
  // The path is emptied. 1, or 0 for a null text.
  int OpenINIFromBuff(const char* text, int n);
  // Empties the object and remembers path: 0 for a null path, else 1.
  int CreateINI(const char* path);
  // Frees every section and line and empties the path; 1.
  int CloseINI();
  bool IsOpen() const { return !m_path.empty(); }
  static bool IsExist(const char* path);
  // Sets the continuation mode; 1.
  int ChangeFormat(int continuation);

  // The value of key in section (the line's text after its first "="), else
  // def, copied to out cut to size - 1 characters and terminated; returns the
  // length written. Without a key: 0 and an empty out when the section
  // exists, else def. With size 0 nothing is written and 0 returned. The
  // file argument is not used.
  unsigned long GetPrivateProfileString(const char* section, const char* key, const char* def,
                                        char* out, unsigned long size, const char* file);
  // Without a key: deletes the section (1 when it existed, else 0). With a
  // value: sets the line key=value (cut to INI_MAX_LINE characters), adding
  // the section at the end when missing; 1. Without a value: deletes the
  // key's line; 1. The file argument is not used.
  int WritePrivateProfileString(const char* section, const char* key, const char* value,
                                const char* file);

  // Appends a section; the new number of sections, or -1 when memory runs
  // out (nothing is added then).
  int AddSection(const char* name);
  // Replaces the section's line that has the same key, or appends the line;
  // its index in the section (the name is index 0), or -1 for a missing
  // section.
  int AddKey(int section, const char* line);
  // 1, or 0 for a missing section.
  int DeleteSection(int index);
  // Removes the line with that key: 1 (also when absent), 0 for a missing
  // section.
  int DeleteKey(int section, const char* key);
  // The index of the first section with that name, or the number of sections.
  int SearchAppName(const char* name) const;
  // The index of the first text of the section whose key matches, the name
  // at index 0 included, or the index after the last line (where the ending
  // null entry lies); -1 for a missing section.
  int SearchKeyName(int section, const char* key) const;

  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  // The texts of a section: its name, then its lines.
  const std::vector<std::string>& GetSection(int index) const { return m_sections.at(index); }

  // Writes "[" name "]" CR LF and each line CR LF for every section, exactly
  // GetSaveBufferSize() bytes and no terminator; returns that count.
  long long SaveToBuffer(char* buffer) const;
  long long GetSaveBufferSize() const;
  // Writes that layout to the file (created or emptied); true when written.
  bool SaveToDisk(const char* path) const;
  // SaveToDisk to the remembered path; false when none is remembered.
  bool FlushToDisk() const;

  // The parser's scanning steps over text[0, n). out holds at least
  // INI_MAX_LINE + 1 bytes and is always terminated.
  // Copies one line (at most INI_MAX_LINE characters) and returns the bytes
  // consumed, including the line ends and blanks after the line.
  int NextRow(char* out, const char* text, int n) const;
  // Copies up to the first "=", carriage return or line feed; returns the
  // number of characters copied.
  static int NextEqual(char* out, const char* text, int n);
  // The same, also stopping at a blank.
  static int NextBlankOrEqual(char* out, const char* text, int n);

 private:
  // The index of the line (from 1) whose key matches; 0 when none.
  int FindLine(int section, const char* key) const;
  bool HasSection(int index) const { return index >= 0 && index < GetSectionCount(); }

  std::string m_path;
  long long m_fileSize = 0;
  bool m_continuation = false;
  std::vector<std::vector<std::string>> m_sections;
};
