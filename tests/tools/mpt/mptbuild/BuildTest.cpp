// The database builder proved through the engine's own readers: the map data
// opens what it writes, the entry block reads, and the sub-blocks decode to
// the image and the heights of their level; the layout rules that only
// follow from the readers are each broken once to show what the readers
// make of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/mapdata/MapData.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/units/ChannelStream.h"
#include "tests/engine/streaming/mapdata/MapDataTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace {

using orvtest::MakeTestImage;

// The test image with pixel noise, which codes to large sub-blocks.
mpt::CRgbImage NoisyImage(int w, int h) {
  mpt::CRgbImage img = MakeTestImage(w, h);
  uint32_t state = 12345;
  for (uint8_t& v : img.rgb) {
    state = state * 1664525u + 1013904223u;
    v = uint8_t(std::clamp(int(v) + int(state >> 27) - 16, 0, 255));
  }
  return img;
}

// An image of flat tiles, one colour per 256 by 256 tile.
mpt::CRgbImage TileImage(int w, int h) {
  return orvtest::PaintImage(w, h, [](int x, int y, uint8_t* p) {
    p[0] = uint8_t(40 + 60 * (x / 256));
    p[1] = uint8_t(40 + 90 * (y / 256));
    p[2] = 128;
  });
}

// A database opened through the map data, and block reading through the
// test's local unit reader.
class CDatabase {
 public:
  explicit CDatabase(const std::string& path) {
    orvtest::RegisterTestUnits();
    opened = data.AddMapToList(0, 0, path.c_str());
  }
  ~CDatabase() {
    data.Destroy();
    ResetLightObjects();
  }
  const tMapListEntry* Entry() { return data.GetEntry(0); }
  // Reads the block of a link into the manager's read-thread record.
  bool Read(const tSon& link) {
    tReadThreadData& r = manager.m_Thread;
    r.Son = link;
    r.nDataSize = orvtest::CMapDataManager::kBufferSize;
    return Entry()->pUnitIO->GetBlockIO(0, 0) == 0 &&
           CBlockAddData::CheckBlock(&r.Box, int64_t(r.nDataSize) - BIGBOX_SIZE) == 1;
  }
  const BIGBOX& Box() { return manager.m_Thread.Box; }
  unsigned char* Side() { return manager.m_Thread.pData + BIGBOX_SIZE; }
  // Sub-block s of the block read last: its stream and size (0 when empty).
  unsigned char* Sub(int s, int* size) {
    int offset = 0;
    *size = 0;
    if (!CBlockAddData::GetBlockBoxSize(s, &Box(), Side(), size, &offset)) return nullptr;
    return Side() + offset;
  }
  int Decode(const char* code, int s, void* out) {
    int size = 0, consumed = 0;
    unsigned char* stream = Sub(s, &size);
    if (stream == nullptr || size == 0) return UNIT_CHANNEL_MISSING;
    return Entry()->pDataUnit->StreamToChannel(ChannelCode(code), 0, size, stream, static_cast<unsigned char*>(out),
                                               &consumed);
  }
  tSon EntryLink() { return tSon{Entry()->nEntryBlockOffset, Entry()->nEntryBlockSize, Entry()->nMapId}; }

  CMapData data;
  orvtest::CMapDataManager manager{&data};
  int opened = -1;
};

int Bits(int v) {
  int n = 0;
  while (v > 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

class BuildTest : public ::testing::Test {
 protected:
  std::string Build(const mpt::CRgbImage& image, const mpt::CHeightGrid* heights, const mpt::tBuildOptions& options,
                    const char* name = "test.mpt") {
    const std::string path = dir.file(name);
    std::string error;
    EXPECT_EQ(mpt::BuildDatabase(image, heights, options, path, &report, &error), 0) << error;
    return path;
  }
  orvtest::TempDir dir;
  mpt::tBuildReport report;
};

TEST_F(BuildTest, AFlatDatabaseDecodesToTheImageAndHeightsOfItsLevels) {
  // The inputs go through files, as the tool reads them.
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(dir.file("image.png"), MakeTestImage(512, 512), &error)) << error;
  ASSERT_TRUE(mpt::SavePngGray16(dir.file("heights.png"), orvtest::MakeTestHeights(512, 512), &error));
  mpt::CRgbImage image;
  mpt::CHeightGrid heights;
  ASSERT_TRUE(mpt::LoadImageFile(dir.file("image.png"), &image, &error)) << error;
  ASSERT_TRUE(mpt::LoadHeightGrid(dir.file("heights.png"), &heights, &error)) << error;
  mpt::tBuildOptions options;
  options.placement.widthM = 512;
  options.placement.heightM = 512;
  const std::string path = Build(image, &heights, options);
  EXPECT_EQ(report.layout.levels, 2);
  EXPECT_EQ(report.blocks, 5);

  CDatabase db(path);
  ASSERT_EQ(db.opened, 0);
  const tHeaderInfo* info = db.Entry()->pInfo;
  EXPECT_EQ(info->nLevels, 2);
  EXPECT_EQ(info->dMPP, 1.0);
  EXPECT_STREQ(info->Geo.szUnits, "Meters");
  EXPECT_EQ(info->Geo.x2, 512.0);
  EXPECT_EQ(info->Geo.y2, -512.0);
  const double scale = info->dHeightScale, offset = info->dHeightOffset;
  const double factor = info->dMPP / std::ldexp(1.0, int(scale));

  // The entry block is the root.
  ASSERT_TRUE(db.Read(db.EntryLink()));
  EXPECT_EQ(db.Box().nCount, 16);
  EXPECT_EQ(db.Box().nSideLength, 208);
  for (int n = 0; n < 8; ++n) {
    tSon side;
    ReadSon(CBlockAddData::GetSideBlock(n, &db.Box(), db.Side()), &side);
    EXPECT_EQ(side.nPos, SON_POS_NONE) << "a lone root has no neighbours";
  }

  // Expected root level: the image and the stored heights, 2 by 2 averaged.
  std::vector<int> fineHeights(512 * 512);
  for (size_t i = 0; i < fineHeights.size(); ++i)
    fineHeights[i] = int(std::lround((heights.samples[i] - offset) / factor));
  auto rootColour = [&](int x, int y, int c) {
    int sum = 0;
    for (int d = 0; d < 4; ++d) sum += image.rgb[((size_t(2 * y + d / 2)) * 512 + size_t(2 * x + d % 2)) * 3 + c];
    return (sum + 2) / 4;
  };
  auto rootHeight = [&](int x, int y) {
    int sum = 0;
    for (int d = 0; d < 4; ++d) sum += fineHeights[size_t(2 * y + d / 2) * 512 + size_t(2 * x + d % 2)];
    return (sum + 2) / 4;
  };
  double squared = 0;
  for (int s = 0; s < 16; ++s) {
    std::vector<_tag_TRGB> colour(64 * 64);
    std::vector<uint16_t> h(64 * 64);
    ASSERT_EQ(db.Decode("C032", s, colour.data()), 0) << s;
    ASSERT_EQ(db.Decode("H016", s, h.data()), 0) << s;
    const int x0 = (s & 3) * 64, y0 = (s >> 2) * 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const _tag_TRGB& px = colour[size_t(y * 64 + x)];
        const int dr = px.r - rootColour(x0 + x, y0 + y, 0), dg = px.g - rootColour(x0 + x, y0 + y, 1),
                  db2 = px.b - rootColour(x0 + x, y0 + y, 2);
        squared += dr * dr + dg * dg + db2 * db2;
      }
    // Heights: within 2^s of the unit's shift s.
    for (int u = 0; u < 16; ++u) {
      const int ux = x0 + (u & 3) * 16, uy = y0 + (u >> 2) * 16;
      int lo = 65535, hi = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          lo = std::min(lo, rootHeight(ux + x, uy + y));
          hi = std::max(hi, rootHeight(ux + x, uy + y));
        }
      const int shift = Bits((hi - lo) >> 8);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          const int got = h[size_t((uy - y0 + y) * 64 + ux - x0 + x)];
          const int diff = std::abs(got - rootHeight(ux + x, uy + y));
          ASSERT_LE(diff, 1 << shift) << "sub-block " << s << " unit " << u;
        }
    }
  }
  const double rmse = std::sqrt(squared / (256.0 * 256 * 3));
  EXPECT_LT(rmse, 4.0);
  EXPECT_GT(20 * std::log10(255 / rmse), 36.0);

  // The root's sons are the four blocks of level 1, whose sons do not exist.
  // They are the finest level: decoded back, the image's PSNR is the one
  // the report gives.
  double finestSquared = 0;
  for (int k = 0; k < 4; ++k) {
    const tSon son = db.Box().Sons[k];
    ASSERT_NE(son.nPos, SON_POS_NONE) << k;
    EXPECT_EQ(son.nMapId, 0);
    tReadThreadData saved = db.manager.m_Thread;
    ASSERT_TRUE(db.Read(son)) << k;
    EXPECT_EQ(db.Box().nSideLength, 72);
    for (const tSon& grandson : db.Box().Sons) {
      unsigned char bytes[16];
      WriteSon(grandson, bytes);
      for (unsigned char b : bytes) EXPECT_EQ(b, 0xFF) << "a son that does not exist is all ones";
    }
    for (int sub = 0; sub < 16; ++sub) {
      std::vector<_tag_TRGB> colour(64 * 64);
      ASSERT_EQ(db.Decode("C032", sub, colour.data()), 0);
      const int x0 = (k & 1) * 256 + (sub & 3) * 64, y0 = (k >> 1) * 256 + (sub >> 2) * 64;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const _tag_TRGB& px = colour[size_t(y * 64 + x)];
          const uint8_t* want = &image.rgb[(size_t(y0 + y) * 512 + size_t(x0 + x)) * 3];
          const int dr = px.r - want[0], dg = px.g - want[1], db2 = px.b - want[2];
          finestSquared += dr * dr + dg * dg + db2 * db2;
        }
    }
    // Son 3 (bottom right) holds the image's bottom-right quarter at full size.
    if (k == 3) {
      std::vector<_tag_TRGB> colour(64 * 64);
      ASSERT_EQ(db.Decode("C032", 15, colour.data()), 0);
      const _tag_TRGB& px = colour[size_t(63 * 64 + 63)];
      EXPECT_NEAR(px.g, image.rgb[(size_t(511) * 512 + 511) * 3 + 1], 12);
    }
    db.manager.m_Thread = saved;
  }
  EXPECT_EQ(report.colourPixels, 512 * 512);
  const double psnr = 10 * std::log10(255.0 * 255.0 * 3 * 512 * 512 / finestSquared);
  EXPECT_NEAR(report.ColourPsnr(), psnr, 0.01);
  EXPECT_GT(psnr, 30.0);
}

TEST_F(BuildTest, AGlobeDatabaseFillsTheUpperHalfOfTheRoot) {
  mpt::tBuildOptions options;
  options.placement.globe = true;
  const std::string path = Build(MakeTestImage(512, 256), nullptr, options);
  EXPECT_EQ(report.layout.levels, 2);
  EXPECT_DOUBLE_EQ(report.layout.mpp, 360.0 / 512);
  CDatabase db(path);
  ASSERT_EQ(db.opened, 0);
  EXPECT_STREQ(db.Entry()->pInfo->Geo.szUnits, "LatLongGlobe");
  EXPECT_EQ(db.Entry()->pInfo->Geo.x1, -180.0);
  EXPECT_EQ(db.Entry()->pInfo->Geo.y1, 90.0);
  ASSERT_TRUE(db.Read(db.EntryLink()));
  for (int s = 0; s < 16; ++s) {
    int size = -1;
    db.Sub(s, &size);
    if (s < 8) {
      EXPECT_GT(size, 0) << s;
    } else {
      EXPECT_EQ(size, 0) << "sub-block " << s << " lies south of the south pole";
    }
  }
  // Sons 2 and 3 cover the lower half: they do not exist.
  EXPECT_NE(db.Box().Sons[0].nPos, SON_POS_NONE);
  EXPECT_NE(db.Box().Sons[1].nPos, SON_POS_NONE);
  EXPECT_EQ(db.Box().Sons[2].nPos, SON_POS_NONE);
  EXPECT_EQ(db.Box().Sons[3].nPos, SON_POS_NONE);
}

TEST_F(BuildTest, APartOfTheGlobeHasOnlyItsBlocks) {
  mpt::tBuildOptions options;
  options.placement.globe = true;
  options.placement.west = 0;
  options.placement.east = 90;
  options.placement.south = 0;
  options.placement.north = 45;
  Build(MakeTestImage(256, 128), nullptr, options);
  // 256 pixels over 90 degrees: the whole world is 1024 pixels wide.
  EXPECT_EQ(report.layout.levels, 3);
  EXPECT_EQ(report.layout.x0, 512);
  EXPECT_EQ(report.layout.x1, 768);
  EXPECT_EQ(report.layout.y0, 128);
  EXPECT_EQ(report.layout.y1, 256);
  CDatabase db(dir.file("test.mpt"));
  ASSERT_EQ(db.opened, 0);
  ASSERT_TRUE(db.Read(db.EntryLink()));
  int withData = 0;
  for (int s = 0; s < 16; ++s) {
    int size = 0;
    db.Sub(s, &size);
    withData += size > 0;
  }
  EXPECT_EQ(withData, 1);  // sub-block (2, 1) of the root only
  EXPECT_EQ(db.Box().Sons[0].nPos, SON_POS_NONE);
  EXPECT_NE(db.Box().Sons[1].nPos, SON_POS_NONE);
  EXPECT_EQ(db.Box().Sons[2].nPos, SON_POS_NONE);
}

TEST_F(BuildTest, LevelZeroBlocksLinkTheirNeighbours) {
  mpt::tBuildOptions options;
  options.placement.levels = 1;
  const mpt::CRgbImage image = TileImage(600, 300);
  const std::string path = Build(image, nullptr, options);
  EXPECT_EQ(report.levelZeroBlocks, 6);  // 3 by 2 blocks of 256 pixels
  CDatabase db(path);
  ASSERT_EQ(db.opened, 0);
  static const int kSide[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // Walk from the entry block (0, 0) along side links and check each block
  // by its colour and its own links.
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 3; ++bx) {
      // Reach (bx, by) from (0, 0): diagonal first, then along x or y.
      ASSERT_TRUE(db.Read(db.EntryLink()));
      int x = 0, y = 0;
      while (x != bx || y != by) {
        const int side = (x < bx && y < by) ? 7 : (x < bx ? 4 : 6);
        tSon link;
        ReadSon(CBlockAddData::GetSideBlock(side, &db.Box(), db.Side()), &link);
        ASSERT_NE(link.nPos, SON_POS_NONE);
        EXPECT_EQ(link.nSize, -1);
        ASSERT_TRUE(db.Read(link));
        x += kSide[side][0];
        y += kSide[side][1];
      }
      std::vector<_tag_TRGB> colour(64 * 64);
      ASSERT_EQ(db.Decode("C032", 0, colour.data()), 0);
      EXPECT_NEAR(colour[0].r, 40 + 60 * bx, 3) << bx << "," << by;
      EXPECT_NEAR(colour[0].g, 40 + 90 * by, 3) << bx << "," << by;
      for (int n = 0; n < 8; ++n) {
        const int nx = bx + kSide[n][0], ny = by + kSide[n][1];
        tSon link;
        ReadSon(CBlockAddData::GetSideBlock(n, &db.Box(), db.Side()), &link);
        const bool exists = nx >= 0 && nx < 3 && ny >= 0 && ny < 2;
        EXPECT_EQ(link.nPos != SON_POS_NONE, exists) << bx << "," << by << " side " << n;
      }
      // The blocks at the right and bottom edge: sub-blocks beyond 600 x 300 are empty.
      int size = -1;
      db.Sub(15, &size);
      EXPECT_EQ(size > 0, by == 0 && bx < 2) << bx << "," << by;
    }
}

TEST_F(BuildTest, BothMapNumberingsFindTheMap) {
  const std::string path = Build(MakeTestImage(256, 256), nullptr, mpt::tBuildOptions(), "numbered.mpt");
  CHeader header;
  ASSERT_EQ(header.Init(path.c_str()), 0);
  CXMLNode* root = header.m_Tree.m_pRoot;
  int count = 0, id0 = -1, id1 = -1;
  char* name = nullptr;
  EXPECT_TRUE(root->GetKey("Header\\MapListCount", &count));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(root->GetKey("Header\\Map0\\Id", &id0));
  EXPECT_TRUE(root->GetKey("Header\\Map1\\Id", &id1));
  EXPECT_EQ(id0, id1);
  ASSERT_TRUE(root->GetKey("Header\\Map1\\MapName", &name));
  EXPECT_STREQ(name, "numbered.mpt");
  // The lookup by id (maps 1 to MapListCount) opens the same file.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  CDatabase db(path);
  ASSERT_EQ(db.opened, 0);
  const int again = db.data.GetNewMapListIndexFromId(0, 0, 0);
  ASSERT_GT(again, 0);
  EXPECT_EQ(db.data.GetEntry(again)->nEntryBlockOffset, db.Entry()->nEntryBlockOffset);
  // The data unit (maps 0 to MapListCount - 1) found its channels.
  EXPECT_STREQ(db.Entry()->pBuffer->szChannels, "C0H0T0E0");
}

// Rule: sub-blocks follow the side data in order 0 to 15.
TEST_F(BuildTest, RuleSubBlocksInOrder) {
  mpt::tBuildOptions options;
  options.faults.layout.reverseSubBlocks = true;
  std::string error;
  EXPECT_EQ(mpt::BuildDatabase(MakeTestImage(256, 256), nullptr, options, dir.file("x.mpt"), &report, &error), -1);
  EXPECT_NE(error.find("in order 0 to 15"), std::string::npos) << error;
  EXPECT_FALSE(orvtest::ReadFile(dir.file("x.mpt")).size());  // nothing left behind

  options.faults.skipLayoutCheck = true;
  CDatabase db(Build(MakeTestImage(256, 256), nullptr, options));
  ASSERT_EQ(db.opened, 0);
  ASSERT_TRUE(db.Read(db.EntryLink()));
  // Each sub-block's size is the distance to the next offset: stored
  // backwards, every sub-block but the last reads as not there.
  int missing = 0;
  for (int s = 0; s < 16; ++s) {
    int size = 0;
    missing += db.Sub(s, &size) == nullptr;
  }
  EXPECT_EQ(missing, 15);
}

// Rule: the channel table is C, H, T, E.
TEST_F(BuildTest, RuleChannelOrder) {
  mpt::tBuildOptions options;
  options.faults.layout.channelOrderHCTE = true;
  std::string error;
  EXPECT_EQ(mpt::BuildDatabase(MakeTestImage(256, 256), nullptr, options, dir.file("x.mpt"), &report, &error), -1);
  EXPECT_NE(error.find("C, H, T, E"), std::string::npos) << error;

  options.faults.skipLayoutCheck = true;
  CDatabase db(Build(MakeTestImage(256, 256), nullptr, options));
  ASSERT_EQ(db.opened, 0);
  ASSERT_TRUE(db.Read(db.EntryLink()));
  std::vector<_tag_TRGB> colour(64 * 64);
  EXPECT_EQ(db.Decode("C032", 0, colour.data()), UNIT_CHANNEL_MISSING);  // its size is taken against C0H0T0E0
}

// Rule: a sub-block fits a pool slot beside the side data.
TEST_F(BuildTest, RuleSubBlocksFitAPoolSlot) {
  // A slot too small for quality 95: the colour quality is lowered until
  // every sub-block fits.
  mpt::tBuildOptions options;
  options.quality = 95;
  options.limits.poolSlotSize = 2600;
  CDatabase db(Build(NoisyImage(256, 256), nullptr, options));
  ASSERT_EQ(db.opened, 0);
  EXPECT_GT(report.loweredQuality, 0);
  EXPECT_LT(report.lowestQuality, 95);
  ASSERT_TRUE(db.Read(db.EntryLink()));
  for (int s = 0; s < 16; ++s) {
    int size = 0;
    ASSERT_NE(db.Sub(s, &size), nullptr);
    EXPECT_LT(db.Box().nSideLength + size, 2600) << s;
  }
  // The disk-cache slot bounds sub-blocks the same way.
  mpt::tBuildOptions disk;
  disk.quality = 95;
  disk.limits.diskSlotSize = 2600;
  Build(NoisyImage(256, 256), nullptr, disk, "disk.mpt");
  EXPECT_GT(report.loweredQuality, 0);
  // A slot too small for any quality: a clear failure.
  options.limits.poolSlotSize = 700;
  std::string error;
  EXPECT_EQ(mpt::BuildDatabase(NoisyImage(256, 256), nullptr, options, dir.file("y.mpt"), &report, &error), -1);
  EXPECT_NE(error.find("pool slot"), std::string::npos) << error;

  // The check itself on a hand-made block whose sub-block is one byte too large.
  mpt::tBlockParts parts;
  parts.sub[0] = mpt::MakeChannelStream(std::vector<uint8_t>(8000, 1), std::vector<uint8_t>(16384 - 72 - 16 - 8001, 2),
                                        std::vector<uint8_t>(1, 3));
  ASSERT_EQ(int(parts.sub[0].size()) + 72, 16384);
  const std::vector<uint8_t> block = mpt::AssembleBlock(parts);
  const std::string broken = mpt::CheckBlockLayout(block.data(), block.size(), mpt::tBlockLimits(), 0);
  EXPECT_NE(broken.find("pool slot"), std::string::npos) << broken;
  parts.sub[0].pop_back();  // one byte less (the E offset now lies, but the size fits)
  const std::vector<uint8_t> fits = mpt::AssembleBlock(parts);
  EXPECT_EQ(mpt::CheckBlockLayout(fits.data(), fits.size(), mpt::tBlockLimits(), 0).find("pool slot"),
            std::string::npos);
}

// Rule: a block fits the read buffer unless MaxBlockSize announces it.
TEST_F(BuildTest, RuleBlocksFitTheReadBufferOrAreAnnounced) {
  mpt::tBuildOptions options;
  options.limits.readBufferSize = 4000;
  const std::string path = Build(MakeTestImage(256, 256), nullptr, options);
  EXPECT_GT(report.maxBlockSize, 4000);
  CHeader header;
  ASSERT_EQ(header.Init(path.c_str()), 0);
  int announced = 0;
  EXPECT_TRUE(header.m_Tree.m_pRoot->GetKey("Header\\Map0\\MaxBlockSize", &announced));
  EXPECT_EQ(announced, report.maxBlockSize);

  options.faults.omitMaxBlockSize = true;
  std::string error;
  EXPECT_EQ(mpt::BuildDatabase(MakeTestImage(256, 256), nullptr, options, dir.file("x.mpt"), &report, &error), -1);
  EXPECT_NE(error.find("read buffer"), std::string::npos) << error;
}

// Without a height grid the ground lies at 0 m, within the codec's one step
// at most: the step is the finest there is, not a pixel's width (on this
// globe 92 km), which would lift the whole surface by a step.
TEST_F(BuildTest, WithoutHeightsTheGroundDecodesWithinAMetreOfZero) {
  const struct {
    const char* name;
    bool globe;
  } cases[] = {{"globe", true}, {"flat map", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mpt::tBuildOptions options;
    options.placement.globe = c.globe;
    if (!c.globe) options.placement.widthM = options.placement.heightM = 512;
    const std::string path = Build(MakeTestImage(512, c.globe ? 256 : 512), nullptr, options, c.name);
    CDatabase db(path);
    ASSERT_EQ(db.opened, 0);
    ASSERT_TRUE(db.Read(db.EntryLink()));
    int highest = -1;
    for (int s = 0; s < 16; ++s) {
      int size = 0;
      db.Sub(s, &size);
      if (size <= 0) continue;
      std::vector<uint16_t> h(64 * 64);
      ASSERT_EQ(db.Decode("H016", s, h.data()), 0) << s;
      highest = std::max(highest, int(*std::max_element(h.begin(), h.end())));
    }
    ASSERT_GE(highest, 0);
    EXPECT_LE(std::fabs(highest * report.heights.factor + report.heights.offset), 1.0)
        << "sample " << highest << " of " << report.heights.factor << " m";
  }
}

TEST_F(BuildTest, HeightStorageKeepsTheRangeWithinSixteenBits) {
  const struct {
    double lo, hi, mpp;
    int scale;
  } cases[] = {
      {0, 1000, 1.0, 6},       // 1000 * 2^6 <= 65535 < 1000 * 2^7
      {-50, 8000, 1.0, 3},     // 8050 * 2^3
      {0, 4000, 23040.0, 15},  // a globe of 0.17578125 degrees per pixel: held at 15
      {0, 60000, 0.25, -2},    // 60000 * 2^-2 / 0.25
      {100, 100, 1.0, 15},     // flat: the finest step
      {0, 0, 23040.0, 15},     // a flat globe: 0.7 m per step, not 23 km
  };
  for (const auto& c : cases) {
    const mpt::tHeightStorage s = mpt::ChooseHeightStorage(c.lo, c.hi, c.mpp);
    EXPECT_EQ(s.scale, c.scale) << c.hi;
    EXPECT_EQ(s.offset, c.lo);
    EXPECT_LE((c.hi - c.lo) / s.factor, 65535.0);
    if (c.hi > c.lo && c.scale < 15) {
      EXPECT_GT((c.hi - c.lo) / s.factor * 2, 65535.0) << c.hi;
    }
    EXPECT_EQ(mpt::StoreHeight(c.hi, s), uint16_t(std::lround((c.hi - c.lo) / s.factor)));
  }
  EXPECT_EQ(mpt::StoreHeight(-1e9, mpt::ChooseHeightStorage(0, 10, 1)), 0);
}

}  // namespace
