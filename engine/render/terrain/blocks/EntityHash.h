// CEntityHash: the label hash of the block tree. A label shared by several
// blocks is counted here, so that it is removed only with the last block that
// holds it. 4096 slots of (shared entry, key, state, reference count; count 0
// = free); a key's home slot is key & 0xFFF, collisions probe the next slot.
//
// Thread rules: render thread only.
#pragma once

#include <cstdint>

class CEntityHash {
 public:
  static constexpr int kSlots = 4096;

  struct tSlot {
    void* entry;
    uint32_t key;
    int32_t state;
    int32_t count;
  };

  CEntityHash();

  // One more holder of the key's label: its slot (claimed when new) gets one
  // more reference. The slot, or -1 when the hash is full.
  int AddRef(uint32_t key, void* entry);
  // One holder less. Returns the references left; a key not in the hash has
  // none (0), so its label goes at once. The slot is free again at the last.
  int Release(uint32_t key);
  // The slot of the key, or -1.
  int Find(uint32_t key) const;
  const tSlot& Slot(int i) const { return m_Slots[i]; }

 private:
  tSlot m_Slots[kSlots];
};
