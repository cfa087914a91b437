// Imagery and elevation layers and best paths on the recording engine
// entries: their records, what reaches the engine, the layer's parameters
// and default rectangle, and the path's selection box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/primitives/poly/BestPath.h"
#include "app/primitives/poly/GeoTexture.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace {

// The polygon part of a layer's record: a kind-11 polygon of four corners.
const std::string kLayerPolygon = "11 1 0 0 0 0 0 0 2 4 1 0 2 3 0 2 3 0 4 1 0 4 ";

// Sets the recording engine entries to answer the layer calls with 0, so that layers load without
// a real engine and the tests can look at what was sent.
class LayerTest : public orvtest::PolyTest {
 protected:
  void SetUp() override {
    orvtest::PolyTest::SetUp();
    entries.Answer({"PrimitiveSetGeoTexture", "PrimitiveSetGeoTextureScaleAndOffset", "PrimitiveSetTextureGeoInfo",
                    "PrimitiveSetTextureImageKeyColor", "PrimitiveSetTextureElevationNullValue",
                    "PrimitiveGetGeoTexturePlug", "PrimitiveAddIndexedVector"},
                   0);
    // A non-null handle, so that an object made through this entry can be told from none at all.
    entries.handles["PrimitiveAddIndexedVector"] = orvtest::Handle(3);
  }
  // A double parameter travels as raw bits in the variant's 64-bit integer. Copying the bits
  // recovers it, where a numeric conversion would not: 1.0 read as an integer is
  // 4607182418800017408.
  static double Number(const VARIANT& v) {
    double d = 0;
    std::memcpy(&d, &v.llVal, sizeof d);
    return d;
  }
};

TEST_F(LayerTest, RecordsOfImageryAndElevationLayers) {
  // Chosen with more digits than single precision holds: as a float it becomes -9999.123046875, so
  // the engine check below can tell the narrowed value from the full one.
  const double nullValue = -9999.123456789;
  struct tRow {
    const char* name;
    std::string tags;
    int loaded;
    int type;
    double scale, offset;
    const char* caption;
    // The flag and value expected from whichever tag the type reads: NV for type 4, KC for type 3.
    // The layer keeps both in the same two members.
    int use;
    double value;
  } rows[] = {
      {"no GTT: imagery, scale 1, offset 0", "(GTL) 1 4 3 2", 1, 3, 1, 0, "Imagery Layer", 0, 0},
      {"type 4 reads NV and ignores KC", "(GTT) 4 2.5 -3 (GTL) 1 4 3 2 (KC) 1 255 (NV) 1 -9999.123456789", 1, 4, 2.5,
       -3, "Elevation Layer", 1, nullValue},
      {"type 3 reads KC and ignores NV", "(GTT) 3 1 0 (GTL) 1 4 3 2 (KC) 1 255 (NV) 1 7", 1, 3, 1, 0,
       "Imagery Layer", 1, 255},
      {"an unreadable KC falls back to 0", "(GTL) 1 4 3 2 (KC) 1 x", 1, 3, 1, 0, "Imagery Layer", 0, 0},
      {"no GTL: the load fails", "(GTD) <{>|a<}> <{><}>", 0, 3, 1, 0, "Imagery Layer", 0, 0},
      // Four numbers after the GTT part are still no location.
      {"no GTL after a GTT part with four more numbers: the load fails", "(GTT) 3 1 0 1 4 3 2", 0, 3, 1, 0,
       "Imagery Layer", 0, 0},
      {"an unreadable GTL fails the load", "(GTL) 1 4 x 2", 0, 3, 1, 0, "Imagery Layer", 0, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Calls recorded for the previous row would otherwise satisfy or spoil the checks of this one.
    entries.calls.clear();
    // The first argument is 1, while the rows expect type 3 or 4, so an argument merely passed
    // through would fail the type check.
    CGeoTexture layer(1, 1);
    ASSERT_EQ(layer.Load(CString((kLayerPolygon + row.tags).c_str())), row.loaded);
    // For a record that fails, only the answer of the load is checked; the row's other columns
    // play no part.
    if (!row.loaded) continue;
    EXPECT_EQ(layer.m_nLayerType, row.type);
    EXPECT_EQ(layer.m_dHScale, row.scale);
    EXPECT_EQ(layer.m_dHOffset, row.offset);
    EXPECT_EQ(std::string(layer.m_strPropertyCaption), row.caption);
    EXPECT_EQ(layer.m_bUseNull, row.use);
    EXPECT_EQ(layer.m_dNullValue, row.value);
    EXPECT_EQ(Tail("PrimitiveSetTextureGeoInfo", 4), (std::vector<double>{1, 4, 3, 2}));
    if (row.type == 4) {
      // The null value reaches the engine in single precision.
      EXPECT_EQ(Tail("PrimitiveSetTextureElevationNullValue", 2),
                (std::vector<double>{1, static_cast<double>(static_cast<float>(nullValue))}));
      EXPECT_EQ(entries.Count("PrimitiveSetTextureImageKeyColor"), 0);
    } else {
      // The key colour is sent even when it is not in use, as a flag of 0 with the value 0.
      EXPECT_EQ(Tail("PrimitiveSetTextureImageKeyColor", 2), (std::vector<double>{double(row.use), row.value}));
    }
    // A record written is read back alike.
    CGeoTexture again(1, 1);
    ASSERT_EQ(again.Load(layer.GetStringToSave()), 1);
    EXPECT_EQ(again.m_nLayerType, layer.m_nLayerType);
    EXPECT_EQ(again.m_bUseNull, layer.m_bUseNull);
    // The tolerance leaves room for rounding in the text: with six decimals, -9999.123456789 would
    // come back as -9999.123457, about 2e-7 away.
    EXPECT_NEAR(again.m_dNullValue, layer.m_dNullValue, 1e-6);
  }
}

// A null value that is no number marks missing elevation as any other
// does: it is read, set and handed to the engine; a key colour has no such
// form and keeps its value.
TEST_F(LayerTest, ANullValueThatIsNoNumberReachesTheEngine) {
  CGeoTexture read(1, 1);
  ASSERT_EQ(read.Load(CString((kLayerPolygon + "(GTT) 4 1 0 (GTL) 1 4 3 2 (NV) 1 nan").c_str())), 1);
  EXPECT_EQ(read.m_bUseNull, 1);
  EXPECT_TRUE(std::isnan(read.m_dNullValue));
  // NaN equals nothing, not even itself, so comparing whole vectors would fail. The size is
  // asserted first and the elements are then tested one by one.
  std::vector<double> sent = Tail("PrimitiveSetTextureElevationNullValue", 2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], 1);
  EXPECT_TRUE(std::isnan(sent[1]));
  CGeoTexture again(1, 1);
  ASSERT_EQ(again.Load(read.GetStringToSave()), 1);
  EXPECT_TRUE(std::isnan(again.m_dNullValue));

  // The double goes in as raw bits with the kind set beside it, the reverse of what Number does.
  VARIANT nan{};
  nan.vt = CGeoTexture::kVariantDouble;
  const double value = std::nan("");
  std::memcpy(&nan.llVal, &value, sizeof value);
  CGeoTexture elevation(4, 1);
  ASSERT_EQ(elevation.Load(CString((kLayerPolygon + "(GTT) 4 1 0 (GTL) 1 4 3 2 (NV) 1 -5").c_str())), 1);
  // Loading has already sent -5 to the engine. Clearing the record makes sure that the value found
  // below came from SetNullValue.
  entries.calls.clear();
  elevation.SetNullValue(nan);
  EXPECT_TRUE(std::isnan(elevation.m_dNullValue));
  sent = Tail("PrimitiveSetTextureElevationNullValue", 2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(std::isnan(sent[1])) << "the layer is drawn with it";
  // The same variant on a type 3 layer must be ignored, leaving the 255 that was read from KC.
  CGeoTexture imagery(3, 1);
  ASSERT_EQ(imagery.Load(CString((kLayerPolygon + "(GTL) 1 4 3 2 (KC) 1 255").c_str())), 1);
  imagery.SetNullValue(nan);
  EXPECT_EQ(imagery.m_dNullValue, 255);
}

// The scripting creator takes its source and initialisation texts from
// variants of the text kind only.
TEST_F(LayerTest, TheCreatorTakesTextsOnlyFromTextVariants) {
  const char* band = "|band=2";
  const char* init = "<init/>";
  // Packs the address of the characters into the variant's integer member. The kind is passed
  // separately, so the same bits can be offered once as a text and once as something else.
  auto text = [](VARTYPE vt, const char* chars) {
    VARIANT v{};
    v.vt = vt;
    v.llVal = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(chars));
    return v;
  };
  // Each row hands over the same two addresses and only the kind differs. For the integer and
  // empty kinds the address must not be followed, and both texts stay empty.
  struct tRow {
    const char* name;
    VARTYPE vt;
    const char* source;
    const char* init;
  } rows[] = {
      {"texts", CGeoTexture::kVariantText, band, init},
      {"integers", CGeoTexture::kVariantInt, "", ""},
      {"empty", VT_EMPTY, "", ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CGeoTexture* layer = nullptr;
    ASSERT_EQ(CGeoTexture::ComCreateGeoTexture(3, CString("image.tif"), 1, 4, 3, 2, text(row.vt, band),
                                               text(row.vt, init), 0, CString(), &layer),
              0);
    ASSERT_NE(layer, nullptr);
    // The creator hands back a raw pointer that the caller has to delete; the owner frees it at
    // the end of each row, also when a check fails.
    std::unique_ptr<CGeoTexture> owned(layer);
    EXPECT_EQ(std::string(layer->m_strSource), row.source);
    EXPECT_EQ(std::string(layer->m_strInit), row.init);
    EXPECT_EQ(std::string(layer->m_TextureFileName), "image.tif");
  }
}

TEST_F(LayerTest, ParametersWithoutARasterPlugIn) {
  CGeoTexture layer(1, 1);
  VARIANT out{};
  // Nothing has been loaded yet, so the layer has no engine primitive to ask.
  layer.GetParam(2, &out);
  EXPECT_EQ(out.llVal, -1) << "no engine primitive";
  ASSERT_EQ(layer.Load(CString((kLayerPolygon + "(GTL) 1 4 3 2").c_str())), 1);
  layer.GetParam(2, &out);
  EXPECT_EQ(out.llVal, -1) << "an engine primitive without a plug-in";
  layer.GetParam(3, &out);
  EXPECT_EQ(out.llVal, -1);
  // Parameters 4 to 7 are the four GTL numbers in record order: 4 gives 1, 5 gives 4, 6 gives 3
  // and 7 gives 2. They are doubles, hence Number.
  for (long id = 4; id <= 7; ++id) {
    layer.GetParam(id, &out);
    EXPECT_EQ(Number(out), (std::vector<double>{1, 4, 3, 2})[id - 4]) << id;
  }
}

TEST_F(LayerTest, DisplayNamesOfCompositeSources) {
  // Only a name starting with the full four-character prefix is changed. The prefix goes, along
  // with everything from the first closing bracket on; without a closing bracket the rest of the
  // name is kept. A name one character short of the prefix stays as it is.
  struct tRow {
    const char* name;
    const char* fixed;
  } rows[] = {
      {"<!!!layer.tif><<abc>>.wms", "layer.tif"},
      {"plain.tif", "plain.tif"},
      {"<!!!unclosed", "unclosed"},
      {"<!!", "<!!"},
  };
  for (const tRow& row : rows) {
    CString name(row.name);
    CGeoTexture::FixDisplayName(&name);
    EXPECT_EQ(std::string(name), row.fixed) << row.name;
  }
}

TEST_F(LayerTest, TheDefaultRectangleIsClampedOnTheGlobe) {
  OpenTerrain(true);
  // The camera stands 0.01 degrees from both the date line and the pole, and high up, so a
  // rectangle sized to the view reaches past at least one of them.
  view.camera[0] = 179.99, view.camera[1] = 400000, view.camera[2] = 89.99;
  // Whatever screen position is asked for, the pick answers with the ground point straight below
  // the camera, so the rectangle's centre does not depend on the window.
  view.pick = [](int, int, double* point, int* type, void**) {
    point[0] = 179.99, point[1] = 0, point[2] = 89.99;
    *type = 1;
    return true;
  };
  CGeoTexture layer(1, 0);
  // Set by hand to put the layer in the middle of its creation; the update below finishes it and
  // the last check sees the state move on.
  layer.m_nCreationState = CMoveable2::kCreationPlacing;
  layer.UpdateGeoTexture(0, 0);
  // The order is left, top, right, bottom, with longitudes at 0 and 2 and latitudes at 1 and 3.
  // The pointer looks into the layer itself and shows its current values.
  const double* r = layer.m_GeoTexture.m_dLocation;
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(r[k])) << k;
  // The limits stop a millionth of a degree short of 180 and 90, so no side lies exactly on the
  // date line or a pole.
  EXPECT_GE(r[0], -179.999999);
  EXPECT_LE(r[1], 89.999999);
  EXPECT_LE(r[2], 179.999999);
  EXPECT_GE(r[3], -89.999999);
  // Without this the test would also pass for a small rectangle that never needed clamping. Exact
  // equality is meant: a clamped side takes the limit itself.
  EXPECT_TRUE(r[1] == 89.999999 || r[2] == 179.999999) << "the rectangle reached over the pole or the date line: "
                                                        << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
  EXPECT_EQ(layer.GetNumOfVertices(), 4);
  // Vertices are x, height, z triples, so entries 0 and 2 are the first corner's longitude and
  // latitude, here the rectangle's top left.
  EXPECT_EQ(layer.m_Vertices[0], r[0]);
  EXPECT_EQ(layer.m_Vertices[2], r[1]);
  EXPECT_EQ(layer.m_nCreationState, CMoveable2::kCreationCreated);
}

// The common part of a kind-10 record.
const std::string kPathCommon = "10 0 0 255 0 0 0 0 2 ";

TEST_F(LayerTest, BestPathRecords) {
  // Loading and being valid are separate answers: a single point is a readable record but no line
  // to draw. A negative count, a count that the text cannot fill and a value that is not a number
  // all fail the load itself.
  struct tRow {
    const char* name;
    std::string tags;
    int loaded;
    int valid;
  } rows[] = {
      {"one point: nothing drawn", "(BstP) 1 2 3 4 5 6 7 8 9 10 (Bpp) 1 1 0 1", 1, 0},
      {"three points", "(BstP) 1 2 3 4 5 6 7 8 9 10 (Bpp) 3 1 0 2 2 0 3 3 0 4", 1, 1},
      {"a negative point count", "(BstP) 1 2 3 4 5 6 7 8 9 10 (Bpp) -1", 0, 0},
      {"a billion points and none there", "(Bpp) 1000000000 ", 0, 0},
      {"a letter among the points", "(Bpp) 2 1 0 1 q 0 2", 0, 0},
      {"a start that is not a number", "(BstP) nan 2 3 4 5 6 7 8 9 10 (Bpp) 2 1 0 1 2 0 2", 0, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    warnings.clear();
    CBestPath path;
    ASSERT_EQ(path.Load(CString((kPathCommon + row.tags).c_str())), row.loaded);
    EXPECT_EQ(path.IsValid(), row.valid);
    // A failed load warns exactly once and a successful one not at all, which includes the single
    // point that is merely not drawable.
    EXPECT_EQ(warnings.size(), row.loaded ? 0u : 1u);
    if (!row.loaded) continue;
    const std::string written = static_cast<const char*>(path.GetStringToSave());
    // A path that is not valid saves as an empty text, so there is nothing to read back.
    if (!row.valid) {
      EXPECT_TRUE(written.empty());
      continue;
    }
    EXPECT_NE(written.find("(BstP) 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 "
                           "9.000000 10.000000 (Bpp) 3 1.000000 0.000000 2.000000 "),
              std::string::npos)
        << written;
    CBestPath again;
    ASSERT_EQ(again.Load(CString(written.c_str())), 1);
    // Exact comparison is possible because the points are small whole numbers, which survive being
    // written with six decimals.
    EXPECT_EQ(again.m_PathPoints, path.m_PathPoints);
    // The last of the ten BstP numbers; finding 10 here shows that none was lost or shifted on the
    // way.
    EXPECT_EQ(again.m_dSearch6, 10);
    EXPECT_EQ(again.m_dX, 1) << "the path stands at its start";
  }
}

// Points far out take hundreds of digits each: the record keeps them whole.
TEST_F(LayerTest, BestPathRecordKeepsLargePointsWhole) {
  CBestPath path;
  ASSERT_EQ(path.Load(CString((kPathCommon + "(BstP) 1 2 3 4 5 6 7 8 9 10 (Bpp) 3 1e300 2 -1e300 2 0 1e299 3e300 4 3")
                                  .c_str())),
            1);
  ASSERT_EQ(path.IsValid(), 1);
  const std::string written = static_cast<const char*>(path.GetStringToSave());
  std::string points = "(Bpp) 3 ";
  for (double v : path.m_PathPoints) {
    // Enough for the longest value used: -1e300 takes a sign, 301 digits, the point, six decimals,
    // a space and the terminator, 311 characters in all.
    char item[400];
    std::snprintf(item, sizeof item, "%lf ", v);
    points += item;
  }
  // The expected text is built from the points as the path holds them after loading, so only the
  // writing is under test here.
  const std::size_t at = written.find(points);
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_NE(written.find("(Rds)", at + points.size()), std::string::npos) << "the record goes on after the points";
}

TEST_F(LayerTest, SelectingAnInvisiblePathDoesNothing) {
  CBestPath path;
  ASSERT_EQ(path.Load(CString((kPathCommon + "(BstP) 1 2 3 4 5 6 7 8 9 10 (Bpp) 2 1 0 2 3 0 4").c_str())), 1);
  ASSERT_TRUE(path.IsValid());
  // Hidden first and shown afterwards on the same path, so the single engine call counted below
  // must belong to the second selection; the hidden one may not have drawn anything.
  path.m_bShown = 0;
  path.ShowSelected(1);
  EXPECT_EQ(path.m_pSelectionBox, nullptr);
  path.m_bShown = 1;
  path.ShowSelected(1);
  EXPECT_NE(path.m_pSelectionBox, nullptr);
  EXPECT_EQ(entries.Count("PrimitiveAddIndexedVector"), 1);
  // Deselecting has to clear the pointer too, since a null pointer is how these checks recognise a
  // path without a box.
  path.ShowSelected(0);
  EXPECT_EQ(path.m_pSelectionBox, nullptr);
}

}  // namespace
