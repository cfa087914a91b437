// CMptWriter: writes terrain database files ("MPT4": magic, header length,
// block bytes, then the header at the end) and header files ("HDR4" and the
// header text), for the tools, the tests and the demo. The header is a key
// tree whose root element holds the header keys; it is stored as text,
// LZRW3-packed on request when that shrinks it to 90 % or less.
#pragma once

#include <string>

#include "wximpl/file/IOFILE.h"
#include "wximpl/xml/XMLTree.h"

class CMptWriter {
 public:
  CMptWriter();
  ~CMptWriter();  // closes; a file that was not finished has no header
  CMptWriter(const CMptWriter&) = delete;
  CMptWriter& operator=(const CMptWriter&) = delete;

  // Creates the database file (replacing one that exists) and writes the
  // magic and a header length of 0. 0, or -1 when it cannot be written.
  int Create(const char* path);
  // Appends bytes of block data. Returns the file position they start at
  // (what son links and the entry block position name), or -1.
  long long AppendBlock(const void* data, long long length);
  // The position the next block bytes go to; -1 when no file is open.
  long long Position() const { return m_nPosition; }
  // Writes the header after the blocks: the plain length (0 when stored
  // plain) and the unindented text, packed when pack is set and packing
  // shrinks it to 90 % or less; then the header length at offset 4. Closes
  // the file. 0, or -1 on failure.
  int Finish(CXMLTree& header, bool pack);
  // Whether the last Finish stored the text packed.
  bool HeaderPacked() const { return m_bPacked; }

  // A database file holding length bytes of block data and the header.
  static int WriteDatabase(const char* path, const void* blocks, long long length, CXMLTree& header,
                           bool pack);
  // A header file: "HDR4" and the indented header text. 0 or -1.
  static int WriteHeaderFile(const char* path, CXMLTree& header);
  // The header text of a tree as stored: the root element with everything
  // in it, indented (tabs and CR LF) or not.
  static std::string HeaderText(CXMLTree& header, bool indented);

 private:
  IOFILE m_file;
  long long m_nPosition = -1;
  bool m_bPacked = false;
};
