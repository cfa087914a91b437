// Conversions between the callers' colour values (0x00BBGGRR, red in the low
// byte, as RGB() builds them) and toolkit colours. Every caller (label text,
// frames, borders) builds its colours so: read with red in the third byte,
// their red would show as blue.
#pragma once

#include <wx/colour.h>

inline wxColour ToolkitColour(unsigned long colour) {
  return wxColour(static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
                  static_cast<unsigned char>(colour >> 16));
}

inline unsigned long CallerColour(const wxColour& colour) {
  return static_cast<unsigned long>(colour.Red()) |
         static_cast<unsigned long>(colour.Green()) << 8 |
         static_cast<unsigned long>(colour.Blue()) << 16;
}
