// Feeds the input through the image loader as a file with the ending the
// target names, and reads every frame (a bounded number) of it: a frame
// handed out must have pixels laid out as its size and depth say.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/ImageLoader.h"
#include "fuzz/FuzzTemp.h"

inline int FuzzImageFile(const uint8_t* data, size_t size, const char* ending) {
  // Past the readers' file cap (64 MiB) only the cap itself is tested.
  if (size > (1u << 24)) return 0;
  const std::string path = FuzzTempFolder() + "/input." + ending;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  {
    CImageLoader loader(0);
    if (loader.Open(path.c_str()) == 0) {
      for (int i = 0; i < 64; ++i) {
        const CLomixBitmap* frame = loader.NextImage();
        if (!frame) break;
        const int64_t row = (int64_t(frame->m_width) * (frame->m_bpp / 8) + 3) & ~int64_t(3);
        if (frame->m_pitch != row || frame->m_dataSize != row * frame->m_height || !frame->m_data) std::abort();
        unsigned sum = frame->m_data[0] + frame->m_data[frame->m_dataSize - 1];
        if (frame->m_bpp == 8 && frame->m_palette) sum += frame->m_palette[1023];
        if (sum == 0xFFFFFFFFu) std::abort();
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}
