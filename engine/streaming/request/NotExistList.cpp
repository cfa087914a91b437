#include "engine/streaming/request/NotExistList.h"

namespace {
constexpr int kEntriesPerLevel = 1024;
constexpr int kMaxLevels = 32;
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;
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
  // Odd while the words change. The words are stored with release, so a
  // lookup that reads any of them also sees the odd version (no fences:
  // ThreadSanitizer follows only orderings on the words themselves).
  e.version.store(version + 1, kRelaxed);
  e.x.store(x, kRelease);
  e.y.store(y, kRelease);
  e.level.store(level, kRelease);
  e.version.store(version + 2, kRelease);  // published after the words
}

int NotExistList::IsInList(int x, int y, int level) const {
  const int key = KeyOf(x, y, level);
  if (key < 0) return 0;
  const Entry& e = m_Table[static_cast<size_t>(key)];
  for (;;) {
    const uint32_t before = e.version.load(kAcquire);
    // Acquire loads: the second look at the version cannot move before them.
    const int32_t ex = e.x.load(kAcquire), ey = e.y.load(kAcquire), el = e.level.load(kAcquire);
    if ((before & 1u) == 0 && e.version.load(kRelaxed) == before) return ex == x && ey == y && el == level ? 1 : 0;
  }
}
