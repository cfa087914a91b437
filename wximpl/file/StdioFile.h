// CStdioFile: the text-file variant of CFile. The application only writes
// lines through it, and on this platform those lines go nowhere.
#pragma once

#include "wximpl/file/File.h"

class CStdioFile : public CFile {
 public:
  // Writes nothing.
  void WriteString(const char*) {}
};
