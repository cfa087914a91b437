/*
 * Publishes one process-wide cache pointer; the release store pairs with the acquire load, so
 * readers see the cache fully built.
 */
#include <atomic>

#include "engine/streaming/engineiface/IDecodedBlockCache.h"

namespace {
std::atomic<IDecodedBlockCache*> g_decodedBlockCache{nullptr};
}  // namespace

IDecodedBlockCache* GetDecodedBlockCache() { return g_decodedBlockCache.load(std::memory_order_acquire); }

void SetDecodedBlockCache(IDecodedBlockCache* cache) {
  g_decodedBlockCache.store(cache, std::memory_order_release);
}
