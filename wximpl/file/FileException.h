// CFileException: the error of a file operation. There is no message box for
// it on this platform: reporting shows nothing.
#pragma once

class CFileException {
 public:
  // Shows nothing; returns 0, the Win32 "no message box" result.
  int ReportError() const { return 0; }
};
