// Rebuilding 1,000 composites, each a text drawn beside a 64 x 64 frame
// image read from a PNG file, against memcpy of the rebuilt frames' pixels
// into bitmaps of the same size. No target: the ratio records where the
// time of a rebuild goes (file read and decode, toolkit drawing, pixel
// transfers).
#include "bench/types/TypesBench.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/TextType.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"
#include "wximpl/sync/LomixList.h"

namespace orvbench {
namespace {

constexpr int kComposites = 1000;
constexpr int kSide = 64;

// The composites, their frame image file and the size of their frames.
struct Composites {
  Composites() {
    orvtest::PngSpec spec;
    spec.width = spec.height = kSide, spec.colourType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < kSide * kSide; ++i) spec.rows.insert(spec.rows.end(), {uint8_t(i), 200, uint8_t(i >> 6)});
    const std::vector<uint8_t> png = orvtest::EncodePng(spec);
    orvtest::WriteFile(dir.file("frame.png"), std::string(png.begin(), png.end()));
    for (int i = 0; i < kComposites; ++i) {
      texts.push_back("Label " + std::to_string(i));
      _LomixLabel label;
      label.text = texts.back().data();
      label.textRed = 1, label.backBlue = 0.5, label.backOpacity = 1;
      label.horizontalCode = -1;
      auto* text = new CTextType(&label, kCompositeBitmapDepth);
      text->CalcTextSize();
      CLomixList members;
      members.AddElement(new CFrameType(dir.path().c_str(), "frame.png"));
      members.AddElement(text);
      auto composite = std::make_unique<Anim3DType>();
      composite->SetTypesList(&members);
      bytes = size_t(composite->FrameWidth()) * size_t(composite->FrameHeight()) * 2;
      all.push_back(std::move(composite));
    }
  }
  orvtest::TempDir dir;
  std::vector<std::string> texts;
  std::vector<std::unique_ptr<Anim3DType>> all;
  size_t bytes = 0;
};

Composites& Shared() {
  static Composites composites;
  return composites;
}

void BM_CompositeRebuild(benchmark::State& state) {
  Composites& c = Shared();
  for (auto _ : state)
    for (auto& composite : c.all) benchmark::DoNotOptimize(composite->Refresh());
  state.SetItemsProcessed(int64_t(state.iterations()) * kComposites);
}

void BM_CompositeMemcpy(benchmark::State& state) {
  Composites& c = Shared();
  std::vector<unsigned char> source(c.bytes, 0x5A);
  std::vector<std::vector<unsigned char>> targets(kComposites, std::vector<unsigned char>(c.bytes));
  for (auto _ : state)
    for (auto& target : targets) {
      std::memcpy(target.data(), source.data(), c.bytes);
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * kComposites);
}

}  // namespace

std::vector<RatioPair> RegisterCompositeBenchmarks() {
  benchmark::RegisterBenchmark("BM_CompositeRebuild", BM_CompositeRebuild)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CompositeMemcpy", BM_CompositeMemcpy)->Unit(benchmark::kMillisecond);
  return {{"composite rebuild", "BM_CompositeRebuild", "BM_CompositeMemcpy", "memcpy"}};
}

}  // namespace orvbench
