/*
 * Streams the blocks of a terrain database around one position through the engine's block cache
 * and writes one level as PNG. Run parses the options, checks the output paths and hands over to
 * StreamView, which opens the database, places the view, lists its sub-blocks as cells and polls
 * the cache until each cell is decoded, outside the data or failed. Pixels and counts gather in
 * one tView, which Run then writes. Order matters: the position is set before the view is placed,
 * and the view's buffers are sized before a cell is decoded into them.
 */
#include "tools/mpt/mptcat/MptCat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/engineiface/IMPTEngine.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/cli/OpenFailure.h"
#include "tools/mpt/cli/ToolSession.h"

namespace mptcat {

const char* const kUsage =
    "usage: mptcat NAME [--at X Y] [--level L] -o OUT.png [--heights OUT.png] [--cache N] [--timeout MS]\n"
    "  NAME       a terrain database: a file, PATH@SERVER on a streaming server\n"
    "             (SERVER: host[$][:port], '$' for a secure one) or serverlist@LIST\n"
    "  --at       the position in the database's units (longitude and latitude on a globe);\n"
    "             default: the centre of the database\n"
    "  --level    the level to write, 0 the root (default: the finest)\n"
    "  -o         the colour of the blocks around the position, as PNG\n"
    "  --heights  their heights in metres, as a 16-bit grey PNG\n"
    "  --cache    pool slots per level (default 64)\n"
    "  --timeout  how long the whole run may take, in ms (default 30000)\n"
    "A server is reached through the proxy that the system's proxy settings name:\n"
    "http_proxy and no_proxy, or the file proxy_settings in the preferences folder\n"
    "(a fixed proxy or a proxy auto-config URL).\n";

namespace {

constexpr int kSub = 64;         // pixels of a sub-block side
constexpr int kBlock = 256;      // pixels of a block side
constexpr int kPollMs = 2;       // between two looks at the pool
// With a pause of kPollMs after each look, 200 looks come to at least 0.4 s of errors before the
// wait is given up.
constexpr int kErrorPatience = 200;  // looks in a row with read errors and no progress

// What became of a sub-block of the view.
enum class CellState { kWaiting, kDecoded, kOutside, kFailed };

// One sub-block of the view.
struct tCell {
  // bx and by count blocks at the view's level. sub runs from 0 to 15 row by row: the low two bits
  // are the column, the next two the row, so sub 6 is column 2, row 1, at pixel offset (128, 64)
  // in its block.
  int bx, by, sub;
  CellState state = CellState::kWaiting;
};

// Sets the error text of an argument; false.
bool Refuse(std::string* error, const char* text) {
  *error = text;
  return false;
}

// Sets the error text; the run's failure code.
int Fail(std::string* error, const std::string& text) {
  *error = text;
  return 1;
}

// A value on the command line the database cannot serve (a level it lacks, a
// position outside it): a bad argument, exit 2, with the reason.
int Unusable(std::string* error, const std::string& text) {
  *error = text;
  return mpttool::kExitUsage;
}

}  // namespace

// Stops at the first bad argument; when an option is repeated, the last one wins. A request for
// help also returns false, with *error exactly kUsage, and Run relies on that to tell help from a
// mistake.
bool ParseArgs(int argc, char** argv, tOptions* o, std::string* error) {
  *o = tOptions();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // True when n more arguments follow argv[i], so the reads of argv[i + 1] and argv[i + 2] below
    // stay in range.
    auto need = [&](int n) { return i + n < argc; };
    if (a == "-h" || a == "--help") {
      *error = kUsage;
      return false;
    } else if (a == "-o") {
      if (!need(1)) return Refuse(error, "-o needs a file name");
      o->out = argv[++i];
    } else if (a == "--heights") {
      if (!need(1)) return Refuse(error, "--heights needs a file name");
      o->heightsOut = argv[++i];
    } else if (a == "--at") {
      if (!need(2) || !ParseNumber(argv[i + 1], &o->atX) || !ParseNumber(argv[i + 2], &o->atY))
        return Refuse(error, "--at needs two numbers X Y");
      o->hasAt = true;
      // Both values are stepped over here, so a negative coordinate such as -122.5 never reaches
      // the test for unknown options.
      i += 2;
    } else if (a == "--level") {
      // Negative levels are refused because -1 in tOptions means that no level was given, which
      // PlaceView turns into the finest.
      if (!need(1) || !ParseInteger(argv[i + 1], &o->level) || o->level < 0)
        return Refuse(error, "--level needs a level number (0 the root)");
      ++i;
    } else if (a == "--cache") {
      if (!need(1) || !ParseInteger(argv[i + 1], &o->cacheBlocks) || o->cacheBlocks < 1 || o->cacheBlocks > 100000)
        return Refuse(error, "--cache needs a number from 1 to 100000");
      ++i;
    } else if (a == "--timeout") {
      if (!need(1) || !ParseInteger(argv[i + 1], &o->timeoutMs) || o->timeoutMs < 0)
        return Refuse(error, "--timeout needs a number of milliseconds");
      ++i;
    } else if (!a.empty() && a[0] == '-') {
      *error = "unknown option " + a + "\n" + kUsage;
      return false;
    } else if (o->name.empty()) {
      o->name = a;
    } else {
      *error = "more than one database given (" + o->name + ", " + a + ")";
      return false;
    }
  }
  if (o->name.empty() || o->out.empty()) {
    *error = std::string("a database NAME and -o OUT.png are needed\n") + kUsage;
    return false;
  }
  return true;
}

// An error text, saying so when the run's deadline has passed.
std::string LateText(const tOptions& o, const tDeadline& deadline, const std::string& text) {
  return deadline.Passed() ? text + " (the run took longer than --timeout " + std::to_string(o.timeoutMs) + " ms)"
                           : text;
}

// Opens the database, starts the engine and streams the blocks around the
// position (the given one, or the database's centre) into the pool. 0, or 1
// with the error text set.
int OpenAtPosition(const tOptions& o, const tDeadline& deadline, _MPTGEOCOORD* geo, _MPTVIEWPOINT* at,
                   std::string* error) {
  // The calls below build on each other: the render object exists before the open, the engine
  // starts on an open database, and the extent is read before the position, whose default is
  // computed from it.
  const auto late = [&](const std::string& text) { return LateText(o, deadline, text); };
  if (MPTCreateInstance() != 0) return Fail(error, "cannot create the database render object");
  MPTSetTerrainGM(HeadlessTerrainGM());
  int types = 0;
  int rc = 0;
  {
    // The inner block ends the life of waits right after MPTOpen, so it covers that call alone.
    const tWaitsWithin waits(deadline);
    rc = MPTOpen(o.name.c_str(), o.cacheBlocks, nullptr, &types);
  }
  if (rc != 0) return Fail(error, late("cannot open " + o.name + ": " + OpenFailureReason(rc, int(deadline.LeftMsAtLeastOne()))));
  // An open that succeeds too late still fails the run; LateText adds the reason to the text.
  if (deadline.Passed()) return Fail(error, late("opened " + o.name));
  rc = MPTInitEngine(2, 1000);
  if (rc != 0) return Fail(error, "cannot start the terrain engine: " + CodeText(rc));

  std::memset(geo, 0, sizeof *geo);
  if ((rc = MPTGetGeoCoords(geo)) != 0) return Fail(error, "the database has no extent: " + CodeText(rc));
  *at = _MPTVIEWPOINT{};
  // The midpoint comes out the same whichever corner holds the larger value.
  at->x = o.hasAt ? o.atX : (geo->x1 + geo->x2) / 2;
  at->y = o.hasAt ? o.atY : (geo->y1 + geo->y2) / 2;
  {
    const tWaitsWithin waits(deadline);
    rc = MPTSetNewPosition(at);
  }
  if (rc != 0) return Fail(error, late("cannot stream the blocks around the position: " + CodeText(rc)));
  return 0;
}

// The view: the blocks within two of the camera's block at the level
// asked for, cut to the database's extent, in pixels of that level. 0; 1
// with the error text set, or 2 for a level or position it cannot serve.
int PlaceView(const tOptions& o, const _MPTGEOCOORD& geo, _MPTVIEWPOINT at, CBlockCacheManager* m,
              IMPTEngine* engine, tView* view, std::string* error) {
  const int levels = m->GetLevelCount();
  const int level = o.level < 0 ? levels - 1 : o.level;
  if (level >= levels) {
    char text[128];
    std::snprintf(text, sizeof text, "--level %d: the database has levels 0 to %d", level, levels - 1);
    return Unusable(error, text);
  }
  view->levels = levels;
  view->level = level;
  const int down = levels - 1 - level;  // halvings from the finest level

  double cx = 0, cy = 0, ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
  engine->SetViewpointXZ(&at, &cx, &cy);
  _MPTVIEWPOINT corner = {};
  corner.x = geo.x1;
  corner.y = geo.y1;
  engine->SetViewpointXZ(&corner, &ex0, &ey0);
  corner.x = geo.x2;
  corner.y = geo.y2;
  engine->SetViewpointXZ(&corner, &ex1, &ey1);
  engine->SetViewpointXZ(&at, &cx, &cy);  // the engine keeps the camera
  // Brings finest-level coordinates to the view's level. With 8 levels, level 5 and a sub-level
  // shift of 0, down is 2 and the scale 1/4, so 4000 becomes 1000.
  const double scale = std::ldexp(1.0, -down - engine->GetSubLevelShift());
  // The engine's axes may run against the database's, so the corners are sorted before they serve
  // as lower and upper bounds.
  const double lx0 = std::min(ex0, ex1) * scale, lx1 = std::max(ex0, ex1) * scale;
  const double ly0 = std::min(ey0, ey1) * scale, ly1 = std::max(ey0, ey1) * scale;
  // The camera's block, held to 0 or more. At pixel 1000 it is block 3, and the square below then
  // spans blocks 1 to 4, pixels 256 to 1280, before it is cut to the extent.
  const long long camBx = static_cast<long long>(std::floor(std::max(cx * scale, 0.0))) / kBlock;
  const long long camBy = static_cast<long long>(std::floor(std::max(cy * scale, 0.0))) / kBlock;
  // Keeps the edges within int for the casts below, with room left for CellsOf to step one block
  // past the end.
  const long long limit = 1LL << 30;
  long long x0 = std::max<long long>({(camBx - 2) * kBlock, static_cast<long long>(std::floor(lx0)), 0});
  long long y0 = std::max<long long>({(camBy - 2) * kBlock, static_cast<long long>(std::floor(ly0)), 0});
  long long x1 = std::min<long long>({(camBx + 2) * kBlock, static_cast<long long>(std::ceil(lx1)), limit});
  long long y1 = std::min<long long>({(camBy + 2) * kBlock, static_cast<long long>(std::ceil(ly1)), limit});
  // Refused only when the whole square misses the extent. With data up to pixel 2560, a camera in
  // block 10 lies just past the edge but still gets pixels 2048 to 2560.
  if (x1 <= x0 || y1 <= y0) {
    char text[200];
    std::snprintf(text, sizeof text, "--at %g %g: the position lies outside the database (%g to %g, %g to %g)", at.x,
                  at.y, std::min(geo.x1, geo.x2), std::max(geo.x1, geo.x2), std::min(geo.y1, geo.y2),
                  std::max(geo.y1, geo.y2));
    return Unusable(error, text);
  }
  view->x0 = static_cast<int>(x0);
  view->y0 = static_cast<int>(y0);
  view->x1 = static_cast<int>(x1);
  view->y1 = static_cast<int>(y1);
  const size_t pixels = size_t(view->x1 - view->x0) * size_t(view->y1 - view->y0);
  // Starting from zero matters: cells that are outside or failed are never written, so they show
  // as black and 0 m.
  view->rgb.assign(pixels * 3, 0);
  view->heights.assign(pixels, 0);
  return 0;
}

// Every sub-block that overlaps the view.
std::vector<tCell> CellsOf(const tView& view) {
  std::vector<tCell> cells;
  for (int by = view.y0 / kBlock; by * kBlock < view.y1; ++by)
    for (int bx = view.x0 / kBlock; bx * kBlock < view.x1; ++bx)
      for (int s = 0; s < 16; ++s) {
        const int px = bx * kBlock + (s & 3) * kSub, py = by * kBlock + (s >> 2) * kSub;
        // Skips sub-blocks that lie wholly beyond the view. Those cut by its edge stay in the
        // list, and CopyPixels drops their surplus pixels.
        if (px + kSub <= view.x0 || px >= view.x1 || py + kSub <= view.y0 || py >= view.y1) continue;
        cells.push_back(tCell{bx, by, s});
      }
  return cells;
}

// Decodes the database's sub-blocks into the view's pixels.
class tCellDecoder {
 public:
  tCellDecoder(CBlockCacheManager* m, IUnitData* unit, tView* view) : m_manager(m), m_unit(unit), m_view(view) {
    double heightScale = 0;
    m->GetHeightInfo(&heightScale, &m_heightOffset);
    // Height samples become metres by sample * m_metresPerStep + m_heightOffset. At 1 m per pixel
    // and a height scale of 6, one step is 1/64 m. The scale arrives as a double but serves as a
    // whole exponent.
    m_metresPerStep = m->GetMeterPerPixel() / std::ldexp(1.0, static_cast<int>(heightScale));
  }

  // The sub-block at (px, py), held locked in slot: decoded into the view;
  // the slot is unlocked. False when its colour does not decode.
  bool Decode(int px, int py, unsigned char* data, int len, int slot) {
    // Read while the slot is still locked; a negative map index is taken as 0.
    const int map = std::max(0, m_manager->GetPool()->Cluster(slot).nMapIndex.load());
    int used = 0;
    const int rcC = m_unit->StreamToChannel(m_colourCode, map, len, data, m_colour.data(), &used);
    const int rcH = m_unit->StreamToChannel(m_heightCode, map, len, data,
                                            reinterpret_cast<unsigned char*>(m_samples.data()), &used);
    // Both channels now sit in the decoder's own buffers. Unlocking before the results are tested
    // releases the slot on failure too, and data must not be read after this.
    m_manager->UnLock(slot);
    // Only the colour decides success. If just the heights fail to decode, the cell still counts
    // as decoded and its heights stay 0.
    if (rcC != 0) return false;
    CopyPixels(px, py, rcH == 0);
    return true;
  }

 private:
  void CopyPixels(int px, int py, bool heights) {
    tView& v = *m_view;
    const int w = v.x1 - v.x0, h = v.y1 - v.y0;
    for (int y = 0; y < kSub; ++y) {
      // A sub-block may stick out of the view on any side, so each row and column is tested before
      // the index is formed.
      const int vy = py + y - v.y0;
      if (vy < 0 || vy >= h) continue;
      for (int x = 0; x < kSub; ++x) {
        const int vx = px + x - v.x0;
        if (vx < 0 || vx >= w) continue;
        const size_t o = size_t(vy) * size_t(w) + size_t(vx);
        const unsigned char* p = &m_colour[(size_t(y) * kSub + size_t(x)) * 4];  // blue, green, red, type
        v.rgb[o * 3 + 0] = p[2];
        v.rgb[o * 3 + 1] = p[1];
        v.rgb[o * 3 + 2] = p[0];
        if (heights) {
          const double metres = m_samples[size_t(y) * kSub + size_t(x)] * m_metresPerStep + m_heightOffset;
          // The PNG has no negative values, so heights below 0 m are written as 0. Sample 32000 at
          // 1/64 m per step with offset -10 gives 490.
          v.heights[o] = static_cast<uint16_t>(std::clamp(std::lround(metres), 0L, 65535L));
        }
      }
    }
  }

  CBlockCacheManager* m_manager;
  IUnitData* m_unit;
  tView* m_view;
  double m_heightOffset = 0;
  double m_metresPerStep = 0;
  const int m_colourCode = ChannelCode("C032");
  const int m_heightCode = ChannelCode("H016");
  // Scratch buffers reused for each cell, 64 x 64 pixels of 4 bytes and as many 16-bit samples. A
  // decoder can therefore work on only one cell at a time.
  std::vector<unsigned char> m_colour = std::vector<unsigned char>(size_t(kSub) * kSub * 4);
  std::vector<uint16_t> m_samples = std::vector<uint16_t>(size_t(kSub) * kSub);
};

// One look at every waiting cell: a present sub-block is decoded, one that
// cannot come is outside the data. The number still waiting; *progress
// tells whether any cell changed.
int LookAtCells(CBlockCacheManager* m, tCellDecoder& decoder, std::vector<tCell>& cells, tView* view,
                bool* progress) {
  const int level = view->level;
  const int renderLevel = view->levels - 1 - level;  // the renderer counts from the finest level
  int waiting = 0;
  for (tCell& c : cells) {
    // A settled cell is never looked at again, so it is decoded and counted once.
    if (c.state != CellState::kWaiting) continue;
    const int px = c.bx * kBlock + (c.sub & 3) * kSub, py = c.by * kBlock + (c.sub >> 2) * kSub;
    int len = -1, slot = -1;
    // A non-null result comes with its slot locked, and Decode must be called to unlock it.
    unsigned char* data = m->GetBlockAndLockSlot(px, py, renderLevel, &len, &slot);
    if (data != nullptr) {
      *progress = true;
      const bool decoded = decoder.Decode(px, py, data, len, slot);
      c.state = decoded ? CellState::kDecoded : CellState::kFailed;
      // The conditional picks which of the two counters is incremented.
      ++(decoded ? view->subBlocks : view->failed);
    } else if (m->ExistOnDisk(px, py, renderLevel) == 0) {
      *progress = true;
      c.state = CellState::kOutside;
      ++view->outside;
    } else {
      // Neither present nor known to be missing: the cell keeps its state and is asked for again
      // at the next look.
      ++waiting;
    }
  }
  return waiting;
}

// Looks at the cells until none waits. A read error stops the scheduling
// until it is cleared, as the engine does after each frame; errors that
// keep coming without progress, or the deadline, end the wait and fail the
// cells still waiting. The last read error seen, or 0.
int WaitForCells(CBlockCacheManager* m, tCellDecoder& decoder, std::vector<tCell>& cells, tView* view,
                 const tDeadline& deadline) {
  int errorLooks = 0, lastError = 0;
  for (;;) {
    // Each look is a request frame of its own: the number rises before the cells ask for their
    // blocks, and the minimum frame follows once all have asked.
    m->IncrementRequestFrame();
    bool progress = false;
    const int waiting = LookAtCells(m, decoder, cells, view, &progress);
    m->SetMinimumFrame(m->GetRequestFrame());
    // An earlier error may be returned here although all cells have settled; StreamView mentions
    // it only if a cell failed.
    if (waiting == 0) return lastError;
    const int code = m->GetErrorCode();
    if (code != 0) {
      lastError = code;
      m->ResetDiskError();
      // Progress clears the count even in a look with an error. A look with neither error nor
      // progress leaves it as it was.
      errorLooks = progress ? 0 : errorLooks + 1;
    } else if (progress) {
      errorLooks = 0;
    }
    // Tested after the look, so the cells are looked at once even if the deadline has already
    // passed.
    if (errorLooks >= kErrorPatience || deadline.Passed()) {
      // Marking the leftovers as failed is what makes StreamView report an incomplete view, since
      // it tests only view->failed.
      for (tCell& c : cells)
        if (c.state == CellState::kWaiting) {
          c.state = CellState::kFailed;
          ++view->failed;
        }
      return lastError;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

int StreamView(const tOptions& o, tView* view, std::string* error) {
  *view = tView();
  // Started before anything else, so connecting and opening use up the same time as the streaming.
  // Locals are destroyed in reverse order: the session goes before the network, and the network
  // before the deadline.
  const tDeadline deadline(o.timeoutMs);
  tNetwork network(IsServerName(o.name.c_str()), deadline);
  tSession session;
  _MPTGEOCOORD geo;
  _MPTVIEWPOINT at = {};
  if (OpenAtPosition(o, deadline, &geo, &at, error) != 0) return 1;
  CBlockCacheManager* m = g_pMPTRender->GetManager();
  const int placed = PlaceView(o, geo, at, m, g_pMPTRender->GetEngine(), view, error);
  if (placed != 0) return placed;
  auto* unit = reinterpret_cast<IUnitData*>(m->GetICMParam(ICMPARAM_DATA_UNIT, 0));
  if (unit == nullptr) return Fail(error, "the database has no data unit");

  std::vector<tCell> cells = CellsOf(*view);
  tCellDecoder decoder(m, unit, view);
  const int lastError = WaitForCells(m, decoder, cells, view, deadline);
  // One failed cell fails the run, but the decoded pixels stay in *view for Run to write.
  if (view->failed != 0) {
    char text[256];
    // The string from CodeText is a temporary that lives until this call ends, so its c_str()
    // stays valid throughout.
    std::snprintf(text, sizeof text, "%d of %zu sub-blocks around the position did not arrive or did not decode%s%s",
                  view->failed, cells.size(), lastError != 0 ? ": " : "",
                  lastError != 0 ? CodeText(lastError).c_str() : "");
    return Fail(error, LateText(o, deadline, text));
  }
  // Reached when every cell is outside the data: nothing failed, yet there is no picture to write.
  if (view->subBlocks == 0) return Fail(error, "no data around the position");
  return 0;
}

int Run(int argc, char** argv) {
  tOptions o;
  std::string error;
  if (!ParseArgs(argc, argv, &o, &error)) {
    // Other messages that include the usage put their own text before it, so only a request for
    // help compares equal. Help goes to standard output with exit code 0.
    const bool help = error == kUsage;
    std::fprintf(help ? stdout : stderr, "%s%s%s", help ? "" : "mptcat: ", error.c_str(),
                 (!error.empty() && error.back() == '\n') ? "" : "\n");
    return help ? 0 : 2;
  }
  // Done before streaming, so an output that cannot be written is reported at once and not after a
  // long run.
  const std::string unwritable = mpttool::CannotWrite({o.out, o.heightsOut});
  if (!unwritable.empty()) {
    std::fprintf(stderr, "mptcat: %s\n", unwritable.c_str());
    return mpttool::kExitFailure;
  }
  tView view;
  const int rc = StreamView(o, &view, &error);
  // Gives up only if nothing was decoded. A partial view is still written below and then ends with
  // its error and exit code 1. A bad level or position always ends here, as PlaceView fails before
  // any decoding.
  if (rc != 0 && view.subBlocks == 0) {
    std::fprintf(stderr, "mptcat: %s\n", error.c_str());
    return rc == mpttool::kExitUsage ? mpttool::kExitUsage : mpttool::kExitFailure;
  }
  mpt::CRgbImage image;
  image.width = view.x1 - view.x0;
  image.height = view.y1 - view.y0;
  image.rgb = view.rgb;
  std::string writeError;
  if (!mpt::SavePngRgb(o.out, image, &writeError)) {
    std::fprintf(stderr, "mptcat: %s\n", writeError.c_str());
    return 1;
  }
  if (!o.heightsOut.empty()) {
    mpt::CHeightGrid grid;
    grid.width = image.width;
    grid.height = image.height;
    // These are whole metres, already converted by the decoder, not the database's stored samples.
    grid.samples = view.heights;
    if (!mpt::SavePngGray16(o.heightsOut, grid, &writeError)) {
      std::fprintf(stderr, "mptcat: %s\n", writeError.c_str());
      return 1;
    }
  }
  std::printf("mptcat: wrote %s: level %d of %d levels, pixels %d %d to %d %d (%d x %d), %d sub-blocks, %d outside\n",
              o.out.c_str(), view.level, view.levels, view.x0, view.y0, view.x1, view.y1, image.width, image.height,
              view.subBlocks, view.outside);
  // The partial picture is on disk by now; the message and the exit code tell the caller that it
  // is incomplete.
  if (rc != 0) {
    std::fprintf(stderr, "mptcat: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace mptcat
