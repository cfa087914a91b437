// CXMLTree: a key tree read from and written to small XML texts (database
// headers, server replies and lists, layer descriptions, resource indexes,
// object streams). The tree owns its root node, every node below it and the
// record that the nodes share; values are read and written through the
// nodes (see CXMLNode), starting at m_pRoot.
//
// The text format: elements with attributes in double or single quotes, value
// text, children, comments and declarations (kept as nodes named after their
// text). No entity decoding, no namespaces, no document type declarations.
#pragma once

#include "wximpl/xml/XMLNode.h"

class CXMLTree {
 public:
  // Init, then gives the root a copy of name (a null name leaves it nameless).
  explicit CXMLTree(const char* name = nullptr);
  virtual ~CXMLTree();  // Destroy()
  CXMLTree(const CXMLTree&) = delete;
  CXMLTree& operator=(const CXMLTree&) = delete;

  // Frees any hierarchy the tree holds, then creates a nameless root and the
  // shared record (1024-byte work buffer, text length 0, filter flag 0).
  void Init();
  // Frees the work buffer, the shared record and the whole hierarchy; the
  // tree has no root until the next Init.
  void Destroy();
  // Destroy, then Init: an empty, usable tree.
  void Clean();
  // Keeps the root but removes its name, value and children (its attributes
  // stay); a tree without root is initialised empty.
  void ClearTree();

  // Parses text[0, length) into new children of the root; the text need not
  // be zero-terminated and nothing past length is read. 1 when every
  // top-level element parsed; 0 for an empty text, a text not starting with
  // "<" or at the first malformed element (elements parsed before it stay,
  // the malformed one is dropped).
  int ReadFromBuffer(const char* text, int length);
  // Reads the whole file and parses it: 0 when it cannot be opened, read or
  // parsed, else 1.
  int ReadFromFile(const char* path);
  // Writes the whole tree (pretty form when indented: tabs and CR LF) into
  // buffer, zero-terminates it and stores the written length. The caller
  // sizes buffer with m_pRoot->GetTextSize(indented, 0, 1) + 1. Always 1.
  int WriteToBuffer(char* buffer, int* length, int indented);
  // m_pRoot->GetTextSize(indented, 0, 1): a buffer of this size holds the
  // written text and its terminator. 1 for a tree without root.
  int GetTextSize(int indented);
  // Writes the tree as WriteToBuffer into a new file: 1, or 0 when the file
  // cannot be created or written.
  int SaveToFile(const char* path, int indented);

  // Frees a text or byte block handed out by the tree (null is ignored).
  static void Release(char* buffer);
  static void Release(unsigned char* buffer);

  // Rewrites every value with ("&quot;", "&amp;", "&lt;", "&gt;") or without
  // entity references; both return 1. The writer never escapes by itself.
  int ReplaceInvalidCharacters();
  int ReturnInvalidCharacters();

  CXMLNode* m_pRoot = nullptr;  // null only between Destroy and Init
  int m_nEscaped = 0;           // 1 after ReplaceInvalidCharacters
};
