// The texture record: removal, source ids, top levels, the key colour and
// the renaming of paths a raster plug-in cannot read.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/lomix/LomixGlobals.h"

#include "tests/engine/objects/geotexture/GeoTextureFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace geotest {
namespace {

TEST_F(GeoTest, EmptyFileNameRemovesTheRecord) {
  CMyDualTexture** slot = NewSlot();
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("roof.png");
  ASSERT_EQ(SetTexture(slot, &m, frame_), 0);
  ASSERT_NE(*slot, nullptr);
  FakeImage* image = &images_.back();
  m.texture = const_cast<char*>("");
  EXPECT_EQ(SetTexture(slot, &m, frame_), -1);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_EQ(image->released, 1);
}

TEST_F(GeoTest, SourcesShareIdsByFileNameWithoutCase) {
  CMyDualTexture **a = NewSlot(), **b = NewSlot(), **c = NewSlot(), **d = NewSlot();
  ASSERT_EQ(OpenSource(a, "maps/a.tst", "w=1024;h=1024"), 0);
  ASSERT_EQ(OpenSource(b, "maps/a.tst", "w=1024;h=1024"), 0);
  ASSERT_EQ(OpenSource(c, "MAPS/A.TST", "w=1024;h=1024"), 0);
  ASSERT_EQ(OpenSource(d, "maps/b.tst", "w=1024;h=1024"), 0);
  EXPECT_EQ((*a)->m_nPlugId, 1);  // the first id given out
  EXPECT_EQ((*b)->m_nPlugId, 1);
  EXPECT_EQ((*c)->m_nPlugId, 1);
  EXPECT_EQ((*d)->m_nPlugId, 2);
  // A refreshed source keeps its id, so its tiles stay reachable.
  ASSERT_EQ(RefreshTexture2(a), 0);
  EXPECT_EQ((*a)->m_nPlugId, 1);
  EXPECT_EQ(gPLUGS_SourceNames.size(), 3u);
}

TEST_F(GeoTest, TopLevelOfASmallSourceIsZeroWhenSetAndOneWhenRefreshed) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "small.tst", "w=256;h=200;levels=3"), 0);
  EXPECT_EQ((*slot)->m_nTopLevel, 0);
  ASSERT_EQ(RefreshTexture2(slot), 0);
  EXPECT_EQ((*slot)->m_nTopLevel, 1);
}

TEST_F(GeoTest, SourceThePlugInRefusesRemovesTheRecordWithItsMessage) {
  CMyDualTexture** slot = NewSlot();
  SetLomixD3DError(0, "");
  EXPECT_EQ(OpenSource(slot, "bad.tst", "load=-3"), -1);
  EXPECT_EQ(*slot, nullptr);
  EXPECT_NE(GetLomixD3DError().find("testplug: Load gave -3"), std::string::npos) << GetLomixD3DError();
  EXPECT_EQ(images_.back().released, 1);
}

TEST_F(GeoTest, KeyColourIsKeptWithRedAndBlueExchanged) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "a.tst", ""), 0);
  SetTextureImageKeyColor(*slot, 1, 0x11223344u);  // 0xAABBGGRR
  EXPECT_EQ((*slot)->m_dwKeyColor, 0x11443322u);   // 0xAARRGGBB
  EXPECT_EQ((*slot)->m_bKeyOrNull, 1);
}

TEST_F(GeoTest, SourceWhoseImageLoadsLaterIsOpenedByTheRefresh) {
  CMyDualTexture** slot = NewSlot();
  SetGeoTextureImageLoader([](const char* name) -> IGeoTextureImage* {
    images_.emplace_back(name, "/data/maps");
    images_.back().ready = false;
    return &images_.back();
  });
  ASSERT_EQ(OpenSource(slot, "late.tst", "w=1024;h=1024"), 0);
  ASSERT_NE(*slot, nullptr);
  EXPECT_FALSE((*slot)->m_pPlug->IsOpened());
  EXPECT_EQ((*slot)->GetFiller(), nullptr);  // drawn without its source until then
  images_.back().ready = true;
  g_Refresh = 0;
  EXPECT_EQ(RefreshTexture(slot, &images_.back(), frame_), 0);
  EXPECT_EQ(g_Refresh, 1);
  EXPECT_TRUE((*slot)->m_pPlug->IsOpened());
  EXPECT_EQ((*slot)->m_nPlugId, 1);
  EXPECT_EQ((*slot)->m_nLevels, 3);
}

// A record destroyed while its source waits among the delayed requests lets
// the source and its plug-in instance go at once; the reads in flight of
// another source go on.
TEST_F(GeoTest, ADestroyedRecordsDelayedRequestsDoNotKeepItsSource) {
  CMyPlug* busy = new CMyPlug;
  ASSERT_EQ(busy->Init("busy.tst", "testplug.so", 3, ORV_TEST_RASTERPLUG_DIR), 0);
  auto command = [busy](int c) {
    void* out = nullptr;
    busy->GetCopy(0)->InstanceCommand(c, nullptr, &out);
    return reinterpret_cast<intptr_t>(out);
  };
  command(testplug::kCloseLatch);
  for (int i = 0; i < CPool::kThreads; ++i) ASSERT_EQ(gPLUGS_pool.Add2Get(100 + i, i * 256, 0, 0, 9, busy), -4);
  ASSERT_TRUE(orvtest::PollUntil([&] { return command(testplug::kWaiting) == CPool::kThreads; }));

  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "gone.tst", ""), 0);
  const int plugId = (*slot)->m_nPlugId;
  const intptr_t instances = command(testplug::kInstances);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(gPLUGS_pool.Add2Get(200 + k, k * 256, 256, 0, plugId, (*slot)->m_pPlug), -3);
  (*slot)->Release();
  *slot = nullptr;
  EXPECT_EQ(command(testplug::kInstances), instances - 1);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(gPLUGS_pool.AddDelayed(200 + k), 0) << k;  // no such request

  command(testplug::kOpenLatch);
  EXPECT_TRUE(orvtest::PollUntil([] { return gPLUGS_pool.CheckReady() == 0; }));
  EXPECT_EQ(busy->GetRefCount(), 1);
  busy->Release();
}

// The raster source is the image's folder and file name joined by one '/'
// (none after an empty folder, no second one after a folder ending in '/').
TEST_F(GeoTest, TheSourcePathJoinsFolderAndFileWithOneSlash) {
  static std::string folder;
  SetGeoTextureImageLoader([](const char* name) -> IGeoTextureImage* {
    images_.emplace_back(name, folder);
    return &images_.back();
  });
  const struct {
    const char* folder;
    const char* file;
    const char* source;
  } rows[] = {
      {"/data/maps", "a.tst", "/data/maps/a.tst"},
      {"/data/maps/", "a.tst", "/data/maps/a.tst"},
      {"/data/maps", "region/b.tst", "/data/maps/region/b.tst"},
      {"", "c.tst", "c.tst"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "folder \"" << r.folder << "\", file \"" << r.file << '"');
    folder = r.folder;
    CMyDualTexture** slot = NewSlot();
    ASSERT_EQ(OpenSource(slot, r.file, "w=256;h=256"), 0);
    ASSERT_NE(*slot, nullptr);
    ASSERT_NE((*slot)->m_pPlug, nullptr);
    EXPECT_EQ(LastSource((*slot)->m_pPlug), r.source);
  }
}

struct GeoInfoCase {
  const char* name;
  const char* argument;
  int geo;
  double x1, y1, x2, y2;
};

class TextureGeoInfo : public GeoTest, public ::testing::WithParamInterface<GeoInfoCase> {};

TEST_P(TextureGeoInfo, ReportsTheSourcesExtent) {
  const GeoInfoCase& c = GetParam();
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "extent.tst", c.argument), 0);
  int geo = -1;
  double x1, y1, x2, y2;
  const char* name = nullptr;
  GetTextureGeoInfo(*slot, &geo, &x1, &y1, &x2, &y2, &name);
  EXPECT_EQ(geo, c.geo);
  EXPECT_DOUBLE_EQ(x1, c.x1);
  EXPECT_DOUBLE_EQ(y1, c.y1);
  EXPECT_DOUBLE_EQ(x2, c.x2);
  EXPECT_DOUBLE_EQ(y2, c.y2);
  ASSERT_NE(name, nullptr);
  int levels = 0;
  EXPECT_EQ(GetGeoTexturePlug(*slot, &levels), (*slot)->m_pPlug->GetCopy(0));
  EXPECT_EQ(levels, 3);
}

const GeoInfoCase kGeoInfoCases[] = {
    {"WithoutGeographyThePixelExtent", "w=300;h=200", 0, 0, 0, 300, 200},
    {"BothCornersKnown", "w=300;h=200;geo=3;x1=10;y1=50;x2=40;y2=20", 1, 10, 50, 40, 20},
    {"OriginAndPixelSize", "w=300;h=200;geo=5;x1=10;y1=50;pw=0.5;ph=0.25", 1, 10, 50, 160, 0},
};
INSTANTIATE_TEST_SUITE_P(Extents, TextureGeoInfo, ::testing::ValuesIn(kGeoInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An ordinary texture turned by the shape's texture rotation lies as it
// would, unturned, on the outline turned the other way: a texture turned by
// 30 degrees over an outline whose first edge runs along x matches the
// unturned texture over the outline whose first edge runs at -30 degrees.
// On a lat-long world the first edge's longitude difference shrinks by the
// cosine of the latitude, except for a pivot-placed outline in the
// float-height engine: at latitude 60 an edge of one degree east and one
// north turns the texture by atan2(1, 0.5) or by atan2(1, 1).
TEST(TextureRotation, ALatLongEdgeShrinksItsLongitudeByTheLatitude) {
  struct {
    const char* what;
    int pivotMode;
    bool floatHeights;
    double dx;
  } cases[] = {
      {"surface engine, pivot 0", 0, false, 0.5},
      {"surface engine, pivot 1", 1, false, 0.5},
      {"float heights, pivot 0", 0, true, 0.5},
      {"float heights, pivot 1", 1, true, 1.0},
  };
  for (const auto& c : cases) {
    tDualTextureFrame f;
    f.latLong = true;
    f.posY = 60;
    f.pivotMode = c.pivotMode;
    f.floatHeights = c.floatHeights;
    f.vertices = {0, 0, 1, 1, 0, 1};
    auto* r = new CMyDualTexture();
    r->m_Material.uScale = r->m_Material.vScale = 1;
    CalcAllWeNeedForDualTexture(r, f);
    const float angle = static_cast<float>(3.14159265358979323846 - std::atan2(1.0, c.dx));
    EXPECT_NEAR(r->m_dCos, std::cos(angle), 1e-12) << c.what;
    r->Release();
  }
}

TEST(TextureRotation, TurnsTheTextureAsTheOutlineTurnedTheOtherWay) {
  const double kRadians = 3.14159265358979323846 / 180;
  auto mapping = [](double edgeDegrees, double rotation, double* cosine, double* sine) {
    const double a = edgeDegrees * 3.14159265358979323846 / 180;
    tDualTextureFrame f;
    f.vertices = {0, 0, 10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(a) - 10 * std::sin(a),
                  10 * std::sin(a) + 10 * std::cos(a), -10 * std::sin(a), 10 * std::cos(a)};
    auto* r = new CMyDualTexture();
    r->m_Material.uScale = r->m_Material.vScale = 1;
    r->m_Material.roofAngle = rotation;
    CalcAllWeNeedForDualTexture(r, f);
    *cosine = r->m_dCos;
    *sine = r->m_dSin;
    r->Release();
  };
  for (const double turn : {30.0, -45.0, 100.0}) {
    SCOPED_TRACE(turn);
    double c1 = 0, s1 = 0, c2 = 0, s2 = 0;
    mapping(0, turn, &c1, &s1);
    mapping(-turn, 0, &c2, &s2);
    EXPECT_NEAR(c1, c2, 1e-6);
    EXPECT_NEAR(s1, s2, 1e-6);
    // And not as the outline turned the same way.
    mapping(turn, 0, &c2, &s2);
    EXPECT_GT(std::fabs(s1 - s2), std::fabs(std::sin(turn * kRadians)));
  }
}

TEST(FixFileNameForPMPlugs, LeavesAPathWithoutBracket) {
  std::string path = "/data/maps/a.tst";
  EXPECT_EQ(FixFileNameForPMPlugs(&path, "a.tst"), nullptr);
  EXPECT_EQ(path, "/data/maps/a.tst");
}

TEST(FixFileNameForPMPlugs, CopiesAPathWithBracketToTheTemporaryFolder) {
  // The copy lands in the temporary folder under a fixed name: this test's own.
  orvtest::PrivateTempFolder temp;
  orvtest::TempDir dir;
  const std::filesystem::path folder = std::filesystem::path(dir.path()) / "geotexture-fix]dir";
  std::filesystem::create_directories(folder);
  const std::string source = (folder / "tile]1.tst").string();
  std::ofstream(source) << "raster";
  std::string path = source;
  const char* fixed = FixFileNameForPMPlugs(&path, "tile]1.tst");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(std::filesystem::path(path).filename().string(), "tile_1.tst");
  EXPECT_EQ(path.find(']'), std::string::npos);
  EXPECT_EQ(path.find('\\'), std::string::npos);
  EXPECT_EQ(path.substr(path.size() - 11), "/tile_1.tst");
  std::ifstream copy(path);
  std::string text;
  copy >> text;
  EXPECT_EQ(text, "raster");
}

}  // namespace
}  // namespace geotest
