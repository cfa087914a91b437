// A graphics manager without drawing whose render device keeps a copy of
// every image rectangle made into a texture, so that tests read back what a
// type uploaded. Published as g_pGraphicsManager while it lives.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/render/MemoryTextureManager.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace orvtest {

class CCopyingTextureManager : public CMemoryTextureManager {
 public:
  struct tImage {
    TextureName name = 0;
    int width = 0, height = 0, pixelBytes = 0;
    std::vector<uint8_t> pixels;  // rows of width * pixelBytes bytes, top first
    // The pixel at (x, y) as 0x00RRGGBB (16-bit 5-5-5 widened).
    uint32_t Rgb(int x, int y) const {
      const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(pixelBytes)];
      if (pixelBytes != 2) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      uint16_t v = 0;
      std::memcpy(&v, p, 2);
      return uint32_t((v & 31) << 3) | uint32_t(((v >> 5) & 31) << 3) << 8 | uint32_t(((v >> 10) & 31) << 3) << 16;
    }
  };

  TextureName CreateTextureFromImage(int width, int height, const uint8_t* image, int pitch, int pixelBytes, int x,
                                     int y, int alpha) override {
    tImage copy;
    copy.width = width, copy.height = height, copy.pixelBytes = pixelBytes;
    for (int k = 0; k < height; ++k) {
      const uint8_t* row = image + size_t(y + k) * size_t(pitch) + size_t(x) * size_t(pixelBytes);
      copy.pixels.insert(copy.pixels.end(), row, row + size_t(width) * size_t(pixelBytes));
    }
    copy.name = CreateTexture(width, height, image, pitch, x, y, alpha);
    images.push_back(std::move(copy));
    return images.back().name;
  }

  int ReleaseTexture(TextureName name) override {
    if (releasedLog != nullptr) releasedLog->push_back(name);
    return CMemoryTextureManager::ReleaseTexture(name);
  }

  std::vector<tImage> images;
  // When set, every texture released is noted here (the log may outlive the
  // device).
  std::vector<TextureName>* releasedLog = nullptr;
};

// Publishes itself as the graphics manager, with the given largest texture.
class CCopyingGraphics : public CNullGraphicsManager {
 public:
  explicit CCopyingGraphics(int maxTexture = 1024, int depth = 24) {
    auto* device = new CRecordingRenderDevice;
    device->textureManager = &textures;
    m_pRenderDevice = device;
    m_MaxTexWidth = m_MaxTexHeight = maxTexture;
    m_TextureDepth = depth;
    g_pGraphicsManager = this;
  }
  ~CCopyingGraphics() override {
    if (g_pGraphicsManager == this) g_pGraphicsManager = nullptr;
  }

  CCopyingTextureManager textures;
};

}  // namespace orvtest
