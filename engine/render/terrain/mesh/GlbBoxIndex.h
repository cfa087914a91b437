// CGlbBoxIndex: the drawn boxes of the frame by level and full (column, row),
// the index the neighbour search looks neighbours up in. The earth model
// enters every drawn box once per frame and clears the levels it used in the
// previous frame. Columns and rows are kept whole, so two boxes of one level
// however far apart never share an entry; entering a box at a taken place
// replaces the box there.
//
// The index also keeps, per box, the neighbour search's notes of the frame
// (GlbConnectTheBox.h): whether the snap pass has stitched the box, and the
// neighbours the welding passes found, which the snap pass reuses.
//
// Each level is an open-addressing table (linear probing, power-of-two size)
// that grows with its box count and keeps its size across clears. Drawn
// boxes of one level lie close together, so on the first lookup after boxes
// were entered a level also gets a direct-mapped grid over the rectangle its
// boxes span, when that rectangle is small (at most 4096 cells or 8 a box):
// a lookup is then a bounds test and one load, and places outside the
// rectangle are answered without a probe.
//
// Threads: rendering thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GlbBox;

constexpr int kGlbLevels = 32;

class CGlbBoxIndex {
 public:
  CGlbBoxIndex() = default;

  // Enters box at its level, column and row. Boxes outside levels 0 to 31 are
  // not entered. Returns false for those.
  bool Insert(GlbBox* box);
  // The box at (level, column, row), null when none. With a column period,
  // columns are taken round it: on a whole globe the box east of the last
  // column is the one in column 0.
  GlbBox* Find(int level, int column, int row) const;
  // Columns round the whole grid at level 0 (doubling with each level), 0
  // when columns do not wrap (a flat map).
  void SetColumnPeriod(int64_t level0Columns) { m_Level0Period = level0Columns; }
  // The columns round the grid at level, 0 without a period.
  int64_t ColumnPeriod(int level) const {
    return m_Level0Period > 0 && level >= 0 && level < kGlbLevels ? m_Level0Period << level : 0;
  }
  // Boxes entered at a level since its last clear.
  int Count(int level) const;
  void ClearLevel(int level);
  void Clear();

  // The neighbour search's notes on one entered box for the current frame.
  // Axis 0 runs along columns, axis 1 along rows.
  struct tBoxNotes {
    uint32_t frame = 0;   // the frame the notes belong to
    bool snapped = false;  // stitched by the snap pass
    bool known[2] = {false, false};       // the axis' neighbours below are noted
    bool sameBefore[2] = {false, false};  // a box of the same level at -1
    GlbBox* after[2] = {nullptr, nullptr};   // the box at +1, of the same level or coarser
    GlbBox* before[2] = {nullptr, nullptr};  // the coarser box at -1 when none of the same level
  };
  // The box's notes for the current frame, empty at the frame's first call;
  // null for a box not in the index. Entering or clearing boxes starts a new
  // frame.
  tBoxNotes* Notes(const GlbBox* box) const;
  // Starts a new frame without changing the boxes, for callers that stitch
  // the same boxes again.
  void NewFrame() { ++m_Serial; }

 private:
  struct tSlot {
    uint64_t key;
    GlbBox* box;
    mutable tBoxNotes notes;
  };
  struct tLevel {
    std::vector<tSlot> slots;  // empty slots have a null box
    int count = 0;
    // The rectangle of the level's boxes, whole columns and rows.
    int64_t minColumn = 0, minRow = 0, maxColumn = -1, maxRow = -1;
    // The grid over that rectangle, row by row: slot index + 1, 0 for none.
    // Made on the first lookup after a change (gridState 0); state 1 in use,
    // 2 when the rectangle is too sparse for one.
    mutable std::vector<uint32_t> grid;
    mutable int gridState = 0;
    mutable int64_t gridWidth = 0;
  };
  static uint64_t Key(int column, int row);
  static size_t Hash(uint64_t key, size_t mask);
  static void Grow(tLevel& level);
  static void Place(tLevel& level, uint64_t key, GlbBox* box);

  const tSlot* FindSlot(int level, int column, int row) const;
  const tSlot* ProbeSlot(const tLevel& level, int column, int row) const;
  static void MakeGrid(const tLevel& level);

  tLevel m_Levels[kGlbLevels];
  int64_t m_Level0Period = 0;
  uint32_t m_Serial = 1;  // advanced by every change of the index
};
