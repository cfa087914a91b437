/*
 * Builds a terrain database from an image and an optional height grid. BuildDatabase checks the
 * input, computes grid and pyramid, and lets CBuilder write the blocks to a temporary file, which
 * is renamed once the header is in. CBuilder goes from the finest level to level 0, because a
 * block stores the file positions of its sons and these must be written first. Sub-blocks are
 * encoded on several threads into separate slots; appending, digest, links and report totals stay
 * on the calling thread, in file order. The links and the report then supply the header's entry
 * block, handle and largest block size.
 */
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "tools/mpt/codec/BlockEncoder.h"
#include "tools/mpt/container/MptWriter.h"
#include "wximpl/xml/XMLTree.h"

namespace mpt {

namespace {

// A temporary file that is deleted when its holder goes, on every failure
// path, unless Keep() was called.
class TempFile {
 public:
  explicit TempFile(std::string path) : m_path(std::move(path)) {}
  ~TempFile() {
    if (!m_kept) IOFILE::Delete(m_path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* Path() const { return m_path.c_str(); }
  void Keep() { m_kept = true; }

 private:
  std::string m_path;
  bool m_kept = false;
};

constexpr int kSub = 64;           // sub-block side in pixels
constexpr int kUnitsPerSub = 16;   // 16 units of 16 by 16 pixels
constexpr int kExactQuality = 100; // heights and types
// A build that asks for less than this is tried once at the quality asked for.
constexpr int kLowestQuality = 5;  // the colour quality is not lowered below this

// The encoders of one thread, and the engine's decoder, which reads the
// finest level's colour back for the PSNR of the summary.
struct tEncoders {
  // Its quality is set again for each attempt at a sub-block, so threads must not share one.
  CBlockEncoder colour;
  CBlockEncoder exact{kExactQuality};
  Block16 decoder{nullptr};
};

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A sub-block's stream at a colour quality.
// colourUnits, when given, receives the colour channel's units as coded.
std::vector<uint8_t> EncodeSubBlock(tEncoders& enc, const uint8_t* rgb, const uint16_t* heights, int quality,
                                    const tLayoutFaults& faults, bool noHeights = false,
                                    std::vector<uint8_t>* colourUnits = nullptr) {
  // No type data comes in, so the type channel is coded from this plane of zeros.
  static const uint8_t kTypes[kSub * kSub] = {};
  std::vector<uint8_t> c, h, t;
  enc.colour.SetQuality(quality);
  PutLE32(c, uint32_t(quality));
  PutLE32(h, uint32_t(kExactQuality));
  PutLE32(t, uint32_t(kExactQuality));
  for (int u = 0; u < kUnitsPerSub; ++u) {
    // Index of the unit's first pixel, with four units to a row: unit 6 is in row 1, column 2, so
    // 1 * 16 * 64 + 2 * 16 = 1056.
    const int at = (u >> 2) * 16 * kSub + (u & 3) * 16;
    enc.colour.EncodeColorUnit(rgb + size_t(at) * 3, kSub * 3, c);
    enc.exact.EncodeHeightUnit(heights + at, kSub, h);
    enc.exact.EncodeTypeUnit(kTypes + at, kSub, t);
  }
  // Drops the quality word as well. H and T then have the same offset, which the layout check
  // refuses, so such a build needs skipLayoutCheck to get through.
  if (noHeights) h.clear();
  // Skips the 4-byte quality word, because DecodedError gets the quality as an argument and
  // expects bare units.
  if (colourUnits) colourUnits->assign(c.begin() + 4, c.end());
  return MakeChannelStream(c, h, t, faults);
}

// The summed squared difference, over the channels of the pixels inside the
// data, between a sub-block's colour units decoded by the engine's codec at
// their quality and the pixels they were coded from; pixels counts them.
// inside(x, y) says whether pixel (x, y) of the sub-block holds data.
template <class Inside>
double DecodedError(Block16& decoder, const std::vector<uint8_t>& units, int quality, const uint8_t* rgb,
                    Inside inside, long long* pixels) {
  // Must be the quality the units were coded at, or the measured error would not be that of the
  // stored stream.
  decoder.SetJpegQuality(quality);
  TRGB plane[kSub * kSub];
  const unsigned char* data = units.data();
  int left = int(units.size());
  for (int u = 0; u < kUnitsPerSub; ++u) {
    const int used = decoder.DecompressColor(plane + (u >> 2) * 16 * kSub + (u & 3) * 16, data, left);
    // Leaves before any pixel is counted, so the sub-block adds neither error nor pixels to the
    // totals.
    if (used == Block16::kMissing) return 0;
    // Units have no fixed length; the bytes used by one tell where the next begins.
    data += used, left -= used;
  }
  double sum = 0;
  for (int y = 0; y < kSub; ++y)
    for (int x = 0; x < kSub; ++x) {
      if (!inside(x, y)) continue;
      const TRGB& d = plane[y * kSub + x];
      const uint8_t* p = rgb + (size_t(y) * kSub + size_t(x)) * 3;
      const double e[3] = {double(d.r) - p[0], double(d.g) - p[1], double(d.b) - p[2]};
      sum += e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
      ++*pixels;
    }
  return sum;
}

// Runs fn(worker, i) for i in [0, n) on up to `threads` threads.
template <typename Fn>
void ParallelFor(int n, int threads, Fn fn) {
  // For n = 0 this still gives one worker, whose loop ends at once.
  threads = std::max(1, std::min(threads, n));
  std::atomic<int> next{0};
  auto run = [&](int worker) {
    // The shared counter gives each index to one worker, whichever is free. Calls of fn overlap in
    // time, so fn may write only to what belongs to its index or its worker number.
    for (int i = next++; i < n; i = next++) fn(worker, i);
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < threads; ++w) pool.emplace_back(run, w);
  // The calling thread is worker 0, so worker numbers stay below threads and can index per-thread
  // data.
  run(0);
  for (auto& t : pool) t.join();
}

// 128-bit FNV-1a style digest of the written bytes, for the map's identity.
struct tDigest {
  uint64_t a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;
  // The result depends on the order of the bytes, so blocks have to be added in file order for
  // equal files to get equal handles.
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      a = (a ^ p[i]) * 0x100000001b3ULL;
      b = (b ^ p[i]) * 0x1000000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
  }
  GUID Guid() const {
    GUID g{};
    g.Data1 = uint32_t(a >> 32);
    g.Data2 = uint16_t(a >> 16);
    // Puts 4 in the GUID's version digit; the mask on Data4[0] below sets its top bits to the
    // standard variant 10, so 0xFF becomes 0xBF. The other bits come from the digest.
    g.Data3 = uint16_t((a & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) g.Data4[i] = uint8_t(b >> (8 * i));
    g.Data4[0] = uint8_t((g.Data4[0] & 0x3F) | 0x80);
    return g;
  }
};

// Takes both kinds of slash; a path without one comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

typedef std::tuple<int, int, int> tBlockKey;  // level, x, y

class CBuilder {
 public:
  CBuilder(const tBuildOptions& o, const CPyramid& p, const tGridLayout& g, tBuildReport* r)
      : m_opt(o), m_pyr(p), m_grid(g), m_rep(r) {
    // Without a count, the number of processors is used, between 1 and 8; hardware_concurrency may
    // return 0, hence the lower bound. A count given in the options is not capped. One set of
    // encoders is made for each possible worker.
    m_threads = o.threads > 0 ? o.threads : int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    m_encoders.resize(size_t(m_threads));
    for (auto& e : m_encoders) e = std::make_unique<tEncoders>();
  }

  bool Run(CMptWriter& writer, std::string* error);
  const std::map<tBlockKey, tSon>& Links() const { return m_links; }
  GUID Handle() const { return m_digest.Guid(); }

 private:
  // Blocks are 256 pixels wide and high at their own level. The range from BlockRange is a
  // rectangle, and this test leaves out blocks in it without data.
  bool BlockExists(int k, int bx, int by) const { return m_pyr.Level(k).Intersects(bx * 256, by * 256, 256, 256); }
  // The results are inclusive, while the level's x1 and y1 are exclusive: x1 = 512 gives last
  // block 1, x1 = 513 gives 2.
  void BlockRange(int k, int* bx0, int* by0, int* bx1, int* by1) const {
    const tPyramidLevel& l = m_pyr.Level(k);
    *bx0 = l.x0 / 256;
    *by0 = l.y0 / 256;
    *bx1 = (l.x1 - 1) / 256;
    *by1 = (l.y1 - 1) / 256;
  }
  // A block that was not written gives NoSon, so a parent needs no separate test for quarters
  // outside the data.
  tSon Link(int k, int bx, int by) const {
    auto it = m_links.find(tBlockKey(k, bx, by));
    return it == m_links.end() ? NoSon() : it->second;
  }
  // Encodes the sub-blocks of blocks into parts (one entry per block).
  bool EncodeBlocks(int k, const std::vector<std::pair<int, int>>& blocks, std::vector<tBlockParts>* parts,
                    std::string* error);
  bool Append(CMptWriter& writer, int k, int bx, int by, const tBlockParts& parts, std::string* error);

  // Options, pyramid and grid are held by reference and must outlive the builder.
  const tBuildOptions& m_opt;
  const CPyramid& m_pyr;
  const tGridLayout& m_grid;
  tBuildReport* m_rep;
  int m_threads = 1;
  std::vector<std::unique_ptr<tEncoders>> m_encoders;
  // Filled by Append and read by Link for the next coarser level; after Run it also yields the
  // entry block.
  std::map<tBlockKey, tSon> m_links;
  tDigest m_digest;
};

// Works in two passes. Jobs run in parallel and write to slots of their own, without locks; then
// one thread goes through the slots in job order and updates the report. A block has 16 jobs: job
// 37 is sub-block 5 of blocks[2].
bool CBuilder::EncodeBlocks(int k, const std::vector<std::pair<int, int>>& blocks, std::vector<tBlockParts>* parts,
                            std::string* error) {
  parts->assign(blocks.size(), tBlockParts());
  const tPyramidLevel& level = m_pyr.Level(k);
  const int jobs = int(blocks.size()) * BLOCK_SUB_COUNT;
  // 0 means that no stream was stored. It cannot be confused with a real quality, since
  // BuildDatabase refuses values below 1.
  std::vector<int> qualities(static_cast<size_t>(jobs), 0);
  std::vector<std::string> failures(static_cast<size_t>(jobs));
  // The finest level's colour, decoded back: squared error and pixels per job.
  const bool finest = k == m_grid.levels - 1;
  std::vector<double> squares(finest ? size_t(jobs) : 0, 0.0);
  std::vector<long long> counted(finest ? size_t(jobs) : 0, 0);
  ParallelFor(jobs, m_threads, [&](int worker, int j) {
    const auto [bx, by] = blocks[size_t(j / BLOCK_SUB_COUNT)];
    const int s = j % BLOCK_SUB_COUNT;
    // Sub-blocks are numbered row by row, four to a row: s = 6 is column 2, row 1, so 128 pixels
    // across and 64 down from the block's corner.
    const int px = bx * 256 + (s & 3) * kSub, py = by * 256 + (s >> 2) * kSub;
    if (!level.Intersects(px, py, kSub, kSub)) return;  // outside the data: empty
    std::vector<uint8_t> rgb(size_t(kSub) * kSub * 3);
    std::vector<uint16_t> heights(size_t(kSub) * kSub);
    m_pyr.Window(k, px, py, kSub, kSub, rgb.data(), heights.data());
    // Taken from k because parts' level0 flag is not set until Run has the encoded blocks back.
    const int limit = MaxSubBlockStream(m_opt.limits, k == 0);
    int quality = m_opt.quality;
    std::vector<uint8_t> stream, units;
    // Lowers the colour quality by 10 until the stream fits: from 80 it goes 70, 60 and so on to
    // 10, then 5. Heights and types keep their quality, so a stream may still be too large at the
    // end.
    for (;;) {
      stream = EncodeSubBlock(*m_encoders[size_t(worker)], rgb.data(), heights.data(), quality, m_opt.faults.layout,
                              m_opt.faults.noHeightChannel, finest ? &units : nullptr);
      if (int(stream.size()) <= limit || quality <= kLowestQuality) break;
      quality = std::max(kLowestQuality, quality - 10);
    }
    // Comes after the loop so that units and quality are those of the last attempt, the one that
    // is stored.
    if (finest) {
      const auto inside = [&level, px, py](int x, int y) { return level.Intersects(px + x, py + y, 1, 1); };
      squares[size_t(j)] = DecodedError(m_encoders[size_t(worker)]->decoder, units, quality, rgb.data(), inside,
                                        &counted[size_t(j)]);
    }
    if (int(stream.size()) > limit) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "sub-block %d of block (%d, %d) at level %d needs %d bytes even at quality %d, more than the "
                    "%d bytes a pool slot holds beside the side data",
                    s, bx, by, k, int(stream.size()), quality, limit);
      // Noted here and not returned at once, because other workers are still running and error is
      // shared.
      failures[size_t(j)] = text;
      return;
    }
    qualities[size_t(j)] = quality;
    (*parts)[size_t(j / BLOCK_SUB_COUNT)].sub[s] = std::move(stream);
  });
  // Going in job order makes the reported failure, and the order in which the squares are summed,
  // independent of thread timing. With skipLayoutCheck a sub-block that is too large keeps quality
  // 0 and counts as empty.
  for (int j = 0; j < jobs; ++j) {
    if (!failures[size_t(j)].empty() && !m_opt.faults.skipLayoutCheck) {
      *error = failures[size_t(j)];
      return false;
    }
    if (qualities[size_t(j)] == 0) {
      ++m_rep->emptySubBlocks;
      continue;
    }
    ++m_rep->subBlocks;
    if (finest) m_rep->colourSquares += squares[size_t(j)], m_rep->colourPixels += counted[size_t(j)];
    if (qualities[size_t(j)] < m_opt.quality) ++m_rep->loweredQuality;
    m_rep->lowestQuality = std::min(m_rep->lowestQuality, qualities[size_t(j)]);
  }
  return true;
}

// Checks the block before writing it, then records where it went. Calls must come in file order
// and from one thread, because they advance the writer's position, the digest and the links
// together.
bool CBuilder::Append(CMptWriter& writer, int k, int bx, int by, const tBlockParts& parts, std::string* error) {
  const std::vector<uint8_t> bytes = AssembleBlock(parts, m_opt.faults.layout);
  if (!m_opt.faults.skipLayoutCheck) {
    // MaxBlockSize is written as the largest block, so only the rules that
    // it cannot lift are checked against the read buffer here.
    const std::string broken = CheckBlockLayout(bytes.data(), bytes.size(), m_opt.limits,
                                                m_opt.faults.omitMaxBlockSize ? 0 : int(bytes.size()));
    if (!broken.empty()) {
      *error = "block (" + std::to_string(bx) + ", " + std::to_string(by) + ") at level " + std::to_string(k) + ": " + broken;
      return false;
    }
  }
  const long long at = writer.AppendBlock(bytes.data(), (long long)bytes.size());
  if (at < 0) {
    *error = "cannot write the database file";
    return false;
  }
  m_digest.Add(bytes.data(), bytes.size());
  m_links[tBlockKey(k, bx, by)] = tSon{at, int32_t(bytes.size()), 0};
  ++m_rep->blocks;
  // Becomes the header's MaxBlockSize, so it has to cover the blocks of all levels.
  m_rep->maxBlockSize = std::max(m_rep->maxBlockSize, int(bytes.size()));
  return true;
}

bool CBuilder::Run(CMptWriter& writer, std::string* error) {
  const int levels = m_grid.levels;
  // Levels 1 and finer, finest first, in batches of block rows.
  for (int k = levels - 1; k >= 1; --k) {
    int bx0, by0, bx1, by1;
    BlockRange(k, &bx0, &by0, &bx1, &by1);
    for (int by = by0; by <= by1; ++by) {
      // Working a row at a time limits how many encoded blocks are in memory before they are
      // written.
      std::vector<std::pair<int, int>> row;
      for (int bx = bx0; bx <= bx1; ++bx)
        if (BlockExists(k, bx, by)) row.emplace_back(bx, by);
      std::vector<tBlockParts> parts;
      if (!EncodeBlocks(k, row, &parts, error)) return false;
      for (size_t i = 0; i < row.size(); ++i) {
        const auto [bx, by2] = row[i];
        // Son s covers one quarter at double the resolution: for block (3, 1), son 2 is block (6,
        // 3) of the next finer level. The finest level keeps NoSon.
        for (int s = 0; s < 4; ++s)
          if (k + 1 < levels) parts[i].sons[s] = Link(k + 1, 2 * bx + (s & 1), 2 * by2 + (s >> 1));
        if (!Append(writer, k, bx, by2, parts[i], error)) return false;
      }
    }
  }

  // Level 0: all blocks at once, so that each knows its neighbours' positions.
  int bx0, by0, bx1, by1;
  BlockRange(0, &bx0, &by0, &bx1, &by1);
  std::vector<std::pair<int, int>> roots;
  for (int by = by0; by <= by1; ++by)
    for (int bx = bx0; bx <= bx1; ++bx)
      if (BlockExists(0, bx, by)) roots.emplace_back(bx, by);
  std::vector<tBlockParts> parts;
  if (!EncodeBlocks(0, roots, &parts, error)) return false;
  std::map<std::pair<int, int>, long long> positions;
  // Neighbours refer to each other, so positions are worked out before anything is written.
  // Starting at 1000, blocks of 5000 and 6000 bytes get positions 1000 and 6000.
  long long at = writer.Position();
  for (size_t i = 0; i < roots.size(); ++i) {
    // Has to be set before BlockSize, which adds the side-link record for level 0; otherwise the
    // later positions would be too small.
    parts[i].level0 = true;
    for (int s = 0; s < 4; ++s)
      if (levels > 1) parts[i].sons[s] = Link(1, 2 * roots[i].first + (s & 1), 2 * roots[i].second + (s >> 1));
    positions[roots[i]] = at;
    at += BlockSize(parts[i]);
  }
  // The eight neighbours row by row, with the block itself left out.
  static const int kSide[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // Appends in the same order as the loop that computed the positions; another order would make
  // the side links point at wrong bytes.
  for (size_t i = 0; i < roots.size(); ++i) {
    for (int n = 0; n < BLOCK_SIDE_COUNT; ++n) {
      auto it = positions.find({roots[i].first + kSide[n][0], roots[i].second + kSide[n][1]});
      // A side link carries the neighbour's position, with -1 in place of its size.
      parts[i].sides[n] = it == positions.end() ? NoSon() : tSon{it->second, -1, 0};
    }
    if (!Append(writer, 0, roots[i].first, roots[i].second, parts[i], error)) return false;
  }
  m_rep->levelZeroBlocks = int(roots.size());
  return true;
}

}  // namespace

// The tree must already have a root element, which is used without a test.
void FillHeader(CXMLTree& tree, const tGridLayout& g, const tHeightStorage& h, const tHeaderFacts& f) {
  CXMLNode* root = tree.m_pRoot;
  root->SetKey(HDRKEY_VERSION, 1.0);
  root->SetKey(HDRKEY_OLDFORMAT, 0);
  root->SetKey(HDRKEY_GEOUNITS, g.Units());
  root->SetKey(HDRKEY_X1, g.geoX1);
  root->SetKey(HDRKEY_Y1, g.geoY1);
  root->SetKey(HDRKEY_X2, g.geoX2);
  root->SetKey(HDRKEY_Y2, g.geoY2);
  root->SetKey(HDRKEY_MAXDEPTH, g.levels);
  root->SetKey(HDRKEY_MPP, g.mpp);
  root->SetKey(HDRKEY_MAPLISTCOUNT, 1);
  if (!f.coordSys.empty()) root->SetKey(HDRKEY_GEOCOORDSYS, f.coordSys.c_str());
  char path[32];
  // Both map nodes get the same values, and so the same entry block.
  for (int m = 0; m <= 1; ++m) {
    std::snprintf(path, sizeof path, HDRKEY_MAP_FORMAT, m);
    CXMLNode* map = root->SetNode(path);
    map->SetKey(HDRKEY_MAP_ID, 0);
    map->SetKey(HDRKEY_MAP_NAME, f.mapName.c_str());
    map->SetKey(HDRKEY_MAP_HANDLE, f.mapHandle);
    // The letters follow the order of the channel table that MakeChannelStream writes.
    map->SetKey(HDRKEY_MAP_CHANNELS, "C0H0T0E0");
    map->SetKey(HDRKEY_MAP_ENTRY_OFFSET, f.entryOffset);
    map->SetKey(HDRKEY_MAP_ENTRY_SIZE, f.entrySize);
    // 0 leaves the key out, and readers then stay with their default buffer size.
    if (f.maxBlockSize > 0) map->SetKey(HDRKEY_MAP_MAXBLOCKSIZE, f.maxBlockSize);
    map->SetKey(HDRKEY_MAP_UNITIO_CLSID, GuidIOUnitLocal);
    map->SetKey(HDRKEY_MAP_UNITIO_SOURCE, f.mapName.c_str());
    map->SetKey(HDRKEY_MAP_UNITIO_VERSION, 100);
    map->SetKey(HDRKEY_MAP_UNITDATA_CLSID, GuidMmxJpegUnit);
    map->SetKey(HDRKEY_MAP_UNITDATA_SOURCE, "MmxJpeg");
    map->SetKey(HDRKEY_MAP_UNITDATA_VERSION, 102);
    map->SetKey(HDRKEY_MAP_HEIGHT_SCALE, double(h.scale));
    map->SetKey(HDRKEY_MAP_HEIGHT_OFFSET, h.offset);
  }
}

// Returns 0, or -1 with a message in error. Failures up to the rename leave a file already at
// outPath as it was, because the writing goes to the temporary file.
int BuildDatabase(const CRgbImage& image, const CHeightGrid* heights, const tBuildOptions& options,
                  const std::string& outPath, tBuildReport* report, std::string* error) {
  tBuildReport local;
  if (report == nullptr) report = &local;
  *report = tBuildReport();
  std::string dummy;
  if (error == nullptr) error = &dummy;
  // The header's reader takes element texts as they stand: "<" would end
  // the text and "&" is refused.
  if (options.coordSys.find_first_of("<&") != std::string::npos) {
    *error = "the coordinate system text holds \"<\" or \"&\", which a header cannot carry";
    return -1;
  }
  if (options.quality < 1 || options.quality > 100) {
    *error = "--quality must be between 1 and 100";
    return -1;
  }
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) {
    *error = "the image is empty";
    return -1;
  }
  // The height grid may be missing, but one that is given must have a sample for each of its
  // points.
  if (heights != nullptr &&
      (heights->width <= 0 || heights->height <= 0 ||
       heights->samples.size() != size_t(heights->width) * size_t(heights->height))) {
    *error = "the height grid is empty";
    return -1;
  }
  tGridLayout grid;
  if (!ComputeLayout(image.width, image.height, options.placement, &grid, error)) return -1;
  CPyramid pyramid;
  pyramid.Build(grid, image, heights);
  report->layout = grid;
  report->heights = pyramid.Storage();

  TempFile temp(outPath + ".part");  // goes after the writer has closed it
  // Must stay declared after temp: locals are destroyed in reverse order, so the file is closed
  // before temp deletes it.
  CMptWriter writer;
  if (writer.Create(temp.Path()) != 0) {
    *error = outPath + ": cannot create the file";
    return -1;
  }
  CBuilder builder(options, pyramid, grid, report);
  if (!builder.Run(writer, error)) return -1;
  const auto& links = builder.Links();
  // The header's entry is level-0 block (0, 0), so a build in which that block holds no data
  // cannot be opened through it and is given up.
  const auto entry = links.find(tBlockKey(0, 0, 0));
  if (entry == links.end()) {
    *error = "the image does not reach the grid's first root block";
    return -1;
  }
  report->entryOffset = entry->second.nPos;
  report->entrySize = entry->second.nSize;
  // Read after Run, when the digest covers every block; the header itself is not part of it.
  report->mapHandle = builder.Handle();

  CXMLTree tree("MPTHeader");
  tHeaderFacts facts;
  // Taken from the final path, which keeps the ".part" ending out of the header.
  facts.mapName = BaseName(outPath);
  facts.entryOffset = report->entryOffset;
  facts.entrySize = report->entrySize;
  facts.maxBlockSize = options.faults.omitMaxBlockSize ? 0 : report->maxBlockSize;
  facts.mapHandle = report->mapHandle;
  facts.coordSys = options.coordSys;
  FillHeader(tree, grid, pyramid.Storage(), facts);
  // An indented copy for the report; Finish makes its own text without indentation for the file.
  report->headerText = CMptWriter::HeaderText(tree, true);
  if (writer.Finish(tree, true) != 0) {
    *error = outPath + ": cannot write the header";
    return -1;
  }
  // Finish has closed the file by now, so it can be renamed.
  if (IOFILE::Rename(temp.Path(), outPath.c_str()) != 0) {
    *error = outPath + ": cannot replace the file";
    return -1;
  }
  temp.Keep();  // it has its final name now
  IOFILE file;
  // The size is just for the report. If the file cannot be opened again, the build still counts as
  // done and fileBytes keeps its initial value.
  if (file.Open(outPath.c_str(), IOMODE_READ) == 0) {
    file.GetSize(&report->fileBytes);
    file.Close();
  }
  return 0;
}

}  // namespace mpt
