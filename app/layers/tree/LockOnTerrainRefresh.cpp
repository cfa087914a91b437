/*
 * Pairs each engine lock with one unlock, remembering the type, flag and primitive because the
 * unlock call takes the same three values.
 */
#include "app/layers/tree/LockOnTerrainRefresh.h"

#include "engine/api/primitives/LomixPrimitiveBatch.h"

int CLockOnTerrainRefresh::Lock(std::uint32_t type, std::uint32_t flag, void* primitive) {
  Unlock();
  m_nLockType = type;
  m_nLockFlag = flag;
  m_pPrimitive = primitive;
  m_bLocked = 1;
  return LomixPrimitiveSetLockMode(primitive, static_cast<int>(type), static_cast<int>(flag));
}

void CLockOnTerrainRefresh::Unlock() {
  if (!m_bLocked) return;
  // Cleared first, so a second call does nothing.
  m_bLocked = 0;
  LomixPrimitiveUnSetLockMode(m_pPrimitive, static_cast<int>(m_nLockType), static_cast<int>(m_nLockFlag));
}
