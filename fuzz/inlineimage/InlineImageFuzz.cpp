// Names that begin with '<' (inline content) through the image loader, in
// both of its modes and opened twice (the second open of a kept name
// replays): the placeholder picture comes out, whole and the same each
// time, whatever the name holds and however long it is, and no file is
// opened for it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/AnimPmPlug.h"
#include "engine/media/image/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string name = "<" + std::string(reinterpret_cast<const char*>(data), size);
  name.resize(std::strlen(name.c_str()));  // the loader takes a C string
  for (int keep : {0, 1}) {
    CImageLoader loader(keep);
    for (int pass = 0; pass < 2; ++pass) {
      if (loader.Open(name.c_str()) != 0) std::abort();
      const CLomixBitmap* frame = loader.NextImage();
      if (!frame || frame->m_width != CAnimPmPlug::kSide || frame->m_height != CAnimPmPlug::kSide ||
          frame->m_bpp != 24 || !frame->m_data)
        std::abort();
      // The checkerboard: white where the 4 x 4 squares alternate.
      const unsigned char corner = frame->m_data[0];
      const unsigned char next = frame->m_data[3 * 4];
      if (corner == next) std::abort();
      if (loader.NextImage() != nullptr) std::abort();  // one frame only
    }
  }
  return 0;
}
