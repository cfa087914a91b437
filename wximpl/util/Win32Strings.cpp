#include "wximpl/util/Win32Strings.h"

#include <strings.h>

#include <cctype>
#include <cstring>

// One copy for every kind of source text: an overload for non-constant
// sources that copied nothing would leave the destination unset.
char* lstrcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

char* lstrcpyn(char* dst, const char* src, int n) {
  if (n <= 0) return dst;
  const size_t room = static_cast<size_t>(n) - 1;
  const size_t length = strnlen(src, room);
  std::memcpy(dst, src, length);
  // Zeros from the text's end through dst[n - 1], the last byte included.
  std::memset(dst + length, 0, static_cast<size_t>(n) - length);
  return dst;
}

int lstrlen(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// A real comparison: answering "equal" for any two texts would send every
// caller that tells texts apart down the wrong branch.
int lstrcmp(const char* a, const char* b) { return std::strcmp(a, b); }

int strnicmp(const char* a, const char* b, size_t n) { return ::strncasecmp(a, b, n); }

// Lowers in place and returns the text: a null answer would crash a caller
// that uses the result, and an unchanged text would compare wrongly.
char* _strlwr(char* text) {
  if (!text) return nullptr;
  for (char* c = text; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return text;
}

char* _tcsdup(const char* text) { return text ? ::strdup(text) : nullptr; }
