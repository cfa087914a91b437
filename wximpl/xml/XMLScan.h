// Helpers of the key-tree parser and its typed accessors: searches bounded by
// an explicit text length (the parsed text need not be zero-terminated) and
// number conversions in the "C" form that never touch the process's locale.
#pragma once

#include <cstddef>
#include <cstring>

namespace xmlscan {

inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first c in text[from, end), or -1.
inline int FindChar(const char* text, int end, int from, char c) {
  if (from < 0 || from >= end) return -1;
  const void* hit = std::memchr(text + from, c, static_cast<size_t>(end - from));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
}

// The first occurrence of pattern that starts in text[from, startLimit) and
// ends within text[0, length), or -1.
inline int FindPattern(const char* text, int length, int from, int startLimit, const char* pattern, int patternLength) {
  int lastStart = length - patternLength;  // the last start whose pattern fits
  if (startLimit > lastStart + 1) startLimit = lastStart + 1;
  int pos = from;
  while (pos < startLimit) {
    pos = FindChar(text, startLimit, pos, pattern[0]);
    if (pos < 0) return -1;
    if (std::memcmp(text + pos + 1, pattern + 1, static_cast<size_t>(patternLength - 1)) == 0) return pos;
    ++pos;
  }
  return -1;
}

// The C library's isspace in the "C" locale.
inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a decimal integer as "%d" / strtol do: leading white space, an
// optional sign, digits. False when there is no digit. Saturates at the
// type's range.
bool ParseInt64(const char* text, long long* out);
bool ParseInt(const char* text, int* out);
// atoi: 0 when the text is no number.
int Atoi(const char* text);
// strtod in the "C" form: 0 when the text is no number.
double Strtod(const char* text);

}  // namespace xmlscan
