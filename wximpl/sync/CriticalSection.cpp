/*
 * Allocates and frees the recursive mutex behind a caller's slot.
 */
#include "wximpl/sync/CriticalSection.h"

void InitializeCriticalSection(CRITICAL_SECTION* slot) {
  OV_ASSERT(slot);
  *slot = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* slot) {
  if (!slot || !*slot) return;
  // The slot is a void*, so delete needs the real type.
  delete static_cast<std::recursive_mutex*>(*slot);
  *slot = nullptr;
}
