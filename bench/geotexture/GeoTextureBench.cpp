// The raster-tile fill path, single-threaded on both sides:
// - tile lookups through the pool's direct-mapped key index (LookupTile,
//   ChangeBlock's cached case) with a full pool, against std::unordered_map::find on the same
//   keys, with a cost table of the lookup's steps beside it (each row adds a
//   step: the key alone, the index entry, the slot's key check, and the
//   whole lookup with its ready state and use stamp);
// - 1,000 blocks filled by FillPixel_Texture2 from warm pool tiles, against a
//   plain bilinear loop over the same source pixels held in one flat array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/geotexture/RasterFillers.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace {

constexpr int kSide = 2048;  // the source: 8 x 8 tiles, 60 of them cached
constexpr int kBlocks = 1000;
// A multiple of 60, so one pass of 3,840 lookups asks for each cached tile exactly 64 times.
constexpr int kLookups = 60 * 64;

class Image : public IGeoTextureImage {
 public:
  const char* GetFileName() const override { return "bench.tst"; }
  const char* GetFolderName() const override { return "/bench"; }
  bool IsReady() const override { return true; }
  ITexelSurfaces* GetTexture() override { return nullptr; }
  void GetSize(int* a, int* b, int* c, int* d) const override { *a = *b = *c = *d = kSide; }
  void Release() override {}
};
// One object serves as the image on every load; LoadImage hands out its address and Release does
// nothing, so no caller ever frees it.
Image g_image;
IGeoTextureImage* LoadImage(const char*) { return &g_image; }

// Opens the texture, warms the pool, then builds the flat copy and the key list for the reference
// loops. param keeps the address of setting, so a Setup must stay where it was built; TheSetup
// holds the one instance as a static.
struct Setup {
  CMyDualTexture* record = nullptr;
  std::vector<unsigned char> flat;  // the same pixels, kSide x kSide x 3
  std::vector<int> keys;            // the cached tiles' keys
  tdTodaySetting setting;
  tGeoTextureDrawParam param;

  Setup() {
    PMCheckInit(3, ORV_TEST_RASTERPLUG_DIR);
    SetGeoTextureImageLoader(&LoadImage);
    LomixFaceMaterial m;
    m.texture = const_cast<char*>("bench.tst");
    std::string plug = "testplug.so,w=" + std::to_string(kSide) + ";h=" + std::to_string(kSide) + ";levels=1";
    tDualTextureFrame frame;
    frame.kz = -1;  // north up: one texel a terrain pixel
    // Without the plug-in there is nothing to measure, so both an error code and a null record end
    // the program.
    if (SetTexture2(&record, &m, nullptr, 1, 3, nullptr, 0, &plug, frame) != 0 || record == nullptr) {
      std::fprintf(stderr, "bench_geotexture: the test plug-in cannot be opened\n");
      std::exit(1);
    }
    SetTextureGeoInfo(record, 0, 0, kSide, -kSide, frame);
    param = {&setting, record, nullptr, 0xFF000000u};
    // Warm: every tile a block touches is read once (60 tiles fill the pool).
    std::vector<uint32_t> colours(kBlockPixels);
    std::vector<uint16_t> heights(kBlockPixels);
    // Tiles are loaded here and not during timing: the measured fills pass 0 for the flags,
    // without kSettingLoadNow.
    for (int t = 0; t < 60; ++t) Fill(t, &colours, &heights, kSettingLoadNow);
    void* out = nullptr;
    // The plug-in returns its source string through out. FillTile takes the same string below, so
    // that the flat array gets the pixels the plug-in serves.
    record->m_pPlug->GetCopy(0)->InstanceCommand(testplug::kLastSource, nullptr, &out);
    const std::string source = static_cast<const char*>(out);
    flat.resize(size_t(kSide) * kSide * 3);
    std::vector<unsigned char> tile(testplug::TileBytes(3));
    for (int ty = 0; ty < kSide; ty += 256)
      for (int tx = 0; tx < kSide; tx += 256) {
        testplug::FillTile(tile.data(), 3, tx, ty, 0, source.c_str());
        // Row r of a tile is 256 texels of 3 bytes, 768 in all, and goes to texel (ty + r) * 2048
        // + tx of the flat image. For tx = 256, ty = 0, r = 1 that is texel 2304, byte 6912.
        for (int r = 0; r < 256; ++r)
          std::copy_n(&tile[size_t(r) * 768], 768, &flat[(size_t(ty + r) * kSide + tx) * 3]);
      }
    // Tiles count along rows of eight: t = 59 is column 3 of row 7, with its corner at (768,
    // 1792). The last four tiles of row 7 get no key.
    for (int t = 0; t < 60; ++t) keys.push_back(PlugTileKey(record->m_nPlugId, 0, (t % 8) * 256, (t / 8) * 256));
    // The warm fill must draw every pixel from the cached tiles.
    std::fill(colours.begin(), colours.end(), 0xFF000000u);
    Fill(59, &colours, &heights, 0);
    // Fill has reset the flags, so a pending bit here comes from this last fill. A pixel still at
    // 0xFF000000 counts as not drawn, so the test image must not hold that colour in this block.
    if ((setting.m_dwFlags & kSettingTilePending) || std::count(colours.begin(), colours.end(), 0xFF000000u) != 0) {
      std::fprintf(stderr, "bench_geotexture: the warm fill does not draw from the pool\n");
      std::exit(1);
    }
  }

  // A block inside tile t, away from its edges.
  static double OriginX(int t) { return (t % 8) * 256 + 40.25 + (t * 37) % 100; }
  // The offset inside a tile runs from 30.5 to at most 129.5; 63 more rows and the lower bilinear
  // neighbour reach row 193, short of 256, so a block needs its own tile only. For t = 59: 1792 +
  // 30.5 + 3127 % 100 = 1849.5. The fractions keep the blend weights from being zero.
  static double OriginY(int t) { return (t / 8) * 256 + 30.5 + (t * 53) % 100; }

  // Draws tile t's block row by row. It changes setting in place because param points at it, and
  // the caller can read the flags afterwards.
  void Fill(int t, std::vector<uint32_t>* colours, std::vector<uint16_t>* heights, uint32_t flags) {
    // Drops whatever flags the fill before left behind.
    setting = tdTodaySetting{};
    setting.m_dBlockOriginX = OriginX(t), setting.m_dBlockOriginY = OriginY(t);
    setting.m_dwFlags = flags;
    for (int row = 0; row < kBlockSide; ++row)
      FillPixel_Texture2(colours->data() + kBlockSide * row, heights->data() + kBlockSide * row, kBlockSide, 0, row,
                         &param);
  }
};

// Built on the first call, which is slow as it loads the tiles; later calls return the same
// object.
Setup& TheSetup() {
  static Setup s;
  return s;
}

// --- the measures -------------------------------------------------------

long long PoolLookups() {
  const Setup& s = TheSetup();
  const int plugId = s.record->m_nPlugId;
  long long found = 0;
  for (int i = 0; i < kLookups; ++i) {
    const int t = i % 60;
    // Adds a texel offset that the mask below takes off again, as a fill does when it goes from a
    // texel to its tile. For i = 75: t = 15, x = 1792 + 75 = 1867, masked back to 1792, and y =
    // 256.
    const int x = (t % 8) * 256 + (i & 0xFF), y = (t / 8) * 256;
    int slot;
    found += LookupTile(x & ~0xFF, y & ~0xFF, 0, plugId, &slot) != nullptr;
  }
  return found;
}

// The lookup's steps, for the cost table: each adds one to the one before.
long long KeysAlone() {
  const Setup& s = TheSetup();
  const int plugId = s.record->m_nPlugId;
  long long sum = 0;
  for (int i = 0; i < kLookups; ++i) {
    const int t = i % 60;
    const int x = (t % 8) * 256 + (i & 0xFF), y = (t / 8) * 256;
    // Summing makes the result depend on every key, so the compiler cannot drop the work.
    sum += PlugTileKey(plugId, 0, x & ~0xFF, y & ~0xFF);
  }
  return sum;
}

long long IndexEntries() {
  const Setup& s = TheSetup();
  const int plugId = s.record->m_nPlugId;
  long long found = 0;
  for (int i = 0; i < kLookups; ++i) {
    const int t = i % 60;
    const int x = (t % 8) * 256 + (i & 0xFF), y = (t / 8) * 256;
    // Counts any entry that is not negative, without looking whether the slot holds this very
    // tile; SlotKeyChecks adds that.
    found += gPLUGS_pool.GetIndex(PlugTileKey(plugId, 0, x & ~0xFF, y & ~0xFF)) >= 0;
  }
  return found;
}

long long SlotKeyChecks() {
  const Setup& s = TheSetup();
  const int plugId = s.record->m_nPlugId;
  long long found = 0;
  for (int i = 0; i < kLookups; ++i) {
    const int t = i % 60;
    const int x = (t % 8) * 256 + (i & 0xFF), y = (t / 8) * 256;
    const int slot = gPLUGS_pool.GetIndex(PlugTileKey(plugId, 0, x & ~0xFF, y & ~0xFF));
    // A negative entry means no slot, and must not reach GetTile.
    if (slot < 0) continue;
    found += gPLUGS_pool.GetTile(slot).TileKey() == tPlugs_TileKey{x & ~0xFF, y & ~0xFF, 0, plugId};
  }
  return found;
}

// Holds the same 60 keys the pool was warmed with, each mapped to its tile number.
std::unordered_map<int, int>& Map() {
  static std::unordered_map<int, int> map = [] {
    std::unordered_map<int, int> m;
    for (int t = 0; t < 60; ++t) m[TheSetup().keys[size_t(t)]] = t;
    return m;
  }();
  return map;
}

long long MapLookups() {
  const Setup& s = TheSetup();
  std::unordered_map<int, int>& map = Map();
  long long found = 0;
  for (int i = 0; i < kLookups; ++i) {
    const int t = i % 60;
    const int x = (t % 8) * 256 + (i & 0xFF), y = (t / 8) * 256;
    // The key is worked out inside the loop because the pool lookup has to do so too; the ratio
    // then compares lookups from the same starting point.
    const int key = PlugTileKey(s.record->m_nPlugId, 0, x & ~0xFF, y & ~0xFF);
    found += map.find(key) != map.end();
  }
  return found;
}

long long WarmFill() {
  Setup& s = TheSetup();
  static std::vector<uint32_t> colours(kBlockPixels);
  static std::vector<uint16_t> heights(kBlockPixels);
  long long sum = 0;
  for (int b = 0; b < kBlocks; ++b) {
    s.Fill(b % 60, &colours, &heights, 0);
    // Reads one pixel of each block, pixel b for block b, so that every fill counts towards the
    // result. The buffers are static to keep their allocation out of later passes.
    sum += colours[size_t(b) % kBlockPixels] & 0xFF;
  }
  return sum;
}

long long BilinearLoop() {
  const Setup& s = TheSetup();
  static std::vector<uint32_t> colours(kBlockPixels);
  const unsigned char* src = s.flat.data();
  long long sum = 0;
  for (int b = 0; b < kBlocks; ++b) {
    const int t = b % 60;
    const double ox = Setup::OriginX(t), oy = Setup::OriginY(t);
    for (int row = 0; row < kBlockSide; ++row)
      for (int col = 0; col < kBlockSide; ++col) {
        const double x = ox + col, y = oy + row;
        // Truncation equals floor here since the origins are positive.
        const int cx = int(x), cy = int(y);
        const double fx = x - cx, fy = y - cy;
        // The upper left of four texels: the right neighbour is 3 bytes on, the lower one kSide *
        // 3 = 6144 bytes on. The origins keep all four inside the image.
        const unsigned char* p = src + (size_t(cy) * kSide + cx) * 3;
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const double top = p[ch] + (p[ch + 3] - p[ch]) * fx;
          const double bottom = p[ch + kSide * 3] + (p[ch + kSide * 3 + 3] - p[ch + kSide * 3]) * fx;
          // Blends along x, then y: 100 and 140 at fx = 0.25 give 110 on top; with 130 below and
          // fy = 0.5 the result is 120. A blend of bytes stays within 0 to 255, so the channels
          // cannot spill into each other.
          out |= uint32_t(top + (bottom - top) * fy) << (8 * ch);
        }
        colours[size_t(kBlockSide * row + col)] = out;
      }
    sum += colours[size_t(b) % kBlockPixels] & 0xFF;
  }
  return sum;
}

// The measure is a template argument, so each one gets its own benchmark function. The counter
// shows the last pass; for the lookups it is 3,840 when every tile is found.
template <long long (*F)()>
void Bench(benchmark::State& state) {
  long long result = 0;
  for (auto _ : state) result = F();
  state.counters["result"] = double(result);
}

// Nanoseconds per lookup of each step in turn, the medians of rounds that
// time every row once, so that the rows share the machine's load.
void PrintLookupCosts() {
  struct Row {
    const char* name;
    long long (*f)();
    std::vector<double> ns;
  };
  std::vector<Row> rows = {{"key", KeysAlone, {}},
                           {"+ index entry", IndexEntries, {}},
                           {"+ slot key check", SlotKeyChecks, {}},
                           {"+ ready state and use stamp (the lookup)", PoolLookups, {}},
                           {"unordered_map::find with its key", MapLookups, {}}};
  // Sized on the full lookup and used for every row, so all rows do the same number of lookups.
  const int batches = orvbench::CallsFor([] { PoolLookups(); }, 0.002);
  for (int round = 0; round < 31; ++round)
    for (Row& r : rows) {
      const double seconds = orvbench::Seconds([&] {
        for (int b = 0; b < batches; ++b) benchmark::DoNotOptimize(r.f());
      });
      // For example, 10 batches in 2 ms are 2,000,000 ns over 38,400 lookups, or about 52 ns each.
      r.ns.push_back(seconds * 1e9 / (double(batches) * kLookups));
    }
  std::printf("pool lookup cost, ns per lookup (median of 31 rounds):\n");
  for (Row& r : rows) {
    std::sort(r.ns.begin(), r.ns.end());
    // With 31 sorted rounds, index 15 is the true middle value.
    std::printf("  %-44s %6.2f\n", r.name, r.ns[r.ns.size() / 2]);
  }
}

void PrintPairedRatio(const char* what, const char* reference, long long (*ours)(), long long (*ref)()) {
  // One untimed run of each builds the setup, the map and the static buffers before the rounds
  // start.
  ours();
  ref();
  const int batches = orvbench::CallsFor([&] { ours(); }, 0.002);
  auto time = [batches](long long (*f)()) {
    return orvbench::Seconds([&] {
      for (int b = 0; b < batches; ++b) benchmark::DoNotOptimize(f());
    });
  };
  orvbench::PairedRounds paired;
  paired.Run(31, {[&](int) { return time(ours); }, [&](int) { return time(ref); }});
  // Indices follow the order of the list above: 0 is ours, 1 the reference.
  orvbench::PrintRatio(what, reference, paired.MedianRatio(0, 1));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_PoolLookup", Bench<PoolLookups>);
  benchmark::RegisterBenchmark("BM_UnorderedMapFind", Bench<MapLookups>);
  benchmark::RegisterBenchmark("BM_WarmFill", Bench<WarmFill>);
  benchmark::RegisterBenchmark("BM_BilinearLoop", Bench<BilinearLoop>);
  // The list of ratios is empty because they come from the paired rounds below, which are skipped
  // when this run fails.
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  PrintPairedRatio("pool lookup", "unordered_map", PoolLookups, MapLookups);
  PrintLookupCosts();
  PrintPairedRatio("warm fill", "bilinear loop", WarmFill, BilinearLoop);
  return 0;
}
