/*
 * Builds, fills, writes and frees a tree of CXMLNode objects under one root. Parsing and
 * formatting of single elements is left to the nodes; the code here loops over the top-level
 * elements, moves whole texts between files and memory, and manages the record shared by the
 * nodes, with its work buffer and arena. Reading needs a root, so after Destroy a tree takes no
 * input until Init, Clean or ClearTree has run.
 */
#include "wximpl/xml/XMLTree.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wximpl/encoding/BinStr.h"
#include "wximpl/file/IOFILE.h"
#include "wximpl/xml/XMLStore.h"

CXMLTree::CXMLTree(const char* name) {
  Init();
  if (name) m_pRoot->Set(m_pRoot->m_pName, name);
}

CXMLTree::~CXMLTree() { Destroy(); }

// The constructor can call this on a fresh object because m_pRoot starts out null, which leaves
// Destroy nothing to free.
void CXMLTree::Init() {
  Destroy();
  tXMLTreeShared* shared = new tXMLTreeShared;
  shared->m_nWorkSize = 1024;
  shared->m_pWork = static_cast<char*>(std::malloc(static_cast<size_t>(shared->m_nWorkSize)));
  shared->m_pWork[0] = 0;
  m_pRoot = CXMLNode::NewNode(shared, nullptr, false);
  shared->m_pRoot = m_pRoot;
  m_nEscaped = 0;
}

void CXMLTree::Destroy() {
  if (m_pRoot) {
    tXMLTreeShared* shared = m_pRoot->m_pShared;
    // The root's siblings, if a caller hung any there, belong to the tree too.
    CXMLNode* n = m_pRoot;
    while (n) {
      CXMLNode* next = n->m_pNext;
      // Unlinked first, so that each sibling is deleted by this loop alone.
      n->m_pNext = nullptr;
      CXMLNode::DeleteNode(n);
      n = next;
    }
    m_pRoot = nullptr;
    if (shared) {
      // The shared record goes last: parsed nodes and texts lie in its arena, so they must be
      // deleted while it still exists.
      std::free(shared->m_pWork);
      xmlstore::DeleteArena(shared->m_pArena);
      delete shared;
    }
  }
  m_nEscaped = 0;
}

void CXMLTree::Clean() {
  Destroy();
  Init();
}

void CXMLTree::ClearTree() {
  if (!m_pRoot) {
    Init();
    return;
  }
  // Destroy frees everything the node holds; the attributes are kept, in
  // storage of their own, so that the parsed nodes' arena can go with them
  // (else every re-read of the tree would add to it for the tree's life).
  m_pRoot->MoveAttribsToHeap();
  CAttribItem* attributes = m_pRoot->m_pAttrib;
  // With the list detached, the root's Destroy cannot reach the attributes.
  m_pRoot->m_pAttrib = nullptr;
  m_pRoot->Destroy();
  m_pRoot->m_pAttrib = attributes;
  CXMLNode::ReleaseArenaIfUnused(m_pRoot->m_pShared);
}

int CXMLTree::ReadFromBuffer(const char* text, int length) {
  if (!m_pRoot || !text || length <= 0) return 0;
  // ReadFromXMLAsText gets no length argument, so the end of the text is passed through the shared
  // record.
  m_pRoot->m_pShared->m_nTextLength = length;
  if (text[0] != '<') return 0;
  // New elements go after existing children, so a second read adds to the tree instead of
  // replacing it.
  CXMLNode* last = m_pRoot->m_pChild;
  while (last && last->m_pNext) last = last->m_pNext;
  int pos = 0;
  for (;;) {
    // Kept so that a failed child can be unlinked before it is deleted; null means it was the
    // first child.
    CXMLNode* before = last;
    CXMLNode* child = m_pRoot->AddChild(last, true);
    if (!child->ReadFromXMLAsText(text, pos)) {
      (before ? before->m_pNext : m_pRoot->m_pChild) = nullptr;
      CXMLNode::DeleteNode(child);
      return 0;
    }
    if (pos >= length) return 1;
    // Skips anything between top-level elements: in "<a/>, <b/>", a pos of 4 moves on to 6.
    const void* next = std::memchr(text + pos, '<', static_cast<size_t>(length - pos));
    if (!next) return 1;
    pos = static_cast<int>(static_cast<const char*>(next) - text);
  }
}

int CXMLTree::ReadFromFile(const char* path) {
  if (!path || !m_pRoot) return 0;
  IOFILE file;
  if (file.Open(path, IOMODE_READ) != 0) return 0;
  long long size = 0;
  // The strict upper limit keeps the later cast to int lossless.
  if (file.GetSize(&size) != 0 || size <= 0 || size >= INT_MAX) return 0;
  std::vector<char> text(static_cast<size_t>(size) + 1, 0);
  if (file.Read(text.data(), size, nullptr) != 0) return 0;
  file.Close();
  return ReadFromBuffer(text.data(), static_cast<int>(size));
}

int CXMLTree::WriteToBuffer(char* buffer, int* length, int indented) {
  int n = 0;
  // A null buffer yields length 0, not the size needed.
  if (buffer) {
    if (m_pRoot) n = m_pRoot->SaveToXMLAsText(buffer, indented, 0, 1);
    buffer[n] = 0;
  }
  if (length) *length = n;
  return 1;
}

int CXMLTree::GetTextSize(int indented) { return m_pRoot ? m_pRoot->GetTextSize(indented, 0, 1) : 1; }

int CXMLTree::SaveToFile(const char* path, int indented) {
  if (!path) return 0;
  std::vector<char> text(static_cast<size_t>(m_pRoot ? m_pRoot->GetTextSize(indented, 0, 1) : 0) + 1);
  int length = 0;
  WriteToBuffer(text.data(), &length, indented);
  IOFILE file;
  if (file.Open(path, IOMODE_WRITE) != 0) return 0;
  // An empty tree makes an empty file; a write or flush that fails (a full
  // disk) is reported.
  if (length > 0 && file.Write(text.data(), length) != 0) return 0;
  if (file.Flush() != 0) return 0;
  file.Close();
  return 1;
}

void CXMLTree::Release(char* buffer) { BinStr::Release(buffer); }

void CXMLTree::Release(unsigned char* buffer) { BinStr::Release(reinterpret_cast<char*>(buffer)); }

int CXMLTree::ReplaceInvalidCharacters() {
  if (m_pRoot) m_pRoot->ReplaceInvalidCharacters();
  m_nEscaped = 1;
  return 1;
}

int CXMLTree::ReturnInvalidCharacters() {
  if (m_pRoot) m_pRoot->ReturnInvalidCharacters();
  m_nEscaped = 0;
  return 1;
}
