/*
 * Finds boxes by level, column and row through one hash table per level, with a direct grid built
 * lazily over it. Insert and ClearLevel mark the grid stale, and the next lookup rebuilds it or
 * settles for probing. Both also advance a serial number, which makes the notes kept in the slots
 * out of date without touching them. Single boxes are never removed, only whole levels, and the
 * probing relies on that.
 */
#include "engine/render/terrain/mesh/GlbBoxIndex.h"

#include <algorithm>

#include "engine/render/terrain/mesh/GlbBox.h"

namespace {
// Must be a power of two: size - 1 serves as the probe mask, and doubling keeps it so.
constexpr size_t kFirstSize = 64;
// A level's grid holds at most this many cells, or this many a box.
constexpr int64_t kGridCells = 4096;
constexpr int64_t kGridCellsPerBox = 8;
}

// Both halves pass through uint32_t, so a negative row does not spread its sign bits into the
// column.
uint64_t CGlbBoxIndex::Key(int column, int row) {
  return (uint64_t{static_cast<uint32_t>(column)} << 32) | static_cast<uint32_t>(row);
}

size_t CGlbBoxIndex::Hash(uint64_t key, size_t mask) {
  // The low half of the product depends on the row alone, so the high half is used; otherwise all
  // boxes of one row would collide.
  key *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(key >> 32) & mask;
}

// Enters key without growing; the table has a free slot.
void CGlbBoxIndex::Place(tLevel& level, uint64_t key, GlbBox* box) {
  const size_t mask = level.slots.size() - 1;
  level.gridState = 0;
  for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
    tSlot& s = level.slots[i];
    if (!s.box) {
      s = {key, box, {}};
      ++level.count;
      return;
    }
    if (s.key == key) {
      // The count stays as it is. The replaced box's notes remain in the slot but are void,
      // because Insert has advanced the serial.
      s.box = box;
      return;
    }
  }
}

// Doubles the table (or makes the first one) and enters the boxes again.
void CGlbBoxIndex::Grow(tLevel& level) {
  std::vector<tSlot> old;
  old.swap(level.slots);
  // The 33rd box in a table of 64 makes 2 * 33 = 66 > 64, so the table grows to 128. Every box is
  // placed anew because the mask changes its slot.
  level.slots.assign(old.empty() ? kFirstSize : 2 * old.size(), tSlot{0, nullptr, {}});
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
  const int64_t column = box->Column(), row = box->Row();
  // A maximum below the minimum marks an empty rectangle, as after construction or ClearLevel.
  if (level.maxColumn < level.minColumn) {
    level.minColumn = level.maxColumn = column;
    level.minRow = level.maxRow = row;
  } else {
    level.minColumn = std::min(level.minColumn, column);
    level.maxColumn = std::max(level.maxColumn, column);
    level.minRow = std::min(level.minRow, row);
    level.maxRow = std::max(level.maxRow, row);
  }
  return true;
}

// The grid of a level whose boxes changed, when its rectangle is small.
void CGlbBoxIndex::MakeGrid(const tLevel& level) {
  const int64_t width = level.maxColumn - level.minColumn + 1, height = level.maxRow - level.minRow + 1;
  // Set before the size test, so a level too sparse for a grid is probed without trying again
  // until its boxes change.
  level.gridState = 2;
  if (level.count == 0 || width * height > std::max(kGridCells, kGridCellsPerBox * level.count)) return;
  level.grid.assign(static_cast<size_t>(width * height), 0);
  level.gridWidth = width;
  for (size_t i = 0; i < level.slots.size(); ++i) {
    const tSlot& s = level.slots[i];
    if (!s.box) continue;
    // Going back through int32_t restores negative columns and rows.
    const int64_t column = static_cast<int32_t>(s.key >> 32), row = static_cast<int32_t>(s.key & 0xFFFFFFFFu);
    level.grid[static_cast<size_t>((row - level.minRow) * width + (column - level.minColumn))] =
        static_cast<uint32_t>(i + 1);
  }
  level.gridState = 1;
}

const CGlbBoxIndex::tSlot* CGlbBoxIndex::FindSlot(int level, int column, int row) const {
  if (level < 0 || level >= kGlbLevels) return nullptr;
  const tLevel& l = m_Levels[level];
  // Also protects ProbeSlot, whose mask needs a table that is not empty.
  if (l.count == 0) return nullptr;
  if (l.gridState == 0) MakeGrid(l);
  if (l.gridState == 2) return ProbeSlot(l, column, row);
  // A place before the minimum wraps to a huge unsigned value, so one comparison per axis tests
  // both ends.
  const uint64_t dx = static_cast<uint64_t>(column - l.minColumn), dy = static_cast<uint64_t>(row - l.minRow);
  if (dx >= static_cast<uint64_t>(l.gridWidth) || dy > static_cast<uint64_t>(l.maxRow - l.minRow)) return nullptr;
  const uint32_t at = l.grid[dy * static_cast<uint64_t>(l.gridWidth) + dx];
  return at ? &l.slots[at - 1] : nullptr;
}

const CGlbBoxIndex::tSlot* CGlbBoxIndex::ProbeSlot(const tLevel& l, int column, int row) const {
  const uint64_t key = Key(column, row);
  const size_t mask = l.slots.size() - 1;
  // Ends because Insert keeps the table at most half full, so an empty slot always exists.
  for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
    const tSlot& s = l.slots[i];
    if (!s.box) return nullptr;
    if (s.key == key) return &s;
  }
}

GlbBox* CGlbBoxIndex::Find(int level, int column, int row) const {
  if (const int64_t period = ColumnPeriod(level); period > 0) {
    // The remainder of a negative column is negative, hence the added period: with period 40,
    // column -1 becomes 39 and column 40 becomes 0. Rows do not wrap.
    const int64_t wrapped = ((int64_t{column} % period) + period) % period;
    column = static_cast<int>(wrapped);
  }
  const tSlot* s = FindSlot(level, column, row);
  return s ? s->box : nullptr;
}

CGlbBoxIndex::tBoxNotes* CGlbBoxIndex::Notes(const GlbBox* box) const {
  const tSlot* s = FindSlot(box->Level(), box->Column(), box->Row());
  // Another box may have taken this place; its notes must not be handed out for the one asked
  // about.
  if (!s || s->box != box) return nullptr;
  // Old notes are reset on first use in a frame. The returned pointer leads into the slot table,
  // so it must not be kept across an Insert, which may reallocate it.
  if (s->notes.frame != m_Serial) {
    s->notes = tBoxNotes{};
    s->notes.frame = m_Serial;
  }
  return &s->notes;
}

int CGlbBoxIndex::Count(int level) const {
  if (level < 0 || level >= kGlbLevels) return 0;
  return m_Levels[level].count;
}

void CGlbBoxIndex::ClearLevel(int level) {
  if (level < 0 || level >= kGlbLevels) return;
  tLevel& l = m_Levels[level];
  // An empty level returns without advancing the serial, so notes on other levels stay valid.
  if (l.count == 0) return;
  for (tSlot& s : l.slots) s = {0, nullptr, {}};
  l.count = 0;
  l.minColumn = l.minRow = 0;
  l.maxColumn = l.maxRow = -1;
  l.gridState = 0;
  ++m_Serial;
}

void CGlbBoxIndex::Clear() {
  for (int level = 0; level < kGlbLevels; ++level) ClearLevel(level);
}
