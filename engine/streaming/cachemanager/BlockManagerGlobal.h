// BlockManager: the process's block cache manager, or null (set by the
// database render object while a database is open). GetBlockManager and
// SetBlockManager (BlockCacheManager.h) read and write it; callers use them.
#pragma once

#include <atomic>

class CBlockCacheManager;

extern std::atomic<CBlockCacheManager*> BlockManager;
