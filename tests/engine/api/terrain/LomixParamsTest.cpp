// The terrain parameters through the engine interface: every id before and
// after a database is loaded, with what LomixGetParam answers afterwards and
// the terrain engine's block always equal to the interface's; and values no
// whole number holds (NaN, infinities, 1e300) fed to every id, which change
// nothing where a whole number is needed and never reach an unchecked
// conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::LomixSession;

constexpr int kOk = 0, kNotLoaded = 20011, kOutOfRange = 20013, kBlockCountFixed = 20030, kNoEngine = -24;
constexpr int kLastId = 40;
constexpr double kBlockBytes = 25600;

struct tSetCase {
  const char* what;
  int id;
  double value;
  int code;
  std::optional<double> get;  // what LomixGetParam(id) answers afterwards
};

orvtest::tLomixOptions SmallWindow() {
  orvtest::tLomixOptions o;
  o.width = 64;
  o.height = 48;
  return o;
}

// The terrain engine holds what the interface's block holds (the resolution
// and the transfer rate move on their own).
void ExpectEngineBlockEqual() {
  _MPTPARAMSTRUCT engine = *MPTParamBlock();
  ASSERT_EQ(MPTGetParam(&engine), 0);
  for (int id = 0; id < kMptParamCount; ++id) {
    if (id == kMptParamActualTransferRate || id == kMptParamResolutionPercent) continue;
    const double mine = g_MPTps[id], theirs = engine.param[id];
    EXPECT_TRUE(mine == theirs || (std::isnan(mine) && std::isnan(theirs))) << "entry " << id;
  }
}

void RunSetCases(const tSetCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const tSetCase& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LomixSetParam(c.id, c.value), c.code);
    if (c.get) {
      double got = -7;
      EXPECT_EQ(LomixGetParam(c.id, &got), 0);
      EXPECT_EQ(got, *c.get);
    }
    if (g_MPTLoaded) ExpectEngineBlockEqual();
  }
}

// Before a load only the wishes for the load and the block count are kept;
// every other id needs a database.
TEST(LomixParams, BeforeALoadKeepsTheWishesForTheLoad) {
  LomixSession session(SmallWindow());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  const long long blocks = g_MPTCacheSize;
  const tSetCase kCases[] = {
      {"quality", 0, 70, kOk, {}},
      {"horizon", 10, 500, kOk, {}},
      {"imagine depth", 7, 2, kOk, {}},
      {"memory cache smaller than now", 6, (blocks - 1) * kBlockBytes, kOutOfRange, {}},
      {"memory cache larger", 6, (blocks + 40) * kBlockBytes, kOk, {}},
      {"memory cache beyond the machine", 6, 1e18, kOutOfRange, {}},
      {"transfer rate", 30, 1000, kOk, {}},
      {"block count", 25, 80, kOk, 80.0},
      {"video list pushed without an engine", 29, 1, kNoEngine, {}},
      {"sky colour", 1, 0xF5DCC0, kNotLoaded, {}},
      {"disk cache", 20, 2048000, kNotLoaded, {}},
      {"negative id", -1, 1, kNotLoaded, {}},
      {"id beyond the block", kLastId, 1, kNotLoaded, {}},
  };
  RunSetCases(kCases, std::size(kCases));
  EXPECT_EQ(g_fInitialQuality, 70);
  EXPECT_EQ(g_fInitialHorizonDist, 500);
  EXPECT_EQ(g_fInitialImagineDepth, 2);
  EXPECT_EQ(g_MPTCacheSize, blocks + 40);
  EXPECT_EQ(g_fLomixMaxTRansferRate, 1000);
  double value = 0;
  for (int id = -1; id <= kLastId; ++id)
    EXPECT_EQ(LomixGetParam(id, &value), id == 25 ? kOk : kNotLoaded) << "id " << id;
  EXPECT_EQ(LomixGetParam(0, nullptr), 20004);
}

// After a load every id answers as its rule says, and the wishes made before
// the load are in effect.
TEST(LomixParams, AfterALoadEachIdFollowsItsRule) {
  LomixSession session(SmallWindow());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(LomixSetParam(10, 500), 0);
  ASSERT_EQ(LomixSetParam(7, 2), 0);
  ASSERT_EQ(LomixSetParam(25, 80), 0);
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  double value = 0;
  ASSERT_EQ(LomixGetParam(10, &value), 0);
  EXPECT_EQ(value, 500) << "the horizon wished before the load";
  ASSERT_EQ(LomixGetParam(7, &value), 0);
  EXPECT_EQ(value, 2);
  const double cache = static_cast<double>(g_MPTCacheSize);

  const tSetCase kCases[] = {
      {"horizon below zero", 10, -5, kOk, 1024.0},
      {"horizon", 10, 5000, kOk, 5000.0},
      {"y-division seven above the imagine depth", 4, 9, kOk, 9.0},
      {"y-division 28 above the imagine depth", 4, 30, kOutOfRange, 9.0},
      {"y-division 17 below the imagine depth", 4, -15, kOutOfRange, 9.0},
      {"disk cache below its least", 20, 1000000, kOutOfRange, {}},
      {"disk cache at its least", 20, 1024000, kOk, 1024000.0},
      {"disk cache beyond its most", 20, 102400000001.0, kOutOfRange, 1024000.0},
      {"block count after the load", 25, 90, kBlockCountFixed, 80.0},
      {"memory cache grows", 6, (cache + 20) * kBlockBytes, kOk, (cache + 20) * kBlockBytes},
      {"memory cache does not shrink", 6, (cache + 5) * kBlockBytes, kOk, (cache + 20) * kBlockBytes},
      {"memory cache beyond the machine is not taken", 6, 1e18, kOk, (cache + 20) * kBlockBytes},
      {"sky colour with the fog colour unset", 1, 0xF5DCC0, kOk, double(0xF5DCC0)},
      {"the unset fog colour became none", 26, 4294967295.0, kOk, 4294967295.0},
      {"fog colour", 26, 0xFFF0D7, kOk, double(0xFFF0D7)},
      {"sky colour with a fog colour", 1, 0xC0DCF5, kOk, double(0xC0DCF5)},
      {"quality", 0, 60, kOk, 60.0},
      {"fog start", 2, 300, kOk, 300.0},
      {"fog opacity", 3, 0.5, kOk, 0.5},
      {"imagine depth", 7, 3, kOk, 3.0},
      {"aspect", 12, 1.0, kOk, {}},
      {"refresh request is cleared", 16, 1, kOk, {}},
      {"triangle list", 19, 1, kOk, {}},
      {"globe feedback", 22, 1, kOk, 1.0},
      {"atmosphere is stored, not pushed", 21, 3, kOk, {}},
      {"video list", 29, 0, kOk, {}},
      {"matrix flag is the frame's", 5, 1, kOutOfRange, {}},
      {"level count is read only", 8, 4, kOutOfRange, {}},
      {"metres per pixel are read only", 13, 4, kOutOfRange, {}},
      {"transfer rate only before a load", 30, 4, kOutOfRange, {}},
      {"negative id", -1, 1, kOutOfRange, {}},
      {"id beyond the block", kLastId, 1, kOutOfRange, {}},
  };
  RunSetCases(kCases, std::size(kCases));
  EXPECT_EQ(g_MPTps[kMptParamRefresh], 0);
  EXPECT_EQ(g_MPTps[21], 3);

  // Ids without a value to read.
  for (int id : {-1, 5, 9, 11, 12, 14, 16, 19, 21, 29, 30, kLastId}) EXPECT_EQ(LomixGetParam(id, &value), kOutOfRange);
  ASSERT_EQ(LomixGetParam(6, &value), 0);
  EXPECT_EQ(value, kBlockBytes * g_MPTps[kMptParamMemoryCache]);
  // The transfer rate is the engine's plus the download pool's, read afresh.
  double first = 0, second = 0;
  ASSERT_EQ(LomixGetParam(23, &first), 0);
  ASSERT_EQ(LomixGetParam(23, &second), 0);
  EXPECT_EQ(first, second);
  int clip = -1;
  EXPECT_EQ(LomixMPTGetCorrectClip(&clip), 0);
  EXPECT_EQ(clip, static_cast<int>(g_MPTps[kMptParamCorrectClip]));
  _MPTPARAMSTRUCT copy{};
  EXPECT_EQ(LomixMPTGetParam(&copy), 0);
  EXPECT_EQ(std::memcmp(&copy, g_MPTps, sizeof copy), 0);
}

// Snapshot of what the ids that need a whole number may change.
struct tWholeState {
  double entries[kMptParamCount];
  long long cacheBlocks;
  int blockCount;
  double imagineWish;
  bool operator==(const tWholeState& o) const {
    return std::memcmp(entries, o.entries, sizeof entries) == 0 && cacheBlocks == o.cacheBlocks &&
           blockCount == o.blockCount && imagineWish == o.imagineWish;
  }
};
tWholeState WholeState() {
  tWholeState s{};
  std::memcpy(s.entries, g_MPTps, sizeof s.entries);
  s.cacheBlocks = g_MPTCacheSize;
  s.blockCount = g_nBlockManagerBlocks;
  s.imagineWish = g_fInitialImagineDepth;
  return s;
}

constexpr double kHuge = 1e300;
const double kUnwholeValues[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), kHuge, -kHuge};

// For every id: the y-division, memory cache, imagine depth and block count
// refuse with 20013 and change nothing; a NaN colour counts as 0; no id
// crashes or converts unchecked (the sanitizer build checks float casts),
// neither when set nor in the frame drawn with what was taken.
void FeedUnwholeValues(bool loaded) {
  for (double v : kUnwholeValues) {
    for (int id = -1; id <= kLastId; ++id) {
      SCOPED_TRACE(testing::Message() << "id " << id << " value " << v);
      const tWholeState before = WholeState();
      const int rc = LomixSetParam(id, v);
      const bool whole = id == 4 || id == 6 || id == 7 || id == 25;
      if (whole && !(id == 25 && loaded) && !(id == 4 && !loaded)) {
        EXPECT_EQ(rc, kOutOfRange);
        EXPECT_TRUE(WholeState() == before);
      }
      if ((id == 1 || id == 26) && loaded && std::isnan(v)) {
        EXPECT_EQ(g_MPTps[id], 0);
      }
      double out = 0;
      LomixGetParam(id, &out);
      int clip = 0;
      LomixMPTGetCorrectClip(&clip);
    }
    if (loaded) {
      SCOPED_TRACE(testing::Message() << "frame after every id took " << v);
      _MPTVIEWPOINT camera{0, 500, 0, -90, 0, 0};
      EXPECT_EQ(LomixRender(&camera, nullptr, 2), 0);
      EXPECT_EQ(LomixViewRender(), 0);
    }
  }
}

// The horizon and imagine depth wished before a load hold for that database
// only: the next one, opened after an unload or in its place, starts from
// its own values.
TEST(LomixParams, WishesForALoadAreForgottenAtUnload) {
  LomixSession session(SmallWindow());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  const std::string db = lomixdb::Db(viewdbs::kFlatName);
  ASSERT_EQ(session.Load(db), 0) << session.Error();
  double horizon = 0, depth = 0;
  ASSERT_EQ(LomixGetParam(10, &horizon), 0);
  ASSERT_EQ(LomixGetParam(7, &depth), 0);
  ASSERT_NE(horizon, 500);
  ASSERT_NE(depth, 2);
  for (bool unloadFirst : {true, false}) {
    SCOPED_TRACE(unloadFirst ? "after an unload" : "opened in its place");
    ASSERT_EQ(session.Unload(), 0);
    ASSERT_EQ(LomixSetParam(10, 500), 0);
    ASSERT_EQ(LomixSetParam(7, 2), 0);
    ASSERT_EQ(session.Load(db), 0) << session.Error();
    double value = 0;
    ASSERT_EQ(LomixGetParam(10, &value), 0);
    EXPECT_EQ(value, 500);
    if (unloadFirst) {
      ASSERT_EQ(session.Unload(), 0);
    }
    ASSERT_EQ(session.Load(db), 0) << session.Error();
    ASSERT_EQ(LomixGetParam(10, &value), 0);
    EXPECT_EQ(value, horizon);
    ASSERT_EQ(LomixGetParam(7, &value), 0);
    EXPECT_EQ(value, depth);
  }
}

// The OpenGL world whose depth table proposes a horizon and an imagine depth.
class CProposingWorld : public COpenGLWorld {
 public:
  int CheckZTable(float* horizon, float* imagineDepth, float*) override {
    *horizon = 123456.0f;
    *imagineDepth = 1.0f;
    return 1;
  }
};

// A depth table's proposal is what a database loads with, unless a horizon
// or an imagine depth was wished for before the load.
TEST(LomixParams, TheDepthTablesProposalLoadsUnlessAWishWasMade) {
  struct tCase {
    const char* what;
    double horizonWish, depthWish;  // -1: none
    double horizon, depth;          // what the loaded database answers
  };
  const tCase kCases[] = {
      {"no wish", -1, -1, 123456, 1},
      {"a horizon wished", 90000, -1, 90000, 1},
      {"an imagine depth wished", -1, 0, 123456, 0},
  };
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SetLomixGraphicsFactory([](int) -> CGraphicsManager* { return new CProposingWorld; });
    {
      LomixSession session(SmallWindow());
      ASSERT_EQ(session.Start(), 0) << session.Error();
      if (c.horizonWish != -1) {
        ASSERT_EQ(LomixSetParam(10, c.horizonWish), 0);
      }
      if (c.depthWish != -1) {
        ASSERT_EQ(LomixSetParam(7, c.depthWish), 0);
      }
      ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
      double value = 0;
      ASSERT_EQ(LomixGetParam(10, &value), 0);
      EXPECT_EQ(value, c.horizon);
      ASSERT_EQ(LomixGetParam(7, &value), 0);
      EXPECT_EQ(value, c.depth);
      ExpectEngineBlockEqual();
    }
    SetLomixGraphicsFactory(nullptr);
  }
}

TEST(LomixParams, UnwholeValuesBeforeALoadChangeNothingWhole) {
  LomixSession session(SmallWindow());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  FeedUnwholeValues(false);
  // The wishes left behind are sound enough for a load.
  g_fInitialHorizonDist = g_fInitialImagineDepth = -1;
  g_fInitialQuality = 0;
  g_fLomixMaxTRansferRate = 0;
  EXPECT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
}

TEST(LomixParams, UnwholeValuesAfterALoadChangeNothingWhole) {
  LomixSession session(SmallWindow());
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  FeedUnwholeValues(true);
}

}  // namespace
