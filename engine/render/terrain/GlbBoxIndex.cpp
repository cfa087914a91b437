/*
 * Finds terrain boxes by level, column and row through one open-addressed hash table per level.
 * Inserting and looking up walk the same probe sequence, which ends at the first slot without a
 * box, so boxes leave only when a whole level is cleared. A serial shared by the levels dates the
 * snap marks: inserting a box or clearing a filled level makes all earlier marks stale.
 */
#include "engine/render/terrain/GlbBoxIndex.h"

#include "engine/render/terrain/GlbBox.h"

namespace {
constexpr size_t kFirstSize = 64;
}

uint64_t CGlbBoxIndex::Key(int column, int row) {
  // Both halves pass through 32 bits unsigned: a row of -1 would otherwise sign-extend and
  // overwrite the column.
  return (uint64_t{static_cast<uint32_t>(column)} << 32) | static_cast<uint32_t>(row);
}

size_t CGlbBoxIndex::Hash(uint64_t key, size_t mask) {
  key *= 0x9E3779B97F4A7C15ull;
  // The product's low 32 bits depend on the row alone; the upper half mixes in the column.
  return static_cast<size_t>(key >> 32) & mask;
}

// Enters key without growing; the table has a free slot.
void CGlbBoxIndex::Place(tLevel& level, uint64_t key, GlbBox* box) {
  const size_t mask = level.slots.size() - 1;
  for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
    tSlot& s = level.slots[i];
    if (!s.box) {
      s = {key, box, 0};
      ++level.count;
      return;
    }
    if (s.key == key) {
      s.box = box;
      return;
    }
  }
}

// Doubles the table (or makes the first one) and enters the boxes again.
void CGlbBoxIndex::Grow(tLevel& level) {
  std::vector<tSlot> old;
  old.swap(level.slots);
  // The 33rd insertion finds 64 slots with 32 used, and doubles them to 128.
  level.slots.assign(old.empty() ? kFirstSize : 2 * old.size(), tSlot{0, nullptr, 0});
  level.count = 0;
  for (const tSlot& s : old) {
    if (s.box) Place(level, s.key, s.box);
  }
}

bool CGlbBoxIndex::Insert(GlbBox* box) {
  const int l = box->Level();
  if (l < 0 || l >= kGlbLevels) return false;
  tLevel& level = m_Levels[l];
  // At most half full, so probes stay short.
  if (2 * (level.count + 1) > static_cast<int>(level.slots.size())) Grow(level);
  ++m_Serial;
  Place(level, Key(box->Column(), box->Row()), box);
  return true;
}

const CGlbBoxIndex::tSlot* CGlbBoxIndex::FindSlot(int level, int column, int row) const {
  if (level < 0 || level >= kGlbLevels) return nullptr;
  const tLevel& l = m_Levels[level];
  // A level never filled has no slots, so the mask below would wrap around.
  if (l.count == 0) return nullptr;
  const uint64_t key = Key(column, row);
  const size_t mask = l.slots.size() - 1;
  for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
    const tSlot& s = l.slots[i];
    if (!s.box) return nullptr;
    if (s.key == key) return &s;
  }
}

GlbBox* CGlbBoxIndex::Find(int level, int column, int row) const {
  const tSlot* s = FindSlot(level, column, row);
  return s ? s->box : nullptr;
}

bool CGlbBoxIndex::MarkSnapped(const GlbBox* box) const {
  const tSlot* s = FindSlot(box->Level(), box->Column(), box->Row());
  if (!s || s->box != box) return true;  // not entered: nothing to remember
  // False stops the snap recursion from stitching a box twice under one serial.
  if (s->snapped == m_Serial) return false;
  s->snapped = m_Serial;
  return true;
}

int CGlbBoxIndex::Count(int level) const {
  if (level < 0 || level >= kGlbLevels) return 0;
  return m_Levels[level].count;
}

void CGlbBoxIndex::ClearLevel(int level) {
  if (level < 0 || level >= kGlbLevels) return;
  tLevel& l = m_Levels[level];
  if (l.count == 0) return;
  for (tSlot& s : l.slots) s = {0, nullptr, 0};
  l.count = 0;
  ++m_Serial;
}

void CGlbBoxIndex::Clear() {
  for (int level = 0; level < kGlbLevels; ++level) ClearLevel(level);
}
