// Helpers for 16-byte class and interface identifiers (GUID, from
// wximpl/base/Win32Types.h): comparison, ordering and the text form.
#pragma once

#include <cstring>
#include <string>

#include "wximpl/base/Win32Types.h"

// True when both identifiers hold the same 16 bytes.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }

// A strict order of identifiers, for sorted containers.
struct GuidLess {
  bool operator()(REFGUID a, REFGUID b) const {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) < 0;
  }
};

// The usual text form in upper case with braces,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", for messages.
std::string GuidToText(REFGUID id);
