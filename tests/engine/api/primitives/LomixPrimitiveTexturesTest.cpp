// The primitive family's geo-texture calls through the interface, with the
// test raster plug-in: the plug-in chosen for a source and its number and
// name handed back, a failing source's code and text, the extent queries,
// the key colour and null value sharing their switch, and the filter texts.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveTextures.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/engine/objects/geotexture/GeoTextureFixture.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace lomix_primitive_textures_test {
namespace {

// Each test calls the primitive interface on prim_ and then checks both the returned values and
// the texture record hanging from the primitive. The base fixture has to be set up before the
// graphics manager, the plug-in list and the primitive are added on top of it.
class LomixPrimitiveGeoTexture : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    g_pGraphicsManager = &gm_;
    // Colour sources ending in ".tst" are read by the test plug-in, entry 1
    // of the list (entry 0 is never chosen).
    PMPlugFiltersManager* colours = GetPlugFiltersManager(3);
    colours->AddEntry("none.so", "None", "*.none");
    colours->AddEntry("testplug.so", "Test (*.tst)", "*.tst");
    // Five x, y, z points in the plane y = 0: a 100 by 100 square whose last point repeats the
    // first to close the ring.
    const double v[] = {0, 0, 0, 100, 0, 0, 100, 0, -100, 0, 0, -100, 0, 0, 0};
    prim_ = std::make_unique<CPrimitive>(5, v, 1);
    prim_->m_nFillMode = kFillSolid;
  }
  void TearDown() override {
    // The primitive goes first, while the graphics manager and the base fixture's state it was
    // built under are still in place.
    prim_.reset();
    GeoTest::TearDown();
    ResetGraphicsManagerGlobals();
    ResetLomixGlobals();
  }

  // LomixPrimitiveSetGeoTexture of a colour source through the named
  // plug-in (with its argument text after the comma).
  int SetGeoTexture(const char* file, const std::string& plug, int* number = nullptr) {
    LomixFaceMaterial m;
    m.texture = const_cast<char*>(file);
    plugText_ = plug;
    // The call takes a writable char**, so it gets the member's own buffer. That buffer outlives
    // the call, which lets a test check afterwards that the text was not written to.
    char* name = plugText_.data();
    int n = 0;
    return LomixPrimitiveSetGeoTexture(prim_.get(), &m, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 0, number ? number : &n, &name);
  }
  // Null as long as the primitive has no geo-texture, so tests that expect a record assert on it
  // before reading its fields. The cast is unchecked.
  CMyDualTexture* Record() const { return static_cast<CMyDualTexture*>(prim_->m_pGeoTexture); }

  // The global pointer set in SetUp refers to this member without owning it. Declared before
  // prim_, it is also destroyed after it.
  orvtest::CNullGraphicsManager gm_;
  std::unique_ptr<CPrimitive> prim_;
  std::string plugText_;
};

TEST_F(LomixPrimitiveGeoTexture, ChosenPlugInGivesItsNumberAndName) {
  LomixFaceMaterial m;
  m.texture = const_cast<char*>("maps/area.tst");
  // A null name asks the call to choose by file pattern: area.tst matches "*.tst", so entry 1 is
  // reported.
  char* name = nullptr;
  int number = 0;
  ASSERT_EQ(LomixPrimitiveSetGeoTexture(prim_.get(), &m, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, 0, &number, &name),
            0);
  EXPECT_EQ(number, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "testplug.so");
  ASSERT_NE(Record(), nullptr);
  ASSERT_NE(Record()->m_pPlug, nullptr);
  // The relative path maps/area.tst is resolved under /data/maps, hence the doubled folder.
  EXPECT_EQ(LastSource(Record()->m_pPlug), "/data/maps/maps/area.tst");
}

TEST_F(LomixPrimitiveGeoTexture, NamedPlugInIsUsedAndTheNameLeftAlone) {
  // An arbitrary start value that no entry here has, so an unwanted write would show.
  int number = 7;
  ASSERT_EQ(SetGeoTexture("area.tst", "testplug.so,w=300;h=200", &number), 0);
  EXPECT_EQ(plugText_, "testplug.so,w=300;h=200");
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->m_szPlugName, "testplug.so,w=300;h=200");
  EXPECT_EQ(number, 7);  // no choice made
}

TEST_F(LomixPrimitiveGeoTexture, FailingSourceAnswersWithThePlugInsReason) {
  // Empties the shared error text first, so that whatever is found below comes from this call.
  SetLomixD3DError(0, "");
  // The plug-in's own -4 is not returned; it appears only in the error text, while the caller gets
  // the general geo-texture code.
  EXPECT_EQ(SetGeoTexture("bad.tst", "testplug.so,load=-4"), LOMIX_ERR_GEO_TEXTURE);
  EXPECT_EQ(prim_->m_pGeoTexture, nullptr);
  const std::string text = LomixGetErrorString(LOMIX_ERR_GEO_TEXTURE);
  EXPECT_NE(text.find("testplug: Load gave -4"), std::string::npos) << text;
  EXPECT_EQ(text, GetLomixD3DError());
}

TEST_F(LomixPrimitiveGeoTexture, ExtentOfTheSourceOrZerosWithout) {
  int geo = -1;
  double l = -1, t = -1, r = -1, b = -1;
  // Any non-null address will do: it is never read through, and only shows that the call
  // overwrites it with null.
  char* name = reinterpret_cast<char*>(&geo);
  ASSERT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), &geo, &l, &t, &r, &b, &name), 0);
  EXPECT_EQ(geo, 0);
  EXPECT_EQ((std::array<double, 4>{l, t, r, b}), (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_EQ(name, nullptr);

  // The corners come back as left = x1, top = y1, right = x2, bottom = y2. The geo output is a
  // plain 0 or 1 flag, so geo=3 reads back as 1.
  ASSERT_EQ(SetGeoTexture("extent.tst", "testplug.so,w=300;h=200;geo=3;x1=10;y1=50;x2=40;y2=20"), 0);
  ASSERT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), &geo, &l, &t, &r, &b, &name), 0);
  EXPECT_EQ(geo, 1);
  EXPECT_EQ((std::array<double, 4>{l, t, r, b}), (std::array<double, 4>{10, 50, 40, 20}));
  ASSERT_NE(name, nullptr);
  // The name output may be left out.
  EXPECT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), &geo, &l, &t, &r, &b, nullptr), 0);

  // Replaces the previous source on the same primitive. Without a geo-reference the extent is in
  // pixels and top to bottom counts upwards, 0 to 200, whereas the geo-referenced one above fell
  // from 50 to 20.
  ASSERT_EQ(SetGeoTexture("pixels.tst", "testplug.so,w=300;h=200"), 0);
  ASSERT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), &geo, &l, &t, &r, &b, &name), 0);
  EXPECT_EQ(geo, 0);
  EXPECT_EQ((std::array<double, 4>{l, t, r, b}), (std::array<double, 4>{0, 0, 300, 200}));
}

TEST_F(LomixPrimitiveGeoTexture, ExtentQueryRefusesMissingOutputs) {
  // Left uninitialised because every call below is refused and none of the values is read.
  int geo;
  double l, t, r, b;
  EXPECT_EQ(LomixPrimitiveGetTextureGeoInfo(nullptr, &geo, &l, &t, &r, &b, nullptr), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), nullptr, &l, &t, &r, &b, nullptr), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveGetTextureGeoInfo(prim_.get(), &geo, &l, &t, &r, nullptr, nullptr), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(LomixPrimitiveSetGeoTexture(nullptr, nullptr, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, 0, nullptr, nullptr),
            LOMIX_INSTANCE_IS_NULL);
}

TEST_F(LomixPrimitiveGeoTexture, PlugQueryGivesTheFirstCopyAndLevels) {
  // A non-null start value, so the null below proves that the output is written even when there is
  // no geo-texture.
  void* shell = reinterpret_cast<void*>(1);
  int levels = -1;
  ASSERT_EQ(LomixPrimitiveGetGeoTexturePlug(prim_.get(), &shell, &levels), 0);
  EXPECT_EQ(shell, nullptr);
  ASSERT_EQ(SetGeoTexture("levels.tst", "testplug.so,levels=4"), 0);
  ASSERT_EQ(LomixPrimitiveGetGeoTexturePlug(prim_.get(), &shell, &levels), 0);
  EXPECT_EQ(shell, Record()->m_pPlug->GetCopy(0));
  EXPECT_EQ(levels, 4);
  EXPECT_EQ(LomixPrimitiveGetGeoTexturePlug(nullptr, &shell, &levels), LOMIX_INSTANCE_IS_NULL);
}

TEST_F(LomixPrimitiveGeoTexture, KeyColourAndNullValueShareTheirSwitchTheLastApplies) {
  // Without a geo-texture nothing is kept, and the call still answers 0.
  EXPECT_EQ(LomixPrimitiveSetTextureImageKeyColor(prim_.get(), 1, 0x11223344u), 0);
  EXPECT_EQ(prim_->m_pGeoTexture, nullptr);

  ASSERT_EQ(SetGeoTexture("key.tst", "testplug.so"), 0);
  ASSERT_EQ(LomixPrimitiveSetTextureImageKeyColor(prim_.get(), 1, 0x11223344u), 0);
  EXPECT_EQ(Record()->m_bKeyOrNull, 1);
  // From the highest byte down, 11 22 33 44 becomes 11 44 33 22: the lowest byte and the third one
  // up swap, and the other two stay.
  EXPECT_EQ(Record()->m_dwKeyColor, 0x11443322u);  // first and third bytes exchanged
  // Passing 0 turns off the switch that the key colour had turned on, yet the null value itself is
  // still stored.
  ASSERT_EQ(LomixPrimitiveSetTextureElevationNullValue(prim_.get(), 0, -32767.f), 0);
  EXPECT_EQ(Record()->m_bKeyOrNull, 0);
  EXPECT_EQ(Record()->NullValue(), -32767.f);
  ASSERT_EQ(LomixPrimitiveSetGeoTextureScaleAndOffset(prim_.get(), 0.5, -10), 0);
  EXPECT_EQ(Record()->m_dGeoScale, 0.5);
  EXPECT_EQ(Record()->m_dGeoOffset, -10);
}

TEST_F(LomixPrimitiveGeoTexture, FiltersOfTheRasterKinds) {
  const char* colours = LomixPrimitiveGetTextureGeoFilters(3);
  ASSERT_NE(colours, nullptr);
  // Searched for rather than compared whole, because SetUp lists another colour entry as well.
  EXPECT_NE(std::string(colours).find("Test (*.tst)"), std::string::npos) << colours;
  EXPECT_EQ(LomixPrimitiveGetTextureGeoFilters(4), nullptr);  // no elevation plug-ins listed
  EXPECT_EQ(LomixPrimitiveGetTextureGeoFilters(5), nullptr);
}

}  // namespace
}  // namespace lomix_primitive_textures_test
