// Textures from images, rectangles of images and screen pictures: sizes,
// pixel conversions and uploads of the OpenGL texture manager.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/OpenGLTextureManager.h"

namespace {

// Source pixels of 16-bit 1555 sources: colour bits and the alpha bit.
constexpr uint16_t kColour1555 = 0x7fff;
constexpr uint16_t kAlpha1555 = 0x8000;

// The bytes of one band of a converted upload: well inside a core's
// second-level cache.
constexpr size_t kBandBytes = 256 * 1024;

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

// 1555 into OpenGL 5551: with the alpha flag the alpha bit moves to bit 0;
// without it black is transparent and every other colour opaque.
uint16_t To5551(uint16_t v, int alpha) {
  const uint16_t colour = v & kColour1555;
  if (alpha) return uint16_t((colour << 1) | ((v & kAlpha1555) ? 1 : 0));
  return uint16_t((colour << 1) | (colour ? 1 : 0));
}

// 1555 into red, green, blue, alpha bytes, the five colour bits at the top of
// their bytes.
void ToRgba(uint16_t v, int alpha, uint8_t* out) {
  const uint16_t colour = v & kColour1555;
  if (!alpha && !colour) {
    std::memset(out, 0, 4);
    return;
  }
  out[0] = uint8_t(((colour >> 10) & 31) << 3);
  out[1] = uint8_t(((colour >> 5) & 31) << 3);
  out[2] = uint8_t((colour & 31) << 3);
  out[3] = alpha ? ((v & kAlpha1555) ? 255 : 0) : 255;
}

bool HasColour(const uint8_t* pixel) {
  return pixel[0] || pixel[1] || pixel[2];
}

static_assert(std::endian::native == std::endian::little, "24-bit pixels are read as little-endian words");

// Blue, green, red in the low 24 bits to blue, green, red, alpha: opaque
// unless black. Adding 0xffffff carries into bit 24 for any colour.
uint32_t Keyed(uint32_t bgr) {
  return bgr | ((0u - ((bgr + 0xffffffu) >> 24)) << 24);
}

// A row of 24-bit blue, green, red pixels to keyed 32-bit ones, four pixels
// (three source words) at a time.
void KeyedBgrToBgra(const uint8_t* from, int width, uint8_t* to) {
  int i = 0;
  for (; i + 4 <= width; i += 4, from += 12, to += 16) {
    uint32_t w[3];
    std::memcpy(w, from, sizeof w);
    const uint32_t out[4] = {Keyed(w[0] & 0xffffffu), Keyed((w[0] >> 24) | ((w[1] & 0xffffu) << 8)),
                             Keyed((w[1] >> 16) | ((w[2] & 0xffu) << 16)), Keyed(w[2] >> 8)};
    std::memcpy(to, out, sizeof out);
  }
  for (; i < width; ++i, from += 3, to += 4) {
    const uint32_t out = Keyed(uint32_t(from[0]) | uint32_t(from[1]) << 8 | uint32_t(from[2]) << 16);
    std::memcpy(to, &out, sizeof out);
  }
}

// Makes the bound texture w2 x h2 of texelBytes-byte texels and fills it in
// bands of rows small enough to stay in the cache between being converted
// and being copied into the texture: convert(k, to) writes row k's first
// width texels, the rest of the row and the rows from height on are zero.
// Every byte of a band is written once.
template <class Convert>
void UploadInBands(int w2, int h2, int width, int height, size_t texelBytes, GLenum format, GLenum type,
                   const Convert& convert) {
  const size_t rowBytes = size_t(w2) * texelBytes, pixelBytes = size_t(width) * texelBytes;
  const int band = int(std::clamp<size_t>(kBandBytes / rowBytes, 1, size_t(h2)));
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t(band) * rowBytes);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w2, h2, 0, format, type, nullptr);
  for (int top = 0; top < h2; top += band) {
    const int rows = std::min(band, h2 - top);
    for (int k = 0; k < rows; ++k) {
      uint8_t* to = buffer.get() + size_t(k) * rowBytes;
      if (top + k < height) {
        convert(top + k, to);
        std::memset(to + pixelBytes, 0, rowBytes - pixelBytes);
      } else {
        std::memset(to, 0, rowBytes);
      }
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, w2, rows, format, type, buffer.get());
  }
}

}  // namespace

bool COpenGLTextureManager::TextureSize(int width, int height, bool square, int* w2, int* h2) {
  if (!m_MaxTextureSize) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);
    if (m_MaxTextureSize <= 0) m_MaxTextureSize = 1024;
  }
  // A size the driver cannot hold gets no texture (0) instead of an upload
  // that fails, or a padded buffer sized from a negative or huge figure.
  if (width <= 0 || height <= 0 || width > m_MaxTextureSize || height > m_MaxTextureSize) return false;
  *w2 = PowerOfTwoAtLeast(width);
  *h2 = PowerOfTwoAtLeast(height);
  if (square) *w2 = *h2 = std::max(*w2, *h2);
  return true;
}

TextureName COpenGLTextureManager::NewTexture(bool enable) {
  TextureName name = 0;
  glGenTextures(1, &name);
  if (enable) glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  // A new texture object already repeats and magnifies linearly; its
  // minification defaults to mipmaps, which a texture of one level lacks.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  CountCreated();
  return name;
}

TextureName COpenGLTextureManager::CreateTexture(int width, int height, const uint8_t* pixels) {
  MakeCurrent();
  const TextureName name = NewTexture(false);
  // Rows are 3 x width bytes: the context's unpack alignment must be 1.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  return name;
}

TextureName COpenGLTextureManager::CreateTexture(int width, int height, const uint8_t* image, int pitch, int x,
                                                 int y, int alpha) {
  return ImageTexture(width, height, image, pitch, width > 0 ? pitch / width : 0, x, y, alpha, false);
}

TextureName COpenGLTextureManager::CreateTextureFromImage(int width, int height, const uint8_t* image, int pitch,
                                                          int pixelBytes, int x, int y, int alpha) {
  return ImageTexture(width, height, image, pitch, pixelBytes, x, y, alpha, true);
}

TextureName COpenGLTextureManager::ImageTexture(int width, int height, const uint8_t* image, int pitch,
                                                int pixelBytes, int x, int y, int alpha, bool atLeastMinimum) {
  int w2 = 0, h2 = 0;
  if (!image || !TextureSize(width, height, SquareTextures(), &w2, &h2) || x < 0 || y < 0) return 0;
  // Surfaces laid out in multiples of the minimum size have their
  // coordinates divided by it: a narrower texture would stretch them.
  if (atLeastMinimum && m_pManager) {
    w2 = std::max(w2, PowerOfTwoAtLeast(m_pManager->m_TexMinWidth));
    h2 = std::max(h2, PowerOfTwoAtLeast(m_pManager->m_TexMinHeight));
    if (SquareTextures()) w2 = h2 = std::max(w2, h2);
  }
  MakeCurrent();
  const TextureName name = NewTexture(true);
  const int size = pixelBytes;
  auto source = [&](int k) { return image + size_t(y + k) * size_t(pitch) + size_t(x) * size_t(size); };
  if (size == 2 && TextureDepthSetting() == 16 && alpha && w2 == width && h2 == height && pitch % 2 == 0) {
    // 1-5-5-5 with the alpha bit on top is OpenGL's BGRA in 1_5_5_5_REV: a
    // rectangle that fills its texture goes up from the image's own rows,
    // unconverted (font atlases, keyed label pictures).
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 2);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, y);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w2, h2, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, image);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  } else if (size == 2 && TextureDepthSetting() == 16) {
    UploadInBands(w2, h2, width, height, 2, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, [&](int k, uint8_t* to) {
      const uint8_t* from = source(k);
      for (int i = 0; i < width; ++i, from += 2, to += 2) {
        uint16_t v = 0;
        std::memcpy(&v, from, 2);
        v = To5551(v, alpha);
        std::memcpy(to, &v, 2);
      }
    });
  } else if (size == 2) {
    UploadInBands(w2, h2, width, height, 4, GL_RGBA, GL_UNSIGNED_BYTE, [&](int k, uint8_t* to) {
      const uint8_t* from = source(k);
      for (int i = 0; i < width; ++i, from += 2, to += 4) {
        uint16_t v = 0;
        std::memcpy(&v, from, 2);
        ToRgba(v, alpha, to);
      }
    });
  } else if (size == 3) {
    // The engine's 24-bit pixels: blue, green, red; black is the key. A
    // 24-bit bitmap would otherwise get an empty texture and draw nothing.
    UploadInBands(w2, h2, width, height, 4, GL_BGRA, GL_UNSIGNED_BYTE,
                  [&](int k, uint8_t* to) { KeyedBgrToBgra(source(k), width, to); });
  } else if (size == 4) {
    // At any texture depth: a 32-bit source read as 1555 would show its low
    // bytes' bits as colours.
    UploadInBands(w2, h2, width, height, 4, GL_RGBA, GL_UNSIGNED_BYTE, [&](int k, uint8_t* to) {
      std::memcpy(to, source(k), size_t(width) * 4);
      for (int i = 0; i < width; ++i, to += 4) {
        if (HasColour(to)) to[3] = 255;
      }
    });
  }
  glDisable(GL_TEXTURE_2D);
  return name;
}

TextureName COpenGLTextureManager::CreateExternalTexture(int width, int height, const uint8_t* pixels, int pitch,
                                                         int* width2, int* height2) {
  int w2 = width, h2 = height;
  if (AtBudget() || !pixels || !TextureSize(width, height, SquareTextures(), &w2, &h2)) return 0;
  // Rows shorter than the picture's width would be read past their end.
  if (pitch < width * 4) return 0;
  MakeCurrent();
  const TextureName name = NewTexture(false);
  if (!PowerOf2Textures()) {
    w2 = width, h2 = height;
    // Rows taken as contiguous; the upload does not change the pixels.
    CopyBufferToA8B8G8R8Texture(const_cast<uint8_t*>(pixels), width, height, width * 4, 1);
  } else {
    // The manager's pixel buffer holds the padded picture: the picture's
    // rows, each followed by zeroed padding, then zeroed rows. A buffered
    // read-back is lost.
    m_BufferedTexture = kNoBufferedTexture;
    ReserveBuffer(w2 * h2);
    const size_t row = size_t(width) * 4, padded = size_t(w2) * 4;
    uint8_t* buffer = m_Buffer.data();
    for (int k = 0; k < height; ++k) {
      std::memcpy(buffer + size_t(k) * padded, pixels + size_t(k) * size_t(pitch), row);
      std::memset(buffer + size_t(k) * padded + row, 0, padded - row);
    }
    std::memset(buffer + size_t(height) * padded, 0, size_t(h2 - height) * padded);
    CopyBufferToA8B8G8R8Texture(buffer, w2, h2, w2 * 4, 1);
  }
  if (width2) *width2 = w2;
  if (height2) *height2 = h2;
  return name;
}

int COpenGLTextureManager::CopyBufferToA8B8G8R8Texture(uint8_t* pixels, int width, int height, int pitch,
                                                       int keepAlpha) {
  if (!pitch) pitch = width * 4;
  if (!keepAlpha) {
    for (int k = 0; k < height; ++k) {
      uint8_t* p = pixels + size_t(k) * size_t(pitch);
      for (int i = 0; i < width; ++i, p += 4) {
        if (HasColour(p)) {
          p[3] = 255;
        } else {
          std::memset(p, 0, 4);
        }
      }
    }
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  return 0;
}
