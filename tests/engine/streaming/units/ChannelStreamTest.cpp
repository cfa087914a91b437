// The channel stream of a sub-block and the two data units: channel sizes
// and offsets from the table, decoding of real units, the per-map record,
// and streams whose table lies about their bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/MmxJpegUnit.h"
#include "engine/streaming/units/MmxJpegUnitOld.h"
#include "tools/mpt/codec/BlockEncoder.h"

namespace {

// A client with one header and the data units' records.
class CClient : public CBaseICacheManager {
 public:
  // Pointers travel as integers through this interface. Asking for a map without a record yields
  // null, because operator[] adds a null entry.
  INT_PTR GetICMParam(int id, int map) override {
    if (id == ICMPARAM_HEADER) return reinterpret_cast<INT_PTR>(&header);
    if (id == ICMPARAM_MAP_BUFFER) return reinterpret_cast<INT_PTR>(records[map]);
    return 0;
  }
  // Stores the pointer only; the client does not free the record. Closing a unit puts null back,
  // which TheMapRecord checks.
  int SetICMParam(int id, int map, void* value) override {
    if (id != ICMPARAM_MAP_BUFFER) return 0;
    records[map] = static_cast<tUnitMapRecord*>(value);
    return 1;
  }
  int GetIdFromMapListIndex(int) override { return 0; }

  // A header of one map (and a second map node with another id).
  void SetHeader(const char* units, double mpp, const GUID& unitClass, const char* channels = "C0H0T0E0") {
    // The old tree is dropped before the new keys are set. A unit keeps what it read on opening,
    // so tests that change the header call Open again.
    header.Free();
    CXMLNode* root = header.m_Tree.m_pRoot;
    root->SetKey("Header\\GeoCoords\\GeoUnits", units);
    root->SetKey("Header\\MPP", mpp);
    root->SetKey("Header\\MapListCount", 2);
    root->SetKey("Header\\Map0\\Id", 0);
    root->SetKey("Header\\Map0\\Channels", channels);
    root->SetKey("Header\\Map0\\Extra\\HeightScale", 3.0);
    root->SetKey("Header\\Map0\\Extra\\HeightOffset", -12.5);
    root->SetKey("Header\\Map0\\UnitData\\CLSID", unitClass);
    // The second map has another id and other channels, so values taken from the wrong map node
    // would show in the record.
    root->SetKey("Header\\Map1\\Id", 9);
    root->SetKey("Header\\Map1\\Channels", "X0");
  }

  CHeader header;
  std::map<int, tUnitMapRecord*> records;
};

void PutLE32(std::vector<unsigned char>& out, uint32_t v) {
  // Writes the low byte first, whatever the byte order of the machine.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A table of the four entries at the given offsets, then `size - 16` filler bytes.
std::vector<unsigned char> Table(int c, int h, int t, int e, int size) {
  std::vector<unsigned char> s;
  // An entry holds the channel letter in its top 8 bits and the channel's start in the lower 24.
  // The size is not stored: it is the distance to the next entry, and E marks the end of the last
  // channel.
  PutLE32(s, uint32_t('C') << 24 | uint32_t(c));
  PutLE32(s, uint32_t('H') << 24 | uint32_t(h));
  PutLE32(s, uint32_t('T') << 24 | uint32_t(t));
  PutLE32(s, uint32_t('E') << 24 | uint32_t(e));
  s.resize(size_t(size), 0);
  return s;
}

// Test planes of a 64x64 sub-block.
struct tPlanes {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(64 * 64 * 3);
  std::vector<uint16_t> heights = std::vector<uint16_t>(64 * 64);
  std::vector<uint8_t> types = std::vector<uint8_t>(64 * 64);
  tPlanes() {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const size_t i = size_t(y * 64 + x);
        // The gradients stay within a byte: red and green reach 63 * 4 = 252 and blue reaches 128
        // + 63 = 191.
        rgb[i * 3] = uint8_t(x * 4);
        rgb[i * 3 + 1] = uint8_t(y * 4);
        rgb[i * 3 + 2] = uint8_t(128 + (x + y) / 2);
        heights[i] = uint16_t(1000 + 30 * x + 7 * y);
        // The type changes only at multiples of 16, so each 16x16 unit holds a single type.
        types[i] = uint8_t((x / 16 + y / 16) & 3);
      }
  }
};

// A real stream of the planes: colour at `quality`, heights and types exact.
std::vector<unsigned char> RealStream(const tPlanes& p, int quality, bool qualityWords = true) {
  mpt::CBlockEncoder colour(quality), exact(100);
  std::vector<uint8_t> c, h, t;
  // Each channel begins with its own 32-bit quality word, ahead of its sixteen units. Without the
  // words the reader must know the quality from elsewhere.
  if (qualityWords) {
    PutLE32(c, uint32_t(quality));
    PutLE32(h, 100);
    PutLE32(t, 100);
  }
  for (int u = 0; u < 16; ++u) {
    // Units go row by row, four to a row of 16x16 pixels. Unit 6 is in row 1, column 2, so it
    // starts at sample 1 * 16 * 64 + 2 * 16 = 1056; colour multiplies this by 3 bytes.
    const int at = (u >> 2) * 16 * 64 + (u & 3) * 16;
    colour.EncodeColorUnit(p.rgb.data() + at * 3, 64 * 3, c);
    exact.EncodeHeightUnit(p.heights.data() + at, 64, h);
    exact.EncodeTypeUnit(p.types.data() + at, 64, t);
  }
  // The first channel starts right behind the 16-byte table, and each later start is the end of
  // the channel before it. The last value, he, is the length of the whole stream.
  const int hc = 16 + int(c.size()), ht = hc + int(h.size()), he = ht + int(t.size());
  std::vector<unsigned char> s = Table(16, hc, ht, he, 16);
  s.insert(s.end(), c.begin(), c.end());
  s.insert(s.end(), h.begin(), h.end());
  s.insert(s.end(), t.begin(), t.end());
  return s;
}

class DataUnitTest : public ::testing::Test {
 protected:
  // The client must be set before Open, which fails without one, and the header must be filled by
  // then because Open takes the map's values from it.
  void SetUp() override {
    unit.SetClient(&client, 0);
    client.SetHeader("Meters", 2.0, GuidMmxJpegUnit);
    ASSERT_EQ(unit.Open(0), 0);
  }
  void TearDown() override {
    unit.Close(0);
    old.Close(0);
  }
  int Decode(const char* code, std::vector<unsigned char>& stream, void* out, int* consumed) {
    return unit.StreamToChannel(ChannelCode(code), 0, int(stream.size()), stream.data(),
                                static_cast<unsigned char*>(out), consumed);
  }
  // The client is declared before the units and so is destroyed after them; they hold a pointer to
  // it.
  CClient client;
  CComMmxJpegUnit unit;
  CComMmxJpegUnitOld old;
};

TEST(ChannelStream, SizesAndOffsetsFromTheTable) {
  const std::vector<unsigned char> s = Table(16, 4016, 9016, 10016, 10016);
  const int n = int(s.size());
  EXPECT_EQ(GetStreamSize(s.data(), n), 10016);
  // Sizes are differences of neighbouring entries: 4016 - 16 = 4000 for C and 9016 - 4016 = 5000
  // for H. E has nothing after it and gives 0, the same as a letter that is not in the table.
  EXPECT_EQ(GetChannelSize(s.data(), n, 'C', CHANNELS_USUAL), 4000);
  EXPECT_EQ(GetChannelSize(s.data(), n, 'H', CHANNELS_USUAL), 5000);
  EXPECT_EQ(GetChannelSize(s.data(), n, 'T', CHANNELS_USUAL), 1000);
  EXPECT_EQ(GetChannelSize(s.data(), n, 'E', CHANNELS_USUAL), 0);
  EXPECT_EQ(GetChannelSize(s.data(), n, 'Q', CHANNELS_USUAL), 0);
  // The result is the whole table entry, letter included, so a caller has to mask the lower 24
  // bits to get the offset.
  EXPECT_EQ(GetChannelOffset(ChannelCode("H016"), s.data(), n, CHANNELS_USUAL), int('H' << 24 | 4016));
  EXPECT_EQ(GetChannelOffset(ChannelCode("H116"), s.data(), n, CHANNELS_USUAL), -1);  // digit 1 is not there
  // H is in the table, but the channel text does not list it, and both are needed.
  EXPECT_EQ(GetChannelOffset(ChannelCode("H016"), s.data(), n, "C0T0"), -1);
  // A stream shorter than its table says: the end lies, nothing past it counts.
  EXPECT_EQ(GetStreamSize(s.data(), 9000), -1);
  // T would end at 10016, past the 9000 bytes present, while C ends at 4016 and keeps its size.
  EXPECT_EQ(GetChannelSize(s.data(), 9000, 'T', CHANNELS_USUAL), 0);
  EXPECT_EQ(GetChannelSize(s.data(), 9000, 'C', CHANNELS_USUAL), 4000);
  EXPECT_EQ(GetChannelSize(s.data(), 8, 'C', CHANNELS_USUAL), 0);  // the table itself is cut
  EXPECT_EQ(GetChannelEntry(s.data(), 15, 3), -1);
}

TEST_F(DataUnitTest, SizeQueriesAndTheEndMarker) {
  // The S codes ask for a channel's size and E000 for the end of the stream. Both answer through
  // the consumed count, so the output pointer may be null.
  std::vector<unsigned char> s = Table(16, 4016, 9016, 10016, 10016);
  const struct {
    const char* code;
    int result, consumed;
  } cases[] = {
      {"E000", 0, 10016}, {"C0S0", 0, 4000}, {"H0S0", 0, 5000}, {"T0S0", 0, 1000}, {"X0S0", UNIT_CHANNEL_MISSING, 0},
  };
  for (const auto& c : cases) {
    int consumed = -1;
    EXPECT_EQ(Decode(c.code, s, nullptr, &consumed), c.result) << c.code;
    EXPECT_EQ(consumed, c.consumed) << c.code;
  }
}

TEST_F(DataUnitTest, DecodesTheChannelsOfARealStream) {
  tPlanes p;
  std::vector<unsigned char> s = RealStream(p, 90);
  std::vector<_tag_TRGB> colour(64 * 64);
  std::vector<uint16_t> heights(64 * 64);
  std::vector<uint8_t> types(64 * 64);
  int consumed = 0;
  ASSERT_EQ(Decode("C032", s, colour.data(), &consumed), 0);
  EXPECT_EQ(consumed, GetChannelSize(s.data(), int(s.size()), 'C', CHANNELS_USUAL));
  ASSERT_EQ(Decode("H016", s, heights.data(), &consumed), 0);
  EXPECT_EQ(consumed, GetChannelSize(s.data(), int(s.size()), 'H', CHANNELS_USUAL));
  ASSERT_EQ(Decode("T008", s, types.data(), &consumed), 0);
  double squared = 0;
  for (size_t i = 0; i < colour.size(); ++i) {
    const int dr = colour[i].r - p.rgb[i * 3], dg = colour[i].g - p.rgb[i * 3 + 1], db = colour[i].b - p.rgb[i * 3 + 2];
    squared += dr * dr + dg * dg + db * db;
    ASSERT_LE(std::abs(int(heights[i]) - int(p.heights[i])), 4) << i;  // s = 2 for these units
    ASSERT_EQ(types[i], p.types[i]) << i;
  }
  // The root mean square error over all colour components. Colour is lossy, so single pixels are
  // not checked, while types must match exactly.
  EXPECT_LT(std::sqrt(squared / (64 * 64 * 3)), 4.0);
  int end = 0;
  ASSERT_EQ(Decode("E000", s, nullptr, &end), 0);
  EXPECT_EQ(end, int(s.size()));
}

// A map reads its own record's channel text: one never opened has none and
// finds no channel, rather than map 0's.
TEST_F(DataUnitTest, AMapNotOpenedFindsNoChannel) {
  tPlanes p;
  std::vector<unsigned char> s = RealStream(p, 90);
  std::vector<_tag_TRGB> colour(64 * 64);
  int consumed = -1;
  ASSERT_EQ(unit.StreamToChannel(ChannelCode("C032"), 1, int(s.size()), s.data(),
                                 reinterpret_cast<unsigned char*>(colour.data()), &consumed),
            0);
  // The call still returns 0 and not UNIT_CHANNEL_MISSING, so here only the consumed count tells
  // that nothing was decoded.
  EXPECT_EQ(consumed, 0);
}

TEST_F(DataUnitTest, FloatHeightsUseMapZerosScaleAndOffset) {
  tPlanes p;
  std::vector<unsigned char> s = RealStream(p, 75);
  double scale = 0.5, offset = -100;
  // The parameter is passed as an int pointer but points to a double; the parameter's id tells the
  // unit how to read it.
  unit.SetParam(UNITDATA_PARAM_HEIGHT_SCALE, reinterpret_cast<int*>(&scale));
  unit.SetParam(UNITDATA_PARAM_HEIGHT_OFFSET, reinterpret_cast<int*>(&offset));
  // With scale and offset set, the same H016 code fills 32x32 floats from every second sample of
  // every second row. Grid point (1, 0) comes from height 1060 at x = 2 and becomes 1060 * 0.5 -
  // 100 = 430.
  std::vector<float> grid(32 * 32, -1.0f);
  int consumed = 0;
  ASSERT_EQ(Decode("H016", s, grid.data(), &consumed), 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_NEAR(grid[size_t(y * 32 + x)], p.heights[size_t(2 * y * 64 + 2 * x)] * 0.5 - 100, 2.5) << x << "," << y;
  // SetParam changed map 0's own record, replacing the 3.0 from the header.
  EXPECT_EQ(client.records[0]->dHeightScale, 0.5);
}

TEST_F(DataUnitTest, StreamsThatLieReadAsMissing) {
  tPlanes p;
  const std::vector<unsigned char> real = RealStream(p, 75);
  const int hAt = int(RecordGetU32(real.data() + 4) & 0xFFFFFF);
  struct Case {
    const char* what;
    const char* code;
    std::vector<unsigned char> stream;
    int length;
    int result;
  };
  std::vector<unsigned char> noH = real;
  // Only the letter changes. The offset stays, so the end of the C channel is still right and just
  // H is gone.
  RecordPutU32(noH.data() + 4, uint32_t('X') << 24 | uint32_t(hAt));
  const std::vector<unsigned char> farC = Table(102500, 102600, 102700, 102800, 102800);
  const Case cases[] = {
      {"no H entry", "H016", noH, int(noH.size()), UNIT_CHANNEL_MISSING},
      {"stream cut inside T", "T008", real, int(real.size()) - 5, UNIT_CHANNEL_MISSING},
      {"stream cut inside the table", "C032", real, 10, UNIT_CHANNEL_MISSING},
      {"end marker past the bytes", "E000", real, int(real.size()) - 1, UNIT_CHANNEL_MISSING},
      {"colour offset above 102,400 decodes nothing", "C032", farC, int(farC.size()), 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> s = c.stream;
    // Four different values show a write to any single member of a pixel.
    std::vector<_tag_TRGB> out(64 * 64, _tag_TRGB{1, 2, 3, 4});
    int consumed = -1;
    EXPECT_EQ(unit.StreamToChannel(ChannelCode(c.code), 0, c.length, s.data(), reinterpret_cast<unsigned char*>(out.data()),
                                   &consumed),
              c.result)
        << c.what;
    EXPECT_EQ(consumed, 0) << c.what;
    for (const _tag_TRGB& px : out) ASSERT_TRUE(px.b == 1 && px.g == 2 && px.r == 3 && px.t == 4) << c.what;
  }
}

TEST_F(DataUnitTest, AUnitThatDoesNotFitItsChannelLeavesTheOutputUntouched) {
  tPlanes p;
  std::vector<unsigned char> s = RealStream(p, 75);
  // Move H's start back by 10 bytes: the colour channel loses the end of its
  // last unit (it now ends inside the piece), and H starts inside colour data.
  const uint32_t h = RecordGetU32(s.data() + 4) & 0xFFFFFF;
  RecordPutU32(s.data() + 4, uint32_t('H') << 24 | (h - 10));
  // The units before the last one are whole, yet none of their pixels may reach the output once
  // the last does not fit.
  std::vector<_tag_TRGB> out(64 * 64, _tag_TRGB{9, 9, 9, 9});
  int consumed = -1;
  EXPECT_EQ(Decode("C032", s, out.data(), &consumed), UNIT_CHANNEL_MISSING);
  EXPECT_EQ(consumed, 0);
  for (const _tag_TRGB& px : out) ASSERT_EQ(px.b, 9);
}

TEST_F(DataUnitTest, TheMapRecord) {
  tUnitMapRecord* r = client.records[0];
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->szChannels, "C0H0T0E0");
  EXPECT_EQ(r->nParam1, 16);
  EXPECT_EQ(r->dPixelSize, 2.0);
  EXPECT_EQ(r->dHeightScale, 3.0);
  EXPECT_EQ(r->dHeightOffset, -12.5);
  int param = 0;
  EXPECT_EQ(unit.GetParam(UNITDATA_PARAM_CHANNEL_START, &param), 0);
  EXPECT_EQ(param, 16);
  EXPECT_EQ(unit.GetParam(UNITDATA_PARAM_CHANNEL_START, nullptr), UNIT_FAIL);

  client.SetHeader("LatLongGlobe", 0.0001, GuidMmxJpegUnitEx);
  ASSERT_EQ(unit.Open(0), 0);
  // In degrees the pixel size is scaled: 0.0001 * 131072 = 13.1072. The 2.0 in metres was taken
  // over unchanged.
  EXPECT_NEAR(client.records[0]->dPixelSize, 13.1072, 1e-12);
  EXPECT_EQ(unit.GetParam(UNITDATA_PARAM_CHANNEL_START, &param), 0);
  // The start parameter depends on the unit: 16 for this class id, 8 for the Ex id and 0 for the
  // old unit.
  EXPECT_EQ(param, 8);
  EXPECT_EQ(unit.GetNoQualityWord(), 1);

  old.SetClient(&client, 0);
  ASSERT_EQ(old.Open(0), 0);
  EXPECT_EQ(old.GetParam(UNITDATA_PARAM_CHANNEL_START, &param), 0);
  EXPECT_EQ(param, 0);
  int version = 0;
  unit.GetVersion(&version);
  EXPECT_EQ(version, 102);
  old.GetVersion(&version);
  EXPECT_EQ(version, 100);

  unit.Close(0);
  EXPECT_EQ(client.records[0], nullptr);
  CComMmxJpegUnit lonely;
  EXPECT_EQ(lonely.Open(0), UNIT_FAIL);  // no client
}

TEST_F(DataUnitTest, WithoutQualityWordsTheLastQualityStays) {
  client.SetHeader("Meters", 1.0, GuidMmxJpegUnitEx);
  ASSERT_EQ(unit.Open(0), 0);
  tPlanes p;
  std::vector<unsigned char> s = RealStream(p, 75, false);
  std::vector<_tag_TRGB> colour(64 * 64);
  int consumed = 0;
  ASSERT_EQ(Decode("C032", s, colour.data(), &consumed), 0);
  // The consumed count is the full channel, so no four bytes were taken as a quality word and
  // skipped.
  EXPECT_EQ(consumed, GetChannelSize(s.data(), int(s.size()), 'C', CHANNELS_USUAL));
  double squared = 0;
  for (size_t i = 0; i < colour.size(); ++i) squared += std::pow(colour[i].r - p.rgb[i * 3], 2);
  EXPECT_LT(std::sqrt(squared / (64 * 64)), 4.0);  // decoded with quality 75, as encoded
}

TEST_F(DataUnitTest, TheOldUnitDecodesCombinedUnits) {
  old.SetClient(&client, 0);
  ASSERT_EQ(old.Open(0), 0);
  tPlanes p;
  mpt::CBlockEncoder enc(75);
  std::vector<uint8_t> s;
  for (int u = 0; u < 16; ++u) {
    const int at = (u >> 2) * 16 * 64 + (u & 3) * 16;
    // Colour, heights and types of a unit are written together into one run without a table, so
    // reading any one channel walks the whole stream and consumes all of it.
    enc.EncodeCombinedUnit(p.rgb.data() + at * 3, 64 * 3, p.heights.data() + at, 64, p.types.data() + at, 64, s);
  }
  std::vector<_tag_TRGB> colour(64 * 64);
  std::vector<uint16_t> heights(64 * 64);
  int consumed = 0;
  ASSERT_EQ(old.StreamToChannel(ChannelCode("C032"), 0, int(s.size()), s.data(),
                                reinterpret_cast<unsigned char*>(colour.data()), &consumed),
            0);
  EXPECT_EQ(consumed, int(s.size()));
  ASSERT_EQ(old.StreamToChannel(ChannelCode("H016"), 0, int(s.size()), s.data(),
                                reinterpret_cast<unsigned char*>(heights.data()), &consumed),
            0);
  // The tolerance is 8 and not 4 as before, because the heights are encoded at quality 75 here
  // instead of 100.
  for (size_t i = 0; i < heights.size(); ++i) ASSERT_LE(std::abs(int(heights[i]) - int(p.heights[i])), 8) << i;
  EXPECT_EQ(old.StreamToChannel(ChannelCode("E000"), 0, int(s.size()), s.data(), nullptr, &consumed), 0);
  EXPECT_EQ(consumed, int(s.size()));
  // Cut by one byte: the last unit does not fit, so nothing is decoded.
  std::vector<uint16_t> untouched(64 * 64, 7);
  EXPECT_EQ(old.StreamToChannel(ChannelCode("H016"), 0, int(s.size()) - 1, s.data(),
                                reinterpret_cast<unsigned char*>(untouched.data()), &consumed),
            UNIT_CHANNEL_MISSING);
  EXPECT_EQ(consumed, 0);
  for (uint16_t v : untouched) ASSERT_EQ(v, 7);
}

}  // namespace
