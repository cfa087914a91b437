// CXMLNode: nodes, key paths, typed values and attributes. The parser lives in
// XMLNodeParse.cpp, the writer and the entity helpers in XMLNodeWrite.cpp.
#include "wximpl/xml/XMLNode.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "wximpl/encoding/BinStr.h"
#include "wximpl/xml/XMLStore.h"
#include "wximpl/xml/XMLScan.h"

namespace {

// Frees the whole chain from a onwards, so a caller that removes one item must cut its m_pNext
// first. An arena item is only destroyed in place, because its storage goes with the arena.
void FreeAttribs(CAttribItem* a) {
  while (a) {
    CAttribItem* next = a->m_pNext;
    xmlstore::FreeText(a->m_pName);
    xmlstore::FreeText(a->m_pValue);
    if (a->m_bInArena)
      a->~CAttribItem();
    else
      delete a;
    a = next;
  }
}

// Counts the children of parent called exactly name.
int CountNamed(const CXMLNode* parent, const char* name) {
  int count = 0;
  for (const CXMLNode* c = parent->m_pChild; c; c = c->m_pNext)
    if (c->m_pName && std::strcmp(c->m_pName, name) == 0) ++count;
  return count;
}

// Splits the next component off *rest into component (name and index).
// False for an invalid component: empty, too long, without a name or with a
// negative index.
bool NextComponent(const char*& rest, char* component, int* index) {
  // After the last component rest becomes null, which ends the loop in WalkPath. "Item[2]" gives
  // "Item" and 2, plain "Item" gives index 0, and "[2]" fails because no name is left.
  rest = CXMLNode::Path2NodeName(rest, component);
  if (!component[0]) return false;
  *index = 0;
  CXMLNode::FindID(component, index);
  return component[0] && *index >= 0;
}

void Unlink(CXMLNode* parent, CXMLNode* node) {
  // Walking the links instead of the nodes lets the first child be removed like any other. The
  // node's own m_pNext is cleared so that it no longer leads into its former siblings.
  CXMLNode** link = &parent->m_pChild;
  while (*link && *link != node) link = &(*link)->m_pNext;
  if (*link) *link = node->m_pNext;
  node->m_pNext = nullptr;
}

// Follows path from node, component by component. With create, a missing
// child is added together with the equal-named siblings before its index;
// without, a missing child gives null.
CXMLNode* WalkPath(CXMLNode* node, const char* path, bool create) {
  if (!path) return node;
  // The start node's own name wins over a child of the same name. Such a child is still reached as
  // Name[0], which does not equal the name and so goes on to the children.
  if (node->m_pName && std::strcmp(path, node->m_pName) == 0) return node;
  char component[CXMLNode::kMaxComponent + 1];
  CXMLNode* cur = node;
  const char* rest = path;
  // A path that ends in a backslash leaves an empty but non-null rest, so one more round runs and
  // rejects the empty component.
  while (rest) {
    int index = 0;
    if (!NextComponent(rest, component, &index)) return nullptr;
    int last = 0;
    CXMLNode* found = cur->m_pChild ? cur->m_pChild->FindBratNode(component, &index, &last) : nullptr;
    if (!found) {
      if (!create) return nullptr;
      int have = CountNamed(cur, component);
      // Enough children of this name exist, so the loop below would add nothing and found would
      // stay null; returning here keeps a null node out of cur.
      if (have > index) return nullptr;  // hidden by a "send" attribute
      // For Item[2] with one Item present, have starts at 1 and two nodes are added; the last one
      // added is index 2 and becomes found.
      for (; have <= index; ++have) found = cur->AddNode(component);
    }
    cur = found;
  }
  return cur;
}

}  // namespace

CXMLNode::CXMLNode(tXMLTreeShared* shared, const char* name, bool inArena) : m_pShared(shared), m_bInArena(inArena) {
  if (name) m_pName = xmlstore::NewText(name, std::strlen(name), inArena ? shared->m_pArena : nullptr);
}

CXMLNode::~CXMLNode() { Destroy(); }

CXMLNode* CXMLNode::NewNode(tXMLTreeShared* shared, const char* name, bool inArena) {
  // The arena is made on first use and sized from the text length, so the parser's caller must set
  // m_nTextLength before any arena node is requested.
  if (inArena && !shared->m_pArena) shared->m_pArena = xmlstore::NewArena(static_cast<size_t>(shared->m_nTextLength));
  if (!inArena) return new CXMLNode(shared, name, false);
  CXMLNode* node = new (xmlstore::ArenaAlloc(shared->m_pArena, sizeof(CXMLNode))) CXMLNode(shared, name, true);
  // Pairs with the decrement in DeleteNode. A heap node is not counted here; it joins the count
  // through HoldArena.
  ++shared->m_nArenaHolders;
  return node;
}

void CXMLNode::DeleteNode(CXMLNode* node) {
  if (!node) return;
  if (node->m_bInArena) {
    // The shared record is fetched first because the node's members are gone once its destructor
    // has run. The caller must already have unlinked the node, or its parent keeps a dangling
    // pointer.
    tXMLTreeShared* shared = node->m_pShared;
    node->~CXMLNode();  // the storage goes with the arena
    --shared->m_nArenaHolders;
  } else {
    delete node;
  }
}

void CXMLNode::HoldArena() {
  // Arena nodes were counted in NewNode and a heap node counts once. A second count would have no
  // matching decrement, and the arena could not fall back to 0 holders.
  if (m_bInArena || m_bHoldsArena) return;
  m_bHoldsArena = true;
  ++m_pShared->m_nArenaHolders;
}

void CXMLNode::MoveAttribsToHeap() {
  CAttribItem* moved = nullptr;
  // tail points at the link to fill next, so the copies keep the original order. The old list is
  // freed only after every text has been copied out of it.
  CAttribItem** tail = &moved;
  for (const CAttribItem* a = m_pAttrib; a; a = a->m_pNext) {
    auto* copy = new CAttribItem;
    copy->m_pName = xmlstore::NewText(a->m_pName, std::strlen(a->m_pName));
    if (a->m_pValue) copy->m_pValue = xmlstore::NewText(a->m_pValue, std::strlen(a->m_pValue));
    *tail = copy;
    tail = &copy->m_pNext;
  }
  FreeAttribs(m_pAttrib);
  m_pAttrib = moved;
}

void CXMLNode::ReleaseArenaIfUnused(tXMLTreeShared* shared) {
  // Call this after DeleteNode, which is where the holder count drops; called earlier, it would
  // still see the node and keep the arena.
  if (!shared || !shared->m_pArena || shared->m_nArenaHolders != 0) return;
  xmlstore::DeleteArena(shared->m_pArena);
  shared->m_pArena = nullptr;
}

CXMLNode* CXMLNode::AddChild(CXMLNode*& last, bool inArena) {
  // A null last overwrites m_pChild, so pass null only while this node has no children. Keeping
  // last between calls spares the walk along the siblings that AddNode makes.
  CXMLNode* child = NewNode(m_pShared, nullptr, inArena);
  (last ? last->m_pNext : m_pChild) = child;
  last = child;
  return child;
}

void CXMLNode::Destroy() {
  xmlstore::FreeText(m_pName);
  xmlstore::FreeText(m_pValue);
  FreeAttribs(m_pAttrib);
  // The fields are nulled because the destructor calls Destroy again, also after an explicit call;
  // the second run then finds nothing left to free.
  m_pName = nullptr;
  m_pValue = nullptr;
  m_pAttrib = nullptr;
  // A heap node holds no arena text any more (a node in the arena is
  // counted until it is deleted: its own storage is there).
  if (m_bHoldsArena) {
    m_bHoldsArena = false;
    --m_pShared->m_nArenaHolders;
  }
  // Children are freed without recursion, so that no depth of tree (however
  // it was built) can exhaust the stack.
  std::vector<CXMLNode*> pending;
  // Each entry in pending is the head of a sibling list; the inner loop deletes that list and
  // queues the child lists it meets.
  if (m_pChild) pending.push_back(m_pChild);
  m_pChild = nullptr;
  while (!pending.empty()) {
    CXMLNode* n = pending.back();
    pending.pop_back();
    while (n) {
      CXMLNode* next = n->m_pNext;
      if (n->m_pChild) pending.push_back(n->m_pChild);
      // The child link is cut before DeleteNode, so the Destroy that runs inside the node's
      // destructor has no children to visit and does not nest.
      n->m_pChild = nullptr;
      n->m_pNext = nullptr;
      DeleteNode(n);
      n = next;
    }
  }
}

int CXMLNode::Set(char*& field, const char* text) {
  if (text) xmlstore::SetText(field, text, std::strlen(text));
  return 1;
}

char* CXMLNode::Work(int needed) {
  tXMLTreeShared* s = m_pShared;
  if (needed > s->m_nWorkSize) {
    // Rounds up past the request: 1500 gives 2048, and 2048 gives 3072. The old text is dropped,
    // not copied, and a pointer from an earlier Work call is invalid once the buffer has grown.
    int size = (needed / 1024) * 1024 + 1024;
    std::free(s->m_pWork);
    s->m_pWork = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    s->m_pWork[0] = 0;
    s->m_nWorkSize = size;
  }
  return s->m_pWork;
}

// ---------------------------------------------------------------- key paths

const char* CXMLNode::Path2NodeName(const char* path, char* component) {
  // For "List\Item[2]" the component is "List" and the result points at "Item[2]" inside the
  // caller's path, so the path must stay alive while the rest is used.
  const char* slash = std::strchr(path, '\\');
  size_t n = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
  if (n > static_cast<size_t>(kMaxComponent)) {
    component[0] = 0;
  } else {
    std::memcpy(component, path, n);
    component[n] = 0;
  }
  return slash ? slash + 1 : nullptr;
}

int CXMLNode::FindID(char* component, int* index) {
  char* open = std::strchr(component, '[');
  if (!open) return 0;
  // Searched only after the "[", so a "]" in front of it does not count. Text behind the closing
  // bracket is cut off too: "Item[2]x" becomes "Item" with index 2.
  char* close = std::strchr(open + 1, ']');
  if (!close) return 0;
  *open = 0;
  if (index) *index = xmlscan::Atoi(open + 1);
  return 1;
}

CXMLNode* CXMLNode::FindBratNode(const char* name, int* index, int* lastIndex) {
  if (lastIndex) *lastIndex = 0;
  if (!name || !index) return nullptr;
  bool filtered = m_pShared && m_pShared->m_nFilter == 1;
  int count = 0;
  for (CXMLNode* n = this; n; n = n->m_pNext) {
    if (!n->m_pName || std::strcmp(n->m_pName, name) != 0) continue;
    // Records the last match even when the index is not reached: with three Items and index 5 the
    // result is null and *lastIndex is 2.
    if (lastIndex) *lastIndex = count;
    if (filtered) {
      // An element the sender marked as not sent hides itself and every
      // later sibling of its name. A sent one (send >= 1, or no value) is an
      // ordinary sibling: ending the walk there would answer index k with an
      // earlier sibling, which the filter's own rule for sent elements rules out.
      CAttribItem* send = n->FindAttrib("send");
      // With send="0" on the second of three Items, index 0 is still found, since the walk returns
      // before it gets there, while indexes 1 and 2 give null.
      if (send && send->m_pValue && xmlscan::Atoi(send->m_pValue) <= 0) return nullptr;
    }
    if (count == *index) return n;
    ++count;
  }
  return nullptr;
}

CXMLNode* CXMLNode::GetNode(const char* path) { return WalkPath(this, path, false); }

CXMLNode* CXMLNode::SetNode(const char* path) { return WalkPath(this, path, true); }

CXMLNode* CXMLNode::AddNode(const char* name) {
  // Added nodes live on the heap even in a parsed tree, so they do not keep the arena alive by
  // themselves.
  CXMLNode* node = NewNode(m_pShared, name, false);
  CXMLNode** link = &m_pChild;
  while (*link) link = &(*link)->m_pNext;
  *link = node;
  return node;
}

int CXMLNode::FindFatherNode(CXMLNode* node, CXMLNode** parent) {
  if (!node) return 0;
  CXMLNode* start = this;
  if (node == this) {
    // A node's parent cannot lie below the node itself, so the search has to begin at the root,
    // which has no parent of its own.
    start = m_pShared ? m_pShared->m_pRoot : nullptr;
    if (!start || start == node) return 0;
  }
  std::vector<CXMLNode*> pending{start};
  while (!pending.empty()) {
    CXMLNode* p = pending.back();
    pending.pop_back();
    for (CXMLNode* c = p->m_pChild; c; c = c->m_pNext) {
      if (c == node) {
        if (parent) *parent = p;
        return 1;
      }
      if (c->m_pChild) pending.push_back(c);
    }
  }
  return 0;
}

int CXMLNode::DelNode(const char* path) {
  CXMLNode* parent = nullptr;
  if (!path) {
    CXMLNode* root = m_pShared ? m_pShared->m_pRoot : nullptr;
    if (!root || root == this || !root->FindFatherNode(this, &parent)) return 0;
    Unlink(parent, this);
    // Saved because this object is deleted on the next line; no member may be touched after that,
    // and a caller that used a null path must drop its pointer.
    tXMLTreeShared* shared = m_pShared;
    DeleteNode(this);
    ReleaseArenaIfUnused(shared);
    return 1;
  }
  CXMLNode* node = GetNode(path);
  if (node == this) return DelNode(nullptr);  // the node's own name: the node itself goes
  if (!node || !FindFatherNode(node, &parent)) return 0;
  Unlink(parent, node);
  DeleteNode(node);
  ReleaseArenaIfUnused(m_pShared);
  return 1;
}

int CXMLNode::GetNodeCount(const char* name) {
  if (!name) return 0;
  const char* open = std::strchr(name, '[');
  size_t n = open ? static_cast<size_t>(open - name) : std::strlen(name);
  int count = 0;
  // Compares only the first n characters, so "Map" counts MapList as well, unlike CountNamed. For
  // "Item[2]" just "Item" is compared.
  for (CXMLNode* c = m_pChild; c; c = c->m_pNext)
    if (c->m_pName && std::strncmp(c->m_pName, name, n) == 0) ++count;
  return count;
}

int CXMLNode::CheckOrderAccordingID(char* component) {
  if (!component) return 1;
  int index = 0;
  if (!FindID(component, &index) || index <= 0) return 1;
  // FindID has already cut the text to the bare name. With one Item present, Item[3] adds two, for
  // i = 1 and 2, which gives indexes 0 to 2; index 3 itself is not made.
  for (int i = 1; i < index; ++i) {
    int k = i, last = 0;
    if (!m_pChild || !m_pChild->FindBratNode(component, &k, &last)) AddNode(component);
  }
  return 1;
}

int CXMLNode::CheckNodeNameAccordingToOrder(char*) { return 1; }

int CXMLNode::TrimValue(char* text, int length) {
  if (!text || length <= 0) return 0;
  int b = 0, e = length;
  while (b < e && xmlscan::IsWhite(text[b])) ++b;
  while (e > b && xmlscan::IsWhite(text[e - 1])) --e;
  int n = e - b;
  // The ranges may overlap, hence memmove. "  ab " with length 5 has b = 2 and e = 4 and becomes
  // "ab"; text of white space alone ends with n = 0.
  if (b > 0) std::memmove(text, text + b, static_cast<size_t>(n));
  // Without white space to remove, the terminator would fall on text[length], outside the range
  // the caller gave, so it is not written.
  if (n < length) text[n] = 0;
  return n;
}

// ---------------------------------------------------------------- values

int CXMLNode::GetKey(const char* path, char** value) {
  if (!value) return 0;
  CXMLNode* node = GetNode(path);
  if (!node) return 0;
  // A read can therefore change the node: a missing value becomes an empty one, so that callers
  // get a text and not null. The typed overloads go through here too.
  if (!node->m_pValue) Set(node->m_pValue, "");
  *value = node->m_pValue;
  return 1;
}

int CXMLNode::GetKey(const char* path, int* value) {
  char* text = nullptr;
  if (!value || !GetKey(path, &text)) return 0;
  // The result is 1 even then, so the caller should set a default before the call. The long long
  // overload differs and stores 0.
  xmlscan::ParseInt(text, value);  // no number: the output stays as it was
  return 1;
}

int CXMLNode::GetKey(const char* path, long long* value) {
  char* text = nullptr;
  if (!value || !GetKey(path, &text)) return 0;
  long long v = 0;
  *value = xmlscan::ParseInt64(text, &v) ? v : 0;
  return 1;
}

int CXMLNode::GetKey(const char* path, double* value) {
  char* text = nullptr;
  if (!value || !GetKey(path, &text)) return 0;
  *value = xmlscan::Strtod(text);
  return 1;
}

int CXMLNode::GetKey(const char* path, float* value) {
  char* text = nullptr;
  if (!value || !GetKey(path, &text)) return 0;
  *value = static_cast<float>(xmlscan::Strtod(text));
  return 1;
}

namespace {

// Reads one hexadecimal field as "%0Nx" does (leading white space, then one
// to width digits). False when there is no digit.
bool HexField(const char*& p, int width, unsigned* out) {
  while (xmlscan::IsCSpace(*p)) ++p;
  unsigned v = 0;
  int digits = 0;
  // The width limit separates fields that have no hyphen between them: with width 2, "89ab" reads
  // as 0x89 and the next call reads 0xab.
  for (; digits < width; ++digits, ++p) {
    char c = *p;
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = (v << 4) | static_cast<unsigned>(d);
  }
  if (digits == 0) return false;
  *out = v;
  return true;
}

}  // namespace

int CXMLNode::GetKey(const char* path, _GUID* value) {
  char* text = nullptr;
  if (!value || !GetKey(path, &text)) return 0;
  // Fields in order; a '-' stands before fields 1, 2, 3 and 5. The parse
  // stops at the first field that does not read; earlier fields are stored.
  static const int kWidth[11] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
  const char* p = text;
  // Fields 0 to 2 fill Data1 to Data3, and fields 3 to 10 fill Data4[0] to Data4[7]. A text that
  // breaks off still returns 1 with the remaining fields unchanged.
  for (int f = 0; f < 11; ++f) {
    if (f == 1 || f == 2 || f == 3 || f == 5) {
      if (*p != '-') break;
      ++p;
    }
    unsigned v = 0;
    if (!HexField(p, kWidth[f], &v)) break;
    if (f == 0)
      value->Data1 = v;
    else if (f == 1)
      value->Data2 = static_cast<WORD>(v);
    else if (f == 2)
      value->Data3 = static_cast<WORD>(v);
    else
      value->Data4[f - 3] = static_cast<BYTE>(v);
  }
  return 1;
}

int CXMLNode::GetKey(const char* path, unsigned char** bytes, int* length) {
  if (!bytes) return 0;
  *bytes = nullptr;
  if (length) *length = 0;
  CXMLNode* node = GetNode(path);
  if (!node) return 0;
  if (!node->m_pValue) return 1;
  BinStr codec;
  // The same setup as in the byte overload of SetKey; the two must change together, or stored
  // blocks no longer read back.
  codec.MakeKey(0);
  char* block = nullptr;
  int n = 0;
  if (!codec.Str2Bin(node->m_pValue, &block, &n, 0)) return 0;
  *bytes = reinterpret_cast<unsigned char*>(block);
  if (length) *length = n;
  return 1;
}

int CXMLNode::SetKey(const char* path, const char* text) {
  // The path is created even when text is null; a new node then stays without a value.
  CXMLNode* node = SetNode(path);
  if (!node) return 0;
  return node->Set(node->m_pValue, text);
}

int CXMLNode::SetKey(const char* path, int value) {
  // 32 bytes are enough for the sign, the digits and the terminator. to_chars writes no
  // terminator, so the zero goes where its end pointer stands.
  char* w = Work(32);
  *std::to_chars(w, w + 31, value).ptr = 0;
  return SetKey(path, w);
}

int CXMLNode::SetKey(const char* path, long long value) {
  char* w = Work(32);
  *std::to_chars(w, w + 31, value).ptr = 0;
  return SetKey(path, w);
}

int CXMLNode::SetKey(const char* path, float value) {
  // "%f" of the value promoted to double, with a point whatever the locale.
  char* w = Work(512);
  *std::to_chars(w, w + 511, static_cast<double>(value), std::chars_format::fixed, 6).ptr = 0;
  // The value is fixed to six decimals: 0.1f is stored as "0.100000", and 1e-7f as "0.000000", so
  // small floats do not survive a round trip.
  return SetKey(path, w);
}

int CXMLNode::SetKey(const char* path, double value) {
  // "%.20G": the general form with 20 significant digits, upper case.
  char* w = Work(64);
  // 20 digits are more than the 17 a double needs to read back unchanged, so 0.1 is stored as
  // "0.10000000000000000555", while 0.5 stays "0.5". The loop below turns the exponent's e into E.
  char* end = std::to_chars(w, w + 63, value, std::chars_format::general, 20).ptr;
  *end = 0;
  for (char* p = w; p < end; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return SetKey(path, w);
}

char* HeaderGuidToString(const _GUID& g, char* text) {
  // 32 hexadecimal digits, 4 hyphens and the terminator make 37. The hyphens stand where the
  // identifier overload of GetKey expects them.
  std::snprintf(text, 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(g.Data1),
                static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

int CXMLNode::SetKey(const char* path, const _GUID& value) {
  char* w = Work(64);
  HeaderGuidToString(value, w);
  return SetKey(path, w);
}

int CXMLNode::SetKey(const char* path, const unsigned char* bytes, int length) {
  BinStr codec;
  codec.MakeKey(0);
  char* text = nullptr;
  // Encoding comes before SetKey, so a failure leaves the tree as it was and creates no node.
  if (!codec.Bin2Str(reinterpret_cast<const char*>(bytes), length, &text) || !text) return 0;
  int result = SetKey(path, text);
  // SetKey has stored its own copy, so the encoder's text is released whether or not the path was
  // valid.
  BinStr::Release(text);
  return result;
}

// ---------------------------------------------------------------- attributes

CAttribItem* CXMLNode::FindAttrib(const char* name) {
  for (CAttribItem* a = m_pAttrib; a; a = a->m_pNext)
    if (std::strcmp(a->m_pName, name) == 0) return a;
  return nullptr;
}

CAttribItem* CXMLNode::AddAttrib(const char* name, int nameLength, bool inArena, CAttribItem* last) {
  // Without an arena the item and its name go to the heap even when inArena is set, and m_bInArena
  // records which way was taken, so that FreeAttribs can free it correctly.
  tXMLArena* arena = inArena ? m_pShared->m_pArena : nullptr;
  CAttribItem* a = arena ? new (xmlstore::ArenaAlloc(arena, sizeof(CAttribItem))) CAttribItem : new CAttribItem;
  a->m_bInArena = arena != nullptr;
  a->m_pName = xmlstore::NewText(name, static_cast<size_t>(nameLength), arena);
  // Given the true last item, the loop below stops at once; otherwise it walks the list from the
  // head to append in order.
  CAttribItem** link = last ? &last->m_pNext : &m_pAttrib;
  while (*link) link = &(*link)->m_pNext;
  *link = a;
  return a;
}

CAttribItem* CXMLNode::GetAttrib(const char* path, const char* name, char** value) {
  if (!name || !value) return nullptr;
  CXMLNode* node = GetNode(path);
  if (!node) return nullptr;
  CAttribItem* a = node->FindAttrib(name);
  // Stays untouched when the attribute is missing, and may become null for an attribute without a
  // value, so check the returned item first and then the text.
  if (a) *value = a->m_pValue;
  return a;
}

CAttribItem* CXMLNode::SetAttrib(const char* path, const char* name, const char* value) {
  if (!name) return nullptr;
  // GetNode, not SetNode: a missing element gives null and is not created, unlike in SetKey.
  CXMLNode* node = GetNode(path);
  if (!node) return nullptr;
  CAttribItem* a = node->FindAttrib(name);
  if (!a) a = node->AddAttrib(name, static_cast<int>(std::strlen(name)), false);
  Set(a->m_pValue, value);
  return a;
}

int CXMLNode::DelAttrib(const char* path, const char* name) {
  CXMLNode* node = GetNode(path);
  if (!node) return 0;
  if (!name) return 1;
  for (CAttribItem** link = &node->m_pAttrib; *link; link = &(*link)->m_pNext) {
    if (std::strcmp((*link)->m_pName, name) == 0) {
      CAttribItem* a = *link;
      *link = a->m_pNext;
      // FreeAttribs follows m_pNext, so without this cut it would free every attribute behind the
      // removed one as well.
      a->m_pNext = nullptr;
      FreeAttribs(a);
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- locale

void CXMLNode::SetBaseLocale() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied before the next setlocale call, which may overwrite the string that current
  // points at. LC_NUMERIC belongs to the whole process, so the change reaches other threads too.
  std::snprintf(m_pShared->m_szLocale, sizeof(m_pShared->m_szLocale), "%s", current ? current : "C");
  std::setlocale(LC_NUMERIC, "C");
}

void CXMLNode::RestoreLocale() {
  // An empty name means SetBaseLocale has not stored one, and the locale is then left alone.
  if (m_pShared->m_szLocale[0]) std::setlocale(LC_NUMERIC, m_pShared->m_szLocale);
}
