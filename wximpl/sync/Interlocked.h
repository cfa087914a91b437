// Atomic increment and decrement of a counter shared between threads, for
// both the 32-bit LONG and the native long. Every overload is a real atomic
// operation that returns the new value (wrapping at the type's limits).
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "wximpl/base/Win32Types.h"

namespace orvsync {
// Adds delta atomically and returns the new value, computed unsigned so that
// the wrap at the limits is defined.
template <typename T> inline T InterlockedAdd(T volatile* value, T delta) {
  using U = std::make_unsigned_t<T>;
  const T old = std::atomic_ref<T>(*const_cast<T*>(value)).fetch_add(delta, std::memory_order_seq_cst);
  return static_cast<T>(static_cast<U>(old) + static_cast<U>(delta));
}
}  // namespace orvsync

inline LONG InterlockedIncrement(LONG volatile* value) { return orvsync::InterlockedAdd<LONG>(value, 1); }
inline LONG InterlockedDecrement(LONG volatile* value) { return orvsync::InterlockedAdd<LONG>(value, -1); }

// The long overloads count too: a counter that never moved would lose every
// update made through them.
inline long InterlockedIncrement(long volatile* value) { return orvsync::InterlockedAdd<long>(value, 1); }
inline long InterlockedDecrement(long volatile* value) { return orvsync::InterlockedAdd<long>(value, -1); }
