// COM errors and COM strings: inert on this platform. An error keeps nothing
// and describes itself with an empty text; no COM string is ever allocated.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/util/ComValue.h"

class _com_error {
 public:
  _com_error() {}
  _com_error(unsigned int) {}
  _bstr_t Description() const { return _bstr_t(); }
};

inline char* SysAllocString(const char*) { return nullptr; }
inline void SysFreeString(char*) {}
// Writes nothing.
inline void StringFromCLSID(const _GUID&, void**) {}
