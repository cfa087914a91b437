// A block manager link for tests: one memory pool for map 0, an identifier
// per map, an optional disk cache and a small not-exist set. It registers
// itself as the process's link while it lives.
#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>

#include "engine/streaming/manager/BlockManagerLink.h"
#include "engine/streaming/pool/BlockPool.h"

class FakeBlockManager : public IBlockManagerLink {
 public:
  FakeBlockManager() { SetBlockManagerLink(this); }
  ~FakeBlockManager() override { SetBlockManagerLink(nullptr); }

  int GetLevelCount() override { return levels.load(); }
  CBlockPool* GetMapPool(int map) override { return map == 0 ? pool.load() : nullptr; }
  int GetMapIdentifier(int map, unsigned char id[16]) override {
    std::lock_guard<std::mutex> lock(m_lock);
    std::memset(id, 0, 16);
    if (map != 0) return 0;
    std::memcpy(id, m_id.data(), 16);
    return 1;
  }
  int GetMinimumFrame() override { return minimumFrame.load(); }
  int GetUseSubBlockMasks() override { return useMasks.load(); }
  int IsNotExist(int x, int y, int level) override {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_notExist.count(std::make_tuple(x, y, level)) ? 1 : 0;
  }

  // Map 0's identifier: 16 bytes all equal to b (0 gives a null identifier).
  void SetIdentifier(unsigned char b) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_id.fill(b);
  }
  void AddNotExist(int x, int y, int level) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_notExist.insert(std::make_tuple(x, y, level));
  }

  std::atomic<int> levels{8};
  std::atomic<CBlockPool*> pool{nullptr};
  std::atomic<int> minimumFrame{2};
  std::atomic<int> useMasks{1};

 private:
  std::mutex m_lock;
  std::array<unsigned char, 16> m_id{};
  std::set<std::tuple<int, int, int>> m_notExist;
};
