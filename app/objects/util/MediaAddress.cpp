/*
 * Tests a lower-cased copy against a fixed list of prefixes; only a match at position 0 counts,
 * not one further in.
 */
#include "app/objects/util/MediaAddress.h"

int IsMMS(const CString& address) {
  static constexpr const char* kPrefixes[] = {"mms://",       "axrtpm:/",     "axrtpu:/", "axrtsp:/",
                                              "axrtsphttp:/", "axmpeghttp:/", "axsdp:/",  "external:"};
  CString lower = address;
  lower.MakeLower();
  for (const char* prefix : kPrefixes)
    if (lower.Find(prefix) == 0) return 1;
  return 0;
}
