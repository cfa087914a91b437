// CHeader: one terrain-database header as a key tree. It reads the header
// at the end of a database file ("MPT4") or from a header file ("HDR4"), or
// parses a header text handed to it (the server sends headers as text), and
// writes headers back.
//
// Database file (integers 32-bit little-endian):
//   0          "MPT4"
//   4          L = 4 + the stored header text's length
//   8          block data
//   size - L   P = the header text's plain length; 0 when stored unpacked
//   size-L+4   the header text, LZRW3-packed when P is not 0, else plain
// Header file: "HDR4", then the header text, plain, to the end.
// Header text: one element of the key-tree text format; its name is free
// and the header's key paths are relative to it (the tree's root).
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/com/IUnknown.h"
#include "wximpl/xml/XMLTree.h"

// GetFormatCode values.
constexpr DWORD HEADER_FORMAT_MPT4 = 0x3454504D;  // "MPT4"
constexpr DWORD HEADER_FORMAT_HDR4 = 0x34524448;  // "HDR4"

// Save kinds.
constexpr int HEADER_SAVE_HEADER_FILE = 0;  // any kind but 1: a new header file
constexpr int HEADER_SAVE_IN_DATABASE = 1;  // rewrite the header of a database file

constexpr int HEADER_PATH_SIZE = 1024;

class CHeader : public IUnknown {
 public:
  CHeader();
  virtual ~CHeader();  // Destroy()
  CHeader(const CHeader&) = delete;
  CHeader& operator=(const CHeader&) = delete;

  // Reads the header of a database file or header file into the tree
  // (replacing what it held). 0 on success; -1 when the file cannot be
  // opened or read, has another magic, its header length or plain length
  // does not fit the file, the packed text does not unpack to exactly its
  // plain length, or the text does not parse. reserved is ignored; filtered
  // goes to InitFromBuffer.
  int Init(const char* path, void* reserved = nullptr, int filtered = 0);

  // Parses one element of length bytes of text into the tree (replacing what
  // it held); nothing past length is read. With filtered above 0 the tree's
  // filter flag is set to it for the parse, so elements with send="0" keep
  // only their names. 0 on success; -1 when it does not parse (the tree is
  // then empty).
  int InitFromBuffer(const char* text, int length, void* reserved = nullptr, int filtered = 0);

  // Writes the header. kind 1 rewrites the header at the end of an existing
  // database file (with pack, LZRW3-packed when that shrinks it to 90 % or
  // less) and cuts the file after it; any other kind writes a new header
  // file with the indented text (never packed). path null: the kept path.
  // 1 on success, 0 on failure; nothing is written when the file is not a
  // database file with a sound header length.
  int Save(const char* path, int kind, int pack);

  // The first four bytes of a file (path null: the kept path) as a 32-bit
  // little-endian number; 0 when they cannot be read.
  DWORD GetFormatCode(const char* path);

  // Removes every element directly under the top element whose attribute
  // "send" is exactly "0".
  void DeleteNotSend();

  // Empties the tree.
  void Free();
  // Destroys the tree (Free or Init make it usable again).
  void Destroy();

  // The packing step, buffers from new[] (the caller frees out with delete[]).
  //  pack 1: packs length bytes; *out and *length2 = the packed stream when
  //          it is 90 % of length or less, else *out null and *length2 0.
  //  pack 0: *length2 holds the expected plain length (0: nothing is done);
  //          unpacks src into a new buffer of that length + 1,025 bytes
  //          which must come out exactly that long; *out and *length2 = the
  //          buffer and its length.
  // 0 on success (also when packing is not worth it); -1 on failure, with
  // *out null and *length2 0.
  static int CompUncomp(const unsigned char* src, int length, unsigned char** out, int* length2, int pack);

  // The path the header was read from or is to be written to.
  const char* GetPath() const { return m_szPath; }

  CXMLTree m_Tree;  // the header's key tree; keys are read from m_Tree.m_pRoot

 private:
  bool KeepPath(const char* path);

  char m_szPath[HEADER_PATH_SIZE];
};
