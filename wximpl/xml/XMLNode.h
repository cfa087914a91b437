// CXMLNode: one element of a key tree (CXMLTree), with a name, attributes, an
// optional value text and children. Values are addressed by key paths:
// backslash-separated element names relative to a node, where a component
// Name[n] picks the n-th element of that name (counted from 0), for example
// "Header\\Map0\\MaxBlockSize" or "List\\Item[2]". Typed accessors read and
// write numbers, identifiers and byte blocks as value text.
//
// Texts handed out by GetKey(path, char**) belong to the node. Byte blocks
// handed out by GetKey(path, unsigned char**, int*) belong to the caller, who
// frees them with CXMLTree::Release. A node's name and value are changed only
// through Set (or SetKey), never assigned: the tree frees them its own way.
// Nodes are made only by AddNode, SetNode and the parser, and deleted only by
// DelNode and the tree.
//
// Numbers are read and written in the "C" form (a point as decimal separator)
// whatever the process's locale, without ever switching it, so any number of
// trees can be parsed and read on different threads at once. One tree is used
// by one thread at a time: the typed setters and the parser share the tree's
// work buffer.
#pragma once

#include "wximpl/base/Win32Types.h"

class CXMLNode;
struct tXMLArena;

// One attribute of an element: name="value". Its texts are owned by the tree:
// change them only through CXMLNode::SetAttrib.
struct CAttribItem {
  char* m_pName = nullptr;   // owned, zero-terminated
  char* m_pValue = nullptr;  // owned, zero-terminated, or null
  CAttribItem* m_pNext = nullptr;
  bool m_bInArena = false;   // made by the parser in the tree's arena
};

// The record that all nodes of one tree share (owned by the tree).
struct tXMLTreeShared {
  char* m_pWork = nullptr;    // scratch text buffer of the typed setters and the parser
  int m_nWorkSize = 0;        // its size: 1024 at start, grown in steps of 1024
  int m_nTextLength = 0;      // length of the text being parsed; no search looks past it
  int m_nFilter = 0;          // exactly 1: the parser and lookups honour "send"
  CXMLNode* m_pRoot = nullptr;  // the tree's root (used to find a node's parent)
  char m_szLocale[256] = {};  // numeric locale saved by SetBaseLocale
  tXMLArena* m_pArena = nullptr;  // storage of parsed nodes and texts, freed with the tree
  // The nodes that live in the arena or hold texts from it: at 0 the arena
  // serves nothing and is freed (ClearTree, DelNode), so that a tree read
  // again and again does not grow.
  long long m_nArenaHolders = 0;
};

// The parse state of one element.
enum tReadStatus {
  XML_NAME_NOT_READ = 1,
  XML_NAME_READ = 2,
  XML_VALUE_READ = 6,
  XML_READING_CHILD = 7,
  XML_CHILD_READ = 8,
  XML_COMPLETE = 9,  // self-closed element, comment or declaration
};

class CXMLNode {
 public:
  // The deepest nesting the parser accepts; deeper text is malformed.
  static constexpr int kMaxDepth = 512;
  // The longest name of an element that has an end tag.
  static constexpr int kMaxNameLength = 1021;
  // The longest key-path component.
  static constexpr int kMaxComponent = 255;

  CXMLNode(const CXMLNode&) = delete;
  CXMLNode& operator=(const CXMLNode&) = delete;

  // --- Nodes (a null path means this node) ---
  // The node at path; a path equal to this node's whole name is this node.
  // Null when a component is missing, empty or longer than kMaxComponent.
  CXMLNode* GetNode(const char* path);
  // The node at path, created with every missing element on the way; for
  // Name[n], elements called Name are appended until index n exists. Null
  // only for an invalid component (empty, too long, negative index).
  CXMLNode* SetNode(const char* path);
  // Appends a new child (name copied, may be null) after the last child.
  CXMLNode* AddNode(const char* name);
  // Unlinks the node at path from its parent and destroys it: 1, or 0 when
  // missing. A null path deletes this node itself (its parent is searched
  // from the tree's root); 0 for the root or a node without parent.
  int DelNode(const char* path);
  // Frees children, value, attributes and name; does not unlink the node.
  void Destroy();

  // --- Values (1 when the node exists and the output is not null) ---
  // The node's own value (a node without value is given an empty one).
  int GetKey(const char* path, char** value);
  int GetKey(const char* path, int* value);        // "%d"; untouched when no number
  int GetKey(const char* path, long long* value);  // decimal; 0 when no number
  int GetKey(const char* path, double* value);     // strtod in the "C" form
  int GetKey(const char* path, float* value);      // atof in the "C" form
  int GetKey(const char* path, _GUID* value);      // 8-4-4-4-12 hexadecimal, field by field
  // Sets *bytes to null and *length to 0, then decodes the BinStr value into a
  // new block (free with CXMLTree::Release). Missing node: 0. Node without
  // value: 1 and no block. Malformed text: 0.
  int GetKey(const char* path, unsigned char** bytes, int* length);

  // SetNode(path) then stores a copy of text (null leaves the value); 0 for
  // an invalid path.
  int SetKey(const char* path, const char* text);
  int SetKey(const char* path, int value);        // "%d"
  int SetKey(const char* path, long long value);  // decimal
  int SetKey(const char* path, float value);      // "%f" in the "C" form
  int SetKey(const char* path, double value);     // "%.20G" in the "C" form
  int SetKey(const char* path, const _GUID& value);
  // Stores bytes as BinStr text (plain alphabet); 0 when encoding fails.
  int SetKey(const char* path, const unsigned char* bytes, int length);

  // --- Attributes ---
  // The first attribute called name on the node at path, its value in *value.
  CAttribItem* GetAttrib(const char* path, const char* name, char** value);
  // On the existing node at path: replaces the value of the first attribute
  // called name (a null value leaves it) or appends a new one.
  CAttribItem* SetAttrib(const char* path, const char* name, const char* value);
  // Removes the first attribute called name: 1 when the node exists.
  int DelAttrib(const char* path, const char* name);

  // Stores a copy of text in a text field of a node (reusing the storage when
  // the new text is strictly shorter); a null text leaves the field. Always 1.
  int Set(char*& field, const char* text);

  // --- Text form ---
  // The buffer size that writing this node (and, with withSiblings, its
  // following siblings) takes: the written length plus one per node.
  int GetTextSize(int indented, int indent, int withSiblings);
  // Writes the node; returns the number of characters written (no terminator).
  int SaveToXMLAsText(char* out, int indented, int indent, int withSiblings);
  // Parses one element starting at text[pos] into this node and moves pos
  // past its end tag: 1, or 0 for malformed text. No search reads at or past
  // the shared text length (m_pShared->m_nTextLength), which the caller sets.
  int ReadFromXMLAsText(const char* text, int& pos);
  // The position of the end tag "</name" that closes an element whose
  // content begins at the given positions (openings "<name" count from
  // openFrom, closings from closeFrom), within the shared text length, or -1
  // when there is none. Openings pair up with closings, so nested elements
  // of the same name match; openings whose "/>" comes before the next "<" are
  // self-closed and skipped; longer names that begin with name match too
  // (Map pairs with MapList). A name that is empty or longer than
  // kMaxNameLength has no end tag.
  int GetNodeNameEnd(const char* text, int openFrom, int closeFrom, const char* name);
  // Finds or creates the child "Temp", sets the text length and parses one
  // element from the start of text into it (it takes the element's name).
  // The child, or null on failure.
  CXMLNode* AddNodeFromBuffer(const char* text, int length);

  // --- Entity references in values ---
  // Rewrites the values of this node, its children and its following
  // siblings with (Replace) or without (Return) entity references. Always 1.
  int ReplaceInvalidCharacters();
  int ReturnInvalidCharacters();
  // The estimated length of text with entity references: 6 more characters
  // for a double quote, 5 for an ampersand, 4 for an angle bracket.
  static int CheckForInvalidCharacters(const char* text);

  // Saves the current numeric locale's name in the shared record and sets the
  // numeric locale to "C"; RestoreLocale sets it back. The typed accessors do
  // not use them: their conversions never depend on the locale.
  void SetBaseLocale();
  void RestoreLocale();

  // --- Path helpers ---
  // Depth-first search below this node (from the tree's root when node is
  // this node) for node's parent: 1 and *parent when found.
  int FindFatherNode(CXMLNode* node, CXMLNode** parent);
  // The number of children whose names begin with name up to its "[".
  int GetNodeCount(const char* name);
  // Splits a component Name[n] in place (the "[" becomes a terminator) and
  // gives n: 1; 0 and no change without "[" or without "]" after it.
  static int FindID(char* component, int* index);
  // Copies path up to the first backslash into component (at least
  // kMaxComponent + 1 bytes) and returns the rest after the backslash, or
  // null for the last component. A component longer than kMaxComponent is
  // given as empty (invalid).
  static const char* Path2NodeName(const char* path, char* component);
  // Walks this node and its following siblings for the element called name
  // at *index among equal-named ones; *lastIndex gets the count of the last
  // equal-named sibling passed (0 when none). With the filter flag at 1, a
  // sibling up to the index whose "send" attribute is 0 or less ends the walk
  // with null.
  CXMLNode* FindBratNode(const char* name, int* index, int* lastIndex);
  // For Name[n] with n > 0 adds children called Name for the indexes 1 to
  // n - 1 that FindBratNode does not find below this node; for n = 0 cuts the
  // text at "[". Always 1.
  int CheckOrderAccordingID(char* component);
  int CheckNodeNameAccordingToOrder(char* component);  // always 1
  // Removes leading and trailing white space of text[0..length) in place and
  // returns the new length (terminated when it is shorter).
  static int TrimValue(char* text, int length);

  tXMLTreeShared* m_pShared;
  char* m_pName = nullptr;  // null for the nameless root
  CAttribItem* m_pAttrib = nullptr;
  CXMLNode* m_pNext = nullptr;
  CXMLNode* m_pChild = nullptr;
  char* m_pValue = nullptr;

 private:
  friend class CXMLTree;
  CXMLNode(tXMLTreeShared* shared, const char* name, bool inArena);
  ~CXMLNode();  // Destroy()
  // A new node of the tree: from the tree's arena (parser) or the heap.
  static CXMLNode* NewNode(tXMLTreeShared* shared, const char* name, bool inArena);
  static void DeleteNode(CXMLNode* node);
  CXMLNode* AddChild(CXMLNode*& last, bool inArena);
  int ReadElement(const char* text, int& pos, int depth);
  int ReadNodeName(const char* text, int& pos, int& tagEnd, int& gt, tReadStatus& state);
  int ReadAttrib(const char* text, int from, int tagEnd, int gt);
  CAttribItem* FindAttrib(const char* name);
  // last, when given, is the list's last item (the search for it is left
  // out, which keeps reading many attributes linear).
  CAttribItem* AddAttrib(const char* name, int nameLength, bool inArena, CAttribItem* last = nullptr);
  // Counts this node among the arena's holders when the parser is about to
  // write arena storage into it (a heap node: the root or an added one).
  void HoldArena();
  // Gives the attributes heap storage of their own (those the parser made
  // in the arena are copied), so that they outlive the arena.
  void MoveAttribsToHeap();
  // Frees the arena once no node lives in it or holds texts from it.
  static void ReleaseArenaIfUnused(tXMLTreeShared* shared);
  char* Work(int needed);
  template <class Sink>
  void Write(Sink& sink, int indented, int indent, int withSiblings);

  bool m_bInArena = false;
  bool m_bHoldsArena = false;  // a heap node counted in m_nArenaHolders
};

// The identifier text "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x"
// (lower case) into text, which holds at least 37 characters; returns text.
char* HeaderGuidToString(const _GUID& guid, char* text);
