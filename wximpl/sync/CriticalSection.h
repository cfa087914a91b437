// Win32-style critical sections: re-entrant locks held in a pointer-sized
// slot owned by the caller. InitializeCriticalSection stores the lock in the
// slot; the owning thread may enter again and must leave as often as it
// entered. Enter and Leave are inline: one indirection over a recursive mutex.
#pragma once

#include <mutex>

#include "wximpl/base/Assert.h"
#include "wximpl/base/Win32Types.h"

typedef void* CRITICAL_SECTION;
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

namespace orvsync {
inline std::recursive_mutex* CriticalSectionLock(CRITICAL_SECTION* slot) {
  // Entering a slot that was never initialised or has been deleted is a
  // caller's fault: stop with a clear message rather than touch freed memory.
  OV_ASSERT(slot && *slot);
  return static_cast<std::recursive_mutex*>(*slot);
}
}  // namespace orvsync

// Creates a critical section and stores it in the slot.
void InitializeCriticalSection(CRITICAL_SECTION* slot);

// Enters, blocking without limit; re-entrant.
inline void EnterCriticalSection(CRITICAL_SECTION* slot) { orvsync::CriticalSectionLock(slot)->lock(); }

// Leaves once; only the thread that entered may leave.
inline void LeaveCriticalSection(CRITICAL_SECTION* slot) { orvsync::CriticalSectionLock(slot)->unlock(); }

// Destroys the critical section held in the slot and clears the slot, so that
// no stale pointer remains; deleting an empty slot does nothing. The section
// must not be held.
void DeleteCriticalSection(CRITICAL_SECTION* slot);

// Enters a critical section for the life of a scope and leaves it at the end.
class CCriticalSectionHold {
 public:
  explicit CCriticalSectionHold(CRITICAL_SECTION* slot) : slot_(slot) { EnterCriticalSection(slot_); }
  ~CCriticalSectionHold() { LeaveCriticalSection(slot_); }
  CCriticalSectionHold(const CCriticalSectionHold&) = delete;
  CCriticalSectionHold& operator=(const CCriticalSectionHold&) = delete;

 private:
  CRITICAL_SECTION* slot_;
};
