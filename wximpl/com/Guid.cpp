/*
 * Formats an identifier field by field as fixed-width hexadecimal text.
 */
#include "wximpl/com/Guid.h"

#include <cstdio>

std::string GuidToText(REFGUID id) {
  // 32 digits, 4 dashes and 2 braces: 38 characters and the terminator.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), static_cast<unsigned>(id.Data2),
                static_cast<unsigned>(id.Data3), id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}
