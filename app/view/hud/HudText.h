// The head-up display's texts and the unloading picture's pixels.
// Threads: any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Splits a message at carriage return + line feed: line 1 up to the first
// separator, line 2 up to the second, line 3 the rest (which may still
// hold separators); absent lines are empty.
void SplitMessageLines(const std::string& text, std::string lines[3]);
// Replaces tab characters by blanks.
void ReplaceTabsHelper(std::string& text);

// The unloading picture: a 32-bit top-down picture with premultiplied
// alpha made from a 24- or 32-bit device-independent bitmap without file
// header and colour table (rows bottom-up, padded to 4 bytes). Grey source
// pixels take alpha min(r, 100), others 255. False, and no picture, for
// another depth, a colour table, a size below 1 x 1 or a bitmap longer
// than the bytes hold.
struct CUnloadPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows top-down
};
bool PrepareUnloadPicture(const unsigned char* data, std::size_t length, CUnloadPicture& out);
