// A cache manager for driving the network unit reader as the block cache
// manager does: up to eight read-thread records with full-size buffers, the
// old-format and old-header parameters, and the map name parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/streaming/mpt/BaseICacheManager.h"

namespace nettest {

class TestCacheManager : public CBaseICacheManager {
 public:
  static constexpr int kMaxThreads = 8;
  static constexpr int kBufferSize = 409600;  // and the zero after it

  explicit TestCacheManager(int threads = 1);

  INT_PTR GetICMParam(int id, int map) override;
  int SetICMParam(int id, int map, void* value) override;
  int GetReadThreadNum() override { return threads; }
  void SetReadThreadNum(int count) override { threads = count; }
  tReadThreadData* GetReadThreadData(int thread) override;

  // Clears a record for a new hand-over of the block at link.
  void HandOver(int thread, const tSon& link, unsigned mask, int level = 1);

  int threads;
  int oldFormat = 0;   // parameter 1002
  int allowOld = 0;    // parameter 1007
  std::string mapName; // parameter 10000

 private:
  struct Record {
    tReadThreadData data;
    std::unique_ptr<unsigned char[]> buffer;
  };
  std::vector<std::unique_ptr<Record>> m_records;
};

}  // namespace nettest
