// CMap: the hash map of the application layer, with chained buckets and the
// MFC map conventions. The bucket count is 17 unless InitHashTable sets
// another; the map never rehashes. Iteration visits the buckets from 0
// upwards and each chain from its newest entry to its oldest. The bucket
// table is made on the first insertion and freed when the map empties; its
// bucket count stays for the next one.
//
// The bucket of a key is HashKey(key) modulo the bucket count. HashKey of an
// integer or enum is the key taken as an unsigned 32-bit number divided by 16;
// pointers hash (and compare) by address. Other key types provide an overload
// `UINT HashKey(const KEY&)` found by argument-dependent lookup (CString does).
// Every violated precondition is the fatal assertion.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "wximpl/base/Assert.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/containers/Position.h"

template <class KEY>
inline UINT HashKey(const KEY& key) {
  if constexpr (std::is_integral_v<KEY> || std::is_enum_v<KEY>) {
    return static_cast<UINT>(key) >> 4;
  } else if constexpr (std::is_pointer_v<KEY>) {
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  } else {
    static_assert(sizeof(KEY) == 0, "CMap: declare UINT HashKey(const KEY&) for this key type");
    return 0;
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  explicit CMap(int blockSize = 10) : m_nBlockSize(blockSize) { OV_ASSERT(blockSize > 0); }
  // A map owns its entries; it is not copied.
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() {
    RemoveAll();
    OV_ASSERT(m_nCount == 0);
  }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }
  // BEFORE_START_POSITION when the map has entries, else null.
  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }

  void InitHashTable(UINT hashSize, BOOL allocateNow = TRUE) {
    OV_ASSERT(m_nCount == 0);
    OV_ASSERT(hashSize > 0);
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    if (allocateNow) m_pHashTable = new Assoc*[hashSize]();
    m_nHashTableSize = hashSize;
  }

  VALUE& operator[](ARG_KEY key) {
    UINT bucket = BucketOf(key);
    if (Assoc* assoc = Find(key, bucket)) return assoc->value;
    if (m_pHashTable == nullptr) InitHashTable(m_nHashTableSize, TRUE);
    OV_ASSERT(m_nCount < 0x7FFFFFFF);
    Assoc* assoc = NewAssoc(key);
    assoc->nHashValue = bucket;
    assoc->pNext = m_pHashTable[bucket];
    m_pHashTable[bucket] = assoc;
    ++m_nCount;
    return assoc->value;
  }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    Assoc* assoc = Find(key, BucketOf(key));
    if (assoc == nullptr) return FALSE;
    rValue = assoc->value;
    return TRUE;
  }

  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key) {
    if (m_pHashTable == nullptr) return FALSE;
    Assoc** link = &m_pHashTable[BucketOf(key)];
    for (Assoc* assoc = *link; assoc; link = &assoc->pNext, assoc = assoc->pNext) {
      if (assoc->key == key) {
        *link = assoc->pNext;
        FreeAssoc(assoc);
        if (--m_nCount == 0) RemoveAll();
        return TRUE;
      }
    }
    return FALSE;
  }

  // Returns the entry at position and moves position to the next entry, or
  // to null after the last.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    OV_ASSERT(m_pHashTable != nullptr);
    OV_ASSERT(rNextPosition != nullptr);
    Assoc* assoc = reinterpret_cast<Assoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
      assoc = nullptr;
      for (UINT bucket = 0; bucket < m_nHashTableSize && assoc == nullptr; ++bucket) {
        assoc = m_pHashTable[bucket];
      }
      OV_ASSERT(assoc != nullptr);
    }
    Assoc* next = assoc->pNext;
    for (UINT bucket = assoc->nHashValue + 1; next == nullptr && bucket < m_nHashTableSize; ++bucket) {
      next = m_pHashTable[bucket];
    }
    rNextPosition = reinterpret_cast<POSITION>(next);
    rKey = assoc->key;
    rValue = assoc->value;
  }

  // Frees every entry and the bucket table; the bucket count remains.
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT bucket = 0; bucket < m_nHashTableSize; ++bucket) {
        Assoc* assoc = m_pHashTable[bucket];
        while (assoc) {
          Assoc* next = assoc->pNext;
          FreeAssoc(assoc);
          assoc = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
  }

 private:
  struct Assoc {
    explicit Assoc(ARG_KEY k) : key(k), value() {}
    Assoc* pNext = nullptr;
    UINT nHashValue = 0;  // the bucket index
    KEY key;
    VALUE value;
  };

  static UINT Hash(ARG_KEY key) {
    if constexpr (std::is_same_v<std::remove_cvref_t<ARG_KEY>, KEY>) {
      return HashKey(key);
    } else {
      // An argument of another type (a text for a string key) hashes as the
      // key it stands for.
      return HashKey(static_cast<const KEY&>(KEY(key)));
    }
  }
  UINT BucketOf(ARG_KEY key) const { return Hash(key) % m_nHashTableSize; }

  Assoc* Find(ARG_KEY key, UINT bucket) const {
    if (m_pHashTable == nullptr) return nullptr;
    for (Assoc* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext) {
      if (assoc->key == key) return assoc;
    }
    return nullptr;
  }

  // Entries start zero-filled; the value is value-initialised on top.
  static Assoc* NewAssoc(ARG_KEY key) {
    void* memory = ::operator new(sizeof(Assoc), std::align_val_t(alignof(Assoc)));
    std::memset(memory, 0, sizeof(Assoc));
    return ::new (memory) Assoc(key);
  }
  static void FreeAssoc(Assoc* assoc) {
    assoc->~Assoc();
    ::operator delete(static_cast<void*>(assoc), std::align_val_t(alignof(Assoc)));
  }

  Assoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  int m_nCount = 0;
  int m_nBlockSize;
};
