// CFile: the application layer's file over a POSIX descriptor, with the
// MFC-style open flags and seek origins. Read returns the number of bytes
// read, 0 at the end of the file and -1 on failure; Write returns the number
// written, 0 on failure; Seek returns the new position or -1. Only regular files are opened: a folder is refused,
// although Linux would open it for reading.
//
// The engine does not use this class; it has IOFILE. One object is used by
// one thread at a time.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/string/String.h"

class CFile {
 public:
  static constexpr unsigned int modeCreate = 1;
  static constexpr unsigned int modeWrite = 2;
  static constexpr unsigned int modeRead = 4;
  static constexpr unsigned int shareDenyNone = 8;

  static constexpr unsigned int begin = 1;
  static constexpr unsigned int current = 2;
  static constexpr unsigned int end = 4;

  CFile() = default;
  // Constructs and calls Open; the outcome is not reported.
  CFile(const char* path, unsigned int flags);
  // Virtual so that a CMemFile or CStdioFile deleted through a CFile pointer
  // is destroyed whole rather than with undefined behaviour.
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // With modeCreate the file is first created empty (replacing an existing
  // one, mode 0666) and closed. It is then opened for writing with modeWrite
  // (created when missing, emptied when present), else for reading;
  // modeRead and shareDenyNone change nothing. A file open before is closed.
  // 1 on success, 0 on failure (the object is then closed).
  BOOL Open(const char* path, unsigned int flags);

  virtual long long GetLength();  // 0 when closed
  virtual void Close();
  // Reads up to n bytes; the count read, 0 at the end, -1 (as unsigned) on
  // failure (a closed file, or one open for writing only).
  virtual unsigned int Read(void* buffer, unsigned int n);
  // Writes n bytes; the count written, 0 on failure as the toolkit's write
  // answers.
  virtual unsigned int Write(const void* data, unsigned int n);
  // From the start (begin, or any origin other than current and end), the
  // current position or the end (the offset is added to it). The new
  // position, or -1.
  virtual long long Seek(long long offset, unsigned int origin);

  // Moves to the end; returns GetLength().
  long long SeekToEnd();
  // The path of the last successful Open as a full path; empty before.
  CString GetFilePath() const;

  // Deletes a file; 1 or 0.
  static BOOL Remove(const char* path);
  // Renames a file, replacing an existing target; 1 or 0.
  static BOOL Rename(const char* oldPath, const char* newPath);
  // 1 and status filled when the file exists; 0 and status unchanged
  // otherwise. The creation time is the inode's last change, the only time
  // of that kind the system keeps for every file. A time before 1970, outside
  // the toolkit's standard range, is -1.
  static BOOL GetStatus(const char* path, CFileStatus& status);

 private:
  int m_fd = -1;
  CString m_path;
};
