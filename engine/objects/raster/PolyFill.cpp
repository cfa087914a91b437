// Polygon filling into one terrain block: the span fillers over the scan of
// ScanConvert.h, and the full-block fills.
#include "engine/objects/raster/PolyFill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/objects/raster/ScanConvert.h"

namespace {

uint16_t ClampHeight(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 65535)); }

// The float cells as the fillers see them.
float* Cells(uint16_t* heights) { return reinterpret_cast<float*>(heights); }
const float* Cells(const uint16_t* heights) { return reinterpret_cast<const float*>(heights); }

// A float cell's height as a whole number, clamped to the 64-bit range first.
int64_t WholeCell(float v) {
  if (std::isnan(v)) return 0;
  if (!(v > -9e18f)) return INT64_MIN / 2;
  if (v > 9e18f) return INT64_MAX / 2;
  return int64_t(v);
}

uint16_t ByMinMax(uint16_t old, uint16_t fresh, int minMax) {
  if (minMax == kHeightMax) return std::max(old, fresh);
  if (minMax == kHeightMin) return std::min(old, fresh);
  return fresh;
}

float ByMinMax(float old, float fresh, int minMax) {
  if (minMax == kHeightMax) return std::max(old, fresh);
  if (minMax == kHeightMin) return std::min(old, fresh);
  return fresh;
}

}  // namespace

void FillColor(uint32_t* pixels, int count, uint32_t colour) {
  const uint32_t a = colour >> 24;
  if (a == 255) {
    std::fill(pixels, pixels + std::max(count, 0), colour & 0xFFFFFFu);
    return;
  }
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF, keep = 256 - a;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t pr = (r * a + ((p >> 16) & 0xFF) * keep) >> 8;
    const uint32_t pg = (g * a + ((p >> 8) & 0xFF) * keep) >> 8;
    const uint32_t pb = (b * a + (p & 0xFF) * keep) >> 8;
    pixels[i] = (pr << 16) | (pg << 8) | pb;
  }
}

int DrawRectPoly(uint32_t* colours, uint16_t* heights, uint32_t colour, int mode, int* value) {
  if (mode == kFillColour) {
    FillColor(colours, kBlockPixels, colour);
    return 0;
  }
  // Heights are clamped to 0..65535, not cut to 16 bits: a value past the top
  // would wrap to near 0 and turn a raised block into a pit.
  if (mode == kFillHeight) {
    std::fill(heights, heights + kBlockPixels, ClampHeight(*value));
    return 1;
  }
  const uint16_t h = ClampHeight(int64_t(heights[0]) + *value);
  *value = h;
  std::fill(heights, heights + kBlockPixels, h);
  return 1;
}

int DrawRectPolyHeightsFloat(uint32_t* colours, float* heights, uint32_t colour, int mode, int* value) {
  if (mode == kFillColour) {
    FillColor(colours, kBlockPixels, colour);
    return 0;
  }
  const int cells = kFloatBlockSide * kFloatBlockSide;
  if (mode == kFillHeight) {
    std::fill(heights, heights + cells, float(*value));
    return 1;
  }
  // Relative: the first cell plus the delta, in float; the value pointer
  // receives its whole part (bounded to the int's range, NaN as 0).
  const float h = heights[0] + float(*value);
  *value = int(std::clamp<int64_t>(WholeCell(h), INT_MIN, INT_MAX));
  std::fill(heights, heights + cells, h);
  return 1;
}

int DrawRectPolyParam(uint32_t* colours, uint16_t* heights, void* param, tPixelFiller filler) {
  for (int k = 0; k < kBlockSide; ++k)
    filler(colours + kBlockSide * k, heights + kBlockSide * k, kBlockSide, 0, k, param);
  return 1;
}

int DrawClippedPolyParam(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, void* param,
                         tPixelFiller filler, int* out) {
  if (out) *out = 0;
  if (raster::IsWholeBlock(polygon)) {
    if (out) *out = 1;
    return DrawRectPolyParam(colours, heights, param, filler);
  }
  int wide = 0;
  const int drawn = raster::ScanPolygon(polygon, [&](int k, int first, int last) {
    const int at = kBlockSide * k + first;
    filler(colours + at, heights + at, last - first + 1, first, k, param);
    if (first != last) wide = 1;
  });
  if (out) *out = wide;
  return drawn;
}

namespace {

// The fill of DrawClippedPoly and DrawClippedPoly2; source null for the
// first. Returns the fillers' result and sets *wideColour and *wideHeight.
int FillPolygon(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, uint32_t colour, int mode,
                int* value, bool floats, const uint16_t* source, int minMax, bool* wideColour, bool* wideHeight) {
  bool written = false;
  uint16_t fill16 = mode == kFillHeight ? ClampHeight(*value) : 0;
  float fillFloat = mode == kFillHeight ? float(*value) : 0;
  const bool relativeToSource = source != nullptr && mode != kFillColour && mode != kFillHeight;
  const int drawn = raster::ScanPolygon(polygon, [&](int k, int first, int last) {
    if (mode == kFillColour) {
      if ((colour >> 24) == 255)
        std::fill(colours + kBlockSide * k + first, colours + kBlockSide * k + last + 1, colour & 0xFFFFFFu);
      else
        FillColor(colours + kBlockSide * k + first, last - first + 1, colour);
      if (first != last) *wideColour = true;
      return;
    }
    if (first != last) *wideHeight = true;
    if (!floats) {
      uint16_t* row = heights + kBlockSide * k;
      for (int c = first; c <= last; ++c) {
        if (relativeToSource) {
          row[c] = ByMinMax(row[c], ClampHeight(int64_t(source[kBlockSide * k + c]) + *value), minMax);
          continue;
        }
        if (mode != kFillHeight && !written) {
          fill16 = ClampHeight(int64_t(row[c]) + *value);
          *value = fill16;
        }
        row[c] = ByMinMax(row[c], fill16, minMax);
        written = true;
      }
      return;
    }
    if (k & 1) return;  // a float cell is written from its even row
    float* row = Cells(heights) + kFloatBlockSide * (k / 2);
    for (int c = first / 2; c <= last / 2; ++c) {
      if (relativeToSource) {
        const float fresh = float(ClampHeight(WholeCell(Cells(source)[kFloatBlockSide * (k / 2) + c]) + *value));
        row[c] = ByMinMax(row[c], fresh, minMax);
        continue;
      }
      if (mode != kFillHeight && !written) {
        const uint16_t h = ClampHeight(WholeCell(row[c]) + *value);
        fillFloat = float(h);
        *value = h;
      }
      row[c] = ByMinMax(row[c], fillFloat, minMax);
      written = true;
    }
  });
  if (!drawn || mode == kFillColour) return 0;
  if (mode == kFillHeight || relativeToSource) return 1;
  return written ? 1 : 0;
}

// A polygon that covers the whole block: the block filled at once (a colour
// fill reports the wide colour format).
int FillWholeBlock(uint32_t* colours, uint16_t* heights, uint32_t colour, int mode, int* value, bool floats,
                   int* format) {
  if (mode == kFillColour && format) *format = 1;
  return floats ? DrawRectPolyHeightsFloat(colours, Cells(heights), colour, mode, value)
                : DrawRectPoly(colours, heights, colour, mode, value);
}

}  // namespace

int DrawClippedPoly(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, uint32_t colour, int mode,
                    int* value, int* format) {
  const bool floats = format && *format == kHeightFormatFloat;
  if (format) *format = 0;
  if (raster::IsWholeBlock(polygon)) return FillWholeBlock(colours, heights, colour, mode, value, floats, format);
  bool wideColour = false, wideHeight = false;
  const int result =
      FillPolygon(colours, heights, polygon, colour, mode, value, floats, nullptr, kHeightWrite, &wideColour, &wideHeight);
  if (format && wideColour) *format = 1;
  return result;
}

int DrawClippedPoly2(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, uint32_t colour, int mode,
                     int* value, int* format, const uint16_t* source, int minMax) {
  const bool floats = format && *format == kHeightFormatFloat;
  if (format) *format = 0;
  // A relative fill against a source gives every pixel its own source height
  // plus the delta, over the whole block too.
  const bool relativeToSource = source != nullptr && mode != kFillColour && mode != kFillHeight;
  if (raster::IsWholeBlock(polygon) && relativeToSource) {
    if (floats) {
      for (int i = 0; i < kFloatBlockSide * kFloatBlockSide; ++i)
        Cells(heights)[i] = ByMinMax(Cells(heights)[i], float(ClampHeight(WholeCell(Cells(source)[i]) + *value)), minMax);
    } else {
      for (int i = 0; i < kBlockPixels; ++i)
        heights[i] = ByMinMax(heights[i], ClampHeight(int64_t(source[i]) + *value), minMax);
    }
    if (format) *format = 2;
    return 1;
  }
  if (raster::IsWholeBlock(polygon)) return FillWholeBlock(colours, heights, colour, mode, value, floats, format);
  bool wideColour = false, wideHeight = false;
  const int result =
      FillPolygon(colours, heights, polygon, colour, mode, value, floats, source, minMax, &wideColour, &wideHeight);
  if (format) *format = (wideColour ? 1 : 0) | (wideHeight ? 2 : 0);
  return result;
}
