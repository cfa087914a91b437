// Loads arbitrary bytes as a navigation-control hit mask. A mask that loads
// must answer every point of its rectangle and one outside without reading
// past its pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/view/hud/HudMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact heap copy, so that a read past the end shows under
  // AddressSanitizer.
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
  if (!bytes) return 0;
  if (size) std::memcpy(bytes, data, size);
  CMask mask;
  if (mask.LoadMaskBytes(bytes, size, 3, 2)) {
    if (mask.m_nWidth < 1 || mask.m_nHeight < 1) std::abort();
    // Every pixel of a mask of sane size, the four corners of any other.
    const int w = mask.m_nWidth, h = mask.m_nHeight;
    if (std::uint64_t(w) * std::uint64_t(h) <= 65536) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask.CheckMask(x + 3, y + 2, 255);
    } else {
      const int xs[] = {0, w - 1}, ys[] = {0, h - 1};
      for (int y : ys)
        for (int x : xs) mask.CheckMask(x + 3, y + 2, 255);
    }
    if (mask.CheckMask(2, 2, 0) || mask.CheckMask(3 + mask.m_nWidth, 2, 0)) std::abort();
  }
  std::free(bytes);
  return 0;
}
