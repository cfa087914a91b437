// CDecodedBlockWords: the words of the decoded-block cache that the streaming
// reads from its update thread: the per-frame decode budgets, the resolution
// percent and the unchanged-viewpoint flag. The cache is replaced and
// destroyed on the browser's thread while the update thread runs, so the
// streaming never holds the cache itself: one object of this class lives for
// the whole process, the current cache reads and writes its words, and it is
// what GetDecodedBlockCache() hands out while a cache exists.
//
// Threads: any. Every word is atomic; a word is a value on its own, none is
// published with another.
#pragma once

#include <atomic>

#include "engine/streaming/engineiface/IDecodedBlockCache.h"

class CDecodedBlockWords : public IDecodedBlockCache {
 public:
  static constexpr int kBaseBudget = 150;

  // The budget of heights (and colours) left in this frame, and the next
  // frame's base: a new position lifts all three.
  void SetDecodeBudget(int budget) override;
  int GetDecodeBudget() const override { return heightsLeft.load(); }
  int GetResolutionPercent() const override { return resolution.load(); }
  int IsViewpointUnchanged() const override { return unchanged.load(); }

  // Back to the starting values.
  void Reset();

  std::atomic<int> heightsLeft{kBaseBudget};
  std::atomic<int> coloursLeft{kBaseBudget};
  std::atomic<int> baseBudget{kBaseBudget};
  std::atomic<int> resolution{100};
  std::atomic<int> unchanged{0};
};

// The process's one record (never destroyed).
CDecodedBlockWords& DecodedBlockWords();
