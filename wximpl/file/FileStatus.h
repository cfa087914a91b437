// CFileStatus: the times and size of a file, as CFile::GetStatus fills them.
// A plain record.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/file/Time.h"

struct CFileStatus {
  CTime m_ctime;      // creation (on this platform: the inode's last change)
  CTime m_mtime;      // last modification
  CTime m_atime;      // last access
  DWORD m_size = 0;   // the size in bytes (32-bit, as the application reads it)
};
