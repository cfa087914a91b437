/*
 * Builds square RGBA pictures in memory, then either writes them to disk as PNG or uploads them to
 * an OpenGL texture. Both outputs take the same tightly packed rows, so a picture must hold side *
 * side * 4 bytes.
 */
#include "tests/support/sky/SkyPictures.h"

#include <png.h>

namespace orvtest {

tSkyPicture DiscPicture(int side, uint32_t rgb) {
  tSkyPicture p;
  p.side = side;
  // Zero everywhere first, so pixels the loop skips stay transparent.
  p.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
  const double r = side / 2.0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Measured from pixel centres. With side 4, r is 2: pixel (0, 0) gives 2.25 + 2.25 = 4.5,
      // over 4, and stays clear; pixel (1, 0) gives 0.25 + 2.25 = 2.5 and is coloured.
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      if (dx * dx + dy * dy > r * r) continue;
      uint8_t* px = &p.rgba[(static_cast<size_t>(y) * side + x) * 4];
      px[0] = static_cast<uint8_t>(rgb >> 16);
      px[1] = static_cast<uint8_t>(rgb >> 8);
      px[2] = static_cast<uint8_t>(rgb);
      px[3] = 0xFF;
    }
  }
  return p;
}

tSkyPicture SquarePicture(int side, uint32_t rgb) {
  tSkyPicture p;
  p.side = side;
  p.rgba.resize(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = static_cast<uint8_t>(rgb >> 16);
    p.rgba[i + 1] = static_cast<uint8_t>(rgb >> 8);
    p.rgba[i + 2] = static_cast<uint8_t>(rgb);
    p.rgba[i + 3] = 0xFF;
  }
  return p;
}

bool WritePicturePng(const tSkyPicture& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.side);
  image.height = static_cast<png_uint_32>(picture.side);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng the rows are packed without gaps.
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

CSkyPixelImage::CSkyPixelImage(const tSkyPicture& picture) {
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.side, picture.side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.rgba.data());
}

CSkyPixelImage::~CSkyPixelImage() {
  // Needs the context that made the texture, or one sharing with it, to be current.
  glDeleteTextures(1, &m_texture);
}

int CSkyPixelImage::Bind() {
  // Lets a test count how often the image was bound.
  ++binds;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  return 0;
}

}  // namespace orvtest
