// Block enlargement and clear blocks on real databases: enlarged colour and
// heights against references written from the resampling's definition, one,
// six and seven levels below the finest data; the edge column and row from
// the neighbours; final-detail values; blocks not made where real data
// exists; enlarged blocks replaced by real ones; a database without heights;
// the blocks beside the data of a database covering part of the globe.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/terrain/blockcache/BlockScale.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"
#include "tests/engine/render/terrain/blockcache/EnlargeReference.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/Poll.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace cachetest {
namespace {

using orvtest::CMemoryTextureManager;

class Enlarge : public CacheTest {
 protected:
  // The made block's colour as the texture holds it, expanded as the
  // reference expands texels.
  std::vector<uint32_t> MadeColour(int i) {
    std::vector<uint32_t> out(4096);
    const uint16_t* t = textures.Texels565(i);
    for (int k = 0; k < 4096; ++k) out[size_t(k)] = t[k];
    return out;
  }
  // Compares a made block with the references for a source i levels up.
  void CheckMade(int made, int source, int bx, int by, int i) {
    SCOPED_TRACE("levels down: " + std::to_string(i));
    // Colour: cut from the source's texture at the block's offset from it.
    const std::vector<uint32_t> colour = ReferenceColourCentred(
        textures.Texels565(source), i, bx - (cache->Block(source).x << i), by - (cache->Block(source).y << i));
    const uint16_t* texels = textures.Texels565(made);
    int wrong = 0;
    for (int k = 0; k < 4096; ++k) wrong += texels[k] != CMemoryTextureManager::To565(colour[size_t(k)]);
    EXPECT_EQ(wrong, 0);
    // Heights: the start in the source's 32 x 32 grid.
    float ax = float(bx - (cache->Block(source).x << i)) / std::ldexp(1.0f, i - 5);
    float ay = float(by - (cache->Block(source).y << i)) / std::ldexp(1.0f, i - 5);
    const float* grid = cache->GetHeights(source);
    const std::vector<float> heights = ReferenceHeights([&](int r, int c) { return grid[r * 32 + c]; }, i, int(ax),
                                                        int(ay), ax - int(ax), ay - int(ay));
    wrong = 0;
    for (int k = 0; k < 1024; ++k) wrong += cache->GetHeights(made)[k] != heights[size_t(k)];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ChannelDepth(cache->Channel(made).colourFlags), i);
    EXPECT_EQ(ChannelDepth(cache->Channel(made).heightFlags), i);
  }
  // Requests colour and heights of block (bx, by) of a level.
  int Request(int bx, int by, int level) { return cache->GetBlockCore(bx << 6, by << 6, level, "C032H016", kModeModel); }
  // The earth model has built its mesh for the block.
  void MeshBuilt(int i) { cache->Channel(i).heightFlags &= ~kChannelStale; }
};

TEST_F(Enlarge, BelowTheFinestDataBlocksAreEnlargedOneSixAndSevenLevelsDown) {
  OpenFlat(1024, 4);
  MakeCache(100, 8);  // cache level 8 is the database's finest
  Load(64, 128, 0);
  const int source = Request(1, 2, 8);
  ASSERT_GE(source, 0);
  EXPECT_EQ(cache->Channel(source).finalDetail, 1);
  // The block path down to level 1: column 205, row 306 there.
  const int bx1 = (1 << 7) + 77, by1 = (2 << 7) + 50;
  for (int level = 7; level >= 1; --level) {
    const int bx = bx1 >> (level - 1), by = by1 >> (level - 1);
    const int made = Request(bx, by, level);
    ASSERT_GE(made, 0) << "level " << level;
    const int i = 8 - level;
    EXPECT_EQ(cache->Channel(made).finalDetail, 1 + i);
    EXPECT_TRUE(cache->Channel(made).colourFlags & kChannelFinal);
    if (i == 1 || i == 6 || i == 7) CheckMade(made, source, bx, by, i);
    MeshBuilt(made);
  }
  // Enlargement stops: level 0 lies S levels below the deepest data.
  EXPECT_EQ(Request(bx1 * 2, by1 * 2, 0), -1);
}

// Read from a file (data-from-disk mode) the reader brings every real
// block, but below the finest level there is none to read: heights there
// are enlarged all the same, or no terrain below the finest level exists.
TEST_F(Enlarge, BelowTheFinestDataHeightsAreEnlargedAlsoWhenReadFromDisk) {
  OpenFlat(1024, 4);
  MakeCache(100, 8);
  cache->SetDataFromDisk(1);
  Load(64, 128, 0);
  const int source = Request(1, 2, 8);
  ASSERT_GE(source, 0);
  for (int level = 7; level >= 5; --level) {
    const int made = Request(1 << (8 - level), 2 << (8 - level), level);
    ASSERT_GE(made, 0) << "level " << level;
    EXPECT_TRUE(cache->Channel(made).heightFlags & kChannelDecoded) << "level " << level;
    EXPECT_EQ(ChannelDepth(cache->Channel(made).heightFlags), 8 - level);
    MeshBuilt(made);
  }
  CheckMade(Request(2, 4, 7), source, 2, 4, 1);
}

TEST_F(Enlarge, TheEdgeComesFromTheRightAndLowerNeighboursOrRepeats) {
  OpenFlat(1024, 4);
  MakeCache(100, 2);
  LoadLevel(0);
  // Source (2, 2) at cache level 2; its child (5, 5) at level 1 lies in the
  // source's lower right quarter: neither an extra column nor row.
  const int source = Request(2, 2, 2);
  ASSERT_GE(source, 0);
  MeshBuilt(source);
  const float* s = cache->GetHeights(source);

  struct tCase {
    bool right, lower, diagonal;
  };
  for (const tCase& row : {tCase{false, false, false}, tCase{true, true, true}, tCase{true, false, false}}) {
    SCOPED_TRACE(std::to_string(row.right) + std::to_string(row.lower) + std::to_string(row.diagonal));
    const int old = cache->GetBlockIndex(5, 5, 1);
    if (old >= 0) cache->RemoveBlock(old);
    int r = -1, l = -1, d = -1;
    if (row.right) MeshBuilt(r = Request(3, 2, 2));
    if (row.lower) MeshBuilt(l = Request(2, 3, 2));
    if (row.diagonal) MeshBuilt(d = Request(3, 3, 2));
    const int made = Request(5, 5, 1);
    ASSERT_GE(made, 0);
    const float* h = cache->GetHeights(made);
    // Work area: 16 x 16 samples from (16, 16) of the source, then column 16
    // and row 16 from the neighbours or repeated, and the corner.
    auto work = [&](int rr, int cc) -> float {
      if (rr < 16 && cc < 16) return s[(16 + rr) * 32 + 16 + cc];
      if (rr == 16 && cc == 16) {
        if (row.diagonal) return cache->GetHeights(d)[0];
        return 0.5f * s[31 * 32 + 31] + 0.25f * (l >= 0 ? cache->GetHeights(l)[15] : s[31 * 32 + 31]) +
               0.25f * (r >= 0 ? cache->GetHeights(r)[31 * 32] : s[31 * 32 + 31]);
      }
      if (cc == 16) return r >= 0 ? cache->GetHeights(r)[(16 + rr) * 32] : s[(16 + rr) * 32 + 31];
      return l >= 0 ? cache->GetHeights(l)[16 + cc] : s[31 * 32 + 16 + cc];
    };
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float fx = (x & 1) * 0.5f, fy = (y & 1) * 0.5f;
        const int c = x >> 1, rr = y >> 1;
        const float top = work(rr, c) + (work(rr, c + 1) - work(rr, c)) * fx;
        const float bottom = work(rr + 1, c) + (work(rr + 1, c + 1) - work(rr + 1, c)) * fx;
        wrong += h[y * 32 + x] != top + (bottom - top) * fy;
      }
    EXPECT_EQ(wrong, 0);
    for (int k : {r, l, d})
      if (k >= 0) cache->RemoveBlock(k);
  }
}

// Without its right neighbour at the source's level, the edge column comes
// from the first decoded block up to three levels coarser, below the
// coarsest level, that holds the column just right of the made block (a
// coarse neighbour's first column), each coarse sample serving 2^(g - 1) rows.
TEST_F(Enlarge, TheEdgeComesFromANeighbourUpToThreeLevelsCoarser) {
  OpenFlat(1024, 5);
  MakeCache(100, 2);
  // The source and the coarse blocks below (cache level = database level + 2).
  ASSERT_TRUE(Load(3 * 64, 2 * 64, 0));
  ASSERT_TRUE(Load(2 * 64, 1 * 64, 1));
  ASSERT_TRUE(Load(1 * 64, 0, 2));
  ASSERT_TRUE(Load(0, 0, 3));
  ASSERT_TRUE(Load(0, 0, 4));
  // Source (3, 2) at cache level 2, the right column of its parent; its
  // child (7, 4) at level 1 lies in its upper right quarter: the rows come
  // from the source, the edge column from the right.
  const int source = Request(3, 2, 2);
  ASSERT_GE(source, 0);
  MeshBuilt(source);
  ASSERT_LT(cache->GetBlockIndex(4, 2, 2), 0);  // no neighbour at the source's level
  const float* s = cache->GetHeights(source);
  struct tCase {
    int level, bx, by;  // the coarse block that gives the column
    int column, firstRow;  // where the column starts in it; column -1: none
  };
  // Two levels up from the made block: (2, 1) at level 3, the parent's right
  // neighbour, column 0 from row 0. Three: (1, 0) at level 4, column 0 from
  // row 16. Four (three above the source): (0, 0) at level 5 holds the made
  // block's right side inside it, at column 16 from row 8. Five: level 6 is
  // beyond the search (and the coarsest): the last column repeats (column -1).
  for (const tCase& c :
       {tCase{3, 2, 1, 0, 0}, tCase{4, 1, 0, 0, 16}, tCase{5, 0, 0, 16, 8}, tCase{6, 0, 0, -1, 0}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    for (int level = 3; level <= 6; ++level)  // only the case's coarse block is decoded
      for (int y = 0; y < std::max(16 >> (level - 2), 1); ++y)
        for (int x = 0; x < std::max(16 >> (level - 2), 1); ++x) {
          const int k = cache->GetBlockIndex(x, y, level);
          if (k >= 0 && k != source) cache->RemoveBlock(k);
        }
    const int coarse = Request(c.bx, c.by, c.level);
    ASSERT_GE(coarse, 0);
    MeshBuilt(coarse);
    const int old = cache->GetBlockIndex(7, 4, 1);
    if (old >= 0) cache->RemoveBlock(old);
    const int made = Request(7, 4, 1);
    ASSERT_GE(made, 0);
    const float* g = cache->GetHeights(coarse);
    const int g2 = c.level - 1;  // levels between the made block and the coarse one
    auto work = [&](int rr, int cc) -> float {
      if (cc < 16) return s[rr * 32 + 16 + cc];
      if (c.column < 0) return s[rr * 32 + 31];
      return g[(c.firstRow + (rr >> (g2 - 1))) * 32 + c.column];
    };
    const float* h = cache->GetHeights(made);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float fx = (x & 1) * 0.5f, fy = (y & 1) * 0.5f;
        const int cc = x >> 1, rr = y >> 1;
        const float top = work(rr, cc) + (work(rr, cc + 1) - work(rr, cc)) * fx;
        const float bottom = work(rr + 1, cc) + (work(rr + 1, cc + 1) - work(rr + 1, cc)) * fx;
        wrong += h[y * 32 + x] != top + (bottom - top) * fy;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Enlarge, WithoutASubLevelShiftOrMarksAMissingBlockIsNotMade) {
  OpenFlat(1024, 4);
  MakeCache(100, 0);
  LoadLevel(1);
  ASSERT_GE(Request(1, 1, 1), 0);
  // Level 0's blocks are not in the pool: nothing is made.
  EXPECT_EQ(cache->GetBlockCore(128, 128, 0, "H016", kModeModel), -1);
  EXPECT_EQ(cache->GetBlockCore(128, 128, 0, "C032", kModeModel), -1);
  EXPECT_EQ(cache->GetBlockIndex(2, 2, 0), -1);
}

int g_marks = 0;
int DrawMarks(_ExtraDataCBStruct* s) {
  if (s->status == -1) s->block->state |= g_marks;
  return 0;
}

TEST_F(Enlarge, AnEnlargedBlockIsReplacedByTheRealOneUnlessItIsFinal) {
  OpenFlat(1024, 4);
  MakeCache(100, 0);
  cache->SetAddExtraDataCB(DrawMarks);
  LoadLevel(1);
  g_marks = kBlockStatePrimitivesDrawn;  // primitives drawn into the parent
  ASSERT_GE(cache->GetBlockCore(64, 64, 1, "C032", kModeModel), 0);
  g_marks = 0;
  // The child is not in the pool: it is enlarged from the parent's clean copy.
  const int made = cache->GetBlockCore(128, 128, 0, "C032", kModeModel);
  ASSERT_GE(made, 0);
  EXPECT_EQ(ChannelDepth(cache->Channel(made).colourFlags), 1);
  EXPECT_FALSE(cache->Channel(made).colourFlags & kChannelFinal);
  EXPECT_GE(cache->GetBlockIndexClean(1, 1, 1, kWantColour), 0);
  // The real block arrives and replaces it at the next request.
  ASSERT_TRUE(Load(128, 128, 0));
  EXPECT_EQ(cache->GetBlockCore(128, 128, 0, "C032", kModeModel), made);
  EXPECT_EQ(ChannelDepth(cache->Channel(made).colourFlags), 0);
  const tUnitDecode ref = UnitDecode(128, 128, 0);
  int wrong = 0;
  for (int k = 0; k < 4096; ++k)
    wrong += textures.Texels565(made)[k] != CMemoryTextureManager::To565(ref.colour[size_t(k)]);
  EXPECT_EQ(wrong, 0);

  // Below the finest data the enlarged block is final: asked again, it stays.
  cache.reset();
  MakeCache(100, 2);
  ASSERT_GE(Request(1, 1, 2), 0);
  const int final = Request(2, 2, 1);
  ASSERT_GE(final, 0);
  ASSERT_TRUE(cache->Channel(final).colourFlags & kChannelFinal);
  MeshBuilt(final);
  const int uploads = textures.uploads;
  EXPECT_EQ(Request(2, 2, 1), final);
  EXPECT_EQ(textures.uploads, uploads);
}

TEST_F(Enlarge, ADatabaseWithoutHeightsGetsClearHeights) {
  OpenFlat(512, 3, /*noHeights=*/true);
  MakeCache(100, 0);
  LoadLevel(2);
  LoadLevel(1);
  // The root lacks its heights: at the coarsest level they are cleared.
  const int root = cache->GetBlockCore(0, 0, 2, "H016", kModeModel);
  ASSERT_GE(root, 0);
  const int clear = kChannelDecoded | kChannelClear | kChannelFinal;
  EXPECT_EQ(cache->Channel(root).heightFlags & clear, clear);
  EXPECT_TRUE(std::all_of(cache->GetHeights(root), cache->GetHeights(root) + 1024, [](float h) { return h == 0; }));
  // A child of a clear block is cleared too; its colour is real.
  const int child = cache->GetBlockCore(64, 0, 1, "H016", kModeModel);
  ASSERT_GE(child, 0);
  EXPECT_EQ(cache->Channel(child).heightFlags & clear, clear);
  EXPECT_EQ(cache->GetBlockCore(64, 0, 1, "C032", kModeModel), child);
  const tUnitDecode ref = UnitDecode(64, 0, 1);
  ASSERT_TRUE(ref.ok);
  EXPECT_FALSE(ref.hasHeights);
  int wrong = 0;
  for (int k = 0; k < 4096; ++k)
    wrong += textures.Texels565(child)[k] != CMemoryTextureManager::To565(ref.colour[size_t(k)]);
  EXPECT_EQ(wrong, 0);
}

// A database covering part of the globe: 10 by 10 degrees (512 pixels a
// side) from 10 E, 40 N. Its root block (2, 0), 90 degrees a side, holds the
// patch near one corner, and of that block's four sons only the western two
// hold data. The eastern two never come from the database: they are
// enlarged from the root, or the view over the patch could never go finer
// than the root's 90 degrees.
TEST_F(Enlarge, BesideTheDataOfAGlobePatchBlocksAreEnlargedFromTheParent) {
  std::string error;
  databasePath = dir.file("patch.mpt");
  const auto make = [](const std::string& folder, std::string* err) {
    mpt::tBuildOptions options;
    options.placement.globe = true;
    options.placement.west = 10, options.placement.south = 40;
    options.placement.east = 20, options.placement.north = 50;
    mpt::tBuildReport report;
    return mpt::BuildDatabase(orvtest::MakeTestImage(512, 512), nullptr, options, folder + "/patch.mpt", &report,
                              err) == 0;
  };
  ASSERT_TRUE(orvtest::BuildOnce("cache-globe-patch-512", {{"patch.mpt", databasePath}}, make, &error)) << error;
  manager = std::make_unique<CBlockCacheManager>();
  ASSERT_EQ(manager->Open(databasePath.c_str(), 40), 0);
  manager->SetCurrentMode(0);
  ASSERT_EQ(manager->GetLevelCount(), 8);
  MakeCache(100, 0);
  ASSERT_TRUE(Load(128, 0, 7));
  ASSERT_TRUE(Load(256, 0, 6));
  const int root = Request(2, 0, 7);
  ASSERT_GE(root, 0);
  // The sons with data are decoded from the database, not enlarged.
  for (int by = 0; by < 2; ++by) {
    const int real = Request(4, by, 6);
    ASSERT_GE(real, 0) << "row " << by;
    EXPECT_EQ(ChannelDepth(cache->Channel(real).heightFlags), 0) << "row " << by;
    MeshBuilt(real);
  }
  // The reader learns from the pooled block which sub-blocks it lacks.
  ASSERT_TRUE(orvtest::PollUntil(
      [&] { return manager->ExistOnDisk(320, 0, 6) == 0 && manager->ExistOnDisk(320, 64, 6) == 0; }));
  // The sons beside them are the root enlarged.
  for (int by = 0; by < 2; ++by) {
    SCOPED_TRACE("row " + std::to_string(by));
    const int made = Request(5, by, 6);
    ASSERT_GE(made, 0);
    EXPECT_TRUE(cache->Channel(made).heightFlags & kChannelDecoded);
    EXPECT_EQ(ChannelDepth(cache->Channel(made).colourFlags), 1);
    EXPECT_EQ(ChannelDepth(cache->Channel(made).heightFlags), 1);
    const std::vector<uint32_t> colour = ReferenceColourCentred(textures.Texels565(root), 1, 1, by);
    // The sides are drawn as means with the neighbours' (real data on the
    // west): the inside is the root's.
    EXPECT_EQ(WrongInsideTheEdge(textures.Texels565(made), colour), 0);
    MeshBuilt(made);
  }
}

}  // namespace
}  // namespace cachetest
