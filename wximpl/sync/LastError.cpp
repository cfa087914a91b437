#include "wximpl/sync/LastError.h"

#include <atomic>

namespace {
// Read and written from every thread without a lock.
std::atomic<DWORD> g_lastError{0};
}  // namespace

DWORD GetLastError() { return g_lastError.load(std::memory_order_relaxed); }

DWORD SetLastError(DWORD code) {
  g_lastError.store(code, std::memory_order_relaxed);
  return code;
}
