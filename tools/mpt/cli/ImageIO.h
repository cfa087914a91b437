// Reading and writing the images of the database builder: colour images
// (PNG or JPEG, recognised by their first bytes) and height grids (16-bit
// grey PNG, one sample per pixel, in metres).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mpt {

// Rows top first, three bytes (red, green, blue) per pixel.
struct CRgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Rows top first, one unsigned 16-bit sample per pixel.
struct CHeightGrid {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> samples;
};

// The largest image the builder takes, in pixels.
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// A PNG or JPEG file as 8-bit RGB (grey and palette images are expanded,
// alpha is dropped). false and a message in *error for a missing or
// unreadable file, another format or an image of more than kMaxImagePixels.
bool LoadImageFile(const std::string& path, CRgbImage* image, std::string* error);
// A 16-bit grey PNG. Any other PNG (colour, 8-bit, alpha) is refused.
bool LoadHeightGrid(const std::string& path, CHeightGrid* grid, std::string* error);

// The RGB picture as a PNG, through the media layer's writer.
bool SavePngRgb(const std::string& path, const CRgbImage& image, std::string* error);
bool SavePngGray16(const std::string& path, const CHeightGrid& grid, std::string* error);
bool SaveJpegRgb(const std::string& path, const CRgbImage& image, int quality, std::string* error);

}  // namespace mpt
