// CFileStatus: the times, size and read-only mark of a file, as
// CFile::GetStatus fills them.
// A plain record.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/file/Time.h"

struct CFileStatus {
  CTime m_ctime;      // creation (on this platform: the inode's last change)
  CTime m_mtime;      // last modification
  CTime m_atime;      // last access
  DWORD m_size = 0;   // the size in bytes (32-bit, as the application reads it)
  // kReadOnly when the file's owner may not write it.
  static constexpr BYTE kReadOnly = 0x01;
  BYTE m_attribute = 0;
};
