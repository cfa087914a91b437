// The Win32 and C runtime string functions that the application layer calls
// under their Win32 names: copying, bounded copying, length, comparison,
// lowering in place and duplication. Each is a free function without state,
// safe to call from any thread on texts it alone writes.
// (The case-insensitive comparisons _stricmp and _strnicmp are in Win32Util.h.)
#pragma once

#include <cstddef>

// Copies src with its terminator; returns dst. Both must be valid.
char* lstrcpy(char* dst, const char* src);

// Copies at most n - 1 characters of src and fills the rest of dst up to
// and including dst[n - 1] with zeros; returns dst. For n <= 0 nothing is
// written.
char* lstrcpyn(char* dst, const char* src, int n);

// The length of text; 0 for null.
int lstrlen(const char* text);

// Byte-wise comparison with the sign of strcmp: negative, 0 or positive.
int lstrcmp(const char* a, const char* b);

// Compares at most n characters ignoring case (strncasecmp's sign).
int strnicmp(const char* a, const char* b, size_t n);

// Lowers the text in place; returns it (null stays null).
char* _strlwr(char* text);

// A heap copy of text, released with free(); null for null (or when memory
// runs out).
char* _tcsdup(const char* text);
