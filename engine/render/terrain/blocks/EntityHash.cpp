// CEntityHash: counted label entries by key.
#include "engine/render/terrain/blocks/EntityHash.h"

CEntityHash::CEntityHash() : m_Slots() {}

int CEntityHash::Find(uint32_t key) const {
  for (int probe = 0; probe < kSlots; ++probe) {
    const int i = static_cast<int>((key + probe) & (kSlots - 1));
    if (m_Slots[i].count == 0) return -1;
    if (m_Slots[i].key == key) return i;
  }
  return -1;
}

int CEntityHash::AddRef(uint32_t key, void* entry) {
  for (int probe = 0; probe < kSlots; ++probe) {
    const int i = static_cast<int>((key + probe) & (kSlots - 1));
    tSlot& s = m_Slots[i];
    if (s.count == 0) {
      s = {entry, key, 0, 1};
      return i;
    }
    if (s.key == key) {
      ++s.count;
      return i;
    }
  }
  return -1;
}

int CEntityHash::Release(uint32_t key) {
  const int i = Find(key);
  if (i < 0) return 0;
  tSlot& s = m_Slots[i];
  s.state = 0;
  if (--s.count > 0) return s.count;
  // A freed slot inside a probe run would hide the keys after it: they move
  // up into the gap.
  s = {};
  for (int j = (i + 1) & (kSlots - 1), gap = i; m_Slots[j].count != 0; j = (j + 1) & (kSlots - 1)) {
    const int home = static_cast<int>(m_Slots[j].key & (kSlots - 1));
    const bool between = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
    if (between) continue;
    m_Slots[gap] = m_Slots[j];
    m_Slots[j] = {};
    gap = j;
  }
  return 0;
}
