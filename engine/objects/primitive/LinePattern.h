// Line dash patterns: a 32-bit mask stepped through one bit a pixel (a set
// bit draws, a clear bit leaves a gap; all bits set is a solid line), the
// eight named dash styles, and the conversions of a mask into the dash-length
// arrays a system pen takes.
//
// Threads: the browser's thread only (each conversion answers in a static
// array of its own, overwritten by the next call).
#pragma once

#include <cstdint>

// The named dash styles' masks.
constexpr uint32_t LS_XLARGE_DASH = 0xfff00fffu;
constexpr uint32_t LS_LARGE_DASH = 0xff0000ffu;
constexpr uint32_t LS_MEDIUM_DASH = 0xf00ff00fu;
constexpr uint32_t LS_SMALL_DASH = 0xc3c3c3c3u;
constexpr uint32_t LS_TINY_DASH = 0x99999999u;
constexpr uint32_t LS_DOTS = 0xaaaaaaaau;
constexpr uint32_t LS_DASH_DOT_DASH = 0xff0180ffu;
constexpr uint32_t LS_DASH_DOT_DOT_DASH = 0xff0c30ffu;
constexpr uint32_t LS_SOLID = 0xffffffffu;

// A named style's lengths in pixels, dash first, alternating dash and gap:
// the count, then the lengths (integer and single-precision copies).
extern const uint32_t iLS_XLARGE_DASH[3], iLS_LARGE_DASH[3], iLS_MEDIUM_DASH[3], iLS_SMALL_DASH[3],
    iLS_TINY_DASH[3], iLS_DOTS[3], iLS_DASH_DOT_DASH[5], iLS_DASH_DOT_DOT_DASH[7];
extern const float fLS_XLARGE_DASH[3], fLS_LARGE_DASH[3], fLS_MEDIUM_DASH[3], fLS_SMALL_DASH[3],
    fLS_TINY_DASH[3], fLS_DOTS[3], fLS_DASH_DOT_DASH[5], fLS_DASH_DOT_DOT_DASH[7];

// Whether pixel column (0 to 31) of a line pattern texture is drawn: column 0
// shows bit 0 of the mask and column k (1 to 31) bit 32 - k, so the texture
// repeated along a line steps through the mask as the pen does.
inline bool LinePatternColumnSet(uint32_t mask, int column) {
  const int bit = column == 0 ? 0 : 32 - column;
  return column >= 0 && column < 32 && ((mask >> bit) & 1u) != 0;
}

// The static answers of the two conversions. Masks and lengths are 32-bit
// words: an unsigned long is 64 bits wide on this platform.
extern uint32_t PatternList[32];
extern float fPatternList[32];

// Integer lengths for a pen of the given width. A named mask gives its table
// with each dash shortened and each gap lengthened by one pixel (times the
// width); any other mask its runs of equal bits from bit 0 up, alternately
// shortened and lengthened by the width, with the count 8.
void GDI_GetPatternAsLenArrayFromBits(uint32_t mask, const uint32_t** lengths, int* count, int width);

// Single-precision lengths: a named mask's own table, 0 for the solid mask
// (nothing set), else the unscaled runs with the count 8. 1 unless solid.
int GDIPLUS_GetPatternAsLenArrayFromBits(uint32_t mask, const float** lengths, int* count);
