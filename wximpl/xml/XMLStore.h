// Storage of a key tree's nodes and texts. Nodes, attributes and texts that
// the parser creates come from the tree's arena, a list of blocks freed with
// the tree, so parsing a text costs a few allocations instead of several per
// element; everything else comes from the heap.
//
// Every owned text (names and values of nodes and attributes) carries one tag
// byte before its first character, so that any node's text can be replaced or
// freed without knowing where it came from: 0 for a heap block of its own, 1
// for arena storage (freed with the tree).
#pragma once

#include <cstddef>

struct tXMLArena;

namespace xmlstore {

// textLength: the length of the text to be parsed (sizes the first block).
tXMLArena* NewArena(size_t textLength);
void DeleteArena(tXMLArena* arena);  // frees every block (null is ignored)
// size bytes aligned for any object, from the arena.
void* ArenaAlloc(tXMLArena* arena, size_t size);

// A copy of text[0, length) with a terminating zero: from the arena when one
// is given, else from the heap.
char* NewText(const char* text, size_t length, tXMLArena* arena = nullptr);
// Frees a text made by NewText (null is ignored; arena texts stay until the
// arena goes).
void FreeText(char* text);
// Stores a copy of text[0, length) in field: in place when it is strictly
// shorter than the old text, else in new storage (from the arena when one is
// given) with the old text freed.
void SetText(char*& field, const char* text, size_t length, tXMLArena* arena = nullptr);

}  // namespace xmlstore
