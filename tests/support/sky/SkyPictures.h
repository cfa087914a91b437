// The sky's test pictures, made here: a sun, a moon and a lens-flare element
// as discs of one colour on a transparent square (the disc touches the
// square's sides), the textures the sky draws them from, and their PNGs for
// the demo.
// Threads: the test's thread; textures need an OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sky/dome/SkyImage.h"

namespace orvtest {

struct tSkyPicture {
  int side = 0;
  std::vector<uint8_t> rgba;  // rows top first, red, green, blue, alpha
};

constexpr uint32_t kSunRgb = 0xFFE040;
constexpr uint32_t kMoonRgb = 0xC8C8D0;
constexpr uint32_t kFlareRgb = 0xFFFFFF;

// A disc of the colour (0xRRGGBB) filling a square of the side.
tSkyPicture DiscPicture(int side, uint32_t rgb);
// A square of one colour, opaque to its edges.
tSkyPicture SquarePicture(int side, uint32_t rgb);

// Writes the picture as an RGBA PNG; false when the file cannot be written.
bool WritePicturePng(const tSkyPicture& picture, const std::string& path);

// A texture made from a picture, linear filtering, clamped at its edges.
class CSkyPixelImage : public CSkyImage {
 public:
  explicit CSkyPixelImage(const tSkyPicture& picture);
  ~CSkyPixelImage() override;
  CSkyPixelImage(const CSkyPixelImage&) = delete;
  CSkyPixelImage& operator=(const CSkyPixelImage&) = delete;

  int Bind() override;
  int binds = 0;

 private:
  GLuint m_texture = 0;
};

}  // namespace orvtest
