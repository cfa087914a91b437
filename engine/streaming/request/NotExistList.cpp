#include "engine/streaming/request/NotExistList.h"

namespace {
constexpr int kEntriesPerLevel = 1024;
constexpr int kMaxLevels = 32;
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

void NotExistList::Init(int levels) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_nLevels = levels >= 0 && levels <= kMaxLevels ? levels : 0;
  m_nEntries = m_nLevels * kEntriesPerLevel;
  m_Table.reset(m_nEntries > 0 ? new Entry[static_cast<size_t>(m_nEntries)] : nullptr);
}

void NotExistList::Destroy() {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Table.reset();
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
  Entry& e = m_Table[static_cast<size_t>(key)];
  const uint32_t version = e.version.load(kRelaxed);
  if (e.x.load(kRelaxed) == x && e.y.load(kRelaxed) == y && e.level.load(kRelaxed) == level) return;
  e.version.store(version + 1, kRelaxed);  // odd: the words are changing
  std::atomic_thread_fence(std::memory_order_release);
  e.x.store(x, kRelaxed);
  e.y.store(y, kRelaxed);
  e.level.store(level, kRelaxed);
  e.version.store(version + 2, std::memory_order_release);  // published after the words
}

int NotExistList::IsInList(int x, int y, int level) const {
  const int key = KeyOf(x, y, level);
  if (key < 0) return 0;
  const Entry& e = m_Table[static_cast<size_t>(key)];
  for (;;) {
    const uint32_t before = e.version.load(std::memory_order_acquire);
    const bool same = e.x.load(kRelaxed) == x && e.y.load(kRelaxed) == y && e.level.load(kRelaxed) == level;
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((before & 1u) == 0 && e.version.load(kRelaxed) == before) return same ? 1 : 0;
  }
}
