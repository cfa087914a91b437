// The few services of the open database's block cache manager that the block
// pool's neighbours need: the request lists, the block disk cache and the
// decoded-block cache reach the manager only through this interface (the
// request list and the disk cache through the link they were given), so they
// can be built and tested without it. The manager implements it and
// registers itself as the process's link while a database is open.
#pragma once

#include <atomic>

class CBlockPool;

class IBlockManagerLink {
 public:
  virtual ~IBlockManagerLink() = default;

  // The number of levels L of the open database (the header's depth).
  virtual int GetLevelCount() = 0;
  // The memory block pool of a map (parameter 10007), or null.
  virtual CBlockPool* GetMapPool(int map) = 0;
  // Copies the 16-byte identifier of a map (the header's MapHandle, held in
  // the header information record, parameter 10005) into id. 1 when the map
  // is known, else 0 (id is then zero-filled). An all-zero identifier is a
  // null identifier.
  virtual int GetMapIdentifier(int map, unsigned char id[16]) = 0;
  // The minimum frame: requests older than this are no longer served, and it
  // is the pools' use stamp.
  virtual int GetMinimumFrame() = 0;
  // 1 when sub-block masks are in use (parameter 1001).
  virtual int GetUseSubBlockMasks() = 0;
  // 1 when the block (internal level) is known not to exist.
  virtual int IsNotExist(int x, int y, int level) = 0;
};

namespace orvstreaming {
inline std::atomic<IBlockManagerLink*> g_blockManagerLink{nullptr};
}  // namespace orvstreaming

// The link of the open database's manager, or null while none is open. The
// manager sets it before it starts its threads and clears it after they
// ended.
inline IBlockManagerLink* GetBlockManagerLink() {
  return orvstreaming::g_blockManagerLink.load(std::memory_order_acquire);
}
inline void SetBlockManagerLink(IBlockManagerLink* link) {
  orvstreaming::g_blockManagerLink.store(link, std::memory_order_release);
}
