#include "engine/streaming/request/NotExistList.h"

namespace {
constexpr int kEntriesPerLevel = 1024;
constexpr int kMaxLevels = 32;
}  // namespace

void NotExistList::Init(int levels) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_nLevels = levels >= 0 && levels <= kMaxLevels ? levels : 0;
  m_nEntries = m_nLevels * kEntriesPerLevel;
  m_Table.assign(static_cast<size_t>(m_nEntries), Entry());
}

void NotExistList::Destroy() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Table.clear();
  m_Table.shrink_to_fit();
  m_nLevels = 0;
  m_nEntries = 0;
}

int NotExistList::KeyOf(int x, int y, int level) const {
  if (level < 0 || level >= m_nLevels) return -1;
  return (x & 31) + ((y & 31) << 5) + (level << 10);
}

void NotExistList::AddToList(int x, int y, int level) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int key = KeyOf(x, y, level);
  if (key < 0) return;
  m_Table[static_cast<size_t>(key)] = Entry{x, y, level};
}

int NotExistList::IsInList(int x, int y, int level) {
  std::lock_guard<std::mutex> lock(m_Lock);
  const int key = KeyOf(x, y, level);
  if (key < 0) return 0;
  const Entry& e = m_Table[static_cast<size_t>(key)];
  return e.x == x && e.y == y && e.level == level ? 1 : 0;
}
