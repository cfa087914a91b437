// Reading one item of the current record where a malformed item is an
// answer rather than an error: each reader gives false (and leaves value
// alone) where the record reader would throw its text ("Error reading
// parameters", "EOL", "String format incorrect"). The object records use
// them, each with the fallback its item asks for.
// Threads: the caller's.
#pragma once

#include "app/base/project/Profile.h"
#include "wximpl/string/String.h"

inline bool TryReadInt(CProfile& profile, int& value) {
  try {
    int number = 0;
    profile.GetIntegerFromBuffer(&number);
    value = number;
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}

inline bool TryReadDouble(CProfile& profile, double& value) {
  try {
    double number = 0;
    profile.GetDoubleFromBuffer(&number);
    value = number;
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}

inline bool TryReadString(CProfile& profile, CString& value) {
  try {
    CString text;
    profile.GetStringFromBuffer(text);
    value = text;
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}
