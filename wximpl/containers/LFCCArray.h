// CMyArray: the growable array of the application layer, with the MFC array
// conventions (int indices, SetSize with a growth step, InsertAt/RemoveAt).
//
// Growth: a new array gets exactly the size asked for; later growth adds the
// step given to SetSize or, when none was given, size / 8 clamped to 4..1024
// elements. Elements are created zero-filled and value-initialised, and moved
// as C++ objects when the storage moves. Every violated precondition is the
// fatal assertion.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "wximpl/base/Assert.h"
#include "wximpl/containers/ElementStorage.h"

// Elements below m_nSize are live objects; the slots from there up to m_nMaxSize are raw storage
// and must be constructed before use. m_pData is null exactly when the capacity is 0, which
// SetSize takes as the sign of a new array.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CMyArray {
 public:
  CMyArray() = default;
  // The growth step is not copied: a copy starts with step 0, and an assigned array keeps its own.
  CMyArray(const CMyArray& other) { Copy(other); }
  // The source is left as an empty array without storage, so its destructor frees nothing and it
  // can be filled again.
  CMyArray(CMyArray&& other) noexcept
      : m_pData(std::exchange(other.m_pData, nullptr)),
        m_nSize(std::exchange(other.m_nSize, 0)),
        m_nMaxSize(std::exchange(other.m_nMaxSize, 0)),
        m_nGrowBy(std::exchange(other.m_nGrowBy, 0)) {}
  CMyArray& operator=(const CMyArray& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  CMyArray& operator=(CMyArray&& other) noexcept {
    // Without this test Clear would destroy the very elements that are to be taken over.
    if (this != &other) {
      Clear();
      m_pData = std::exchange(other.m_pData, nullptr);
      m_nSize = std::exchange(other.m_nSize, 0);
      m_nMaxSize = std::exchange(other.m_nMaxSize, 0);
      m_nGrowBy = std::exchange(other.m_nGrowBy, 0);
    }
    return *this;
  }
  ~CMyArray() { Clear(); }

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  // Gives -1 for an empty array, so a loop up to and including it runs zero times.
  int GetUpperBound() const { return m_nSize - 1; }
  bool IsEmpty() const { return m_nSize == 0; }
  // Number of elements allocated.
  int GetCapacity() const { return m_nMaxSize; }

  void SetSize(int newSize, int growBy = -1);
  // Frees the storage as well as the elements; the growth step stays.
  void RemoveAll() { SetSize(0, -1); }
  void FreeExtra();

  // Returns a copy, unlike ElementAt and the index operator, whose references go stale when the
  // storage moves.
  TYPE GetAt(int index) const {
    OV_ASSERT(index >= 0 && index < m_nSize);
    return m_pData[index];
  }
  void SetAt(int index, ARG_TYPE newElement) {
    OV_ASSERT(index >= 0 && index < m_nSize);
    m_pData[index] = newElement;
  }
  TYPE& ElementAt(int index) {
    OV_ASSERT(index >= 0 && index < m_nSize);
    return m_pData[index];
  }
  const TYPE& ElementAt(int index) const {
    OV_ASSERT(index >= 0 && index < m_nSize);
    return m_pData[index];
  }
  TYPE& operator[](int index) { return ElementAt(index); }
  const TYPE& operator[](int index) const { return ElementAt(index); }

  TYPE* GetData() { return m_pData; }
  const TYPE* GetData() const { return m_pData; }

  void SetAtGrow(int index, ARG_TYPE newElement);
  int Add(ARG_TYPE newElement) {
    int index = m_nSize;
    SetAtGrow(index, newElement);
    return index;
  }
  void InsertAt(int index, ARG_TYPE newElement, int count = 1);
  void RemoveAt(int index, int count = 1);
  void Copy(const CMyArray& other);

 private:
  // Capacities from 2^30 elements on are refused.
  static constexpr long long kMaxCapacity = 1LL << 30;

  // Destroys just the live elements, since the slots above m_nSize hold no objects. The growth
  // step is kept for later use.
  void Clear() {
    ovcontainers::Destroy(m_pData, static_cast<size_t>(m_nSize));
    ovcontainers::FreeRaw(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
  }

  TYPE* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;
};

// Handles four cases in turn: empty, first allocation, a size that fits the capacity, and growth
// into a larger block. A growBy of -1 keeps the current step.
template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::SetSize(int newSize, int growBy) {
  OV_ASSERT(newSize >= 0);
  if (growBy != -1) m_nGrowBy = growBy;

  if (newSize == 0) {
    Clear();
    return;
  }
  if (m_pData == nullptr) {
    OV_ASSERT(newSize < kMaxCapacity);
    m_pData = ovcontainers::AllocateRaw<TYPE>(static_cast<size_t>(newSize));
    ovcontainers::ZeroConstruct(m_pData, static_cast<size_t>(newSize));
    m_nSize = m_nMaxSize = newSize;
    return;
  }
  // The block stays where it is: growing constructs the added elements, shrinking destroys the
  // surplus and keeps the capacity.
  if (newSize <= m_nMaxSize) {
    if (newSize > m_nSize) {
      ovcontainers::ZeroConstruct(m_pData + m_nSize, static_cast<size_t>(newSize - m_nSize));
    } else if (newSize < m_nSize) {
      ovcontainers::Destroy(m_pData + newSize, static_cast<size_t>(m_nSize - newSize));
    }
    m_nSize = newSize;
    return;
  }

  // Without a step, a full array of 100 elements takes 100 / 8 = 12, so SetSize(101) allocates
  // 112. A larger request wins: SetSize(500) allocates exactly 500. The sum is formed in long long
  // so that it cannot overflow int before the check.
  long long step = m_nGrowBy;
  if (step == 0) step = std::clamp(m_nSize / 8, 4, 1024);
  long long newMax = std::max<long long>(newSize, static_cast<long long>(m_nMaxSize) + step);
  OV_ASSERT(newMax < kMaxCapacity);
  m_pData = ovcontainers::Reallocate(m_pData, static_cast<size_t>(m_nSize), static_cast<size_t>(newMax));
  // Only the elements up to newSize are constructed; the spare slots behind them stay raw until a
  // later call reaches them.
  ovcontainers::ZeroConstruct(m_pData + m_nSize, static_cast<size_t>(newSize - m_nSize));
  m_nSize = newSize;
  m_nMaxSize = static_cast<int>(newMax);
}

template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::FreeExtra() {
  // When RemoveAt has taken the last element, size 0 and spare capacity meet here: reallocating to
  // 0 frees the block and leaves m_pData null.
  if (m_nSize == m_nMaxSize) return;
  m_pData = ovcontainers::Reallocate(m_pData, static_cast<size_t>(m_nSize), static_cast<size_t>(m_nSize));
  m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::SetAtGrow(int index, ARG_TYPE newElement) {
  OV_ASSERT(index >= 0);
  OV_ASSERT(index < kMaxCapacity);
  if (index < m_nSize) {
    m_pData[index] = newElement;
    return;
  }
  // The value may live in this array: take it before the storage moves.
  TYPE value(newElement);
  // An index past the end also creates the elements between: index 5 in an array of 3 gives size
  // 6, with elements 3 and 4 zero-filled.
  SetSize(index + 1, -1);
  m_pData[index] = std::move(value);
}

template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::InsertAt(int index, ARG_TYPE newElement, int count) {
  OV_ASSERT(index >= 0);
  OV_ASSERT(count > 0);
  // Added in long long, as two large int values could overflow before the comparison.
  OV_ASSERT(static_cast<long long>(index) + count < kMaxCapacity);
  TYPE value(newElement);  // may live in this array
  if (index >= m_nSize) {
    // Past the end nothing has to move; a gap is filled with fresh elements: index 5 and count 2
    // in an array of 3 give size 7.
    SetSize(index + count, -1);
  } else {
    int oldSize = m_nSize;
    SetSize(oldSize + count, -1);
    // Source and target overlap, so the move runs from the back. With 5 elements, index 1 and
    // count 2, elements 1 to 4 go to 3 to 6; from the front, element 1 would overwrite 3 before it
    // was moved. SetSize has already constructed the new slots, so these are assignments to live
    // objects.
    std::move_backward(m_pData + index, m_pData + oldSize, m_pData + oldSize + count);
  }
  for (int i = 0; i < count; ++i) m_pData[index + i] = value;
}

template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::RemoveAt(int index, int count) {
  OV_ASSERT(index >= 0);
  OV_ASSERT(count >= 0);
  OV_ASSERT(static_cast<long long>(index) + count <= m_nSize);
  if (count == 0) return;
  // The tail closes the gap from the front: with 6 elements, index 1 and count 2, elements 3 to 5
  // go to 1 to 3. The last two slots, now moved from, are destroyed and the size becomes 4. The
  // capacity stays, even when no element is left.
  std::move(m_pData + index + count, m_pData + m_nSize, m_pData + index);
  ovcontainers::Destroy(m_pData + m_nSize - count, static_cast<size_t>(count));
  m_nSize -= count;
}

template <class TYPE, class ARG_TYPE>
void CMyArray<TYPE, ARG_TYPE>::Copy(const CMyArray& other) {
  OV_ASSERT(this != &other);
  // Gives this array the other's size first, so the loop assigns to live elements; an empty source
  // frees the storage here.
  SetSize(other.m_nSize, -1);
  for (int i = 0; i < m_nSize; ++i) m_pData[i] = other.m_pData[i];
}
