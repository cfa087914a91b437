// CObjectManagerItem: the record of the objects that refer to this one (by
// identifier), so that their references can be cleared when it goes away.
// Threads: the browser's thread only.
#pragma once

#include <vector>

class CObjectManagerItem {
 public:
  CObjectManagerItem() = default;
  // A copy refers to nothing yet: the references belong to the original.
  CObjectManagerItem(const CObjectManagerItem&) {}
  CObjectManagerItem& operator=(const CObjectManagerItem&) { return *this; }
  ~CObjectManagerItem() = default;

  void AddReference(unsigned long id) { m_References.push_back(id); }
  const std::vector<unsigned long>& GetReferences() const { return m_References; }

 private:
  std::vector<unsigned long> m_References;
};
