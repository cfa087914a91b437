#include "wximpl/xml/XMLStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct tXMLArena {
  struct Block {
    Block* next;
    size_t size;
  };
  Block* blocks = nullptr;
  char* cur = nullptr;
  size_t left = 0;
  size_t firstSize = 0;  // size of the first block, from the text's length
};

namespace xmlstore {

namespace {

using Block = tXMLArena::Block;

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
// Blocks after the first have this size: small enough for the heap proper
// (not a mapping of its own), and kept in a small per-thread cache, so that
// parsing text after text neither maps nor faults in fresh pages each time.
constexpr size_t kBlock = size_t(32) << 10;
constexpr int kCachedBlocks = 8;
constexpr char kHeapTag = 0;
constexpr char kArenaTag = 1;

// The cache is plain data, so that it stays usable while the thread ends;
// the closer empties it when the thread ends and marks it closed, after which
// blocks go straight back to the heap (a tree destroyed by a static
// destructor, for example).
struct BlockCache {
  Block* head;
  int count;
  bool closed;
};

thread_local BlockCache tCache;

struct BlockCacheCloser {
  void Touch() {}
  ~BlockCacheCloser() {
    while (tCache.head) {
      Block* next = tCache.head->next;
      std::free(tCache.head);
      tCache.head = next;
    }
    tCache.count = 0;
    tCache.closed = true;
  }
};

thread_local BlockCacheCloser tCloser;

Block* GetBlock(size_t size) {
  // The closer is made when a thread first takes a block, while this code
  // is surely loaded: made first by PutBlock inside a static destructor of
  // a plug-in being unloaded, it would leave the thread's exit a destructor
  // in code no longer there.
  tCloser.Touch();
  if (size == kBlock && tCache.head) {
    Block* b = tCache.head;
    tCache.head = b->next;
    --tCache.count;
    return b;
  }
  Block* b = static_cast<Block*>(std::malloc(size));
  if (!b) throw std::bad_alloc();
  b->size = size;
  return b;
}

void PutBlock(Block* b) {
  if (b->size == kBlock && !tCache.closed && tCache.count < kCachedBlocks) {
    tCloser.Touch();  // makes sure the closer runs when this thread ends
    b->next = tCache.head;
    tCache.head = b;
    ++tCache.count;
    return;
  }
  std::free(b);
}

void* Take(tXMLArena* a, size_t size, size_t align) {
  // align is a power of two.
  size_t pad = a->cur ? static_cast<size_t>(-reinterpret_cast<uintptr_t>(a->cur)) & (align - 1) : 0;
  if (!a->cur || pad + size > a->left) {
    size_t bytes = a->blocks ? kBlock : a->firstSize;
    if (bytes < size + kHeader + kAlign) bytes = size + kHeader + kAlign;  // one large piece
    Block* b = GetBlock(bytes);
    b->next = a->blocks;
    a->blocks = b;
    a->cur = reinterpret_cast<char*>(b) + kHeader;
    a->left = bytes - kHeader;
    pad = 0;
  }
  char* p = a->cur + pad;
  a->cur = p + size;
  a->left -= pad + size;
  return p;
}

}  // namespace

tXMLArena* NewArena(size_t textLength) {
  tXMLArena* a = new tXMLArena;
  // Parsed trees take about three times their text; small texts get a small
  // first block, so that many small trees kept at once stay small.
  size_t first = textLength * 3 + 256;
  a->firstSize = first < 512 ? 512 : first > kBlock ? kBlock : first;
  return a;
}

void DeleteArena(tXMLArena* arena) {
  if (!arena) return;
  for (Block* b = arena->blocks; b;) {
    Block* next = b->next;
    PutBlock(b);
    b = next;
  }
  delete arena;
}

void* ArenaAlloc(tXMLArena* arena, size_t size) { return Take(arena, size, kAlign); }

char* NewText(const char* text, size_t length, tXMLArena* arena) {
  char* block;
  if (arena) {
    block = static_cast<char*>(Take(arena, length + 2, 1));
    block[0] = kArenaTag;
  } else {
    block = static_cast<char*>(std::malloc(length + 2));
    if (!block) throw std::bad_alloc();
    block[0] = kHeapTag;
  }
  if (length) std::memcpy(block + 1, text, length);
  block[length + 1] = 0;
  return block + 1;
}

void FreeText(char* text) {
  if (text && text[-1] == kHeapTag) std::free(text - 1);
}

void SetText(char*& field, const char* text, size_t length, tXMLArena* arena) {
  if (field && length < std::strlen(field)) {
    std::memmove(field, text, length);  // text may lie inside field
    field[length] = 0;
    return;
  }
  char* copy = NewText(text, length, arena);  // copy before the old one goes
  FreeText(field);
  field = copy;
}

}  // namespace xmlstore
