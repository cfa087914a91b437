// The process's last error: one value for the whole process (not one per
// thread), set by the kernel-object calls of this layer when they fail.
#pragma once

#include "wximpl/base/Win32Types.h"

namespace orvsync {
// Values stored by this layer.
constexpr DWORD kErrorNone = 0;
constexpr DWORD kErrorInvalidHandle = 1;  // null or unknown handle
constexpr DWORD kErrorFailed = 2;         // the operation failed (or was interrupted by a stop request)
}  // namespace orvsync

// The process-wide last error.
DWORD GetLastError();
// Stores the code and returns it.
DWORD SetLastError(DWORD code);
