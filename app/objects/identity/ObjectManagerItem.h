// CObjectManagerItem: the record of the words in which other objects keep a
// reference to this one, so that their references can be cleared when it
// goes away.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <vector>

class CObjectManagerItem {
 public:
  CObjectManagerItem() = default;
  // A copy refers to nothing yet: the references belong to the original.
  CObjectManagerItem(const CObjectManagerItem&) {}
  CObjectManagerItem& operator=(const CObjectManagerItem&) { return *this; }
  // Sets every recorded word to 0 (null entries are skipped) and empties
  // the record.
  ~CObjectManagerItem() {
    for (std::uint32_t* word : m_References)
      if (word) *word = 0;
    m_References.clear();
  }

  // Records the address of a word that holds a reference to this item.
  void AddReference(std::uint32_t* word) { m_References.push_back(word); }
  const std::vector<std::uint32_t*>& GetReferences() const { return m_References; }

 private:
  std::vector<std::uint32_t*> m_References;
};
