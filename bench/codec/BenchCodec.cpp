// Colour decoding of 64x64 sub-blocks: our block codec against libjpeg-turbo
// decoding the same 64x64 content, coded as a baseline JPEG of the same
// quality (2:1 chroma in both directions), from memory into 4-byte pixels.
// Both sides work through the same set of sub-blocks cut from the demo's
// earth image. Rates are in pixels per second.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/streaming/codec/Block16.h"
#include "tests/support/image/JpegImage.h"
#include "tools/mpt/codec/BlockEncoder.h"

namespace {

constexpr int kQuality = 75;

// Sub-blocks of 64x64 pixels, each as our colour channel (16 colour units)
// and as a baseline JPEG.
struct Corpus {
  std::vector<std::vector<uint8_t>> ours;
  std::vector<std::vector<uint8_t>> jpeg;
};

const Corpus& GetCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    orvtest::RgbImage image = orvtest::LoadJpeg(orvtest::kEarthPath);
    if (image.rgb.empty()) {
      // Without the image: a synthetic pattern with some detail.
      image.width = image.height = 512;
      image.rgb.resize(512 * 512 * 3);
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
          for (int k = 0; k < 3; ++k)
            image.rgb[(y * 512 + x) * 3 + k] = static_cast<uint8_t>((x * (k + 1) + y * (3 - k) + ((x * y) >> 5)) & 255);
    }
    mpt::CBlockEncoder encoder(kQuality);
    // A grid of sub-blocks over the whole image: sea, land and ice alike.
    for (int gy = 0; gy < 4; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        int x0 = (image.width - 64) * gx / 7;
        int y0 = (image.height - 64) * gy / 3;
        const uint8_t* origin = &image.rgb[(static_cast<size_t>(y0) * image.width + x0) * 3];
        int stride = image.width * 3;
        std::vector<uint8_t> stream;
        for (int u = 0; u < 16; ++u)
          encoder.EncodeColorUnit(origin + (u / 4) * 16 * stride + (u % 4) * 16 * 3, stride, stream);
        c.ours.push_back(std::move(stream));
        c.jpeg.push_back(orvtest::CompressJpeg64(origin, stride, kQuality));
      }
    return c;
  }();
  return corpus;
}

void BM_Block16ColourDecode(benchmark::State& state) {
  const Corpus& corpus = GetCorpus();
  Block16 codec(nullptr);
  codec.SetJpegQuality(kQuality);
  std::vector<TRGB> plane(64 * 64);
  size_t next = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& stream = corpus.ours[next];
    next = next + 1 == corpus.ours.size() ? 0 : next + 1;
    int pos = 0;
    const int size = static_cast<int>(stream.size());
    for (int u = 0; u < 16; ++u) {
      int n = codec.DecompressColor(&plane[(u / 4) * 16 * 64 + (u % 4) * 16], stream.data() + pos, size - pos);
      if (n < 0) {
        state.SkipWithError("unit refused");
        return;
      }
      pos += n;
    }
    benchmark::DoNotOptimize(plane.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void DecodeJpegBench(benchmark::State& state, bool fast) {
  const Corpus& corpus = GetCorpus();
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  std::vector<uint8_t> plane(64 * 64 * 4);
  size_t next = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& jpeg = corpus.jpeg[next];
    next = next + 1 == corpus.jpeg.size() ? 0 : next + 1;
    jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRX;
    if (fast) {
      c.dct_method = JDCT_IFAST;
      c.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = &plane[static_cast<size_t>(c.output_scanline) * 64 * 4];
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    benchmark::DoNotOptimize(plane.data());
    benchmark::ClobberMemory();
  }
  jpeg_destroy_decompress(&c);
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void BM_LibjpegTurboDecode(benchmark::State& state) { DecodeJpegBench(state, false); }
void BM_LibjpegTurboDecodeFast(benchmark::State& state) { DecodeJpegBench(state, true); }

BENCHMARK(BM_Block16ColourDecode);
BENCHMARK(BM_LibjpegTurboDecode);
BENCHMARK(BM_LibjpegTurboDecodeFast);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(
      argc, argv,
      {{"colour decode 64x64", "BM_Block16ColourDecode", "BM_LibjpegTurboDecode", "libjpeg-turbo"},
       {"colour decode 64x64", "BM_Block16ColourDecode", "BM_LibjpegTurboDecodeFast",
        "libjpeg-turbo (fast DCT, plain upsampling)"}});
}
