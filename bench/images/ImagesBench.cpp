// The image loader's readers and the textures over bitmaps against the same
// work done directly by the libraries, one thread on each side:
// - a 512 x 512 GIF animation of 8 frames through the loader against giflib's
//   DGifSlurp of the same file with every frame composited into blue, green,
//   red rows;
// - a 512 x 512 PNG through the loader against libpng's simplified reader of
//   the same file into blue, green, red rows;
// - a 512 x 512 JPEG through the loader against a plain libjpeg decode of the
//   same file to red, green, blue rows;
// - a CLomixTexture of a 1025 x 1025 24-bit bitmap (four surfaces) against
//   glTexImage2D of the same four rectangles straight from the bitmap's rows
//   (both deleting their textures again), on Mesa's software rasteriser.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr int kSide = 512;
constexpr int kFrames = 8;
constexpr int kWide = 1025;

// A picture of smooth colours without near-black pixels, red first.
std::vector<uint8_t> Rgb() {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      rgb.push_back(uint8_t(40 + (x * 200) / kSide));
      rgb.push_back(uint8_t(40 + (y * 200) / kSide));
      rgb.push_back(uint8_t(40 + ((x + y) * 100) / kSide));
    }
  }
  return rgb;
}

// The files, written once.
struct Files {
  Files() {
    const std::vector<uint8_t> rgb = Rgb();
    orvtest::PngSpec spec;
    spec.width = spec.height = kSide;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    spec.rows = rgb;
    Write(png, orvtest::EncodePng(spec));
    Write(jpeg, imagetest::EncodeJpeg(kSide, kSide, 3, rgb, 90));
    imagetest::Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(30 + i / 2)});
    std::vector<imagetest::GifFrame> frames(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      imagetest::GifFrame& frame = frames[size_t(f)];
      // Frames after the first cover a shrinking centre over the one before.
      const int inset = f * 24;
      frame.x = frame.y = inset;
      frame.width = frame.height = kSide - 2 * inset;
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) frame.indices.push_back(uint8_t(1 + (x / 4 + y / 8 + f * 17) % 255));
      }
      frame.delay = 5;
    }
    Write(gif, imagetest::EncodeGif(kSide, kSide, palette, frames, true));
  }
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    orvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }

  orvtest::TempDir dir;
  std::string png = dir.file("p.png"), jpeg = dir.file("p.jpg"), gif = dir.file("a.gif");
};

Files& TheFiles() {
  static Files* files = new Files;
  return *files;
}

// Every frame of the file through a discarding loader.
void LoadAll(benchmark::State& state, const std::string& path, int frames) {
  for (auto _ : state) {
    CImageLoader loader(0);
    if (loader.Open(path.c_str()) != 0) return state.SkipWithError("the loader cannot open the file");
    int n = 0;
    while (CLomixBitmap* bitmap = loader.NextImage()) {
      benchmark::DoNotOptimize(bitmap->m_data);
      ++n;
    }
    if (n != frames) return state.SkipWithError("wrong frame count");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LoaderGif(benchmark::State& state) { LoadAll(state, TheFiles().gif, kFrames); }
BENCHMARK(BM_LoaderGif)->Unit(benchmark::kMillisecond);

void BM_DGifSlurpComposite(benchmark::State& state) {
  const std::string& path = TheFiles().gif;
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) return state.SkipWithError("giflib cannot read the file");
    const int width = gif->SWidth, height = gif->SHeight;
    std::vector<uint8_t> canvas(size_t(width) * size_t(height) * 3, 0);
    for (int f = 0; f < gif->ImageCount; ++f) {
      const SavedImage& image = gif->SavedImages[f];
      const GifImageDesc& d = image.ImageDesc;
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      for (int y = 0; y < d.Height && d.Top + y < height; ++y) {
        const GifByteType* from = image.RasterBits + size_t(y) * size_t(d.Width);
        uint8_t* to = &canvas[(size_t(d.Top + y) * size_t(width) + size_t(d.Left)) * 3];
        for (int x = 0; x < d.Width && d.Left + x < width; ++x, to += 3) {
          const GifColorType& c = map->Colors[from[x] % map->ColorCount];
          to[0] = c.Blue, to[1] = c.Green, to[2] = c.Red;
        }
      }
      // The frame as handed out: a copy of the canvas.
      std::vector<uint8_t> frame(canvas);
      benchmark::DoNotOptimize(frame.data());
    }
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DGifSlurpComposite)->Unit(benchmark::kMillisecond);

void BM_LoaderPng(benchmark::State& state) { LoadAll(state, TheFiles().png, 1); }
BENCHMARK(BM_LoaderPng)->Unit(benchmark::kMillisecond);

void BM_PngSimplifiedBgr(benchmark::State& state) {
  const std::string& path = TheFiles().png;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return state.SkipWithError("libpng refused");
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PngSimplifiedBgr)->Unit(benchmark::kMillisecond);

void BM_LoaderJpeg(benchmark::State& state) { LoadAll(state, TheFiles().jpeg, 1); }
BENCHMARK(BM_LoaderJpeg)->Unit(benchmark::kMillisecond);

void BM_LibjpegRgb(benchmark::State& state) {
  const std::string& path = TheFiles().jpeg;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return state.SkipWithError("cannot open the file");
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t row = size_t(info.output_width) * 3;
    std::vector<uint8_t> pixels(row * info.output_height);
    while (info.output_scanline < info.output_height) {
      JSAMPROW to = pixels.data() + row * info.output_scanline;
      jpeg_read_scanlines(&info, &to, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibjpegRgb)->Unit(benchmark::kMillisecond);

class NoProjection : public CScreenProjection {
 public:
  void SetOrthoProjection() override {}
  int RestoreMatrices() override { return 0; }
};

// The context and a graphics manager with the OpenGL render device, published
// as the world manager does, with a largest texture of 1,024; and the bitmap.
struct World : orvbench::BenchGlContext {
  World() : BenchGlContext("bench_images", 64, 64), bitmap(kWide, kWide, 24) {
    manager.m_pRenderDevice = new COpenGLRenderDevice(&projection, &manager, context);
    manager.m_MaxTexWidth = manager.m_MaxTexHeight = 1024;
    manager.m_SquareTextures = 0;
    g_pGraphicsManager = &manager;
    bitmap.CreateSurface();
    for (int i = 0; i < bitmap.m_dataSize; ++i) bitmap.m_data[i] = uint8_t(1 + (i * 7 + i / 3075) % 250);
  }

  NoProjection projection;
  orvtest::CNullGraphicsManager manager;
  CLomixBitmap bitmap;
};

World& Gl() {
  static World* world = new World;  // kept to the end of the process with its context
  return *world;
}

void BM_LomixTexture(benchmark::State& state) {
  World& gl = Gl();
  for (auto _ : state) {
    CLomixTexture texture(&gl.bitmap);
    benchmark::DoNotOptimize(texture.Surface(3));
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LomixTexture)->Unit(benchmark::kMillisecond);

void BM_RawTexImageCut(benchmark::State& state) {
  World& gl = Gl();
  // The same four rectangles: 1,024 and 2 pixels wide and high, the second
  // starting on the first's last pixel.
  const int starts[2] = {0, 1023}, sizes[2] = {1024, 2};
  for (auto _ : state) {
    GLuint names[4];
    glGenTextures(4, names);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kWide);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        glBindTexture(GL_TEXTURE_2D, names[r * 2 + c]);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, starts[c]);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, starts[r]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sizes[c], sizes[r], 0, GL_BGR, GL_UNSIGNED_BYTE, gl.bitmap.m_data);
      }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glFinish();
    glDeleteTextures(4, names);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawTexImageCut)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A picture read through the loader lives in two blocks of the picture's
  // size (the reader's rows and the delivered bitmap), freed together when
  // the loader goes. Whether the allocator then gives them back to the
  // system, to take and fault them in again on the next read, depends on the
  // largest block freed before (glibc raises its thresholds with it): with
  // the benchmarks in their order it happens on every read, with another
  // order it does not. Both sides run with the blocks kept in the heap, as in
  // the other benchmarks; the mapping threshold is fixed too, since fixing
  // the trimming one alone turns the raising off and would map every
  // picture-sized block afresh on both sides.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return orvbench::RunWithRatios(
      argc, argv,
      {{"gif decode", "BM_LoaderGif", "BM_DGifSlurpComposite", "DGifSlurp"},
       {"png read", "BM_LoaderPng", "BM_PngSimplifiedBgr", "libpng simplified"},
       {"jpeg read", "BM_LoaderJpeg", "BM_LibjpegRgb", "libjpeg"},
       {"texture make", "BM_LomixTexture", "BM_RawTexImageCut", "glTexImage2D"}});
}
