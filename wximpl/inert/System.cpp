#include "wximpl/inert/System.h"

#include <algorithm>
#include <climits>

#include "wximpl/sync/LastError.h"
#include "wximpl/util/Win32Strings.h"

namespace {

// The texts of the codes this layer stores as the last error; the layer
// owns them for the life of the process.
const char* ErrorText(DWORD code) {
  switch (code) {
    case orvsync::kErrorNone:
      return "The operation completed successfully.";
    case orvsync::kErrorInvalidHandle:
      return "The handle is invalid.";
    case orvsync::kErrorFailed:
      return "The operation failed.";
    default:
      return "";
  }
}

}  // namespace

// Writes a text rather than none: the last-error display shows what it gets
// here, and with ALLOCATE_BUFFER an unwritten pointer would be read unset.
DWORD FormatMessage(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
  if (!buffer) return 0;
  const char* text = ErrorText(messageId);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // The caller passed the address of its pointer in place of a buffer.
    *reinterpret_cast<const char**>(buffer) = text;
    return static_cast<DWORD>(lstrlen(text));
  }
  if (size == 0) return 0;
  lstrcpyn(buffer, text, static_cast<int>(std::min<DWORD>(size, INT_MAX)));
  return static_cast<DWORD>(lstrlen(buffer));
}
