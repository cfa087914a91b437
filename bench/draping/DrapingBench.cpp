// Painting draped primitives into terrain blocks, against references in the
// same run:
// - one 64 x 64 block under 100 opaque polygons of 50 corners: the painter's
//   collection, outline conversion, scan conversion and colour filler,
//   against cairo filling the same polygons into the same buffer without
//   antialiasing;
// - decoding 1,000 blocks and painting 500 draped polygons into them,
//   against decoding the same blocks alone (the block codec's colour
//   decode of a 64 x 64 block).
// Both run on one thread.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/streaming/codec/Block16.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/mpt/codec/BlockEncoder.h"

namespace {

constexpr int kCorners = 50;

// A star-shaped polygon of kCorners corners about (cx, cy), radii between
// r / 2 and r (world units = finest pixels).
std::vector<double> Star(std::mt19937& rng, double cx, double cy, double r) {
  std::uniform_real_distribution<double> radius(r / 2, r);
  std::vector<double> xz;
  for (int i = 0; i < kCorners; ++i) {
    const double a = 2 * M_PI * i / kCorners, d = radius(rng);
    xz.push_back(cx + d * std::cos(a));
    xz.push_back(cy + d * std::sin(a));
  }
  return xz;
}

// A painter over a null graphics manager with polygons in one global list.
struct tScene {
  orvtest::CNullGraphicsManager gm;
  std::unique_ptr<PrimObj> prims;
  std::vector<std::vector<double>> polygons;  // corners (x, z), in finest pixels
  std::vector<uint32_t> colours;
  tTerrainPaintParams params;

  tScene() {
    g_pGraphicsManager = &gm;
    gm.InitTiles(0, 4096, 4096, 0, 0, 0);
    prims = std::make_unique<PrimObj>(0);
    params.levels = 6;
  }
  ~tScene() {
    prims.reset();
    ResetGraphicsManagerGlobals();
  }
  // Filed by box, as the objects manager's optimisation leaves them once
  // settled (byBox), or all in the global tile.
  void Add(const std::vector<double>& xz, uint32_t colour, int byBox = 0) {
    std::vector<double> v;
    for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], 0.0, xz[i + 1]});
    auto* p = new CPrimitive(int(xz.size() / 2), v.data(), 1);
    p->m_dwFillColor = colour;
    p->m_nFillMode = kFillSolid;
    p->m_nDrawingMode = 1;
    p->CalcMinMax();
    p->GetBoundingBox();
    prims->AddPrimitive(p, byBox ? 0 : 1);
    polygons.push_back(xz);
    colours.push_back(colour);
  }
};

tScene& OneBlockScene() {
  static tScene* scene = [] {
    auto* s = new tScene;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(8, 56);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    for (int i = 0; i < 100; ++i) s->Add(Star(rng, at(rng), at(rng), 12), 0xFF000000u | colour(rng));
    return s;
  }();
  return *scene;
}

void BM_PaintBlock(benchmark::State& state) {
  tScene& s = OneBlockScene();
  std::vector<uint32_t> block(64 * 64, 0);
  std::vector<float> heights(32 * 32, 0);
  tJPEGCacheBlock record{};
  record.heights = heights.data();
  for (auto _ : state) {
    record.state = 0;
    s.prims->DrawPrimitivesOnTerrain(s.params, &record, 0, 0, block.data(), nullptr);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_CairoBlock(benchmark::State& state) {
  tScene& s = OneBlockScene();
  std::vector<uint32_t> block(64 * 64, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(block.data()),
                                                                 CAIRO_FORMAT_ARGB32, 64, 64, 64 * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : state) {
    for (size_t k = 0; k < s.polygons.size(); ++k) {
      const std::vector<double>& xz = s.polygons[k];
      const uint32_t c = s.colours[k];
      cairo_set_source_rgb(cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
      cairo_move_to(cr, xz[0], xz[1]);
      for (size_t i = 2; i < xz.size(); i += 2) cairo_line_to(cr, xz[i], xz[i + 1]);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * 100);
}

// ---- Decoding with and without draped polygons ----

constexpr int kBlocksAcross = 40, kBlocksDown = 25;  // 1,000 blocks at level 0
constexpr int kQuality = 75;

struct tDecodeSet {
  std::vector<std::vector<uint8_t>> streams;  // one colour stream a block (16 units)
  tScene scene;
};

tDecodeSet& DecodeSet() {
  static tDecodeSet* set = [] {
    auto* d = new tDecodeSet;
    mpt::CBlockEncoder encoder(kQuality);
    std::vector<uint8_t> rgb(64 * 64 * 3);
    for (int b = 0; b < 8; ++b) {
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          for (int k = 0; k < 3; ++k)
            rgb[size_t((y * 64 + x) * 3 + k)] = uint8_t((x * (k + 1) + y * (3 - k) + b * 37 + ((x * y) >> 4)) & 255);
      std::vector<uint8_t> stream;
      for (int u = 0; u < 16; ++u) encoder.EncodeColorUnit(&rgb[size_t(((u / 4) * 16 * 64 + (u % 4) * 16) * 3)], 64 * 3, stream);
      d->streams.push_back(std::move(stream));
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> x(0, kBlocksAcross * 64.0), z(0, kBlocksDown * 64.0);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    for (int i = 0; i < 500; ++i) d->scene.Add(Star(rng, x(rng), z(rng), 40), 0xFF000000u | colour(rng), 1);
    return d;
  }();
  return *set;
}

void Decode(Block16& codec, const std::vector<uint8_t>& stream, uint32_t* plane) {
  int pos = 0;
  const int size = static_cast<int>(stream.size());
  for (int u = 0; u < 16; ++u) {
    const int n = codec.DecompressColor(reinterpret_cast<TRGB*>(plane) + (u / 4) * 16 * 64 + (u % 4) * 16,
                                        stream.data() + pos, size - pos);
    if (n < 0) return;
    pos += n;
  }
}

void DecodeBlocks(benchmark::State& state, bool paint) {
  tDecodeSet& d = DecodeSet();
  Block16 codec(nullptr);
  codec.SetJpegQuality(kQuality);
  std::vector<uint32_t> plane(64 * 64);
  std::vector<float> heights(32 * 32, 0);
  tJPEGCacheBlock record{};
  record.heights = heights.data();
  for (auto _ : state) {
    for (int by = 0; by < kBlocksDown; ++by)
      for (int bx = 0; bx < kBlocksAcross; ++bx) {
        Decode(codec, d.streams[size_t((bx + by) % d.streams.size())], plane.data());
        if (paint) {
          record.x = bx, record.y = by, record.level = 0, record.state = 0;
          d.scene.prims->DrawPrimitivesOnTerrain(d.scene.params, &record, 0, 0, plane.data(), nullptr);
        }
        benchmark::DoNotOptimize(plane.data());
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlocksAcross * kBlocksDown);
}

void BM_DrapedDecode(benchmark::State& state) { DecodeBlocks(state, true); }
void BM_PlainDecode(benchmark::State& state) { DecodeBlocks(state, false); }

BENCHMARK(BM_PaintBlock);
BENCHMARK(BM_CairoBlock);
BENCHMARK(BM_DrapedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {{"block paint", "BM_PaintBlock", "BM_CairoBlock", "cairo"},
                                  {"draped decode", "BM_DrapedDecode", "BM_PlainDecode", "plain decode"}});
}
