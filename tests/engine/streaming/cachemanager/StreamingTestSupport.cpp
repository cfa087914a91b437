/*
 * Makes small terrain databases for the streaming tests, supplies a block reader whose delays,
 * failures and false data a test can steer, and compares decoded sub-blocks with the pyramid they
 * came from. The database builders turn size and placement into a key, share the source data under
 * it within the process, and let BuildOnce supply the file, so tTestDb ends up with path, report
 * and pyramid. The reader's knobs are one process-wide object that tests write and read threads
 * consult. InstallTestReader belongs before the opening of a database, and it also resets the
 * knobs left by an earlier test.
 */
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "wximpl/sync/Threads.h"

namespace streamtest {

namespace {

// The report of a kept database, one field a line, so a copy of the database
// comes with the report its build gave. A field added to the report must be
// added here as well: the size check below fails until it is.
static_assert(sizeof(mpt::tBuildReport) == 248, "a field of tBuildReport is missing from its file form");

// Numbers go out separated by white space in a fixed order that ReadReport repeats. The header
// text comes last, after its byte count, because it may itself hold spaces and line ends.
bool WriteReport(const mpt::tBuildReport& r, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  // Seventeen significant digits bring a double back to exactly the same value; the default of six
  // would not.
  out << std::setprecision(17);
  const mpt::tGridLayout& l = r.layout;
  out << l.globe << ' ' << l.latLong << ' ' << l.levels << ' ' << l.mpp << ' ' << l.metresPerPixel << '\n'
      << l.x0 << ' ' << l.y0 << ' ' << l.x1 << ' ' << l.y1 << '\n'
      << l.geoX1 << ' ' << l.geoY1 << ' ' << l.geoX2 << ' ' << l.geoY2 << '\n'
      << l.sx << ' ' << l.ox << ' ' << l.sy << ' ' << l.oy << '\n'
      << r.heights.scale << ' ' << r.heights.offset << ' ' << r.heights.factor << '\n'
      << r.blocks << ' ' << r.subBlocks << ' ' << r.emptySubBlocks << ' ' << r.loweredQuality << ' '
      << r.lowestQuality << '\n'
      << r.fileBytes << ' ' << r.entryOffset << ' ' << r.entrySize << ' ' << r.maxBlockSize << ' '
      << r.levelZeroBlocks << '\n'
      << r.colourSquares << ' ' << r.colourPixels << '\n'
      << r.mapHandle.Data1 << ' ' << r.mapHandle.Data2 << ' ' << r.mapHandle.Data3;
  // The cast writes the byte as a number. As a character, a byte of 10 would be a line end, which
  // the reader skips as white space.
  for (unsigned char b : r.mapHandle.Data4) out << ' ' << unsigned(b);
  out << '\n' << r.headerText.size() << '\n' << r.headerText;
  return static_cast<bool>(out);
}

// Returns false if any field is missing or the header text is shorter than its count, since a
// failed stream stays failed through the later reads. The report may then be partly filled.
bool ReadReport(const std::string& path, mpt::tBuildReport* r) {
  std::ifstream in(path);
  mpt::tGridLayout& l = r->layout;
  in >> l.globe >> l.latLong >> l.levels >> l.mpp >> l.metresPerPixel >> l.x0 >> l.y0 >> l.x1 >> l.y1 >> l.geoX1 >> l.geoY1 >>
      l.geoX2 >> l.geoY2 >> l.sx >> l.ox >> l.sy >> l.oy;
  in >> r->heights.scale >> r->heights.offset >> r->heights.factor;
  in >> r->blocks >> r->subBlocks >> r->emptySubBlocks >> r->loweredQuality >> r->lowestQuality;
  in >> r->fileBytes >> r->entryOffset >> r->entrySize >> r->maxBlockSize >> r->levelZeroBlocks;
  in >> r->colourSquares >> r->colourPixels;
  in >> r->mapHandle.Data1 >> r->mapHandle.Data2 >> r->mapHandle.Data3;
  for (unsigned char& b : r->mapHandle.Data4) {
    // Reading straight into an unsigned char would take one character, so the text 10 would give
    // the code of the digit 1.
    unsigned v = 0;
    in >> v;
    b = static_cast<unsigned char>(v);
  }
  size_t size = 0;
  in >> size;
  in.get();  // the line's end
  r->headerText.assign(size, '\0');
  in.read(r->headerText.data(), static_cast<std::streamsize>(size));
  return static_cast<bool>(in);
}

// The test image of a size, its heights and the pyramid the builder makes
// of them over a placement.
struct tSource {
  mpt::CRgbImage image;
  mpt::CHeightGrid heights;
  mpt::CPyramid pyramid;
};

// The source of a key (the size and the placement), made once per process:
// the cases of a program open the same few databases, and making the image,
// the heights and the pyramid took most of their time.
// plain: one colour and one height everywhere (uniform planes encode at
// once), else the test image and the synthetic heights.
const tSource* SourceOf(const std::string& key, int w, int h, const mpt::tPlacement& placement, bool plain,
                        std::string* error) {
  // The lock is held while a source is made, so a second caller with the same key waits and then
  // gets the finished one. Finished entries are never erased, which keeps the returned pointers
  // valid for later callers.
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<tSource>> sources;
  const std::lock_guard<std::mutex> hold(lock);
  // This refers to the slot in the map, which is empty for a new key. Erasing the key on a layout
  // error ends the reference, so that path returns at once.
  std::unique_ptr<tSource>& source = sources[key];
  if (source) return source.get();
  auto made = std::make_unique<tSource>();
  if (plain) {
    made->image.width = w;
    made->image.height = h;
    made->image.rgb.assign(size_t(w) * size_t(h) * 3, 128);
    made->heights.width = w;
    made->heights.height = h;
    made->heights.samples.assign(size_t(w) * size_t(h), 1000);
  } else {
    made->image = orvtest::MakeTestImage(w, h);
    made->heights = orvtest::MakeTestHeights(w, h);
  }
  mpt::tGridLayout layout;
  if (!mpt::ComputeLayout(w, h, placement, &layout, error)) {
    sources.erase(key);
    return nullptr;
  }
  made->pyramid.Build(layout, made->image, &made->heights);
  source = std::move(made);
  return source.get();
}

// The database of the test image (and heights) over the placement, made once
// per test run (tests/support/BuildOnce.h) and copied to path; key names the
// size and the placement (the file name is added to it).
bool Build(const std::string& key, const std::string& path, int w, int h, const mpt::tPlacement& placement,
           tTestDb* db, std::string* error, bool plain = false) {
  const tSource* source = SourceOf(key, w, h, placement, plain, error);
  if (!source) return false;
  const std::string reportPath = path + ".report";
  // The header names the database's file, so the kept one is made under the
  // same name and its copy is byte for byte what a build at path writes.
  const std::string name = std::filesystem::path(path).filename().string();
  // Writes the database and its report into the folder BuildOnce gives it; both must succeed, as
  // the two files are copied together.
  const auto make = [&](const std::string& folder, std::string* err) {
    mpt::tBuildOptions options;
    options.placement = placement;
    mpt::tBuildReport report;
    if (mpt::BuildDatabase(source->image, &source->heights, options, folder + "/" + name, &report, err) != 0)
      return false;
    if (WriteReport(report, folder + "/report.txt")) return true;
    *err = "cannot write the build report in " + folder;
    return false;
  };
  db->path = path;
  // The file name joins the key only here, because the header depends on it while the shared
  // source does not: a flat.mpt of 1024 x 1024 in four levels is kept as
  // flat-1024x1024-4-flat.mpt.
  if (!orvtest::BuildOnce(key + "-" + name, {{name, path}, {"report.txt", reportPath}}, make, error)) return false;
  const bool read = ReadReport(reportPath, &db->report);
  // The report copy is removed whether or not it could be read, so only the database stays at the
  // test's path.
  std::remove(reportPath.c_str());
  if (!read) {
    *error = "cannot read the build report " + reportPath;
    return false;
  }
  // Assigned, not moved: the shared source serves later builds with the same key.
  db->pyramid = source->pyramid;
  return true;
}

}  // namespace

// The extent in metres equals the size in pixels, which makes a pixel of the finest level one
// metre wide.
bool BuildFlatDb(const std::string& path, int w, int h, int levels, tTestDb* db, std::string* error) {
  mpt::tPlacement placement;
  placement.widthM = w;
  placement.heightM = h;
  placement.levels = levels;
  return Build("flat-" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(levels), path, w, h,
               placement, db, error);
}

bool BuildPlainDb(const std::string& path, int w, int h, int levels, tTestDb* db, std::string* error) {
  mpt::tPlacement placement;
  placement.widthM = w;
  placement.heightM = h;
  placement.levels = levels;
  // The prefix must differ from that of BuildFlatDb: under an equal key, SourceOf would hand back
  // whichever content was made first.
  return Build("plain-" + std::to_string(w) + "x" + std::to_string(h) + "-" + std::to_string(levels), path, w, h,
               placement, db, error, true);
}

bool BuildGlobeDb(const std::string& path, int w, int h, double west, double south, double east, double north,
                  int levels, tTestDb* db, std::string* error) {
  mpt::tPlacement placement;
  placement.globe = true;
  placement.west = west;
  placement.south = south;
  placement.east = east;
  placement.north = north;
  placement.levels = levels;
  std::ostringstream key;
  // Full precision keeps placements that differ only in the last digits under separate keys.
  key << std::setprecision(17) << "globe-" << w << "x" << h << "-" << west << "," << south << "," << east << ","
      << north << "-" << levels;
  return Build(key.str(), path, w, h, placement, db, error);
}

tReaderKnobs& ReaderKnobs() {
  static tReaderKnobs knobs;
  return knobs;
}

// Call this while no read waits at the gate: a read that leaves later still lowers the waiting
// count, which would take it from 0 to -1. The lock is needed for the block list alone.
void ResetReaderKnobs() {
  tReaderKnobs& k = ReaderKnobs();
  k.reads = 0;
  // A negative value switches the failure off; 0 would fail the very first read.
  k.failAfter = -1;
  k.failCode = 42;
  k.openFails = 0;
  k.openFailsAfterFailure = 0;
  k.failed = 0;
  k.gate = 0;
  k.waiting = 0;
  k.stoppedAtGate = 0;
  k.lie = 0;
  std::lock_guard<std::mutex> lock(k.lock);
  k.blocks.clear();
}

// Opening can be refused outright, or only once a read has failed. The second way lets the first
// open succeed and then blocks a reopening.
int CTestUnitIO::OpenIO(const tDatabaseName& name, int map) {
  tReaderKnobs& k = ReaderKnobs();
  if (k.openFails.load() || (k.openFailsAfterFailure.load() && k.failed.load())) return UNITIO_LOCAL_FAIL;
  return CComUnitIOLocal::OpenIO(name, map);
}

// The steps run in a fixed order: count, record, wait at the gate, fail on demand, read, falsify.
// A read held at the gate is therefore already counted and listed, and its number was fixed on
// arrival.
int CTestUnitIO::GetBlockIO(int thread, int map) {
  tReaderKnobs& k = ReaderKnobs();
  // The number of reads before this one, so with failAfter at 2 reads 0 and 1 go through and every
  // read from number 2 on fails.
  const int n = k.reads++;
  tReadThreadData* r = GetClient() != nullptr ? GetClient()->GetReadThreadData(thread) : nullptr;
  if (r != nullptr) {
    std::lock_guard<std::mutex> lock(k.lock);
    k.blocks.emplace_back(r->nX, r->nY, r->nLevel);
  }
  if (k.gate.load()) {
    ++k.waiting;
    while (k.gate.load()) {
      // A held thread must still obey a stop request, or closing would have to wait until the test
      // opened the gate.
      if (IsThreadStopRequested()) {
        ++k.stoppedAtGate;
        --k.waiting;
        return UNITIO_LOCAL_FAIL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --k.waiting;
  }
  if (k.failAfter.load() >= 0 && n >= k.failAfter.load()) {
    // Set before returning, as OpenIO looks at it when the reader is opened again.
    k.failed = 1;
    return k.failCode.load();
  }
  const int rc = CComUnitIOLocal::GetBlockIO(thread, map);
  if (rc == 0 && r != nullptr && k.lie.load() != 0) {
    // The falsified block is still reported as read successfully, so the bad values reach the code
    // that uses the block.
    if (k.lie.load() == 1) {
      r->Box.nLength = 0x7FFFFFF0;
    } else {
      // Every tag-3 offset points past the block.
      unsigned char* side = r->pData + r->nReadPos;
      const int p = CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side, r->Box.nSideLength);
      // A negative position means the block has no such tag and stays as it is. Otherwise all 16
      // offsets are overwritten: with a length of 5000 they become 6000 to 6015.
      if (p >= 0)
        for (int i = 0; i < 16; ++i) RecordPutI32(side + p + 4 * i, r->Box.nLength + 1000 + i);
    }
  }
  return rc;
}

// The test class takes the id of the local reader, so its registration comes after the regular
// one.
void InstallTestReader() {
  RegisterLocalUnitIO();
  RegisterLightObjectClass(GuidIOUnitLocal, &CTestUnitIO::Create);
  ResetReaderKnobs();
}

// Changes the process-wide timings in place, and nothing here puts the former values back. The
// wait for a free thread becomes 180 steps of 50 ms, 9 seconds in all.
void ShortenTimings() {
  tStreamingTimings& t = GetStreamingTimings();
  t.freeThreadWaitSteps = 180;
  t.freeThreadWaitStepMs = 50;
  t.updateIdleMs = 1;
  t.pausedStepMs = 1;
  t.updateThreadCloseWaitMs = 5000;
  t.readThreadCloseWaitMs = 5000;
  t.readThreadCloseWaitAfterStopMs = 500;
  t.stopGraceMs = 2000;
}

// The condition is tested before the clock, so even a wait of 0 ms tries it, and once more at the
// deadline in case it came true in between. It should be cheap and bear repeated calls.
bool PollUntil(const std::function<bool()>& cond, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Block indexes become pixels of the given level: block 2, 1 covers 256 x 256 pixels from 512,
// 256.
bool BlockHasData(const mpt::CPyramid& pyramid, int level, int bx, int by) {
  const mpt::tPyramidLevel& l = pyramid.Level(level);
  return l.Intersects(bx * 256, by * 256, 256, 256);
}

// Sub-blocks count row by row, four to a row: number 6 is column 2, row 1, so it starts 128 pixels
// right and 64 down from the block's corner.
bool SubBlockHasData(const mpt::CPyramid& pyramid, int level, int bx, int by, int sub) {
  const mpt::tPyramidLevel& l = pyramid.Level(level);
  return l.Intersects(bx * 256 + (sub & 3) * 64, by * 256 + (sub >> 2) * 64, 64, 64);
}

// Returns the root mean square colour error per channel, or -1 if the block is unavailable or a
// channel fails to decode; heightsOk is then left untouched.
double SubBlockError(CBlockCacheManager* m, const mpt::CPyramid& pyramid, int level, int bx, int by, int sub,
                     bool* heightsOk) {
  const int levels = m->GetLevelCount();
  const int px = bx * 256 + (sub & 3) * 64, py = by * 256 + (sub >> 2) * 64;
  int len = -1, slot = -1;
  // The manager numbers levels from the coarsest, the pyramid from the finest: with four levels,
  // pyramid level 0 is asked for as 3.
  unsigned char* data = m->GetBlockAndLockSlot(px, py, levels - 1 - level, &len, &slot);
  if (data == nullptr) return -1;
  auto* unit = reinterpret_cast<IUnitData*>(m->GetICMParam(ICMPARAM_DATA_UNIT, 0));
  std::vector<unsigned char> colour(64 * 64 * 4);
  std::vector<uint16_t> heights(64 * 64);
  int used = 0;
  const int rcC = unit->StreamToChannel(ChannelCode("C032"), 0, len, data, colour.data(), &used);
  const int rcH =
      unit->StreamToChannel(ChannelCode("H016"), 0, len, data, reinterpret_cast<unsigned char*>(heights.data()), &used);
  // Unlocked only after both channels are decoded, since data belongs to the slot, and before the
  // error return, so a failed decode does not leave the slot locked.
  m->UnLock(slot);
  if (rcC != 0 || rcH != 0) return -1;
  std::vector<uint8_t> rgb(64 * 64 * 3);
  std::vector<uint16_t> expectedHeights(64 * 64);
  pyramid.Window(level, px, py, 64, 64, rgb.data(), expectedHeights.data());
  double squared = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    const unsigned char* p = &colour[size_t(i) * 4];  // blue, green, red, type
    // The decoded pixel starts with blue and the pyramid's with red, hence the crossed indexes.
    const int dr = p[2] - rgb[size_t(i) * 3], dg = p[1] - rgb[size_t(i) * 3 + 1], db = p[0] - rgb[size_t(i) * 3 + 2];
    squared += dr * dr + dg * dg + db * db;
  }
  bool ok = true;
  // Heights are checked in 16 squares of 16 x 16 samples, each with its own tolerance; the first
  // sample out of range ends the check.
  for (int u = 0; u < 16 && ok; ++u) {
    const int ux = (u & 3) * 16, uy = (u >> 2) * 16;
    int lo = 65535, hi = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int e = expectedHeights[size_t(uy + y) * 64 + size_t(ux + x)];
        lo = std::min(lo, e);
        hi = std::max(hi, e);
      }
    int shift = 0;
    // The tolerance doubles with each bit the range has above the low eight. A range of 200 allows
    // 4; a range of 1000 gives 3 after the shift, two steps, and allows 16.
    for (int range = (hi - lo) >> 8; range > 0; range >>= 1) ++shift;
    for (int y = 0; y < 16 && ok; ++y)
      for (int x = 0; x < 16 && ok; ++x) {
        const size_t i = size_t(uy + y) * 64 + size_t(ux + x);
        ok = std::abs(int(heights[i]) - int(expectedHeights[i])) <= (4 << shift);
      }
  }
  if (heightsOk != nullptr) *heightsOk = ok;
  return std::sqrt(squared / (64.0 * 64 * 3));
}

}  // namespace streamtest
