// Atomic increment and decrement of a 32-bit value shared between threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "wximpl/base/Win32Types.h"

// Atomically adds one and returns the new value (wrapping at the 32-bit limits).
inline LONG InterlockedIncrement(LONG volatile* value) {
  const LONG old = std::atomic_ref<LONG>(*const_cast<LONG*>(value)).fetch_add(1, std::memory_order_seq_cst);
  return static_cast<LONG>(static_cast<uint32_t>(old) + 1u);
}

// Atomically subtracts one and returns the new value.
inline LONG InterlockedDecrement(LONG volatile* value) {
  const LONG old = std::atomic_ref<LONG>(*const_cast<LONG*>(value)).fetch_sub(1, std::memory_order_seq_cst);
  return static_cast<LONG>(static_cast<uint32_t>(old) - 1u);
}
