// Helpers shared by the block pool suites: a pool of the usual shape and
// blocks with recognisable side data and sub-blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streaming/pool/BlockPool.h"

namespace pooltest {

// Expects the pool's use list, hash chains and sub-block words to be sound.
inline void ExpectListsHold(CBlockPool& pool) {
  std::string fault;
  EXPECT_TRUE(pool.CheckLists(&fault)) << fault;
}

// A pool whose lists are checked when it goes, at the end of every scenario
// that uses one.
class CheckedPool : public CBlockPool {
 public:
  ~CheckedPool() override { ExpectListsHold(*this); }
};

inline tInitPool Params(int levels, int slots, int slotSize = 4096) {
  return tInitPool{levels, slots, slotSize, 8, 3, 16};
}

// A block record whose son links are unused (map id -1) unless linked.
inline BIGBOX Box(int sideLength, bool linkSons = false) {
  BIGBOX box;
  std::memset(&box, 0, sizeof box);
  for (int k = 0; k < 4; ++k) {
    box.Sons[k].nPos = 1000 + k;
    box.Sons[k].nSize = -1;
    box.Sons[k].nMapId = linkSons ? 0 : -1;
  }
  box.nSideLength = sideLength;
  box.nCount = 16;
  return box;
}

// Bytes that tell which block and piece they belong to.
inline std::vector<unsigned char> Pattern(int x, int y, int level, int piece, int size) {
  std::vector<unsigned char> v(static_cast<size_t>(size));
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(level) * 83492791u ^ static_cast<uint32_t>(piece) * 2654435761u;
  for (auto& b : v) {
    h = h * 1103515245u + 12345u;
    b = static_cast<unsigned char>(h >> 16);
  }
  return v;
}

// Takes a slot for the block with 16 bytes of side data; the slot or -1.
inline int AddBlock(CBlockPool& pool, int x, int y, int level, bool linkSons = false, int state = POOL_STATE_BLOCK) {
  const auto side = Pattern(x, y, level, 16, 16);
  return pool.TakeSlotForBlock(x, y, level, state, Box(16, linkSons), 0, side.data(), 16);
}

// Adds sub-block sub of the block to slot; true when stored.
inline bool AddSub(CBlockPool& pool, int slot, int x, int y, int level, int sub, int size) {
  const auto data = Pattern(x, y, level, sub, size);
  return pool.AppendSubBlock(slot, x, y, level, sub, data.data(), size) == 1;
}

}  // namespace pooltest
