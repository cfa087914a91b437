// CopyText: copies a text into a fixed buffer of `size` bytes, cut to fit
// and always terminated; a null text copies as empty and a zero size copies
// nothing. The text may overlap the buffer. Any thread.
#pragma once

#include <cstddef>
#include <cstring>

inline void CopyText(char* out, size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memmove(out, text, n);
  out[n] = '\0';
}
