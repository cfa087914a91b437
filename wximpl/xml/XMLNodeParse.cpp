// The key-tree text parser: small and tolerant, not a general XML parser (no
// entity decoding, no namespaces, no document type declarations).
//
// Every search is bounded by the shared text length, so the text need not be
// zero-terminated and nothing past it is ever read; nesting deeper than
// kMaxDepth is malformed, so no text can exhaust the stack.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLScan.h"
#include "wximpl/xml/XMLStore.h"

using xmlscan::FindChar;
using xmlscan::FindPattern;
using xmlscan::IsWhite;

namespace {

// An opening of a name at text[at] is self-closed when "/>" comes before the
// next "<".
bool IsSelfClosedOpening(const char* text, int length, int at) {
  int next = FindChar(text, length, at + 1, '<');
  if (next < 0) next = length;
  return FindPattern(text, length, at + 1, next, "/>", 2) >= 0;
}

// Finds the end tag "</name" of an element whose opening tag ends before
// start. Openings "<name" after it pair up with closings, so nested elements
// of the same name match; openings whose "/>" comes before the next "<" are
// self-closed and skipped. Names that begin with name match too (Map pairs
// with MapList), and such openings and closings pair up with each other.
//
// The k-th closing (counted from 0) ends the element when fewer than k + 1
// openings come before it. The scan runs lazily, only as far as the content
// already read, so a text nested too deeply fails at the depth limit before
// the levels above it have scanned the rest of the text.
class EndTagScanner {
 public:
  // name[0, nameLength) must stay in place while the scanner is used.
  // Openings count from openFrom, closings from closeFrom.
  EndTagScanner(const char* text, int length, int openFrom, int closeFrom, const char* name, int nameLength)
      : text_(text), length_(length), name_(name), nameLength_(nameLength), next_(std::min(openFrom, closeFrom)),
        openFrom_(openFrom), closeFrom_(closeFrom) {}

  // Examines every "<" before limit not examined yet: the end tag's position
  // once it is found, else -1.
  int Advance(int limit) {
    if (found_ >= 0) return found_;
    if (limit > length_) limit = length_;
    while (next_ < limit) {
      int p = FindChar(text_, limit, next_, '<');
      if (p < 0) {
        next_ = limit;
        break;
      }
      next_ = p + 1;
      if (Examine(p)) return found_;
    }
    return -1;
  }

  // Finds the first "<" at or after from, where every "<" before from has
  // been examined, and examines it: its position in *lt (-1 when there is
  // none), and the end tag's position when it is that one, else -1.
  int Step(int from, int* lt) {
    if (found_ >= 0) {
      *lt = found_;
      return found_;
    }
    int p = FindChar(text_, length_, from, '<');
    *lt = p;
    if (p < 0) return -1;
    next_ = p + 1;
    return Examine(p) ? found_ : -1;
  }

 private:
  // One "<" at p: true when it is the end tag.
  bool Examine(int p) {
    // Most "<" start neither pattern: their second character tells.
    if (p + 1 >= length_) return false;
    const char second = text_[p + 1];
    if (second == '/' && NameAt(p + 2)) {  // "</name"
      if (p >= closeFrom_) {
        if (opens_ <= closes_) {
          found_ = p;
          return true;
        }
        ++closes_;
        closeFrom_ = p + 2 + nameLength_;
      }
    }
    if (second == name_[0] && p >= openFrom_ && NameAt(p + 1) && !IsSelfClosedOpening(text_, length_, p)) {
      ++opens_;  // "<name"
      openFrom_ = p + 1 + nameLength_;
    }
    return false;
  }

  bool NameAt(int at) const {
    return at + nameLength_ <= length_ && std::memcmp(text_ + at, name_, static_cast<size_t>(nameLength_)) == 0;
  }

  const char* text_;
  int length_;
  const char* name_;
  int nameLength_;
  int next_;  // the first position not examined yet
  int openFrom_, closeFrom_;
  int opens_ = 0, closes_ = 0;
  int found_ = -1;
};

bool AllWhite(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (!IsWhite(text[i])) return false;
  return true;
}

}  // namespace

int CXMLNode::ReadFromXMLAsText(const char* text, int& pos) { return ReadElement(text, pos, 1); }

int CXMLNode::GetNodeNameEnd(const char* text, int openFrom, int closeFrom, const char* name) {
  const int length = m_pShared->m_nTextLength;
  if (!text || !name || openFrom < 0 || closeFrom < 0) return -1;
  const size_t nameLength = strnlen(name, static_cast<size_t>(kMaxNameLength) + 1);
  if (nameLength == 0 || nameLength > static_cast<size_t>(kMaxNameLength)) return -1;
  EndTagScanner endTag(text, length, openFrom, closeFrom, name, static_cast<int>(nameLength));
  return endTag.Advance(length);
}

// Reads the name of the element whose "<" is at text[pos]. Comments and
// declarations are complete elements whose name is the tag's text from the
// "!" or "?" on; pos then moves past them and tagEnd is -1. For other elements
// pos moves to the end of the name, tagEnd is the end of the tag (its "/" when
// self-closed) and gt its ">".
int CXMLNode::ReadNodeName(const char* text, int& pos, int& tagEnd, int& gt, tReadStatus& state) {
  const int length = m_pShared->m_nTextLength;
  tagEnd = -1;
  gt = FindChar(text, length, pos + 1, '>');
  if (gt < 0) return 0;
  if (text[pos + 1] == '!') {
    int dashes = FindPattern(text, length, pos + 1, length, "-->", 3);
    if (dashes < 0) return 0;
    Work(dashes + 2 - pos);
    xmlstore::SetText(m_pName, text + pos + 1, dashes + 2 - (pos + 1), m_pShared->m_pArena);
    state = XML_COMPLETE;
    pos = dashes + 3;
    return 1;
  }
  if (text[gt - 1] == '?' && gt - 1 > pos) {
    Work(gt - pos);
    xmlstore::SetText(m_pName, text + pos + 1, gt - (pos + 1), m_pShared->m_pArena);
    state = XML_COMPLETE;
    pos = gt + 1;
    return 1;
  }
  bool selfClosed = text[gt - 1] == '/' && gt - 1 > pos;
  tagEnd = selfClosed ? gt - 1 : gt;
  // Only a blank separates the name from the attributes.
  int nameEnd = FindChar(text, tagEnd, pos + 1, ' ');
  if (nameEnd < 0) nameEnd = tagEnd;
  if (nameEnd == pos + 1) return 0;  // no name
  Work(nameEnd - pos);
  xmlstore::SetText(m_pName, text + pos + 1, nameEnd - (pos + 1), m_pShared->m_pArena);
  state = selfClosed ? XML_COMPLETE : XML_NAME_READ;
  pos = nameEnd;
  return 1;
}

// Reads the attributes of a tag from text[from] up to its end: name="value"
// or name='value' pairs, names and values trimmed of white space, values
// stored as written. A ">" inside a quoted value ends the tag there.
int CXMLNode::ReadAttrib(const char* text, int from, int tagEnd, int gt) {
  // The names seen so far, for the search of a repeated name (whose value
  // replaces the first's): one lookup per attribute instead of a walk of
  // the list, so an element of many attributes reads in linear time.
  std::unordered_map<std::string_view, CAttribItem*> seen;
  CAttribItem* last = nullptr;
  for (CAttribItem* it = m_pAttrib; it; it = it->m_pNext) {
    seen.emplace(it->m_pName, it);
    last = it;
  }
  int q = from;
  for (;;) {
    while (q < tagEnd && IsWhite(text[q])) ++q;
    if (q >= tagEnd) return 1;
    int eq = FindChar(text, gt, q, '=');
    if (eq < 0) return 0;  // a word without "=" inside the tag
    int ns = q, ne = eq;
    while (ne > ns && IsWhite(text[ne - 1])) --ne;
    if (ne == ns) return 0;
    for (int i = ns; i < ne; ++i)
      if (IsWhite(text[i])) return 0;  // a blank inside the name
    if (ne - ns + 1 > m_pShared->m_nWorkSize) return 0;
    const auto found = seen.find(std::string_view(text + ns, static_cast<size_t>(ne - ns)));
    CAttribItem* a = found != seen.end() ? found->second : nullptr;
    if (!a) {
      a = AddAttrib(text + ns, ne - ns, true, last);
      last = a;
      seen.emplace(a->m_pName, a);
    }
    // The value's opening quote; the tag's ">" ends the search (gt is the
    // first ">" of the tag, so no search below passes it).
    int s = eq + 1;
    while (s < gt && text[s] != '"' && text[s] != '\'' && text[s] != '<') ++s;
    if (s >= gt) return 1;  // the tag ends: the attribute has no value
    if (text[s] == '<') return 0;
    char quote = text[s];
    int e = s + 1;
    while (e < gt && text[e] != quote && text[e] != '<') ++e;
    if (e < gt && text[e] == '<') return 0;
    int vs = s + 1, ve = e;
    while (vs < ve && IsWhite(text[vs])) ++vs;
    while (ve > vs && IsWhite(text[ve - 1])) --ve;
    if (ve - vs + 1 > m_pShared->m_nWorkSize) return 0;
    xmlstore::SetText(a->m_pValue, text + vs, ve - vs, m_pShared->m_pArena);
    if (e >= gt) return 1;  // a ">" inside the quotes ends the tag
    q = e + 1;
  }
}

int CXMLNode::ReadElement(const char* text, int& pos, int depth) {
  const int length = m_pShared->m_nTextLength;
  if (!text || depth > kMaxDepth || pos < 0 || pos + 1 >= length || text[pos] != '<') return 0;
  if (!m_pShared->m_pArena) m_pShared->m_pArena = xmlstore::NewArena(static_cast<size_t>(m_pShared->m_nTextLength));
  HoldArena();  // the name, value and attributes below may come from the arena
  int p = pos, tagEnd = 0, gt = 0;
  tReadStatus state = XML_NAME_NOT_READ;
  if (!ReadNodeName(text, p, tagEnd, gt, state)) return 0;
  if (state == XML_COMPLETE && tagEnd < 0) {  // a comment or declaration
    pos = p;
    return 1;
  }
  if (p < tagEnd && !ReadAttrib(text, p, tagEnd, gt)) return 0;
  if (state == XML_COMPLETE) {  // self-closed
    pos = gt + 1;
    return 1;
  }

  const int nameLength = p - (pos + 1);  // the name runs from after "<" to p
  if (nameLength > kMaxNameLength) return 0;
  const int start = gt + 1;
  int end = -1;

  // Filtered parse: an element the sender marked with send="0" (or less)
  // keeps its name and attributes only.
  CAttribItem* send = m_pShared->m_nFilter == 1 ? FindAttrib("send") : nullptr;
  if (send && send->m_pValue && xmlscan::Atoi(send->m_pValue) <= 0) {
    end = GetNodeNameEnd(text, start, start, m_pName);
    if (end < 0) return 0;  // no end tag
  }

  // The content is read alongside the same end-tag search run lazily, not
  // after a search to the end: one whole search per level would make a text
  // of nested elements cost the square of its length. The name as it stands
  // in the text (the node's copy may be replaced).
  EndTagScanner endTag(text, length, start, start, text + pos + 1, nameLength);

  if (end < 0) {
    CXMLNode* last = m_pChild;
    while (last && last->m_pNext) last = last->m_pNext;
    int q = start;
    for (;;) {
      int lt = -1;
      end = endTag.Step(q, &lt);
      if (lt < 0) return 0;  // no end tag
      // A piece of text up to the next "<": the value when it holds anything
      // but white space (the last such piece wins), kept untrimmed.
      if (lt > q) {
        Work(lt - q + 1);
        if (!AllWhite(text + q, lt - q)) xmlstore::SetText(m_pValue, text + q, lt - q, m_pShared->m_pArena);
      }
      if (end >= 0) break;
      // A "<" that is not the end tag starts a child.
      CXMLNode* child = AddChild(last, true);
      q = lt;
      if (!child->ReadElement(text, q, depth + 1)) return 0;
      // An end tag inside the child's text ends this element too.
      end = endTag.Advance(q);
      if (end >= 0) break;
    }
  }
  const int close = FindChar(text, length, end, '>');
  if (close < 0) return 0;
  pos = close + 1;
  return 1;
}

CXMLNode* CXMLNode::AddNodeFromBuffer(const char* text, int length) {
  if (!text || length <= 0) return nullptr;
  int index = 0, last = 0;
  CXMLNode* child = m_pChild ? m_pChild->FindBratNode("Temp", &index, &last) : nullptr;
  bool created = !child;
  if (created) child = AddNode("Temp");
  m_pShared->m_nTextLength = length;
  int pos = 0;
  if (!child->ReadElement(text, pos, 1)) {
    if (created) {
      CXMLNode** link = &m_pChild;
      while (*link != child) link = &(*link)->m_pNext;
      *link = child->m_pNext;
      child->m_pNext = nullptr;
      DeleteNode(child);
    }
    return nullptr;
  }
  return child;
}
