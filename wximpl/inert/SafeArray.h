// Safe arrays: inert on this platform. Every array is empty; no element is
// ever read and no output is written.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/util/ComValue.h"

struct tagSAFEARRAY;
typedef tagSAFEARRAY SAFEARRAY;

class COleSafeArray {
 public:
  explicit COleSafeArray(const VARIANT&) {}
  DWORD GetDim() { return 0; }
  DWORD GetOneDimSize() { return 0; }
  // Writes nothing.
  void GetElement(long*, void*) {}
};

inline HRESULT SafeArrayAccessData(SAFEARRAY*, void**) { return 0; }
inline HRESULT SafeArrayUnaccessData(SAFEARRAY*) { return 0; }
inline UINT SafeArrayGetDim(SAFEARRAY*) { return 0; }
inline HRESULT SafeArrayGetLBound(SAFEARRAY*, UINT, LONG*) { return 0; }
inline HRESULT SafeArrayGetUBound(SAFEARRAY*, UINT, LONG*) { return 0; }
