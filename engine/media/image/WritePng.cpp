#include "engine/media/image/WritePng.h"

#include <cstring>

#include <png.h>

bool SavePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    *error = path + ": no picture to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = png_uint_32(height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb, 0, nullptr)) {
    *error = path + ": cannot write the PNG image (" + png.message + ")";
    return false;
  }
  return true;
}
