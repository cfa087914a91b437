// Colour decoding of 64x64 sub-blocks: our block codec against libjpeg-turbo
// decoding the same 64x64 content, coded as a baseline JPEG of the same
// quality (2:1 chroma in both directions), from memory into 4-byte pixels.
// Both sides work through the same set of sub-blocks cut from the demo's
// earth image. Rates are in pixels per second; the ratios come from paired
// rounds, each side in turn, so that the load of a shared machine cancels.
//
// The references: libjpeg-turbo's defaults (accurate integer transform,
// smooth chroma upsampling), and its fastest setting that still decodes
// correctly for these blocks: the accurate transform (the fast one gains
// nothing measurable here and loses accuracy) with plain chroma
// upsampling, which repeats each chroma sample over its 2x2 pixels as our
// codec does, read a whole 16-row band per call (row by row, the plain
// upsampler copies every pair of rows through a spare row and is slower
// than the defaults).
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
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

// Our codec decoding one sub-block after another.
class OursDecoder {
 public:
  OursDecoder() : codec_(nullptr), plane_(64 * 64) { codec_.SetJpegQuality(kQuality); }

  // Decodes the next sub-block; false when a unit is refused.
  bool DecodeNext() {
    const Corpus& corpus = GetCorpus();
    const std::vector<uint8_t>& stream = corpus.ours[next_];
    next_ = next_ + 1 == corpus.ours.size() ? 0 : next_ + 1;
    int pos = 0;
    const int size = static_cast<int>(stream.size());
    for (int u = 0; u < 16; ++u) {
      int n = codec_.DecompressColor(&plane_[(u / 4) * 16 * 64 + (u % 4) * 16], stream.data() + pos, size - pos);
      if (n < 0) return false;
      pos += n;
    }
    benchmark::DoNotOptimize(plane_.data());
    benchmark::ClobberMemory();
    return true;
  }

 private:
  Block16 codec_;
  std::vector<TRGB> plane_;
  size_t next_ = 0;
};

// libjpeg-turbo decoding one sub-block after another, with its defaults or
// with the fastest correct setting (see the top of this file).
class JpegDecoder {
 public:
  explicit JpegDecoder(bool fastest) : fastest_(fastest), plane_(64 * 64 * 4) {
    c_.err = jpeg_std_error(&e_);
    jpeg_create_decompress(&c_);
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&c_); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  bool DecodeNext() {
    const Corpus& corpus = GetCorpus();
    const std::vector<uint8_t>& jpeg = corpus.jpeg[next_];
    next_ = next_ + 1 == corpus.jpeg.size() ? 0 : next_ + 1;
    jpeg_mem_src(&c_, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&c_, TRUE);
    c_.out_color_space = JCS_EXT_BGRX;
    if (fastest_) c_.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&c_);
    const int band = fastest_ ? 16 : 1;
    while (c_.output_scanline < c_.output_height) {
      JSAMPROW rows[16];
      const int count = std::min<int>(band, static_cast<int>(c_.output_height - c_.output_scanline));
      for (int r = 0; r < count; ++r) rows[r] = &plane_[static_cast<size_t>(c_.output_scanline + r) * 64 * 4];
      jpeg_read_scanlines(&c_, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&c_);
    benchmark::DoNotOptimize(plane_.data());
    benchmark::ClobberMemory();
    return true;
  }

 private:
  bool fastest_;
  jpeg_decompress_struct c_;
  jpeg_error_mgr e_;
  std::vector<uint8_t> plane_;
  size_t next_ = 0;
};

template <typename Decoder>
void RunDecoder(benchmark::State& state, Decoder& decoder) {
  for (auto _ : state) {
    if (!decoder.DecodeNext()) {
      state.SkipWithError("unit refused");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void BM_Block16ColourDecode(benchmark::State& state) {
  OursDecoder decoder;
  RunDecoder(state, decoder);
}
void BM_LibjpegTurboDecode(benchmark::State& state) {
  JpegDecoder decoder(false);
  RunDecoder(state, decoder);
}
void BM_LibjpegTurboDecodeFastest(benchmark::State& state) {
  JpegDecoder decoder(true);
  RunDecoder(state, decoder);
}

BENCHMARK(BM_Block16ColourDecode);
BENCHMARK(BM_LibjpegTurboDecode);
BENCHMARK(BM_LibjpegTurboDecodeFastest);

}  // namespace

int main(int argc, char** argv) {
  OursDecoder ours;
  JpegDecoder defaults(false);
  JpegDecoder fastest(true);
  // Each call decodes the whole corpus once.
  auto wholeCorpus = [](auto& decoder) {
    return [&decoder] {
      for (size_t i = 0; i < GetCorpus().ours.size(); ++i)
        if (!decoder.DecodeNext()) return false;
      return true;
    };
  };
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"colour decode 64x64", "libjpeg-turbo", wholeCorpus(ours), wholeCorpus(defaults)},
       {"colour decode 64x64", "libjpeg-turbo (accurate DCT, plain upsampling, 16-row bands)", wholeCorpus(ours),
        wholeCorpus(fastest)}},
      31, 0.02);
}
