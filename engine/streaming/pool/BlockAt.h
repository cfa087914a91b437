// tBlockAt: where a renderer's pixel lies in the pool's terms.
//
// The renderer addresses terrain by pixel (x, y) at a renderer level, 0 the
// finest; the pool keeps blocks of 256 by 256 pixels by (column, row,
// internal level), 0 the root, each in 16 sub-blocks of 64 by 64 (sub-block
// s has column s & 3 and row s >> 2) and with four sons (quarter k has
// column k & 1 and row k >> 1). BlockAt computes the block, internal level
// and sub-block once, so that every renderer call agrees on them:
//
//   const tBlockAt at = BlockAt(x, y, level, levels);
//   if (!at.valid) return 0;
//
// Plain values; any thread.
#pragma once

struct tBlockAt {
  bool valid = false;  // the level is one of the database's and x, y are not negative
  int x = 0;           // block column (pixel x / 256)
  int y = 0;           // block row
  int level = 0;       // internal level: 0 the root, levels - 1 the finest
  int sub = 0;         // the sub-block over the pixel
};

// The sub-block over pixel (px, py) of a block's own level.
constexpr int SubBlockAt(int px, int py) { return ((px >> 6) & 3) + 4 * ((py >> 6) & 3); }

// The son quarter over pixel (px, py) of a block's own level.
constexpr int QuarterAt(int px, int py) { return ((px >> 7) & 1) + 2 * ((py >> 7) & 1); }

// The quarter of its father that block (bx, by) fills.
constexpr int SonQuarter(int bx, int by) { return (bx & 1) + 2 * (by & 1); }

// The four sub-blocks of the quarter that holds sub-block s (one father
// sub-block covers exactly one quarter of a son).
constexpr unsigned int QuarterMaskOf(int s) {
  constexpr unsigned int kMasks[4] = {0x33u, 0xCCu, 0x3300u, 0xCC00u};
  return kMasks[((s & 3) >> 1) + 2 * ((s >> 2) >> 1)];
}

// Pixel (x, y) at renderer level `level` of a database with `levels` levels.
constexpr tBlockAt BlockAt(int x, int y, int level, int levels) {
  tBlockAt at;
  at.level = levels - 1 - level;
  at.valid = at.level >= 0 && at.level < levels && x >= 0 && y >= 0;
  at.x = x >> 8;
  at.y = y >> 8;
  at.sub = SubBlockAt(x, y);
  return at;
}
