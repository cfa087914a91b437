// CProfile: one project-file text held whole in memory and read line by
// line: section headers in square brackets, key lines ("key = value"),
// continuation lines, and values that are records of blank-separated items
// (numbers, strings between "<{>" and "<}>", and tags: names in
// parentheses). Every project section reader and every object record parser
// works through it; COVProfile (OVProfile.h) adds the packed form and the
// choice of how a file is read by its kind.
//
// The text format:
//   - a line ends at CR or LF, and any run of them is one break; characters
//     after the last break are never read;
//   - "[name]" at the very start of a line is a section header; the first
//     header of a name wins;
//   - a line beginning with ";" is a comment;
//   - "key = value" (blanks and tabs around key and "="); the key matches
//     exactly, and an empty value counts as missing;
//   - a value ending in "\" or "/" goes on in the next line (comment and
//     header lines skipped inside it);
//   - "<{>value<}>" keeps leading blanks or a final slash;
//   - several lines of text are kept in one value in the form of
//     ConverMultiLineToLine.
//
// Two search modes: forward reads go on from where the previous read
// stopped; section reads start again at the current section's first line.
// Which reader uses which is part of the format.
//
// The fields have limits that are never overflowed: a value read into a
// character buffer holds at most 4095 characters (warning 20135 when it is
// cut), a tag name 99, a number item 99, a section name written 108. A file
// or text above the reader's size limit (ProfileLimits) is not read.
//
// Malformed record items throw CProfileError with the texts "Error reading
// parameters", "EOL" or "String format incorrect"; record readers catch it.
//
// Threads: the browser's thread; one reader belongs to one load or one
// record parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wximpl/file/File.h"
#include "wximpl/string/String.h"

// A malformed record item, with the text that says what was wrong.
class CProfileError {
 public:
  explicit CProfileError(const char* text) : m_text(text) {}
  const char* Text() const { return m_text; }

 private:
  const char* m_text;
};

// The reader's limits: the largest project file, and the largest plain text
// (read from a file or memory, or unpacked from a packed file), in bytes.
struct tProfileLimits {
  int64_t maxFileBytes = int64_t(256) << 20;
  int64_t maxTextBytes = int64_t(256) << 20;
};
// The process's limits; tests shrink them.
tProfileLimits& ProfileLimits();
void ResetProfileLimits();

enum FILE_TYPE : int {
  FILE_TYPE_TEXT = 0,    // a plain text
  FILE_TYPE_PACKED = 1,  // a packed file of format one
  FILE_TYPE_NONE = 2,    // none, or a ".TRF" text
};

// Grows *buffer (of size bytes) for needed bytes: the old size when it is
// larger than needed, else the first size larger than needed in a doubling
// from 102400 (or from the old size, when larger), with the old content
// copied and the rest zeroed. The new size.
int ReAlocStr(char** buffer, int size, int needed);

class CProfile {
 public:
  // The longest value read into a character buffer (the buffer holds one
  // more byte for the terminator).
  static constexpr int kMaxBufferValue = 4095;
  // The longest tag name kept; a longer one is cut.
  static constexpr int kMaxLabel = 99;
  // The longest section name the writer takes.
  static constexpr int kMaxSectionName = 108;
  // The longest path kept.
  static constexpr int kMaxPath = 1023;

  CProfile();
  CProfile(const char* path, int load);
  // Finds the tag label from the record's start: 1 with the position after
  // its ")", 0 when the record has none.
  virtual int SetLabelInBuffer(CString label);
  virtual ~CProfile();
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  // --- Loading ---
  // Loads a file whole; 1, or 0 for an empty path, a file that cannot be
  // opened or read or is above the size limit, and an empty file not
  // restored from its backup (the user is asked when one exists).
  virtual int SetFile(const char* path);
  // Loads a copy of the bytes as the text; 1 when at least one byte was
  // loaded (and the length is within the size limit). The length is 64-bit:
  // cut to 32 bits, a length of 4 GiB and more would read another count.
  virtual int SetFile(const void* data, uint64_t length);
  // Releases the text; the file type becomes 2.
  void CloseFile();
  const char* GetProfileName() const { return m_szFileName; }
  // The loaded text.
  std::string_view GetText() const { return std::string_view(m_pData.get(), m_nDataLen); }
  // How many lines the reader has read from its texts (a measure of the
  // work its searches cost).
  uint64_t LinesRead() const { return m_nLinesRead; }
  FILE_TYPE GetFileType() const { return m_nFileType; }
  // The backup of a project file: the same folder and file name with the
  // name's own extension replaced by ".bak" (appended when it has none).
  static std::string BackupName(const char* path);

  // --- Sections and keys ---
  // Finds the first "[name]" line: 1, with the section start after it. 0
  // when missing: the position is at the end and the section start stays.
  int SetSection(const char* name);
  // Forward reads.
  int GetNextString(const char* key, CString& value);
  // value holds at least 4096 bytes; at most 4095 characters are given.
  int GetNextString(const char* key, char* value);
  // The value becomes the current record; when missing the previous record
  // stays, rewound to its start.
  int GetNextStringToBuffer(const char* key);
  // Section reads (0 at once without a text or a section).
  int GetString(const char* key, CString& value);
  int GetString(const char* key, char* value);
  int GetStringToBuffer(const char* key);
  // atoi of the value; 0 (or def) is stored when the key is missing.
  int GetInteger(const char* key, int* value);
  int GetInteger(const char* key, int& value, int def);
  // atof of the value; 0.0 (or def) is stored when the key is missing.
  int GetDouble(const char* key, double* value);
  int GetDouble(const char* key, double& value, double def);
  // GetDouble with def, where a value that is not finite ("nan", "inf",
  // or beyond a double's range) counts as missing.
  int GetFiniteDouble(const char* key, double& value, double def);
  // SetSection, then a forward read.
  int GetString(const char* section, const char* key, char* value);
  int GetInteger(const char* section, const char* key, int* value);
  int GetDouble(const char* section, const char* key, double* value);

  // --- The current record ---
  // The record becomes a copy of text, read from its start.
  const char* SetBuffer(const char* text);
  // The same for a text, kept whole (zero bytes included); a text that is
  // going away is moved in.
  const char* SetBuffer(const CString& text);
  const char* SetBuffer(CString&& text);
  // The next number item; 1 when a blank follows it, 0 when it ended the
  // record. Throws "Error reading parameters" when no number stands there.
  int GetIntegerFromBuffer(int* value);
  int GetDoubleFromBuffer(double* value);
  // The next string item. Throws "EOL" or "String format incorrect".
  void GetStringFromBuffer(CString& value);
  // The next item as it stands, up to the next blank or comma (a tag
  // included). Throws "EOL" at the end of the record.
  void GetItemFromBuffer(CString& value);
  // Steps over one item: 1, with label (kMaxLabel + 1 bytes) the tag's name
  // for a tag and empty for any other item; 0 at the end of the record or
  // at a "(" without ")".
  int GetLabelFromBuffer(char* label);
  // Moves to the next blank or comma; 1 when something follows.
  int MoveToNextItemInBuffer();
  const CString& GetBuffer() const { return m_strBuffer; }

  // --- Texts of several lines in one value ---
  // CR LF and LF CR become "\n" (backslash, n), CR LF first where the two
  // overlap (LF CR LF); a backslash is doubled.
  static CString ConverMultiLineToLine(const CString& text);
  // The inverse: "\n" becomes CR LF and a doubled backslash one backslash.
  static CString ConverLineToMultiLine(const CString& text);

  // --- Writing ---
  // Keeps an existing file as its backup and opens path anew; 1, or 0 with
  // warning 20005 (no path) or 20127 (cannot be opened).
  int OpenFileForWriting(const char* path);
  // "[name]"; 0 without an open file, inside a section or for a name longer
  // than 108 characters.
  int StartWritingSection(const char* name);
  // Appends a value line, cut into continued chunks of about 90 characters
  // at blanks (at most 4093); a reader joins them back.
  void AddLine(const char* line);
  // AddLine of a line formatted as printf does (cut at 255 characters).
  template <typename... A> void AddFormattedLine(const char* format, A... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    AddLine(line);
  }
  int EndWrittingSection();
  // Writes the text to the file, closes it and deletes the backup.
  virtual void EndWritingFile();
  int AddToBuffer(const char* text);

 protected:
  // Stores the bytes as the text (after CloseFile's release).
  int TakeText(const char* data, uint64_t length);
  int TakeText(std::string&& text);
  // Opens path for reading into m_pFile, sharing allowed (the file object
  // held before is dropped); false when it cannot be opened.
  bool OpenFileObject(const char* path);
  // The file object becomes file (the one held before is dropped).
  void SetFileObject(std::unique_ptr<CFile> file);
  // The file object while a file is read or written, else null.
  CFile* FileObject() const { return m_pFile.get(); }
  // Closes and drops the file object.
  void DropFile();
  void SetFileType(FILE_TYPE type) { m_nFileType = type; }
  void CopyFileName(const char* path);
  // Whether a text of length bytes is within the reader's limit (and the
  // reach of its int length and room).
  static bool TextFits(uint64_t length);

 private:
  // The section reads of a section's keys, which search again from its
  // start each time (a reader asking for the keys "0", "1", "2" ... of a
  // section of many lines would walk it again and again): from one walk of
  // the section, the start of the first line of each plain key (one without
  // blanks, tabs and "="; such a key matches a line exactly when it is the
  // line's text between its leading blanks and the first blank, tab or "="
  // after them, and that "=" follows after blanks), and where a search that
  // finds nothing stops (after the next section's header, or at the end).
  // Each section read again keeps its own index, by its start, so that a
  // reader going back and forth between sections (the object sections
  // reading the tree's, a project reading its header sections before the
  // tree's) never walks a section again: they hold at most one entry for
  // each line of the text.
  struct tSectionKeys {
    std::unordered_map<std::string_view, unsigned int> lines;
    unsigned int end = 0;
  };

  bool ReadNextLine();
  // The forward search of key from the position: the value in m_value.
  // limited: at most kMaxBufferValue characters.
  int FindValue(const char* key, bool limited);
  int SectionValue(const char* key, bool limited);
  // The value just found (found not 0) becomes the current record, read
  // from its start; the record's position goes to 0 either way. found.
  int ValueToRecord(int found);
  // The forward search of key from the section start: where the index of
  // the section's keys says the search would stop (see m_Keys), without
  // walking the lines before it again.
  int FindFromSection(const char* key, bool limited);
  // The index of the current section's keys, built when it has none.
  const tSectionKeys& IndexSectionKeys();
  // The text changed: the indexes of its keys are gone.
  void TextChanged() {
    m_Keys.clear();
    m_ReadOnce.clear();
  }
  // The value without its "<{>" and "<}>" when it is longer than five
  // characters and carries both.
  static std::string_view Unquoted(std::string_view value);
  // The value found, ended by a zero byte (in the value buffer).
  const char* ValueText();
  void AppendValue(const char* text, std::size_t length);
  void SkipSeparators();
  void StepOverString();
  int EndOfNumberItem();
  // Steps over one item of the record; for a tag, the span of its name (cut
  // to kMaxLabel). False at the end of the record or at "(" without ")".
  bool StepItem(std::size_t& nameStart, std::size_t& nameLength, bool& tag);
  // A new current record: its tags are walked again on the next lookup.
  void RecordChanged();
  // The position after the next "<}>" from start, or npos.
  std::size_t StringEnd(std::size_t start) const;
  // Reads the open file whole as the text and drops the file object; false
  // when it cannot be read, is above the size limit, or is empty.
  bool ReadFileObject();
  // Releases the text.
  void ReleaseText();
  // The text becomes the bytes (length and room both length).
  void AdoptText(std::unique_ptr<char[]> data, unsigned int length);

  // The current record.
  const CString& Record() const { return m_strBuffer; }

  // The read position in the current record, as an index.
  std::size_t Pos() const { return static_cast<std::size_t>(m_pBufferPos - static_cast<const char*>(m_strBuffer)); }
  void SetPos(std::size_t pos) { m_pBufferPos = static_cast<const char*>(m_strBuffer) + pos; }
  // The current line.
  std::string_view Line() const {
    return std::string_view(static_cast<const char*>(m_strLine), static_cast<std::size_t>(m_strLine.GetLength()));
  }

  // The current record (a value being parsed into items), and the read
  // position inside it.
  CString m_strBuffer;
  const char* m_pBufferPos = static_cast<const char*>(m_strBuffer);
  // The byte index of the line after the current section's header; -1
  // when no section is set.
  int m_nSectionPos = -1;
  FILE_TYPE m_nFileType = FILE_TYPE_NONE;

 protected:
  // The path of the loaded file.
  char m_szFileName[kMaxPath + 1] = {};

 private:
  // The file object while a file is read or written, else null.
  std::unique_ptr<CFile> m_pFile;
  // The text: its length, the room the buffer has (the writer grows it),
  // the read position (a byte index into it) and the bytes (no terminating
  // zero), owned.
  unsigned int m_nDataLen = 0;
  int m_nDataSize = 0;
  unsigned int m_nCurPos = 0;
  std::unique_ptr<char[]> m_pData;
  // The current line, copied out of the text.
  CString m_strLine;

  // The tags of the current record in order (their names' spans and the
  // position after each), walked once from its start on the first tag
  // lookup, and where that walk ended.
  struct tTagSpan {
    std::size_t nameStart;
    std::size_t nameLength;
    std::size_t after;
  };
  std::vector<tTagSpan> m_Tags;
  std::size_t m_nTagWalkEnd = 0;
  bool m_bTagsIndexed = false;
  uint64_t m_nLinesRead = 0;
  // The value buffer of the key reads, grown by ReAlocStr and reused; it
  // holds values joined from several lines and values converted to numbers.
  char* m_pValue = nullptr;
  int m_nValueSize = 0;
  std::size_t m_nValueLen = 0;
  // The value found by the last key read: in the text, or in the buffer.
  std::string_view m_value;
  std::unordered_map<int, tSectionKeys> m_Keys;
  // The sections read once so far (searched without an index).
  std::unordered_set<int> m_ReadOnce;
};
