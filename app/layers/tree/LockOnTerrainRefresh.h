// CLockOnTerrainRefresh: a scope guard that batches the terrain redraws of
// primitives while many objects change or go at once: Lock opens an engine
// batch, the end of the scope closes it. Batches nest; the engine redraws
// when the outermost one closes.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

class CLockOnTerrainRefresh {
 public:
  CLockOnTerrainRefresh() = default;
  ~CLockOnTerrainRefresh() { Unlock(); }
  CLockOnTerrainRefresh(const CLockOnTerrainRefresh&) = delete;
  CLockOnTerrainRefresh& operator=(const CLockOnTerrainRefresh&) = delete;

  // Closes a batch this guard holds, then opens one of the type (4: the
  // whole terrain) and flag (8: removal redraw); the engine's answer.
  int Lock(std::uint32_t type, std::uint32_t flag, void* primitive);
  int IsLocked() const { return m_bLocked; }
  // Closes the batch before the end of the scope (nothing when none is held).
  void Release() { Unlock(); }

 private:
  void Unlock();

  std::uint32_t m_nLockType = 0;
  std::uint32_t m_nLockFlag = 0;
  void* m_pPrimitive = nullptr;
  int m_bLocked = 0;
};
