// Fuzz target of the key-tree parser: any bytes, plain and filtered, whole
// and one element at a time; whatever parsed is written in both forms, read
// back, addressed and rewritten with and without entity references.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wximpl/xml/XMLTree.h"

namespace {

void Exercise(const char* text, int length, int filter) {
  CXMLTree tree;
  tree.m_pRoot->m_pShared->m_nFilter = filter;
  tree.ReadFromBuffer(text, length);
  CXMLNode* root = tree.m_pRoot;

  // The input's first line as a key path, on the parsed tree.
  std::string path(text, static_cast<size_t>(length));
  path = path.substr(0, path.find_first_of("\r\n"));
  path = path.substr(0, std::strlen(path.c_str()));
  int i = 0;
  double d = 0;
  _GUID g{};
  unsigned char* bytes = nullptr;
  int n = 0;
  root->GetKey(path.c_str(), &i);
  root->GetKey(path.c_str(), &d);
  root->GetKey(path.c_str(), &g);
  if (root->GetKey(path.c_str(), &bytes, &n)) CXMLTree::Release(bytes);
  // Every top-level element's first child, typed.
  for (CXMLNode* c = root->m_pChild; c; c = c->m_pNext) {
    if (c->m_pChild && c->m_pChild->m_pName) {
      long long ll = 0;
      c->GetKey(c->m_pChild->m_pName, &ll);
      if (c->GetKey(c->m_pChild->m_pName, &bytes, &n)) CXMLTree::Release(bytes);
    }
  }

  for (int indented : {0, 1}) {
    std::vector<char> out(static_cast<size_t>(root->GetTextSize(indented, 0, 1)) + 1);
    int written = 0;
    tree.WriteToBuffer(out.data(), &written, indented);
    std::vector<char> exact(out.begin(), out.begin() + written);
    CXMLTree back;
    back.ReadFromBuffer(exact.data(), written);
  }
  tree.ReplaceInvalidCharacters();
  tree.ReturnInvalidCharacters();

  CXMLTree single;
  single.m_pRoot->m_pShared->m_nFilter = filter;
  single.m_pRoot->AddNodeFromBuffer(text, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 23)) return 0;
  // A copy of exactly the input's size: no terminating zero to lean on.
  std::vector<char> text(data, data + size);
  const char* p = text.empty() ? nullptr : text.data();
  Exercise(p, static_cast<int>(size), 0);
  Exercise(p, static_cast<int>(size), 1);
  return 0;
}
