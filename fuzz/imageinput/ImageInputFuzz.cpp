// The database builder's image readers from untrusted input: the input, as
// a file, is read as a colour image (PNG or JPEG, told by its first bytes)
// and as a height grid (16-bit grey PNG). What a reader gives must have the
// size it says, within the pixel limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTemp.h"
#include "tools/mpt/cli/ImageIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzTempFolder() + "/input";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  std::string error;
  mpt::CRgbImage image;
  if (mpt::LoadImageFile(path, &image, &error)) {
    if (image.width <= 0 || image.height <= 0 || int64_t(image.width) * image.height > mpt::kMaxImagePixels ||
        image.rgb.size() != size_t(image.width) * size_t(image.height) * 3)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a failure says why
  }
  error.clear();
  mpt::CHeightGrid grid;
  if (mpt::LoadHeightGrid(path, &grid, &error)) {
    if (grid.width <= 0 || grid.height <= 0 || int64_t(grid.width) * grid.height > mpt::kMaxImagePixels ||
        grid.samples.size() != size_t(grid.width) * size_t(grid.height))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
