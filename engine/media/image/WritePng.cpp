/*
 * Both entry points share one routine and differ only in the pixel format they pass to libpng's
 * simplified write interface.
 */
#include "engine/media/image/WritePng.h"

#include <cstring>

#include <png.h>

namespace {

bool SavePng(const std::string& path, int width, int height, const uint8_t* rgb, png_uint_32 format,
             std::string* error) {
  // Checked before the casts below, which would turn a negative size into a huge unsigned one.
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    *error = path + ": no picture to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width);
  png.height = png_uint_32(height);
  png.format = format;
  // The zero row stride tells libpng that rows follow each other without padding; on failure it
  // leaves its reason in png.message.
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb, 0, nullptr)) {
    *error = path + ": cannot write the PNG image (" + png.message + ")";
    return false;
  }
  return true;
}

}  // namespace

bool SavePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
  return SavePng(path, width, height, rgb, PNG_FORMAT_RGB, error);
}

bool SavePngRgba(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
  return SavePng(path, width, height, rgba, PNG_FORMAT_RGBA, error);
}
