// Opening a raster source through the test plug-in, its extent, its copies
// and reading tiles on the calling thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/plugproxy/PlugProxy.h"
#include "tests/support/rasterplug/TestPlugTiles.h"
#include "wximpl/encoding/BinStr.h"

namespace {

// Opens raster sources through CMyPlug and the test plug-in, then checks the description, errors,
// extent, proxy and pixels that result. Options after the comma in the plug-in name set the
// version, size, geo values and forced failures. Init has to succeed before Ask can query copy 0.
// The plug-in's answers cover its other instances too, so several tests open a watcher first and
// use it to see what a later source caused.
const char* const kFolder = ORV_TEST_RASTERPLUG_DIR;

// A source holder released at the end of the test.
struct Plug {
  Plug() : p(new CMyPlug) {}
  // The holder is reference counted, so the reference that came with new is given back with
  // Release, not delete.
  ~Plug() { p->Release(); }
  CMyPlug* operator->() const { return p; }
  CMyPlug* p;
};

// The answer travels in a pointer-sized value, whether it is a count, a flag or an address. Copy 0
// must exist, and its version must be at least 18, or the shell refuses the command; sources
// opened with an older version are therefore observed through a watcher.
intptr_t Ask(CMyPlug* plug, int command) {
  void* out = nullptr;
  plug->GetCopy(0)->InstanceCommand(command, nullptr, &out);
  return reinterpret_cast<intptr_t>(out);
}

// Only the address matters: the tests compare it with the one the plug-in received.
int FakeResolver(const char*, proxy_settings*) { return -1; }

class MyPlugInit : public ::testing::Test {
 protected:
  // The proxy setting is global to the process, so it is cleared to keep a resolver from reaching
  // the next test's Init.
  void TearDown() override { SetPlugProxy(0, nullptr); }
};

// After Init the source is the plug-in's own description, no longer the path that was passed in.
TEST_F(MyPlugInit, KeepsThePlugInsDescriptionUpToTheBracket) {
  Plug plug;
  ASSERT_EQ(plug->Init("maps/a.tst", "testplug.so", 3, kFolder), 0);
  EXPECT_TRUE(plug->IsOpened());
  EXPECT_EQ(plug->GetSource(), "described:maps/a.tst");
  EXPECT_EQ(plug->GetWidth(), 1024);
  EXPECT_EQ(plug->GetHeight(), 1024);
  EXPECT_EQ(plug->GetLevels(), 3);
  EXPECT_EQ(Ask(plug.p, testplug::kThreaded), 1);
}

// A source that starts with an angle bracket or contains a bar is not replaced by the plug-in's
// description, unlike a plain path.
TEST_F(MyPlugInit, KeepsInlineAndLayeredSourcesAsGiven) {
  for (const char* source : {"<inline source>", "maps/a.tst|layer2"}) {
    Plug plug;
    ASSERT_EQ(plug->Init(source, "testplug.so", 3, kFolder), 0) << source;
    EXPECT_EQ(plug->GetSource(), source);
  }
}

TEST_F(MyPlugInit, ADescriptionWithoutZeroOrBracketStopsAtTheBufferEnd) {
  Plug plug;
  ASSERT_EQ(plug->Init("maps/a.tst", "testplug.so,desc=fill", 3, kFolder), 0);
  // The whole buffer becomes the text, with no byte set aside for a zero, so the length equals the
  // buffer size exactly.
  EXPECT_EQ(plug->GetSource(), std::string(CMyPlug::kSourceBufferSize, 'd'));
}

// The projection must be set before Init, which then loads UtmPlg.rct in place of the requested
// plug-in. The requested name and the data file travel inside the encoded source as PlugType and
// DataFile.
TEST_F(MyPlugInit, AProjectionOpensTheReprojectingPlugInWithAnEncodedDescription) {
  Plug plug;
  plug->SetProjectionInfo("Geo", "LL", "WGS84", "deg", "UTM", "Z32", "WGS84", "m", 7);
  ASSERT_TRUE(plug->HasProjection());
  ASSERT_EQ(plug->Init("maps/a.tst", "testplug.so", 3, kFolder), 0);
  EXPECT_STREQ(plug->GetCopy(0)->GetName(), "UtmPlg.rct");
  const std::string source = plug->GetSource();
  const std::string head = "<!!!Projection_temp><<", tail = ">>.prj";
  ASSERT_EQ(source.rfind(head, 0), 0u) << source;
  ASSERT_EQ(source.substr(source.size() - tail.size()), tail);
  // Cuts away the fixed head and tail, leaving just the encoded text for the decoder.
  const std::string encoded = source.substr(head.size(), source.size() - head.size() - tail.size());
  BinStr coder;
  // Decoding works only with the seed that Init encoded with, hence the shared constant.
  coder.MakeKey(kPlugProjectionSeed);
  char* bytes = nullptr;
  int length = 0;
  ASSERT_EQ(coder.Str2Bin(encoded.c_str(), &bytes, &length, 1), 1);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)),
            "[Projection]\nPlugType=testplug.so\nDataFile=maps/a.tst\nGrid=7\nSrcGroup=Geo\nSrcSys=LL\n"
            "SrcDatum=WGS84\nSrcUnit=deg\nDestGroup=UTM\nDestSys=Z32\nDestDatum=WGS84\nDestUnit=m\n");
  // Str2Bin allocates the bytes and the caller has to give them back.
  BinStr::Release(bytes);
  EXPECT_EQ(reinterpret_cast<const char*>(Ask(plug.p, testplug::kLastSource)), source);
}

// Two ways to have no projection: all four source fields equal their destination fields, or the
// source group is null, even though the destination differs.
TEST_F(MyPlugInit, EqualProjectionsAreNoProjection) {
  Plug plug;
  plug->SetProjectionInfo("Geo", "LL", "WGS84", "deg", "Geo", "LL", "WGS84", "deg", 7);
  EXPECT_FALSE(plug->HasProjection());
  plug->SetProjectionInfo(nullptr, "LL", "WGS84", "deg", "UTM", "LL", "WGS84", "deg", 7);
  EXPECT_FALSE(plug->HasProjection());
}

// A plug-in's code is shifted by -10000, so -2 becomes -10002 and cannot be mistaken for the
// holder's own -2. The text comes from the plug-in.
TEST_F(MyPlugInit, ALoadFailureBecomesTheLastErrorWithItsText) {
  Plug plug;
  EXPECT_EQ(plug->Init("maps/a.tst", "testplug.so,load=-2", 3, kFolder), -10002);
  EXPECT_EQ(plug->GetLastError(), -10002);
  EXPECT_FALSE(plug->IsOpened());
  EXPECT_STREQ(plug->GetLastErrorString(), "testplug: Load gave -2");
}

// This -2 is the holder's own code, without the shift. No copy is left, so Ask could not be used
// here.
TEST_F(MyPlugInit, AMissingPlugInFailsToInit) {
  Plug plug;
  EXPECT_EQ(plug->Init("maps/a.tst", "nosuch.so", 3, kFolder), -2);
  EXPECT_STREQ(plug->GetLastErrorString(), "Init Has Failed");
  EXPECT_EQ(plug->GetCopy(0), nullptr);
}

TEST_F(MyPlugInit, ErrorTexts) {
  Plug plug;
  EXPECT_STREQ(plug->GetLastErrorString(), "ok");
  // Four bytes are enough because the call is refused before any pixels are written.
  unsigned char tile[4];
  EXPECT_EQ(plug->GetColors(tile, 0, 0, 0, nullptr), -3);  // not opened: no level
  EXPECT_STREQ(plug->GetLastErrorString(), "Argument Error");
}

TEST_F(MyPlugInit, Version18GetsTheProxyResolverWhenTheHostHasAProxy) {
  SetPlugProxy(1, FakeResolver);
  Plug plug;
  ASSERT_EQ(plug->Init("a.tst", "testplug.so", 3, kFolder), 0);
  EXPECT_EQ(Ask(plug.p, testplug::kProxy), reinterpret_cast<intptr_t>(&FakeResolver));
}

// The watcher is opened before any proxy is set, so its own Init hands over no resolver. In the
// last step the resolver is given but the flag is 0, which shows that the flag decides.
TEST_F(MyPlugInit, NoResolverWithoutAProxyOrBeforeVersion18) {
  Plug watcher;
  ASSERT_EQ(watcher.p->Init("a.tst", "testplug.so", 3, kFolder), 0);
  Plug v17;
  SetPlugProxy(1, FakeResolver);
  ASSERT_EQ(v17->Init("a.tst", "testplug.so,v=17", 3, kFolder), 0);
  EXPECT_EQ(Ask(watcher.p, testplug::kProxy), 0);
  SetPlugProxy(0, FakeResolver);
  Plug noProxy;
  ASSERT_EQ(noProxy->Init("a.tst", "testplug.so", 3, kFolder), 0);
  EXPECT_EQ(Ask(watcher.p, testplug::kProxy), 0);
}

// The counter is shared: the watcher's Init brings it to 1, version 1 leaves it there, and version
// 2 raises it to 2.
TEST_F(MyPlugInit, AllowsThePlugInsGuiFromVersion2) {
  Plug watcher;
  ASSERT_EQ(watcher->Init("a.tst", "testplug.so", 3, kFolder), 0);
  EXPECT_EQ(Ask(watcher.p, testplug::kGuiCalls), 1);
  Plug v1;
  ASSERT_EQ(v1->Init("a.tst", "testplug.so,v=1", 3, kFolder), 0);
  EXPECT_EQ(Ask(watcher.p, testplug::kGuiCalls), 1);
  Plug v2;
  ASSERT_EQ(v2->Init("a.tst", "testplug.so,v=2", 3, kFolder), 0);
  EXPECT_EQ(Ask(watcher.p, testplug::kGuiCalls), 2);
}

struct ExtentCase {
  const char* label;
  const char* argument;
  unsigned placement;
  double x1, y1, x2, y2;
};

class PlugExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(PlugExtent, FollowsTheGeoBits) {
  const ExtentCase& c = GetParam();
  Plug plug;
  // Every case supplies the same corners and pixel sizes, so only the geo bits in the appended
  // argument can change the extent.
  const std::string name = std::string("testplug.so,w=512;h=256;x1=10;y1=50;x2=20;y2=40;pw=0.5;ph=0.25;") + c.argument;
  ASSERT_EQ(plug->Init("a.tst", name.c_str(), 3, kFolder), 0);
  EXPECT_EQ(plug->GetPlacement(), c.placement);
  double x1, y1, x2, y2;
  plug->GetExtent(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, c.x1);
  EXPECT_EQ(y1, c.y1);
  EXPECT_EQ(x2, c.x2);
  EXPECT_EQ(y2, c.y2);
  // The pixel size follows pw in every case, even where the geo bits leave it out of the extent.
  EXPECT_EQ(plug->GetPixelSize(), 0.5);
  EXPECT_EQ(plug->GetCoarsePixelSize(), 0.5 * 8);
}

// Bit 1 is the origin, 2 the opposite corner and 4 the pixel size. The origin needs one of the
// other two; when both are there, the corner wins. With geo=5 the far corner is computed as 10 +
// 512 * 0.5 = 266 and 50 - 256 * 0.25 = -14, y falling as rows go down. Bit 8 alone counts as no
// bits.
const ExtentCase kExtentCases[] = {
    {"NoBits", "geo=0", kExtentPixels, 0, 0, 512, 256},
    {"OnlyHigherBits", "geo=8", kExtentPixels, 0, 0, 512, 256},
    {"OriginAndCorner", "geo=3", kExtentGeographic, 10, 50, 20, 40},
    {"AllThree", "geo=7", kExtentGeographic, 10, 50, 20, 40},
    {"OriginAndPixel", "geo=5", kExtentGeographic, 10, 50, 10 + 512 * 0.5, 50 - 256 * 0.25},
    {"OriginAlone", "geo=1", 0, 0, 0, 0, 0},
    {"CornerAlone", "geo=2", 0, 0, 0, 0, 0},
    {"PixelAlone", "geo=4", 0, 0, 0, 0, 0},
    {"CornerAndPixel", "geo=6", 0, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlugExtent, ::testing::ValuesIn(kExtentCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MyPlugColors, ReadsTheTileThroughAnIdleSlot) {
  Plug plug;
  ASSERT_EQ(plug->Init("maps/a.tst", "testplug.so", 3, kFolder), 0);
  std::vector<unsigned char> tile(testplug::TileBytes(3)), expected(testplug::TileBytes(3));
  int extra = -1;
  ASSERT_EQ(plug->GetColors(tile.data(), 256, 512, 1, &extra), 0);
  // The expected pixels depend on the path given to Init, not on the description that GetSource
  // returns.
  testplug::FillTile(expected.data(), 3, 256, 512, 1, "maps/a.tst");
  EXPECT_EQ(tile, expected);
  EXPECT_EQ(extra, 0xF01);
}

// Three levels make 0 to 2 valid, so -1 and 3 fail as arguments with -3, as does a null tile. The
// last call passes these checks, and the plug-in's -7 comes back as -10007.
TEST(MyPlugColors, ArgumentAndPlugInErrors) {
  Plug plug;
  ASSERT_EQ(plug->Init("a.tst", "testplug.so,rect=-7", 3, kFolder), 0);
  std::vector<unsigned char> tile(testplug::TileBytes(3));
  EXPECT_EQ(plug->GetColors(nullptr, 0, 0, 0, nullptr), -3);
  EXPECT_EQ(plug->GetColors(tile.data(), 0, 0, -1, nullptr), -3);
  EXPECT_EQ(plug->GetColors(tile.data(), 0, 0, 3, nullptr), -3);
  EXPECT_EQ(plug->GetColors(tile.data(), 0, 0, 0, nullptr), -10007);
}

TEST(MyPlugColors, ACopyOpensTheSameSourceFromTheDescription) {
  Plug plug;
  ASSERT_EQ(plug->Init("maps/a.tst", "testplug.so", 3, kFolder), 0);
  ASSERT_EQ(plug->CopyPlug(2), 0);
  ASSERT_NE(plug->GetCopy(2), nullptr);
  EXPECT_EQ(plug->CopyPlug(2), 0);  // already made
  std::vector<unsigned char> tile(testplug::TileBytes(3)), expected(testplug::TileBytes(3));
  // LoadRect takes no level, so it has to be chosen on the copy first.
  plug->GetCopy(2)->SetLevel(0);
  ASSERT_EQ(plug->GetCopy(2)->LoadRect(tile.data(), 0, 256), 0);
  testplug::FillTile(expected.data(), 3, 0, 256, 0, "maps/a.tst");
  EXPECT_EQ(tile, expected);
  // Just copies 0 and 2 exist: slot 1 was not filled on the way, and the repeated CopyPlug made no
  // further instance.
  EXPECT_EQ(Ask(plug.p, testplug::kInstances), 2);
  // Free closes the source but not the holder, which stays usable until its Release at the end of
  // the test.
  plug->Free();
  EXPECT_EQ(plug->GetCopy(0), nullptr);
  EXPECT_FALSE(plug->IsOpened());
}

}  // namespace
