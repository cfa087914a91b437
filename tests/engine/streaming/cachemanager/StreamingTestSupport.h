// Test support for the block streaming: real databases made by the
// database builder with the source image kept for comparison, a local unit
// reader with knobs (count, fail, block, lie), and helpers that decode a
// pooled sub-block and compare it with the source at its level.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/local/ComUnitIOLocal.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptbuild/Pyramid.h"

namespace streamtest {

struct tTestDb {
  std::string path;
  mpt::tBuildReport report;
  mpt::CPyramid pyramid;  // the levels the builder encoded, 0 the root
};

// Builds a database of the w x h test image with its test heights
// (tests/support/mpt/TestTerrain.h): a flat one of one metre per pixel, or a
// globe one spanning west..east, south..north. levels 0: as many as the
// image needs.
bool BuildFlatDb(const std::string& path, int w, int h, int levels, tTestDb* db, std::string* error);
// BuildFlatDb of one colour and one height everywhere, which builds many
// times faster: for tests that need many blocks but not what they show.
bool BuildPlainDb(const std::string& path, int w, int h, int levels, tTestDb* db, std::string* error);
bool BuildGlobeDb(const std::string& path, int w, int h, double west, double south, double east, double north,
                  int levels, tTestDb* db, std::string* error);

// What the test reader does; shared by every object of the class.
struct tReaderKnobs {
  std::atomic<int> reads{0};         // GetBlockIO calls
  std::atomic<int> failAfter{-1};    // >= 0: reads after this many fail
  std::atomic<int> failCode{42};     // what a failing read returns
  std::atomic<int> openFails{0};     // 1: OpenIO fails
  std::atomic<int> openFailsAfterFailure{0};  // 1: once a read failed, OpenIO fails
  std::atomic<int> failed{0};        // a read has failed
  std::atomic<int> gate{0};          // 1: reads wait until it is 0 again (or the thread is asked to stop)
  std::atomic<int> waiting{0};       // reads waiting at the gate
  std::atomic<int> stoppedAtGate{0}; // reads let go because their thread was asked to stop
  std::atomic<int> lie{0};           // 1: the record's length is made huge; 2: sub-block offsets leave the block
  std::mutex lock;
  std::vector<std::tuple<int, int, int>> blocks;  // (x, y, level) of every read, in order
};
tReaderKnobs& ReaderKnobs();
void ResetReaderKnobs();

// The local unit reader with the knobs.
class CTestUnitIO : public CComUnitIOLocal {
 public:
  static CLightObject* Create() { return new CTestUnitIO; }
  int OpenIO(const tDatabaseName& name, int map) override;
  int GetBlockIO(int thread, int map) override;
};

// Makes the unit factory create CTestUnitIO for the local reader's class.
void InstallTestReader();

// Short waits and periods for tests.
void ShortenTimings();

// Polls cond every millisecond until it holds or ms have passed.
bool PollUntil(const std::function<bool()>& cond, int ms);

// Decodes sub-block sub of block (bx, by) of level `level` (0 the root)
// through the manager's data unit, under the slot's lock, and compares it
// with the builder's level: the root-mean-square colour error over the
// sub-block's pixels. -1 when the sub-block is not in the pool or does not
// decode. heightsOk (may be null) tells whether every height is within the
// codec's tolerance: four steps of 2^s, s being its 16 x 16 unit's shift (the
// bit length of the unit's height range divided by 256), for the reduction
// to 8 bits and the transform's rounding.
double SubBlockError(CBlockCacheManager* m, const mpt::CPyramid& pyramid, int level, int bx, int by, int sub,
                     bool* heightsOk = nullptr);

// The colour error the codec keeps to at the builder's quality (75) on the
// test image, whose coarse levels are busy: a root-mean-square error below
// this.
constexpr double kColourTolerance = 12.0;

// Whether block (bx, by) of level `level` holds data in the builder's
// layout, and whether its sub-block sub does.
bool BlockHasData(const mpt::CPyramid& pyramid, int level, int bx, int by);
bool SubBlockHasData(const mpt::CPyramid& pyramid, int level, int bx, int by, int sub);

}  // namespace streamtest
