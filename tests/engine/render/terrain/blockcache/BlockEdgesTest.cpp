// Neighbouring blocks of a level join at their edges: both sides of a border
// hold the mean of the two decoded edge texels, the four corners around a
// point the mean of the four, the inside stays the decode, and the result
// does not depend on the order in which the blocks arrive. What the
// extra-data drawing paints over an edge is shown as painted, over the join
// of the decoded texels: never a mean of one block's painting with the next.
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"
#include "tests/support/Sanitizers.h"

namespace cachetest {
namespace {

using orvtest::CMemoryTextureManager;

uint32_t MeanOf(std::initializer_list<uint32_t> words) {
  uint32_t out = 0;
  const int n = int(words.size());
  for (int k = 0; k < 3; ++k) {
    int sum = 0;
    for (uint32_t w : words) sum += int((w >> (8 * k)) & 0xFF);
    out |= uint32_t((sum + n / 2) / n) << (8 * k);
  }
  return out;
}

class BlockEdges : public CacheTest {
 protected:
  int Request(int bx, int by) { return cache->GetBlockCore(bx << 6, by << 6, 0, "C032", kModeModel); }
  // Requests block (bx, by) into *index and decodes it on its own into
  // *decode, the texels the cache started from.
  void RequestAndDecode(int bx, int by, int* index, std::vector<uint32_t>* decode) {
    *index = Request(bx, by);
    ASSERT_GE(*index, 0);
    const tUnitDecode ref = UnitDecode(bx << 6, by << 6, 0);
    ASSERT_TRUE(ref.ok);
    *decode = ref.colour;
  }
};

// The process's resident memory in bytes (0 when it cannot be read).
long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
  std::fclose(f);
  return read ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// A cache sized for many blocks (the largest default the engine gives) holds
// the height grids and edge texels of the blocks it has decoded, not of every
// record: 10,000 records of 8 KiB heights and 1 KiB edges would be 90 MB.
TEST_F(BlockEdges, ALargeCacheHoldsMemoryForTheBlocksItDraws) {
#if defined(ORV_TEST_SANITIZED)
  GTEST_SKIP() << "the sanitizer's allocator writes the memory it hands out";
#endif
  OpenFlat(1024, 4);
  LoadLevel(0);
  const long before = ResidentBytes();
  ASSERT_GT(before, 0);
  MakeCache(10000, 0);
  for (int b = 0; b < 4; ++b) ASSERT_GE(Request(b, 0), 0);
  // The test's texture manager keeps every texture's 64 x 64 texels of 4
  // bytes in memory; the rest is the cache's.
  const long textureBytes = 10001L * 64 * 64 * 4;
  const long grown = ResidentBytes() - before - textureBytes;
  EXPECT_LT(grown, 24L << 20) << "the cache holds " << (grown >> 20) << " MiB";
}

TEST_F(BlockEdges, NeighboursJoinWhicheverArrivesFirst) {
  OpenFlat(1024, 4);
  // Blocks (3, 5), (4, 5), (3, 6), (4, 6) of the finest level meet at one point.
  const int bx[4] = {3, 4, 3, 4}, by[4] = {5, 5, 6, 6};
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 2, 0, 3}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                 std::to_string(order[3]));
    cache.reset();
    MakeCache(100, 0);
    LoadLevel(0);
    int index[4];
    std::vector<uint32_t> d[4];  // the decodes
    for (int k : order) {
      ASSERT_NO_FATAL_FAILURE(RequestAndDecode(bx[k], by[k], &index[k], &d[k]));
    }
    auto texel = [&](int k, int x, int y) { return textures.Texels565(index[k])[y * 64 + x]; };
    auto want = [](uint32_t w) { return CMemoryTextureManager::To565(w); };
    int wrong = 0;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(WrongInsideTheEdge(textures.Texels565(index[k]), d[k]), 0) << k;
    for (int t = 1; t < 63; ++t) {
      // The vertical border between 0 and 1 (and 2 and 3), the horizontal one between 0 and 2 (1 and 3).
      for (int left : {0, 2}) {
        const uint16_t m = want(MeanOf({d[left][t * 64 + 63], d[left + 1][t * 64]}));
        wrong += texel(left, 63, t) != m;
        wrong += texel(left + 1, 0, t) != m;
      }
      for (int top : {0, 1}) {
        const uint16_t m = want(MeanOf({d[top][63 * 64 + t], d[top + 2][t]}));
        wrong += texel(top, t, 63) != m;
        wrong += texel(top + 2, t, 0) != m;
      }
      // The outer sides have no decoded neighbour: they keep the decode.
      wrong += texel(0, 0, t) != want(d[0][t * 64]);
      wrong += texel(1, t, 0) != want(d[1][t]);
    }
    EXPECT_EQ(wrong, 0);
    const uint16_t corner = want(MeanOf({d[0][63 * 64 + 63], d[1][63 * 64], d[2][63], d[3][0]}));
    EXPECT_EQ(texel(0, 63, 63), corner);
    EXPECT_EQ(texel(1, 0, 63), corner);
    EXPECT_EQ(texel(2, 63, 0), corner);
    EXPECT_EQ(texel(3, 0, 0), corner);
    // A corner with one neighbour: the mean of the two.
    EXPECT_EQ(texel(0, 63, 0), want(MeanOf({d[0][63], d[1][0]})));
  }
}

// A draped shape painted across the border between block (3, 5) and the
// block south of it, as the primitives' painter leaves it: the fill's last
// row in the northern block's bottom row (columns 10 to 49), the dark
// outline in the southern block's top row (columns 10 to 39), the southern
// block showing its decode under columns 40 to 49; a half-transparent fill
// over the southern block's columns 50 to 59; and the northern block's
// bottom-right corner painted.
constexpr uint32_t kFill = 0x0040FF40u, kRim = 0x00004000u, kGlass = 0x00C02000u;
int PaintAcrossTheBorder(_ExtraDataCBStruct* s) {
  if (s->status >= 0 || s->colour == nullptr || s->block->level != 0) return 0;
  if (s->block->x == 3 && s->block->y == 5) {
    for (int x = 10; x < 50; ++x) s->colour[63 * 64 + x] = kFill;
    s->colour[63 * 64 + 63] = kFill;
  }
  if (s->block->x == 3 && s->block->y == 6) {
    for (int x = 10; x < 40; ++x) s->colour[x] = kRim;
    for (int x = 50; x < 60; ++x) s->colour[x] = (s->colour[x] & 0xFF000000u) | MeanOf({s->colour[x] & 0xFFFFFFu, kGlass});
  }
  return 0;
}

TEST_F(BlockEdges, PaintingShowsOverTheJoinOfTheDecodedTexels) {
  OpenFlat(1024, 4);
  for (const bool northFirst : {true, false}) {
    SCOPED_TRACE(northFirst ? "the northern block first" : "the southern blocks first");
    cache.reset();
    MakeCache(100, 0);
    cache->SetAddExtraDataCB(PaintAcrossTheBorder);
    LoadLevel(0);
    // The northern block, the one south of it and the one south-east.
    const int bx[3] = {3, 3, 4}, by[3] = {5, 6, 6};
    int index[3];
    std::vector<uint32_t> d[3];  // the decodes, without the painting
    for (int k : northFirst ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 1, 0}) {
      ASSERT_NO_FATAL_FAILURE(RequestAndDecode(bx[k], by[k], &index[k], &d[k]));
    }
    auto texel = [&](int k, int x, int y) { return textures.Texels565(index[k])[y * 64 + x]; };
    auto want = [](uint32_t w) { return CMemoryTextureManager::To565(w); };
    int wrong = 0;
    std::string shown;
    auto expect = [&](int k, int x, int y, uint16_t value) {
      if (texel(k, x, y) == value) return;
      if (++wrong <= 6) shown += " (" + std::to_string(k) + ": " + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    for (int x = 1; x < 63; ++x) {
      // Both sides of the border as decoded and joined.
      const uint32_t joined = MeanOf({d[0][63 * 64 + x], d[1][x]});
      expect(0, x, 63, x >= 10 && x < 50 ? want(kFill) : want(joined));
      // The half-transparent fill lies over the terrain as joined to the
      // neighbours decoded before it (alone, over its own decode).
      const uint32_t glass = MeanOf({northFirst ? joined : d[1][x], kGlass});
      expect(1, x, 0, x >= 10 && x < 40 ? want(kRim) : x >= 50 && x < 60 ? want(glass) : want(joined));
    }
    // The painted corner keeps its paint; the blocks south of it join
    // their decoded corners (the northern block's among them).
    expect(0, 63, 63, want(kFill));
    const uint16_t corner = want(MeanOf({d[0][63 * 64 + 63], d[1][63], d[2][0]}));
    expect(1, 63, 0, corner);
    expect(2, 0, 0, corner);
    EXPECT_EQ(wrong, 0) << "texels off, the first at" << shown;
  }
}

}  // namespace
}  // namespace cachetest
