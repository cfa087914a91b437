// CTemplateArray: the engine's simple growable array with a fixed growth step
// N. Capacity starts at N and grows in whole steps; Add keeps at least one
// free slot. Every slot starts zeroed (value-initialised) and elements are
// moved as C++ objects when the storage grows.
#pragma once

#include <algorithm>
#include <climits>
#include <utility>

#include "wximpl/base/Assert.h"

template <class T, int N>
class CTemplateArray {
  static_assert(N > 0, "the growth step must be positive");

 public:
  CTemplateArray() : m_pItems(new T[N]()), m_nCount(0), m_nCapacity(N) {}
  // The array owns its storage; it is not copied.
  CTemplateArray(const CTemplateArray&) = delete;
  CTemplateArray& operator=(const CTemplateArray&) = delete;
  ~CTemplateArray() { delete[] m_pItems; }

  int GetCount() const { return m_nCount; }
  int GetCapacity() const { return m_nCapacity; }
  T* GetData() { return m_pItems; }
  const T* GetData() const { return m_pItems; }

  T& operator[](int index) {
    OV_ASSERT(index >= 0 && index < m_nCount);
    return m_pItems[index];
  }
  const T& operator[](int index) const {
    OV_ASSERT(index >= 0 && index < m_nCount);
    return m_pItems[index];
  }

  // Stores item at index count and returns that index; grows by one step
  // when the array has become full.
  int Add(const T& item) {
    if (m_nCount >= m_nCapacity) {
      // Only after Set filled the last slot: make room before storing.
      T value(item);  // may live in this array
      Copy(m_nCapacity + N);
      m_pItems[m_nCount] = std::move(value);
    } else {
      m_pItems[m_nCount] = item;
    }
    int index = m_nCount++;
    if (m_nCount == m_nCapacity) Copy(m_nCapacity + N);
    return index;
  }

  // Stores value at index, growing when index lies beyond the capacity and
  // raising the count to index + 1; returns index.
  int Set(int index, const T& value) {
    OV_ASSERT(index >= 0);
    // index + N below must not wrap past INT_MAX into a small capacity.
    OV_ASSERT(index <= INT_MAX - N);
    if (index >= m_nCapacity) {
      T copy(value);  // may live in this array
      Copy(index + N);
      m_pItems[index] = std::move(copy);
    } else {
      m_pItems[index] = value;
    }
    if (index >= m_nCount) m_nCount = index + 1;
    return index;
  }

  // Zeroes the items in use and sets the count to 0; the capacity stays.
  void RemoveAll() {
    for (int i = 0; i < m_nCount; ++i) m_pItems[i] = T();
    m_nCount = 0;
  }

  // Reallocates to N * (needed / N + 1) slots, keeping the items in use.
  void Copy(int needed) {
    needed = std::max(needed, m_nCount);
    long long capacity = static_cast<long long>(N) * (needed / N + 1);
    OV_ASSERT(capacity < (1LL << 30));
    T* items = new T[static_cast<size_t>(capacity)]();
    for (int i = 0; i < m_nCount; ++i) items[i] = std::move(m_pItems[i]);
    delete[] m_pItems;
    m_pItems = items;
    m_nCapacity = static_cast<int>(capacity);
  }

 private:
  T* m_pItems;
  int m_nCount;
  int m_nCapacity;
};
