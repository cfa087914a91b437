// The decode road on real databases through the real block cache manager and
// data unit: a block's texture and heights equal the unit's own decode, the
// height statistics follow their sampling, a second request decodes nothing,
// and the request edge cases in one table.
#include <algorithm>
#include <functional>
#include <string>

#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"

namespace cachetest {
namespace {

using orvtest::CMemoryTextureManager;

// Minimum, maximum and neighbour differences over a grid, from their
// definition: extremes over even rows 0..28 and even columns; differences
// of every even sample to the next even (or last) column and row.
void Statistics(const std::vector<float>& h, float* min, float* max, float* largest, float* smallest) {
  // The extremes come from 15 x 16 = 240 samples, the differences from 16 x 16 positions with two
  // each, 512 in all. Differences keep their sign, sample minus neighbour, so the largest is the
  // steepest fall and the smallest the steepest rise.
  std::vector<float> samples, diffs;
  for (int r = 0; r <= 30; r += 2)
    for (int c = 0; c <= 30; c += 2) {
      if (r <= 28) samples.push_back(h[size_t(r * 32 + c)]);
      // From 30 a step of two would leave the grid at 32, so the last difference spans one sample,
      // 30 to 31.
      const int rc = c == 30 ? 31 : c + 2, rr = r == 30 ? 31 : r + 2;
      diffs.push_back(h[size_t(r * 32 + c)] - h[size_t(r * 32 + rc)]);
      diffs.push_back(h[size_t(r * 32 + c)] - h[size_t(rr * 32 + c)]);
    }
  *min = *std::min_element(samples.begin(), samples.end());
  *max = *std::max_element(samples.begin(), samples.end());
  *largest = *std::max_element(diffs.begin(), diffs.end());
  *smallest = *std::min_element(diffs.begin(), diffs.end());
}

// A normal request does not fetch missing data, so each test loads its sub-blocks into the pool
// before calling CheckBlock. Positions are pixels of the requested level, not of the finest one.
class DecodeRoad : public CacheTest {
 protected:
  // Requests the sub-block and compares everything with the unit's decode.
  void CheckBlock(int x, int y, int level) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " level " + std::to_string(level));
    const int i = cache->GetBlockCore(x, y, level, "C032H016", kModeModel);
    ASSERT_GE(i, 0);
    // The unit knows database levels, the cache its own: with a shift of 2, cache level 3 is
    // compared with database level 1.
    const tUnitDecode ref = UnitDecode(x, y, level - cache->GetShift());
    ASSERT_TRUE(ref.ok && ref.hasHeights);
    const uint16_t* texels = textures.Texels565(i);
    int wrongTexels = 0, wrongHeights = 0;
    // Edge texels are compared too. This holds because the blocks a test checks on one level do
    // not touch each other; decoded neighbours would have their shared edges blended.
    for (int k = 0; k < 4096; ++k) wrongTexels += texels[k] != CMemoryTextureManager::To565(ref.colour[size_t(k)]);
    for (int k = 0; k < 1024; ++k) wrongHeights += cache->GetHeights(i)[k] != ref.heights[size_t(k)];
    EXPECT_EQ(wrongTexels, 0);
    EXPECT_EQ(wrongHeights, 0);
    float min, max, largest, smallest, emin, emax, elargest, esmallest;
    cache->GetMinMax(i, &min, &max, &largest, &smallest);
    Statistics(ref.heights, &emin, &emax, &elargest, &esmallest);
    EXPECT_EQ(min, emin);
    EXPECT_EQ(max, emax);
    EXPECT_EQ(largest, elargest);
    EXPECT_EQ(smallest, esmallest);
    // The final mark depends on the database and is masked out here, then checked on its own
    // below. Any other extra flag, such as clean or primitives, fails the comparison.
    EXPECT_EQ(cache->Channel(i).colourFlags & ~kChannelFinal, kChannelDecoded);
    EXPECT_EQ(cache->Channel(i).heightFlags & ~kChannelFinal, kChannelDecoded | kChannelStale);
    // Final where the database has no finer data under the block.
    EXPECT_EQ((cache->Channel(i).colourFlags & kChannelFinal) != 0, cache->Channel(i).finalDetail != 0);

    // Asked again in the same frame: nothing is decoded.
    const int uploads = textures.uploads, done = cache->GetHeightDecodesDone();
    cache->Channel(i).heightFlags &= ~kChannelStale;  // the earth model has built its mesh
    EXPECT_EQ(cache->GetBlockCore(x, y, level, "C032H016", kModeModel), i);
    // An unchanged upload count shows that the colour was not made again; the heights have their
    // own decode counter.
    EXPECT_EQ(textures.uploads, uploads);
    EXPECT_EQ(cache->GetHeightDecodesDone(), done);
  }
};

TEST_F(DecodeRoad, FlatBlocksEqualTheUnitsDecode) {
  OpenFlat(1024, 4);
  MakeCache(100, 0);
  // The four levels are 1024, 512, 256 and 128 pixels wide, which makes 256 + 64 + 16 + 4 = 340
  // sub-blocks loaded before the first request.
  for (int level = 0; level < 4; ++level) LoadLevel(level);
  CheckBlock(0, 0, 0);
  CheckBlock(320, 576, 0);
  // The last block of the finest level: 960 + 64 = 1024.
  CheckBlock(960, 960, 0);
  CheckBlock(64, 128, 2);
  CheckBlock(0, 64, 3);
  EXPECT_TRUE(cache->CheckLists());
}

TEST_F(DecodeRoad, GlobeBlocksEqualTheUnitsDecode) {
  OpenGlobe();
  MakeCache(100, 0);
  ASSERT_TRUE(Load(0, 0, 1));
  // Level 1 is 1024 x 512 pixels, so this block starts halfway along both sides.
  ASSERT_TRUE(Load(512, 256, 1));
  CheckBlock(0, 0, 1);
  CheckBlock(512, 256, 1);
}

TEST_F(DecodeRoad, WithASubLevelShiftTheDatabaseLevelIsTheCacheLevelLessS) {
  OpenFlat(1024, 4);
  MakeCache(100, 2);
  // Database level 1 is the one level loaded, so a request for cache level 3 that looked under any
  // other database level would find no data.
  LoadLevel(1);
  CheckBlock(128, 192, 3);
}

// The picture's detail level: log2(width / 512 + 0.002) truncated, plus the
// sub-level shift; a 1024-pixel picture gives 1.
TEST_F(DecodeRoad, TheDetailLevelFollowsThePictureWidth) {
  OpenFlat(1024, 4);
  for (const int shift : {0, 2}) {
    SCOPED_TRACE(shift);
    // The old cache goes first, because MakeCache replaces the drawer it points to.
    cache.reset();
    MakeCache(20, shift);
    EXPECT_EQ(cache->GetPictureWidth(), 1024u);
    // log2(1024 / 512 + 0.002) is just above 1 and truncates to 1, so the two shifts give 1 and 3.
    EXPECT_EQ(cache->GetDetailLevel(), 1 + shift);
  }
}

TEST_F(DecodeRoad, ABlockDecodedInColourOnlyGetsItsHeightsWhenBothAreAsked) {
  OpenFlat(1024, 4);
  MakeCache(100, 0);
  LoadLevel(1);
  const int i = cache->GetBlockCore(64, 128, 1, "C032", kModeModel);
  ASSERT_GE(i, 0);
  // Confirms the starting point: without this, heights decoded early would let the test pass
  // without trying the second request.
  ASSERT_EQ(cache->Channel(i).heightFlags & kChannelDecoded, 0);
  // The colour is there; the heights of the same block must still be
  // decoded before the block is handed to a caller that reads them.
  CheckBlock(64, 128, 1);
}

// ---------------------------------------------------------------------------
// Request edge cases

int g_stateMarks = 0;
// Adds the marks in g_stateMarks to a block's state during the call with status -1. The function
// has no other input from the test, so a case sets the global before its request; zero leaves the
// block unmarked.
int AddMarks(_ExtraDataCBStruct* s) {
  if (s->status == -1) s->block->state |= g_stateMarks;
  return 0;
}

// One row of the edge-case table: the text names the row in a failure, and the check runs against
// a cache made for that row alone.
struct tRequestCase {
  const char* what;
  std::function<void(CacheTest&, CJPEGCacheManager&)> check;
};

class RequestCases : public CacheTest {};

// Each row gets a new cache, but the manager and its pool are shared by all of them. A row that
// fetches data leaves it there, so a row that relies on absent data must use a position no earlier
// row has fetched.
TEST_F(RequestCases, EdgeCasesBehaveAsListed) {
  const int N = 50;
  const tRequestCase cases[] = {
      {"a negative position returns the spare N, whose colour and heights are zero",
       [&](CacheTest&, CJPEGCacheManager& c) {
         // The cache's blocks are 0 to N - 1 and the spare comes after them, which is why
         // MakeCache asks for N + 1 textures. Either coordinate being negative is enough.
         EXPECT_EQ(c.GetBlockCore(-64, 0, 0, "C032H016", kModeModel), N);
         EXPECT_EQ(c.GetBlockCore(0, -1, 2, "H016", kModeModel), N);
         EXPECT_TRUE(std::all_of(c.GetHeights(N), c.GetHeights(N) + 1024, [](float h) { return h == 0.0f; }));
         const uint16_t* texels = textures.Texels565(N);
         EXPECT_TRUE(std::all_of(texels, texels + 4096, [](uint16_t p) { return p == 0; }));
         EXPECT_TRUE(textures.IsLocked(N));
       }},
      {"beyond the level count gives -1",
       [&](CacheTest&, CJPEGCacheManager& c) {
         // Valid levels run from 0 to the count less one. A bad level gives -1, unlike a negative
         // position, which gives the spare.
         EXPECT_EQ(c.GetBlockCore(0, 0, c.GetLevelCount(), "C032", kModeModel), -1);
         EXPECT_EQ(c.GetBlockCore(0, 0, -1, "C032", kModeModel), -1);
       }},
      {"heights finer than nMinLevel give -1 while colour is served",
       [&](CacheTest&, CJPEGCacheManager& c) {
         nMinLevel = 1;
         EXPECT_EQ(c.GetBlockCore(64, 128, 0, "H016", kModeModel), -1);
         // Refused heights refuse the whole request, even though the colour alone would be served.
         EXPECT_EQ(c.GetBlockCore(64, 128, 0, "C032H016", kModeModel), -1);
         EXPECT_GE(c.GetBlockCore(64, 128, 0, "C032", kModeModel), 0);
         // Level 1 equals nMinLevel and is therefore still allowed.
         EXPECT_GE(c.GetBlockCore(64, 64, 1, "H016", kModeModel), 0);
       }},
      {"0xFFFF0F00 fetches a block that is not in the pool; a normal request does not",
       [&](CacheTest&, CJPEGCacheManager& c) {
         // This must come before the forced request, which leaves the sub-block in the pool.
         EXPECT_EQ(c.GetBlockCore(640, 640, 0, "H016", kModeModel), -1);
         const int i = c.GetBlockCore(640, 640, 0, "H016", kModeForce);
         ASSERT_GE(i, 0);
         EXPECT_TRUE(c.Channel(i).heightFlags & kChannelDecoded);
       }},
      {"0xFFFF0B00 returns the normal block while it carries no drawing",
       [&](CacheTest&, CJPEGCacheManager& c) {
         const int i = c.MPTGetBlockIndex(128, 128, 0, nullptr, kModeInterface);
         ASSERT_GE(i, 0);
         // Pixel 128 is block 128 / 64 = 2 in each direction, so the lookup by block must find the
         // same record.
         EXPECT_EQ(i, c.GetBlockIndex(2, 2, 0));
         EXPECT_FALSE(c.Channel(i).colourFlags & kChannelClean);
       }},
      {"0xFFFF0B00 returns a clean copy of a block with primitives drawn",
       [&](CacheTest&, CJPEGCacheManager& c) {
         // The callback and its marks are in place before the first request, since they act while
         // the block is being made.
         c.SetAddExtraDataCB(AddMarks);
         g_stateMarks = kBlockStatePrimitivesDrawn;
         const int i = c.GetBlockCore(128, 128, 0, "C032", kModeModel);
         ASSERT_GE(i, 0);
         EXPECT_TRUE(c.Channel(i).colourFlags & kChannelPrimitives);
         const int j = c.MPTGetBlockIndex(128, 128, 0, "C032", kModeInterface);
         ASSERT_GE(j, 0);
         EXPECT_NE(j, i);
         // The copy is a second record of the same block: decoded and marked clean, without the
         // primitives mark that record i carries.
         EXPECT_EQ(c.Channel(j).colourFlags & (kChannelClean | kChannelPrimitives | kChannelDecoded),
                   kChannelClean | kChannelDecoded);
         EXPECT_EQ(c.GetBlockIndexClean(2, 2, 0, kWantColour), j);
         g_stateMarks = 0;
       }},
      {"clean mode decodes without extra data, marks 0x4 and never enlarges",
       [&](CacheTest&, CJPEGCacheManager& c) {
         const int i = c.GetBlockCore(0, 0, 1, "C032H016", kModeClean);
         ASSERT_GE(i, 0);
         EXPECT_TRUE(c.Channel(i).colourFlags & kChannelClean);
         EXPECT_TRUE(c.Channel(i).heightFlags & kChannelClean);
         // Level 1 is fully pooled and covers this place at 832 / 2 = 416, yet clean mode gives -1
         // rather than an enlarged block.
         EXPECT_EQ(c.GetBlockCore(832, 832, 0, "C032", kModeClean), -1);  // not in the pool
       }},
      {"a clean-mode block is decoded again by the next normal request",
       [&](CacheTest&, CJPEGCacheManager& c) {
         const int i = c.GetBlockCore(64, 0, 1, "C032", kModeClean);
         ASSERT_GE(i, 0);
         const int uploads = textures.uploads;
         EXPECT_EQ(c.GetBlockCore(64, 0, 1, "C032", kModeModel), i);
         // The same record is used again, and exactly one more upload shows that its colour was
         // remade.
         EXPECT_EQ(textures.uploads, uploads + 1);
         EXPECT_FALSE(c.Channel(i).colourFlags & kChannelClean);
       }},
      {"MPTGetBlockIndex with 0x01000000 only looks: decoded, mesh-ready heights or -1",
       [&](CacheTest&, CJPEGCacheManager& c) {
         // The data is pooled but nothing has been decoded yet, and this mode does not start a
         // decode.
         EXPECT_EQ(c.MPTGetBlockIndex(0, 64, 1, nullptr, kModeTryTexture), -1);
         const int i = c.GetBlockCore(0, 64, 1, "C032H016", kModeModel);
         ASSERT_GE(i, 0);
         EXPECT_EQ(c.MPTGetBlockIndex(0, 64, 1, nullptr, kModeTryTexture), -1);  // heights still stale
         c.Channel(i).heightFlags &= ~kChannelStale;
         // Set to a value other than 1, so that the check below shows the successful look itself
         // writing it.
         c.Block(i).idleFrames = 3;
         EXPECT_EQ(c.MPTGetBlockIndex(0, 64, 1, nullptr, kModeTryTexture), i);
         EXPECT_EQ(c.Block(i).idleFrames, 1);
       }},
  };
  OpenFlat(1024, 4);
  LoadLevel(1);
  // Loads a row and a column of the finest level that cross at (128, 128), seven different
  // sub-blocks. The rest of that level stays out of the pool for the rows that need missing data.
  for (int k = 0; k < 4; ++k) Load(k * 64, 128, 0), Load(128, k * 64, 0);
  for (const tRequestCase& row : cases) {
    SCOPED_TRACE(row.what);
    cache.reset();
    // Undoes what the previous row left in the globals, such as nMinLevel, before the next cache
    // is made.
    ResetJPEGCacheGlobals();
    g_stateMarks = 0;
    MakeCache(N, 0);
    row.check(*this, *cache);
    EXPECT_TRUE(cache->CheckLists());
  }
}

}  // namespace
}  // namespace cachetest
