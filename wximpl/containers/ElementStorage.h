// Raw storage helpers shared by the container templates: elements are created
// on zero-filled memory and value-initialised, so plain records start with
// every field 0 while classes run their own constructors; they are moved as
// C++ objects (a plain byte copy only for trivially copyable types): a byte
// copy of an object that owns memory, such as a CString, would leave the
// moved object pointing into itself at its old place.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace ovcontainers {

// Storage comes from malloc, so that a block of trivially copyable elements
// can grow in place with realloc; over-aligned types use aligned new.
template <class T>
constexpr bool kMallocAligned = alignof(T) <= alignof(std::max_align_t);

template <class T>
T* AllocateRaw(size_t count) {
  if (count == 0) return nullptr;
  if constexpr (kMallocAligned<T>) {
    void* p = std::malloc(count * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  } else {
    return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
  }
}

template <class T>
void FreeRaw(T* p) {
  if (p == nullptr) return;
  if constexpr (kMallocAligned<T>) {
    std::free(static_cast<void*>(p));
  } else {
    ::operator delete(static_cast<void*>(p), std::align_val_t(alignof(T)));
  }
}

// Constructs count zeroed, value-initialised elements at p.
template <class T>
void ZeroConstruct(T* p, size_t count) {
  if (count == 0) return;
  std::memset(static_cast<void*>(p), 0, count * sizeof(T));
  if constexpr (!std::is_trivially_default_constructible_v<T>) {
    for (size_t i = 0; i < count; ++i) ::new (static_cast<void*>(p + i)) T();
  }
}

template <class T>
void Destroy(T* p, size_t count) {
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (size_t i = 0; i < count; ++i) p[i].~T();
  }
}

// Moves count live elements from src into raw storage at dst and ends the
// lives of the sources.
template <class T>
void RelocateInto(T* dst, T* src, size_t count) {
  if (count == 0) return;
  if constexpr (std::is_trivially_copyable_v<T>) {
    std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), count * sizeof(T));
  } else {
    std::uninitialized_move(src, src + count, dst);
    Destroy(src, count);
  }
}

// Moves the count live elements of the block p (allocated with AllocateRaw)
// into a new block of newCount elements and frees p; returns the new block.
template <class T>
T* Reallocate(T* p, size_t count, size_t newCount) {
  if constexpr (kMallocAligned<T> && std::is_trivially_copyable_v<T>) {
    if (p != nullptr && newCount != 0) {
      void* q = std::realloc(static_cast<void*>(p), newCount * sizeof(T));
      if (q == nullptr) throw std::bad_alloc();
      return static_cast<T*>(q);
    }
  }
  T* q = AllocateRaw<T>(newCount);
  RelocateInto(q, p, count);
  FreeRaw(p);
  return q;
}

}  // namespace ovcontainers
