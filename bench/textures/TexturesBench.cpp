// The texture manager's uploads and the PNG reader against the same work done
// directly: a terrain block refilled through UpdateTexture against a raw
// glTexImage2D of the same pixels as GL_BGRA into the same name; a 100 x 60
// screen picture made through CreateExternalTexture against glGenTextures and
// glTexImage2D of the same already padded buffer (both deleting the texture
// again); and ReadPng of a 512 x 512 picture against libpng's simplified
// reader on the same bytes (both into a new array). One offscreen context on
// Mesa's software rasteriser.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/media/image/ReadPng.h"
#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "engine/render/gfx/OpenGLTextureManager.h"
#include "platform/agl/Agl.h"
#include "tests/support/image/PngImage.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

// Times the texture manager and PNG reader, pairing each engine call with a raw OpenGL or libpng
// benchmark that works on identical input. The texture benchmarks share one World, which the first
// call to Gl() builds, so the context and texture manager exist before any GL call. Each benchmark
// prepares its pixels before its loop, leaving only the upload or decode in the timed part. Both
// PNG benchmarks read one encoded picture cached by Png512() and need no GL context. main hands
// the benchmark names to RunWithRatios in pairs, engine first and reference second.
constexpr int kSide = COpenGLTextureManager::kTerrainSide;
constexpr int kPicWidth = 100;
constexpr int kPicHeight = 60;
constexpr int kPngSide = 512;

class NoProjection : public CScreenProjection {
 public:
  void SetOrthoProjection() override {}
  int RestoreMatrices() override { return 0; }
};

// Stub terrain graphic whose overrides do nothing and return 0; it fills the manager's terrain
// slot, and no benchmark here asks it to draw.
class TerrainDrawer : public CGraphicManager {
 public:
  explicit TerrainDrawer(CGraphicsManager* manager) : CGraphicManager(manager, 2) {}
  int CreateModel(double*, GlbInfo*) override { return 0; }
  int DrawPrimitive() override { return 0; }
  int GetViewportSize(int*, int*) override { return 0; }
};

// The context, a graphics manager with the OpenGL render device and a
// terrain drawer, as the OpenGL world sets them up.
struct World : orvbench::BenchGlContext {
  // The base class is constructed first, so the context exists before the render device receives
  // it. The texture manager pointer is borrowed from that device, and the terrain textures are
  // initialised before any benchmark addresses block 0.
  World() : BenchGlContext("bench_textures", 64, 64) {
    manager.m_pRenderDevice = new COpenGLRenderDevice(&projection, &manager, context);
    manager.m_pTerrainGM = new TerrainDrawer(&manager);
    textures = static_cast<COpenGLTextureManager*>(manager.m_pRenderDevice->GetTextureManager());
    textures->InitTerrainTextures(2, 1);
  }

  NoProjection projection;
  orvtest::CNullGraphicsManager manager;
  COpenGLTextureManager* textures = nullptr;
};

World& Gl() {
  static World* world = new World;  // kept to the end of the process with its context
  return *world;
}

std::vector<uint8_t> TerrainBlock() {
  std::vector<uint8_t> block(kSide * kSide * 4);
  // The shifted term makes rows differ. With a side of 64 a row is 256 bytes, and 256 * 13 is a
  // multiple of 256, so the product alone would repeat in every row; with the shift, byte 0 is 0
  // and byte 256 is 1.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 13 + (i >> 8));
  return block;
}

void BM_UpdateTexture(benchmark::State& state) {
  World& gl = Gl();
  const auto block = TerrainBlock();
  for (auto _ : state) {
    benchmark::DoNotOptimize(gl.textures->UpdateTexture(0, block.data(), 0, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateTexture)->Unit(benchmark::kMicrosecond);

void BM_RawTexImageBgra(benchmark::State& state) {
  World& gl = Gl();
  const auto block = TerrainBlock();
  // The name is looked up once outside the loop, so the reference pays for the bind and upload
  // only. It is block 0's texture, the one BM_UpdateTexture refills.
  const TextureName name = gl.textures->GetTexHandle(0);
  for (auto _ : state) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, block.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawTexImageBgra)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> Picture(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[size_t(y * width + x) * 4];
      // Values wrap at 256: y = 86 gives 258, stored as 2. Alpha stays between 128 and 255 because
      // x is masked to 7 bits first, so x = 130 gives 130.
      p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 3), p[2] = uint8_t((x ^ y) * 5), p[3] = uint8_t(128 + (x & 127));
    }
  }
  return pixels;
}

void BM_CreateExternalTexture(benchmark::State& state) {
  World& gl = Gl();
  gl.manager.m_SquareTextures = 0;
  const auto picture = Picture(kPicWidth, kPicHeight);
  for (auto _ : state) {
    int width = 0, height = 0;
    const TextureName name =
        gl.textures->CreateExternalTexture(kPicWidth, kPicHeight, picture.data(), kPicWidth * 4, &width, &height);
    // Released in every iteration, so textures do not pile up over the run; the reference deletes
    // its own inside the loop too.
    gl.textures->ReleaseTexture(name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateExternalTexture)->Unit(benchmark::kMicrosecond);

void BM_RawGenAndTexImage(benchmark::State& state) {
  // Called only for its side effect: the raw GL calls below need a current context, and under a
  // benchmark filter this may be the first function to ask for one.
  Gl();
  const auto picture = Picture(kPicWidth, kPicHeight);
  std::vector<uint8_t> padded(128 * 64 * 4, 0);
  // Rows are copied one by one because the strides differ: 400 bytes in the picture, 512 in the
  // padded buffer. The last 112 bytes of each copied row and the last 4 rows stay zero.
  for (int k = 0; k < kPicHeight; ++k) std::memcpy(&padded[size_t(k) * 128 * 4], &picture[size_t(k) * kPicWidth * 4], kPicWidth * 4);
  for (auto _ : state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded.data());
    glDeleteTextures(1, &name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawGenAndTexImage)->Unit(benchmark::kMicrosecond);

const std::vector<uint8_t>& Png512() {
  static const std::vector<uint8_t> png = [] {
    std::vector<uint8_t> rgba = Picture(kPngSide, kPngSide);
    // Some noise, as photographs and rendered pictures have.
    uint32_t seed = 12345;
    // The fixed seed gives the same bytes in every run, and the unsigned arithmetic wraps by
    // definition. Each byte, alpha included, gains 0 to 7 modulo 256, so 255 plus 3 becomes 2.
    for (size_t i = 0; i < rgba.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      rgba[i] = uint8_t(rgba[i] + ((seed >> 16) & 7));
    }
    return orvtest::EncodeRgbaPng(kPngSide, kPngSide, rgba);
  }();
  return png;
}

void BM_ReadPng(benchmark::State& state) {
  const auto& png = Png512();
  for (auto _ : state) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    if (ReadPng(png.data(), unsigned(png.size()), 1, &pixels, 0, &width, &height) != kPngOk) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("ReadPng failed");
      break;
    }
    benchmark::DoNotOptimize(pixels[0]);
    // ReadPng hands over an array that the caller must free with delete[]; doing it here keeps
    // memory flat and matches the unique_ptr of the libpng benchmark.
    delete[] pixels;
  }
  // Counts decoded bytes, not the compressed size: 512 * 512 * 4 = 1048576 for each iteration.
  state.SetBytesProcessed(state.iterations() * int64_t(kPngSide) * kPngSide * 4);
}
BENCHMARK(BM_ReadPng)->Unit(benchmark::kMicrosecond);

void BM_PngImageFinishRead(benchmark::State& state) {
  const auto& png = Png512();
  for (auto _ : state) {
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("png_image_begin_read_from_memory failed");
      break;
    }
    // Set after the header has been read, which fills in the picture's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. Plain new[] leaves the array uninitialised, where
    // make_unique would add the cost of zeroing it.
    image.format = PNG_FORMAT_BGRA;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[PNG_IMAGE_SIZE(image)]);
    if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
      state.SkipWithError("png_image_finish_read failed");
      break;
    }
    benchmark::DoNotOptimize(pixels[0]);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kPngSide) * kPngSide * 4);
}
BENCHMARK(BM_PngImageFinishRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The second and third strings of each row are the function names registered by BENCHMARK, so
  // renaming a benchmark means changing its row as well.
  return orvbench::RunWithRatios(
      argc, argv,
      {{"UpdateTexture of a 64 x 64 block", "BM_UpdateTexture", "BM_RawTexImageBgra", "raw glTexImage2D GL_BGRA"},
       {"CreateExternalTexture of a 100 x 60 picture", "BM_CreateExternalTexture", "BM_RawGenAndTexImage",
        "raw glGenTextures + glTexImage2D"},
       {"ReadPng of a 512 x 512 PNG", "BM_ReadPng", "BM_PngImageFinishRead", "png_image_finish_read"}});
}
