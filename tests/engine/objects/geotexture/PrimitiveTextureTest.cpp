// A primitive's texture: the record SetTexture gives it (and drops again),
// a record of another owner left alone, and the refresh after a reload that
// reopens only a source read from the reloaded resource.
#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/engine/objects/geotexture/GeoTextureFixture.h"

namespace geotest {
namespace {

// An image that names the resource it was loaded from.
class SourcedImage : public FakeImage {
 public:
  using FakeImage::FakeImage;
  const void* GetSource() const override { return source; }
  const void* source = nullptr;
};

int g_resource;  // stands for the loaded resource
std::list<SourcedImage> g_sourced;
bool g_loadedReady = true;  // whether the next image is loaded at once

IGeoTextureImage* LoadSourced(const char* name) {
  g_sourced.emplace_back(name, "/data/maps");
  g_sourced.back().source = &g_resource;
  g_sourced.back().ready = g_loadedReady;
  return &g_sourced.back();
}

// A flat square of side 10 at the origin.
std::unique_ptr<CPrimitive> Square() {
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  return std::make_unique<CPrimitive>(4, v, 1);
}

TEST_F(GeoTest, SetTextureStretchesTheImageAndAnEmptyNameDropsIt) {
  auto p = Square();
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("roof.png");
  ASSERT_EQ(p->SetTexture(&m), 0);
  ASSERT_NE(p->m_pGeoTexture, nullptr);
  auto* r = static_cast<CMyDualTexture*>(p->m_pGeoTexture);
  // Scales of 0: the image's corners on the outline's vertices.
  // The closing vertex repeats the first corner.
  const std::vector<float> corners = {1, 0, 0, 0, 0, 1, 1, 1, 1, 0};
  EXPECT_EQ(r->m_pUV, corners);
  FakeImage& image = images_.back();

  // Setting again keeps the record and takes the new image.
  m.uScale = m.vScale = 2;
  ASSERT_EQ(p->SetTexture(&m), 0);
  EXPECT_EQ(p->m_pGeoTexture, r);
  EXPECT_EQ(image.released, 1);
  EXPECT_FLOAT_EQ(*std::max_element(r->m_pUV.begin(), r->m_pUV.end()), 2.0f);

  m.texture = const_cast<char*>("");
  EXPECT_EQ(p->SetTexture(&m), -1);
  EXPECT_EQ(p->m_pGeoTexture, nullptr);
  EXPECT_EQ(images_.back().released, 1);
  EXPECT_EQ(p->SetTexture(nullptr), 0);
}

// The painter's parameters follow the extra data: a mapping made for
// another pixel size is made again before they are handed out.
TEST_F(GeoTest, DrawParametersRemapATextureMadeForAnotherPixelSize) {
  auto p = Square();
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("roof.png");
  ASSERT_EQ(p->SetTexture(&m), 0);
  auto* r = static_cast<CMyDualTexture*>(p->m_pGeoTexture);
  const double current = r->m_dPixelSize;
  const std::vector<float> corners = r->m_pUV;
  for (int which : {1, 0}) {
    SCOPED_TRACE(which == 1 ? "GetDrawParam" : "SetDrawParam");
    r->m_dPixelSize = current * 2;
    std::fill(r->m_pUV.begin(), r->m_pUV.end(), 7.0f);
    if (which == 1) ASSERT_NE(p->GetDrawParam(1), nullptr);
    else ASSERT_NE(p->SetDrawParam(nullptr, 0), nullptr);
    EXPECT_EQ(r->m_dPixelSize, current);
    EXPECT_EQ(r->m_pUV, corners);
  }
  // The same pixel size leaves the mapping alone.
  std::fill(r->m_pUV.begin(), r->m_pUV.end(), 7.0f);
  p->GetDrawParam(1);
  EXPECT_EQ(r->m_pUV[0], 7.0f);
}

// New vertices take the texture with them: the mapping and the coordinates
// per vertex are made again for the new outline. The record counts in the
// primitive's size.
TEST_F(GeoTest, NewVerticesGetTheirTextureCoordinatesAndTheRecordCountsInTheSize) {
  auto p = Square();
  const int bare = p->GetSizeOf();
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("roof.png");
  ASSERT_EQ(p->SetTexture(&m), 0);
  auto* r = static_cast<CMyDualTexture*>(p->m_pGeoTexture);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(p->GetSizeOf() - bare, int(sizeof(CMyDualTexture)));

  // A triangle with its closing vertex: four vertices, the corners stretched
  // over them in order.
  const double triangle[] = {0, 0, 0, 20, 0, 0, 20, 0, 20};
  ASSERT_EQ(p->SetVertices(3, triangle, 1), 0);
  ASSERT_EQ(p->m_nVertices, 4);
  ASSERT_EQ(p->m_pGeoTexture, r);
  const std::vector<float> corners = {1, 0, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(r->m_pUV, corners);
}

// Moving, scaling or turning a textured primitive maps its texture again
// where the outline now lies, so that the texture goes with the shape: the
// record holds what a fresh mapping gives, and that differs from before.
TEST_F(GeoTest, GeometryChangesMapTheTextureAgain) {
  const struct {
    const char* what;
    void (*change)(CPrimitive*);
  } rows[] = {
      {"SetPosition", [](CPrimitive* p) { p->SetPosition(40, 0, 25); }},
      {"MovePosition", [](CPrimitive* p) { p->MovePosition(12, 0, -7); }},
      {"Scale", [](CPrimitive* p) { p->Scale(3, 1, 2); }},
      {"RotateAngle", [](CPrimitive* p) { p->RotateAngle(0, 0.5, 0); }},
      {"SetOrientation", [](CPrimitive* p) { p->SetOrientation(0, -0.7, 0); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto p = Square();
    LomixFaceMaterial m;
    m.texture = const_cast<char*>("roof.png");
    ASSERT_EQ(p->SetTexture(&m), 0);
    auto* r = static_cast<CMyDualTexture*>(p->m_pGeoTexture);
    ASSERT_NE(r, nullptr);
    auto mapping = [r] {
      return std::vector<double>{r->m_dOriginX, r->m_dOriginY, r->m_dScaleX, r->m_dScaleY, r->m_dCos, r->m_dSin};
    };
    const std::vector<double> before = mapping();
    row.change(p.get());
    const std::vector<double> after = mapping();
    p->CalcAllWeNeedForDualTexture();
    EXPECT_EQ(after, mapping());
    EXPECT_NE(after, before);
  }
}

// Hiding a primitive whose texture is a raster source drops the tile
// requests that wait for a free update thread; showing it keeps them.
TEST_F(GeoTest, HidingARasterPrimitiveDropsTheDelayedTileRequests) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "hide.tst", "w=4096;h=4096;levels=1"), 0);
  CMyDualTexture* r = *slot;
  ASSERT_NE(r->m_pPlug, nullptr);
  CMyPlug* plug = r->m_pPlug;
  auto command = [plug](int c) {
    void* out = nullptr;
    plug->GetCopy(0)->InstanceCommand(c, nullptr, &out);
    return reinterpret_cast<intptr_t>(out);
  };
  command(testplug::kCloseLatch);
  const int id = r->m_nPlugId;
  for (int i = 0; i < CPool::kThreads; ++i)
    ASSERT_EQ(gPLUGS_pool.Add2Get(PlugTileKey(id, 0, i * 256, 0), i * 256, 0, 0, id, plug), -4);
  ASSERT_TRUE(orvtest::PollUntil([&] { return command(testplug::kWaiting) == CPool::kThreads; }));
  const int waiting = PlugTileKey(id, 0, 0, 512);
  ASSERT_EQ(gPLUGS_pool.Add2Get(waiting, 0, 512, 0, id, plug), -3);

  auto p = Square();
  p->m_pGeoTexture = r;
  p->Show(1);
  EXPECT_EQ(gPLUGS_pool.AddDelayed(waiting), -2);  // still waiting for a thread
  p->Show(0);
  EXPECT_EQ(gPLUGS_pool.AddDelayed(waiting), 0);  // dropped
  p->m_pGeoTexture = nullptr;  // the slot keeps the reference
  command(testplug::kOpenLatch);
  EXPECT_TRUE(orvtest::PollUntil([] { return gPLUGS_pool.CheckReady() == 0; }));
}

// The projection texts reach the raster source's plug-in holder; without a
// source the call does nothing.
TEST_F(GeoTest, ProjectionInfoIsHandedToTheRasterSource) {
  auto p = Square();
  p->SetProjectionInfo("UTM", "33N", "WGS84", "m", "LL", "", "WGS84", "deg", 16);
  EXPECT_EQ(p->m_pGeoTexture, nullptr);

  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "proj.tst", "w=256;h=256;levels=1"), 0);
  ASSERT_NE((*slot)->m_pPlug, nullptr);
  ASSERT_FALSE((*slot)->m_pPlug->HasProjection());
  p->m_pGeoTexture = *slot;
  p->SetProjectionInfo("UTM", "33N", "WGS84", "m", "UTM", "33N", "WGS84", "m", 16);
  EXPECT_FALSE((*slot)->m_pPlug->HasProjection());  // the same projection on both sides
  p->SetProjectionInfo("UTM", "33N", "WGS84", "m", "LL", "", "WGS84", "deg", 16);
  EXPECT_TRUE((*slot)->m_pPlug->HasProjection());
  p->m_pGeoTexture = nullptr;  // the slot keeps the reference
}

// The primitive's RefreshTexture2 reopens its raster source (a source of 256
// pixels or fewer then has top level 1); one that cannot be reopened drops
// the record, and a primitive without a source answers -1.
TEST_F(GeoTest, RefreshTexture2ReopensThePrimitivesSourceOrDropsIt) {
  auto p = Square();
  CWorldObject* object = p.get();
  EXPECT_EQ(p->RefreshTexture2(), -1);
  std::string path = "/data/maps/a.tst";
  EXPECT_EQ(p->FixFileNameForPMPlugs(&path, "a.tst"), nullptr);
  EXPECT_EQ(path, "/data/maps/a.tst");

  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "small.tst", "w=256;h=200;levels=3"), 0);
  CMyDualTexture* r = *slot;
  p->m_pGeoTexture = r;
  *slot = nullptr;  // the primitive takes the reference
  ASSERT_EQ(r->m_nTopLevel, 0);
  EXPECT_EQ(static_cast<CPrimitive*>(object)->RefreshTexture2(), 0);
  ASSERT_EQ(p->m_pGeoTexture, r);
  EXPECT_EQ(r->m_nTopLevel, 1);
  EXPECT_TRUE(r->m_pPlug->IsOpened());

  r->m_szPlugName = "missing.so";
  EXPECT_EQ(p->RefreshTexture2(), -1);
  EXPECT_EQ(p->m_pGeoTexture, nullptr);
}

TEST_F(GeoTest, SetTextureLeavesARecordOfAnotherOwner) {
  auto p = Square();
  tGeoTexture owned;  // no release hook: not the primitive's to replace
  p->m_pGeoTexture = &owned;
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("roof.png");
  EXPECT_EQ(p->SetTexture(&m), -1);
  EXPECT_EQ(p->m_pGeoTexture, &owned);
  EXPECT_EQ(p->Refresh(nullptr), 0);
  EXPECT_EQ(p->m_pGeoTexture, &owned);
  p->m_pGeoTexture = nullptr;
}

TEST_F(GeoTest, RefreshOpensALateSourceOnlyForItsOwnResource) {
  SetGeoTextureImageLoader(&LoadSourced);
  struct tCase {
    const char* what;
    CLomixLoadable* reloaded;
    bool opened;
  };
  const tCase cases[] = {
      {"its resource", reinterpret_cast<CLomixLoadable*>(&g_resource), true},
      {"another resource", reinterpret_cast<CLomixLoadable*>(&g_sourced), false},
      {"no resource", nullptr, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_sourced.clear();
    // The image is not loaded yet: the source stays closed, no mapping.
    CMyDualTexture* record = nullptr;
    LomixFaceMaterial m;
    m.texture = const_cast<char*>("late.tst");
    std::string plug = "testplug.so,w=512;h=512;levels=2";
    g_loadedReady = false;
    ASSERT_EQ(SetTexture2(&record, &m, nullptr, 1, 3, nullptr, 0, &plug, frame_), 0);
    g_loadedReady = true;
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_pPlug, nullptr);
    EXPECT_FALSE(record->m_pPlug->IsOpened());
    EXPECT_TRUE(record->m_pUV.empty());

    auto p = Square();
    p->m_pGeoTexture = record;  // the primitive takes the reference
    g_sourced.back().ready = true;
    g_Refresh = 0;
    EXPECT_EQ(p->Refresh(c.reloaded), 0);
    EXPECT_EQ(g_Refresh, 1);
    ASSERT_EQ(p->m_pGeoTexture, record);
    EXPECT_EQ(record->m_pPlug->IsOpened(), c.opened);
    EXPECT_EQ(record->m_pUV.size(), 10u);  // the mapping is computed once the image is there
  }
}

}  // namespace
}  // namespace geotest
