// The key-tree writer (pretty and compact forms) and the entity helpers.
//
// Values and attribute values are written exactly as stored: the writer never
// escapes, so a value holding "<" does not read back unchanged; callers that
// need it use ReplaceInvalidCharacters first.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "wximpl/xml/XMLNode.h"

namespace {

// Counts what the writer would write, plus one spare character per node.
struct CountSink {
  long long n = 0;
  void Put(const char*, size_t length) { n += static_cast<long long>(length); }
  void Put(const char* s) { n += static_cast<long long>(std::strlen(s)); }
  void Tabs(int count) { n += count > 0 ? count : 0; }
  void Node() { ++n; }
};

struct BufferSink {
  char* out;
  long long n = 0;
  void Put(const char* s, size_t length) {
    std::memcpy(out + n, s, length);
    n += static_cast<long long>(length);
  }
  void Put(const char* s) { Put(s, std::strlen(s)); }
  void Tabs(int count) {
    for (int i = 0; i < count; ++i) out[n++] = '\t';
  }
  void Node() {}
};

int ClampToInt(long long n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

template <class Sink>
void CXMLNode::Write(Sink& out, int indented, int indent, int withSiblings) {
  for (CXMLNode* node = this; node; node = withSiblings ? node->m_pNext : nullptr) {
    out.Node();
    const char* name = node->m_pName;
    if (name) {
      if (indented) out.Tabs(indent);
      out.Put("<", 1);
      out.Put(name);
      for (CAttribItem* a = node->m_pAttrib; a; a = a->m_pNext) {
        out.Put(" ", 1);
        out.Put(a->m_pName);
        out.Put("=\"", 2);
        if (a->m_pValue) out.Put(a->m_pValue);
        out.Put("\"", 1);
      }
      out.Put(">", 1);
    }
    if (node->m_pValue) out.Put(node->m_pValue);
    if (node->m_pChild) {
      // A nameless node (the root) writes nothing of its own: its children
      // stand at its indent.
      if (name && indented) out.Put("\r\n", 2);
      node->m_pChild->Write(out, indented, name ? indent + 1 : indent, 1);
    }
    // Declarations and comments have no end tag and no line break.
    if (name && name[0] != '?' && name[0] != '!') {
      if (indented && node->m_pChild) out.Tabs(indent);
      out.Put("</", 2);
      out.Put(name);
      out.Put(">", 1);
      if (indented) out.Put("\r\n", 2);
    }
  }
}

int CXMLNode::GetTextSize(int indented, int indent, int withSiblings) {
  CountSink sink;
  Write(sink, indented, indent, withSiblings);
  return ClampToInt(sink.n);
}

int CXMLNode::SaveToXMLAsText(char* out, int indented, int indent, int withSiblings) {
  if (!out) return 0;
  BufferSink sink{out};
  Write(sink, indented, indent, withSiblings);
  return ClampToInt(sink.n);
}

// ---------------------------------------------------------------- entities

namespace {

// Visits this node, its descendants and its following siblings.
template <class F>
void ForEachNode(CXMLNode* first, F visit) {
  std::vector<CXMLNode*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    CXMLNode* n = pending.back();
    pending.pop_back();
    for (; n; n = n->m_pNext) {
      visit(n);
      if (n->m_pChild) pending.push_back(n->m_pChild);
    }
  }
}

}  // namespace

int CXMLNode::CheckForInvalidCharacters(const char* text) {
  if (!text) return 0;
  long long size = 0;
  for (const char* p = text; *p; ++p) {
    ++size;
    if (*p == '"')
      size += 6;
    else if (*p == '&')
      size += 5;
    else if (*p == '<' || *p == '>')
      size += 4;
  }
  return ClampToInt(size);
}

int CXMLNode::ReplaceInvalidCharacters() {
  ForEachNode(this, [](CXMLNode* node) {
    const char* v = node->m_pValue;
    if (!v || !std::strpbrk(v, "\"&<>")) return;
    std::string out;
    out.reserve(static_cast<size_t>(CheckForInvalidCharacters(v)));
    for (const char* p = v; *p; ++p) {
      switch (*p) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p;
      }
    }
    node->Set(node->m_pValue, out.c_str());
  });
  return 1;
}

int CXMLNode::ReturnInvalidCharacters() {
  ForEachNode(this, [](CXMLNode* node) {
    const char* v = node->m_pValue;
    if (!v || !std::strchr(v, '&')) return;
    // A reference is judged by its first letters only and its assumed length
    // skipped; a reference cut short by the end of the value ends it.
    size_t n = std::strlen(v);
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
      if (v[i] != '&') {
        out += v[i++];
        continue;
      }
      char c1 = i + 1 < n ? v[i + 1] : 0, c2 = i + 2 < n ? v[i + 2] : 0;
      char replaced;
      size_t skip;
      if (c1 == 'l') {
        replaced = '<';
        skip = 4;
      } else if (c1 == 'g') {
        replaced = '>';
        skip = 4;
      } else if (c1 == 'q') {
        replaced = '"';
        skip = 6;
      } else if (c1 == 'a' && c2 == 'm') {
        replaced = '&';
        skip = 5;
      } else if (c1 == 'a' && c2 == 'p') {
        replaced = '\'';
        skip = 6;
      } else {
        out += v[i++];
        continue;
      }
      out += replaced;
      i = i + skip < n ? i + skip : n;
    }
    node->Set(node->m_pValue, out.c_str());
  });
  return 1;
}
