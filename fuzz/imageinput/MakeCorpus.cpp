// Writes small images of the database builder's own making into the folder
// given, to seed the image-input fuzz corpus: JPEGs at two qualities, an RGB
// PNG and a height grid.
#include <cstdio>
#include <string>

#include "tools/mpt/cli/ImageIO.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: imageinput_corpus_maker FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  mpt::CRgbImage image;
  image.width = 9;
  image.height = 7;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) image.rgb.push_back(uint8_t(x * 28 + y * 9 * c + c * 40));
  mpt::CHeightGrid grid;
  grid.width = 5;
  grid.height = 4;
  for (int i = 0; i < grid.width * grid.height; ++i) grid.samples.push_back(uint16_t(i * 1000 + 7));
  std::string error;
  const bool ok = mpt::SaveJpegRgb(folder + "/colour-q50.jpg", image, 50, &error) &&
                  mpt::SaveJpegRgb(folder + "/colour-q95.jpg", image, 95, &error) &&
                  mpt::SavePngRgb(folder + "/colour.png", image, &error) &&
                  mpt::SavePngGray16(folder + "/heights.png", grid, &error);
  if (!ok) std::fprintf(stderr, "imageinput_corpus_maker: %s\n", error.c_str());
  return ok ? 0 : 1;
}
