// The database render object end to end on databases from the builder:
// opening, the synchronous fill of a new position, the update thread with a
// moving camera, the pause handshake, read errors during the fill, closing
// with a blocked read, and the entry points without a database.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "platform/agl/Agl.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

using streamtest::ReaderKnobs;

namespace {

// Fixture that owns one render object and the database it opens. A test builds a flat or globe
// database, calls OpenAndStart, then moves the camera through SetNewPosition or by writing udxpp
// and udzpp. Reads go through the test reader, whose knobs count them, fail them or hold them at a
// gate, and results are checked against the pyramid the builder kept in db.
class RenderTest : public ::testing::Test {
 protected:
  // The test reader goes in before the render object exists, so that the reads of any later open
  // are counted. The terrain GM is set here because InitEngine refuses to work without it.
  void SetUp() override {
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
    ResetEngineGlobals();
    render = std::make_unique<CMPTRender>();
    render->SetTerrainGM(HeadlessTerrainGM());
  }
  void TearDown() override {
    // The gate is opened before the render object is destroyed, so that a read still held there is
    // free to finish.
    ReaderKnobs().gate = 0;
    render.reset();
  }
  // A failed ASSERT in this helper leaves just the helper and not the test that called it; the
  // same holds for the other helpers of the fixture.
  void BuildFlat() {
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, &db, &error)) << error;
  }
  void BuildGlobe() {
    std::string error;
    ASSERT_TRUE(streamtest::BuildGlobeDb(dir.file("globe.mpt"), 2048, 1024, -180, -90, 180, 90, 4, &db, &error))
        << error;
  }
  // Needs BuildFlat or BuildGlobe first, which fill db.path. The cache size decides how many pool
  // slots there are: 2 gives 8 slots.
  void OpenAndStart(int cacheSize = 40) {
    int types = 0;
    ASSERT_EQ(render->Open(db.path.c_str(), cacheSize, nullptr, &types), 0);
    EXPECT_EQ(types, 3);
    ASSERT_EQ(render->InitEngine(2, 1000), 0);
  }
  CBlockCacheManager* M() { return render->GetManager(); }
  // The pool answers a slot index, and a negative one means that the sub-block is not held.
  bool InPool(int level, int bx, int by, int sub) {
    return M()->GetPool()->GetBlockIndexBox(bx, by, level, sub, 0) >= 0;
  }
  // The camera's pixel of the finest level for a viewpoint.
  void Finest(const _MPTVIEWPOINT& at, unsigned* x, unsigned* y) {
    double px = 0, py = 0;
    // The engine turns the viewpoint into camera pixels, which are then shifted down by the
    // engine's sub-levels to reach the finest level of the database.
    render->GetEngine()->SetViewpointXZ(&at, &px, &py);
    *x = MPTPixelsToFinest(px, render->GetEngine()->GetSubLevelShift());
    *y = MPTPixelsToFinest(py, render->GetEngine()->GetSubLevelShift());
  }
  // Every block with data in the square the fill asks for (two blocks
  // before to one after the camera's block, at every level below the root)
  // is in the pool with all its sub-blocks that hold data, and each decodes
  // to the image of its level.
  void ExpectNeighbourhood(unsigned cx, unsigned cy) {
    const int levels = M()->GetLevelCount();
    int checked = 0;
    EXPECT_GE(M()->GetPool()->GetBlockIndex(0, 0, 0, 0), 0) << "the root";
    for (int level = 0; level < levels; ++level) {
      // Blocks are 256 pixels wide, hence the 8, and each coarser level halves the resolution.
      // With four levels the shift is 8 at level 3 and 11 at level 0, so pixel 700 lies in block 2
      // of the finest level and in block 0 of the root.
      const int shift = levels - 1 - level + 8;
      const int bx0 = int(cx >> shift), by0 = int(cy >> shift);
      // The root is a single block and has no neighbours to look for.
      const int lo = level == 0 ? 0 : -2, hi = level == 0 ? 0 : 1;
      for (int dy = lo; dy <= hi; ++dy)
        for (int dx = lo; dx <= hi; ++dx) {
          const int bx = bx0 + dx, by = by0 + dy;
          if (bx < 0 || by < 0 || !streamtest::BlockHasData(db.pyramid, level, bx, by)) continue;
          for (int s = 0; s < 16; ++s) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " block " << bx << "," << by << " sub " << s);
            // A sub-block without data is not expected in the pool, but the manager must have
            // learned that it does not exist, or it would still count as missing.
            if (!streamtest::SubBlockHasData(db.pyramid, level, bx, by, s)) {
              EXPECT_EQ(M()->IsNotExistBox(bx, by, level, s), 1);
              continue;
            }
            ASSERT_TRUE(InPool(level, bx, by, s));
            // Starts false so that the check below proves the call has set it.
            bool heights = false;
            const double error = streamtest::SubBlockError(M(), db.pyramid, level, bx, by, s, &heights);
            EXPECT_GE(error, 0.0);
            EXPECT_LT(error, streamtest::kColourTolerance);
            EXPECT_TRUE(heights);
            ++checked;
          }
        }
    }
    // Guards against a pass in which nearly everything was skipped as empty or outside: more than
    // 40 sub-blocks means data from at least three blocks of 16.
    EXPECT_GT(checked, 40);
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::unique_ptr<CMPTRender> render;
};

// A new position fills the pool around the camera's pixel of the finest
// level, on either kind of database.
struct tFillCase {
  // Also becomes the suffix of the generated test name, so it has to be unique and made of
  // letters, digits or underscores.
  const char* name;
  bool globe;
  _MPTVIEWPOINT at;
  unsigned x, y;  // the camera's pixel of the finest level
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const tFillCase& c, std::ostream* os) { *os << c.name; }

class RenderFillTest : public RenderTest, public ::testing::WithParamInterface<tFillCase> {};

TEST_P(RenderFillTest, ANewPositionFillsThePoolAroundIt) {
  const tFillCase& c = GetParam();
  if (c.globe) {
    BuildGlobe();
  } else {
    BuildFlat();
  }
  OpenAndStart();
  // The fill is synchronous: when this returns 0 the blocks are already in the pool, so the checks
  // that follow need no polling.
  ASSERT_EQ(render->SetNewPosition(&c.at), 0);
  EXPECT_EQ(M()->GetErrorCode(), 0);
  ASSERT_NE(GetDecodedBlockCache(), nullptr);
  EXPECT_EQ(GetDecodedBlockCache()->GetDecodeBudget(), 15000);
  EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_RUN);
  // The camera's pixels are kept for the engine.
  double px = 0, py = 0;
  render->GetEngine()->SetViewpointXZ(&c.at, &px, &py);
  // Exact comparison of doubles is right here, because both sides come from the same conversion of
  // the same viewpoint.
  EXPECT_EQ(udxpp.load(), px);
  EXPECT_EQ(udzpp.load(), py);
  unsigned x = 0, y = 0;
  Finest(c.at, &x, &y);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
  ExpectNeighbourhood(x, y);
}

// The flat case has one pixel per metre, so 300 m south of the top edge is row 300. On the globe a
// pixel is 360 / 2048 = 0.17578125 degrees: 190 degrees from the west edge is 1080.9, cut to
// column 1080, and 40 degrees from the north edge is 227.6, cut to row 227.
const tFillCase kFillCases[] = {
    // Metres east and north of the top-left corner.
    {"Flat", false, {700, 1000, -300, 0, 0, 0}, 700, 300},
    // Longitude, height, latitude on a 2048 x 1024 globe.
    {"Globe", true, {10, 1000, 50, 0, 0, 0}, unsigned((180 + 10) / (360.0 / 2048)), unsigned((90 - 50) / (360.0 / 2048))},
};

INSTANTIATE_TEST_SUITE_P(Databases, RenderFillTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<tFillCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, AViewLargerThanThePoolStillEnds) {
  BuildFlat();
  OpenAndStart(2);  // 8 slots, where the view needs several dozen
  // The time bound is made generous so that the fill has to end by giving up detail and not by
  // running out of time, which would make SetNewPosition fail.
  GetStreamingTimings().fillMaxMs = 60000;
  const _MPTVIEWPOINT at = {500, 1000, -500, 0, 0, 0};
  EXPECT_EQ(render->SetNewPosition(&at), 0);
  // Four levels are numbered 0 to 3, so a limit below 3 means that level 3 is no longer kept.
  EXPECT_LT(M()->GetPool()->GetLevelLimit(), 3) << "the pool gave up the finest level";
  EXPECT_GE(M()->GetPool()->GetBlockIndex(0, 0, 0, 0), 0) << "the root stays";
}

TEST_F(RenderTest, RequestedBlocksArriveWhileTheCameraMoves) {
  BuildGlobe();
  OpenAndStart(80);  // room for the prefetch around each position and the blocks drawn
  _MPTVIEWPOINT at = {-170, 1000, 60, 0, 0, 0};
  ASSERT_EQ(render->SetNewPosition(&at), 0);
  const int finest = M()->GetLevelCount() - 1;
  // Five stops 85 degrees apart, from -170 to 170, each far enough from the last that the blocks
  // around the camera have to be read anew.
  for (double lon = -170; lon <= 170; lon += 85) {
    at.x = lon;
    at.y = lon / 4;
    SCOPED_TRACE(::testing::Message() << "camera at " << at.x << ", " << at.y);
    double px = 0, py = 0;
    render->GetEngine()->SetViewpointXZ(&at, &px, &py);
    // The terrain engine publishes the camera each frame and asks for the
    // sub-blocks it draws.
    udxpp = px;
    udzpp = py;
    const int bx = int(px) >> 8, by = int(py) >> 8;
    // Plays one frame of the renderer: it opens a new request frame, asks for the 16 sub-blocks of
    // the camera's block and then moves the minimum frame up. A null answer counts as not yet
    // there, and the frame succeeds if all 16 are present in the same frame.
    auto frame = [&] {
      M()->IncrementRequestFrame();
      int present = 0;
      for (int s = 0; s < 16; ++s) {
        int len = -1, slot = -1;
        // The sub-blocks form a 4 x 4 grid of 64 pixel squares, with the column in the low two
        // bits of s and the row above them. For example s = 6 is column 2, row 1, which is 128
        // pixels right and 64 down.
        if (M()->GetBlock(bx * 256 + (s & 3) * 64, by * 256 + (s >> 2) * 64, 0, 0, &len, &slot) != nullptr)
          ++present;
      }
      M()->SetMinimumFrame(M()->GetRequestFrame());
      if (M()->GetErrorCode() != 0) M()->ResetDiskError();
      return present == 16;
    };
    ASSERT_TRUE(streamtest::PollUntil(frame, 20000));
    // Steps of five visit sub-blocks 0, 5, 10 and 15, the diagonal of the grid, so all four rows
    // and columns are sampled.
    for (int s = 0; s < 16; s += 5) {
      const double error = streamtest::SubBlockError(M(), db.pyramid, finest, bx, by, s);
      EXPECT_GE(error, 0.0);
      EXPECT_LT(error, streamtest::kColourTolerance);
    }
  }
  EXPECT_GT(render->GetUpdateSteps(), 0);
}

TEST_F(RenderTest, AfterPauseNoMoreBlocksAreRead) {
  BuildGlobe();
  OpenAndStart(20);
  const _MPTVIEWPOINT at = {-170, 1000, 60, 0, 0, 0};
  ASSERT_EQ(render->SetNewPosition(&at), 0);
  ASSERT_EQ(render->Pause(1), 0);
  ASSERT_EQ(render->Pause(1), 0);  // the same flag again changes nothing
  EXPECT_EQ(render->GetPaused(), 1);
  // Pause does not wait for reads that are already under way. The count below is meaningful just
  // after the thread is held and the readers are idle.
  ASSERT_TRUE(streamtest::PollUntil(
      [&] { return render->GetUpdateState() == MPT_UPDATE_HELD && M()->ReadsIdle(); }, 5000));
  const int reads = ReaderKnobs().reads.load();

  // The camera moves far away and the renderer asks for blocks there.
  _MPTVIEWPOINT far = {120, 1000, -30, 0, 0, 0};
  double px = 0, py = 0;
  render->GetEngine()->SetViewpointXZ(&far, &px, &py);
  udxpp = px;
  udzpp = py;
  // Serves twice: while paused it produces requests that must go unanswered, and after the pause
  // it is the condition that shows the block has arrived.
  auto ask = [&] {
    M()->IncrementRequestFrame();
    int len = -1, slot = -1;
    const bool there = M()->GetBlock(int(px), int(py), 0, 0, &len, &slot) != nullptr;
    M()->SetMinimumFrame(M()->GetRequestFrame());
    return there;
  };
  // Fifty further paused steps show that the update thread kept running and passed over the
  // requests. A plain sleep could not tell this from a thread that had not run at all.
  const long long steps = render->GetPausedSteps();
  ASSERT_TRUE(streamtest::PollUntil(
      [&] {
        ask();
        return render->GetPausedSteps() >= steps + 50;
      },
      10000));
  EXPECT_EQ(ReaderKnobs().reads.load(), reads);
  EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_HELD);

  ASSERT_EQ(render->Pause(0), 0);
  EXPECT_TRUE(streamtest::PollUntil(ask, 20000)) << "the streaming resumes";
  EXPECT_GT(ReaderKnobs().reads.load(), reads);
}

TEST_F(RenderTest, ANewPositionStopsAtTheFirstReadError) {
  BuildFlat();
  OpenAndStart();
  // The update thread is kept out of the way, so that every read counted
  // is the fill's.
  ASSERT_EQ(render->Pause(1), 0);
  ASSERT_TRUE(streamtest::PollUntil(
      [&] { return render->GetUpdateState() == MPT_UPDATE_HELD && M()->ReadsIdle(); }, 5000));
  // Set from the current count once the readers are idle, so the very next read is the first to
  // fail.
  ReaderKnobs().failAfter = ReaderKnobs().reads.load();  // from the next read on
  ReaderKnobs().failCode = 42;
  // The failing reopen comes first. In both rounds the result must be the same: the read's own
  // code 42 is kept, and SetNewPosition reports that the position was not set.
  for (int reopenFails : {1, 0}) {
    SCOPED_TRACE(reopenFails ? "the file cannot be opened again" : "the file opens again");
    ReaderKnobs().openFailsAfterFailure = reopenFails;
    const int reads = ReaderKnobs().reads.load();
    const _MPTVIEWPOINT at = {500, 1000, -500, 0, 0, 0};
    EXPECT_EQ(render->SetNewPosition(&at), MPT_ERR_CANT_SET_POSITION);
    EXPECT_EQ(M()->GetErrorCode(), 42);
    EXPECT_LE(ReaderKnobs().reads.load(), reads + 1) << "one failed read ends the fill";
    EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_HELD) << "the update thread stays held";
  }
  EXPECT_STREQ(CMPTRender::GetErrorString(MPT_ERR_CANT_SET_POSITION), "CAN'T SET NEW POSITION");

  // A later successful position releases it.
  ReaderKnobs().failAfter = -1;
  ReaderKnobs().openFailsAfterFailure = 0;
  // Two things hold the thread here, the pause and the failed fill. The pause is lifted first, and
  // the fill that then succeeds brings the state back to running.
  ASSERT_EQ(render->Pause(0), 0);
  const _MPTVIEWPOINT at = {500, 1000, -500, 0, 0, 0};
  EXPECT_EQ(render->SetNewPosition(&at), 0);
  EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_RUN);
}

// A fill that does not settle within its bound ends there and says that the
// position was not set, without any read error; the update thread stays
// held until a fill completes.
TEST_F(RenderTest, AFillThatRunsIntoItsBoundIsNotASetPosition) {
  BuildFlat();
  OpenAndStart();
  // Pausing lets the reads under way finish. The pause is lifted again before the fill, so that
  // the held state seen afterwards comes from the unfinished fill and not from Pause.
  ASSERT_EQ(render->Pause(1), 0);
  ASSERT_TRUE(streamtest::PollUntil(
      [&] { return render->GetUpdateState() == MPT_UPDATE_HELD && M()->ReadsIdle(); }, 5000));
  ASSERT_EQ(render->Pause(0), 0);
  // Remembers the bound when it is constructed, so it has to stand before the line that changes
  // it, and puts it back even when a failed ASSERT leaves the test early.
  struct Restore {
    DWORD steps = GetStreamingTimings().fillMaxSteps.load();
    ~Restore() { GetStreamingTimings().fillMaxSteps = steps; }
  } restore;
  GetStreamingTimings().fillMaxSteps = 1;  // the view needs dozens of blocks
  const _MPTVIEWPOINT at = {500, 1000, -500, 0, 0, 0};
  EXPECT_EQ(render->SetNewPosition(&at), MPT_ERR_CANT_SET_POSITION);
  EXPECT_EQ(M()->GetErrorCode(), 0) << "no read failed";
  EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_HELD);

  GetStreamingTimings().fillMaxSteps = restore.steps;
  EXPECT_EQ(render->SetNewPosition(&at), 0);
  EXPECT_EQ(render->GetUpdateState(), MPT_UPDATE_RUN);
}

// An open database without an engine must stay quiet: the update thread runs but takes just its
// paused branch. The second half shows that refused InitEngine calls do no harm and that a
// successful one starts the reads by itself, without a new position.
TEST_F(RenderTest, BeforeTheEngineExistsNothingIsScheduled) {
  BuildFlat();
  int types = 0;
  ASSERT_EQ(render->Open(db.path.c_str(), 40, nullptr, &types), 0);
  EXPECT_EQ(render->GetAvailableEngineTypes(), 3);
  EXPECT_EQ(render->SetNewPosition(nullptr), MPT_ERR_NO_ENGINE);
  EXPECT_EQ(ReaderKnobs().reads.load(), 1) << "the root, read when opening";
  int len = -1, slot = -1;
  // Leaves a request for a block at level 2 that the update thread could act on. The read count
  // must still be 1 after twenty more paused steps.
  M()->GetBlock(0, 0, 2, 0, &len, &slot);
  const long long steps = render->GetPausedSteps();
  ASSERT_TRUE(streamtest::PollUntil([&] { return render->GetPausedSteps() >= steps + 20; }, 10000));
  EXPECT_EQ(ReaderKnobs().reads.load(), 1);
  EXPECT_EQ(render->GetUpdateSteps(), 0);

  EXPECT_EQ(render->InitEngine(3, 1000), MPT_ERR_INVALID_ENGINE);
  EXPECT_EQ(render->InitEngine(1, 1000), MPT_ERR_INVALID_ENGINE) << "no engine of type 1 here";
  render->SetTerrainGM(nullptr);
  EXPECT_EQ(render->InitEngine(2, 1000), MPT_ERR_NO_TERRAIN_GM);
  render->SetTerrainGM(HeadlessTerrainGM());
  EXPECT_EQ(render->InitEngine(2, 1000), 0);
  EXPECT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().reads.load() > 1; }, 10000))
      << "the engine starts the streaming";
  EXPECT_EQ(render->Close(), 0);
  EXPECT_EQ(render->Close(), MPT_ERR_NOT_OPEN);
}

TEST_F(RenderTest, EntryPointsWithoutADatabase) {
  _MPTGEOCOORD geo;
  char* text = nullptr;
  int length = 0;
  EXPECT_EQ(render->Close(), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(render->InitEngine(2, 100), MPT_ERR_NOT_OPEN);
  // The missing database is reported even though the viewpoint is null too.
  EXPECT_EQ(render->SetNewPosition(nullptr), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(render->GetGeoCoords(&geo), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(render->GetUserTag(3, nullptr, &length, &text), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(render->UseMPS(&text, &length), MPT_ERR_NOT_OPEN);
  EXPECT_EQ(render->CheckDllVersion(1.06004), 0);
  EXPECT_EQ(render->Pause(0), 0);
  // The pointer for the engine types is null here, which a failing open has to accept.
  EXPECT_LT(render->Open(dir.file("missing.mpt").c_str(), 10, nullptr, nullptr), 0);
  EXPECT_EQ(render->IsOpen(), 0);
}

TEST_F(RenderTest, TheDatabaseAnswersItsGeographyAndTags) {
  BuildFlat();
  OpenAndStart();
  _MPTGEOCOORD geo;
  ASSERT_EQ(render->GetGeoCoords(&geo), 0);
  EXPECT_STREQ(geo.units, "Meters");
  EXPECT_EQ(geo.x2, 1024.0);
  // Negative because y grows to the north from the top-left corner, which is why the flat
  // viewpoints in this file have negative third values.
  EXPECT_EQ(geo.y2, -1024.0);
  // Deliberately wrong starting values, which are not dereferenced: a failed lookup has to reset
  // both the pointer and the length.
  char* text = reinterpret_cast<char*>(1);
  int length = 5;
  EXPECT_EQ(render->GetUserTag(1, nullptr, &length, &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(render->UseMPS(&text, &length), 0);
  EXPECT_EQ(length, 0);
}

TEST_F(RenderTest, CloseStopsAndJoinsAThreadBlockedInARead) {
  BuildFlat();
  OpenAndStart();
  // A short wait, so that Close soon gives up on the blocked read thread and goes on to stop it.
  GetStreamingTimings().readThreadCloseWaitMs = 20;
  // The gate is shut before the camera moves, so that the read caused by the move is the one that
  // blocks.
  ReaderKnobs().gate = 1;
  udxpp = 1000;
  udzpp = 1000;
  ASSERT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().waiting.load() == 1; }, 10000));
  EXPECT_EQ(render->Close(), 0);
  // The gate is still shut at this point, so the thread can have left it just by being stopped.
  EXPECT_EQ(ReaderKnobs().stoppedAtGate.load(), 1);
  EXPECT_EQ(render->IsOpen(), 0);
}

// The last four codes have no text of their own and share the fallback, including -26 and -23,
// which lie between codes that do have one. The last bit count has bits 31, 8 and 0 set, which
// covers the sign bit.
TEST(RenderTexts, ErrorStringsFollowTheTable) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {0, "EVERY THING IS COOL"},
      {7, "YOU GOT TILE HEIGHT"},
      {14, "READ FAILED"},
      {-1, "CANT OPEN MPT FILE"},
      {-2, "CANT CREATE UP DATETHREAD"},
      {-19, "INVALID ENGINE TYPE"},
      {-27, "Terrain database does not exist"},
      {-31, "The server has reached maximum number of concurrent users. Please try again later."},
      {-26, "Unknown Mpt Errors"},
      {-23, "Unknown Mpt Errors"},
      {42, "Unknown Mpt Errors"},
      {123, "Unknown Mpt Errors"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CMPTRender::GetErrorString(c.code), c.text) << c.code;
  EXPECT_EQ(CMPTRender::count_bits(0), 0);
  EXPECT_EQ(CMPTRender::count_bits(0xFFFFFFFFu), 32);
  EXPECT_EQ(CMPTRender::count_bits(0x80000101u), 3);
}

// The context layer's error is reported once, with its text, and returned.
TEST(RenderTexts, ContextErrorsAreReportedOnceWithTheirText) {
  // The first call shows that no error is pending. The null context then raises one, the next call
  // returns and clears it, and the call after that must be back at 0.
  EXPECT_EQ(CMPTRender::MyAGLReportError(), 0);
  ASSERT_EQ(aglCreateContext(nullptr, nullptr), nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CMPTRender::MyAGLReportError(), static_cast<int>(AGL_BAD_PIXEL_FORMAT));
  EXPECT_EQ(CMPTRender::MyAGLReportError(), 0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("AGL: invalid pixel format"), std::string::npos) << log;
  // The first and the last occurrence being the same means that the text was written exactly once.
  EXPECT_EQ(log.find("AGL:"), log.rfind("AGL:")) << log;
}

// Negative values and NaN become 0, and fractions are cut off. The upper clamp comes before the
// shift: 5e9 becomes 0xFFFFFFFF and then, shifted by 4, 0x0FFFFFFF, where dividing first would
// give 312500000. A shift of 32 or more is undefined for a 32-bit value in C++, so 40 has to be
// handled apart and gives 0.
TEST(RenderTexts, CameraPixelsBecomePixelsOfTheFinestLevel) {
  struct Case {
    double pixels;
    int shift;
    unsigned expected;
  };
  const Case cases[] = {
      {-5.0, 0, 0u},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0u},
      {1234.9, 0, 1234u},
      {1234.0, 2, 308u},
      {5e9, 0, 0xFFFFFFFFu},
      {5e9, 4, 0x0FFFFFFFu},
      {100.0, 40, 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(MPTPixelsToFinest(c.pixels, c.shift), c.expected) << c.pixels;
}

}  // namespace
