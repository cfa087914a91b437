/*
 * Keeps the tree as one flat map from handle to name, parent handle and data pointer; path search,
 * deletion and the sibling check find relatives by scanning it for matching parents. Handles come
 * from a counter that only rises here, so a deleted item's handle is not handed out again.
 */
#include "app/layers/InfoTree.h"

#include <algorithm>
#include <cstdio>
#include <vector>

unsigned long CInfoTree::AddGroup(const char* name, unsigned long parent, int, int) {
  const unsigned long item = m_nNext++;
  m_Groups[item] = Group{name ? name : "", parent};
  return item;
}

unsigned long CInfoTree::AddItem(const char* name, unsigned long parent, CTreeData* data) {
  const unsigned long item = AddGroup(name, parent, 0, 0);
  m_Groups[item].data = data;
  return item;
}

CTreeData* CInfoTree::GetTreeData(unsigned long item) const {
  auto it = m_Groups.find(item);
  return it == m_Groups.end() ? nullptr : it->second.data;
}

unsigned long CInfoTree::FindItem(const CString& path) const {
  const std::string text(static_cast<const char*>(path));
  if (text.empty()) return 0;
  unsigned long found = 0;
  std::size_t start = 0;
  // For "A\B" the first pass takes "A" and moves start to 2, the second takes "B", and start 4
  // ends the loop. A trailing backslash gives one more, empty name that must match too.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\\', start), text.size());
    const std::string name = text.substr(start, end - start);
    unsigned long next = 0;
    for (const auto& [id, group] : m_Groups) {
      const bool underIt = found ? group.parent == found : (group.parent == 0 || group.parent == kTopLevel);
      if (underIt && group.name == name) {
        next = id;
        break;
      }
    }
    if (!next) return 0;
    found = next;
    start = end + 1;
  }
  return found;
}

// The pointer leads into the stored name, so it holds only until the item is renamed or deleted.
const char* CInfoTree::FindItem(unsigned long item) const {
  auto it = m_Groups.find(item);
  return it == m_Groups.end() ? nullptr : it->second.name.c_str();
}

int CInfoTree::DeleteBranch(unsigned long item, int, int) {
  if (!m_Groups.count(item)) return 0;
  std::vector<unsigned long> doomed{item};
  // Walks by index because the list grows meanwhile: appended children are later searched for
  // their own, and push_back may invalidate iterators.
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (const auto& [id, group] : m_Groups)
      if (group.parent == doomed[i]) doomed.push_back(id);
  for (unsigned long id : doomed) {
    // Drops the data pointer without deleting its object.
    m_Groups.erase(id);
    if (id == m_nSelected) m_nSelected = 0;
  }
  return 1;
}

int CInfoTree::IsNameExistBetweenBrothers(unsigned long item, const char* name, int) {
  auto self = m_Groups.find(item);
  if (self == m_Groups.end() || !name) return 0;
  for (const auto& [id, group] : m_Groups)
    if (id != item && group.parent == self->second.parent && group.name == name) return 1;
  return 0;
}

std::string CInfoTree::MakeIndexedName(const char* name) {
  char text[64];
  std::snprintf(text, sizeof text, " ##%d", ++m_nNameIndex);
  return std::string(name ? name : "") + text;
}

int CInfoTree::SetItemText(unsigned long item, const char* text) {
  auto it = m_Groups.find(item);
  if (it == m_Groups.end()) return 0;
  it->second.name = text ? text : "";
  return 1;
}
