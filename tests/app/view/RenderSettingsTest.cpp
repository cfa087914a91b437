// The render settings against an engine whose parameters the test sets:
// what each setter stores and pushes, the values that are not numbers, the
// display method's reopening and question, the coordinate-system record,
// the fallbacks of the height query, and the writer's round trip.
#include "app/view/render/Render.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/units/Units.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/MemoryRegistry.h"
#include "tests/app/view/FakeTerrainEngine.h"
#include "tests/support/TempDir.h"

namespace render_settings_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Parameter ids of the engine.
enum { kSkyColour = 1, kSkyFront = 2, kSkyAlpha = 3, kYDivision = 4, kImagineDepth = 7, kMaxDepth = 8,
       kHorizon = 10, kMetersPerPixel = 13, kFogColour = 26, kMaxHorizon = 27 };

class RenderSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    CComMethodCall::ResetForTests();
    CUnits::ResetForTests();
    CRender::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return answer;
    });
    app.terrainPath = "fake.mpt";
    app.projectPath = "/projects/here.fly";
    engine.params[kMaxHorizon] = 400000;
    engine.params[kHorizon] = 50000;
    render.Attach(&general, nullptr);
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CLomixGeneral::ResetForTests();
    CUnits::ResetForTests();
    CRender::ResetForTests();
  }
  // Opens a terrain and lets the render settings take it, as the project
  // load does; the pushes so far are forgotten.
  void Open(const char* units, double x1, double y1, double x2, double y2) {
    engine.OpenTerrain(general, units, x1, y1, x2, y2);
    view.extent = engine.extent;
    render.Init(1);
    engine.sets.clear();
  }
  int LoadText(const std::string& text) {
    COVProfile profile;
    EXPECT_TRUE(profile.SetFile(text.data(), text.size()));
    return render.Load(profile);
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeTerrainEngine engine;
  std::vector<std::string> shown;
  int answer = wxID_NO;
  CLomixGeneral general;
  CRender render;
};

// Horizons are bounded by the terrain: ten times the extent on metric and
// lat-long terrains (and by the database's greatest horizon), 80 % of it on
// a globe, and never below 1024.
TEST_F(RenderSettingsTest, HorizonIsBoundedByTheTerrain) {
  struct Case {
    const char* units;
    double side, maxHorizon, asked, expected;
  } cases[] = {
      {"Meters", 10000, 400000, 500, 1024},
      {"Meters", 10000, 400000, 500000, 100000},
      {"Meters", 10000, 60000, 500000, 60000},
      {"LatLong", 2, 400000, 5000, 1024},
      {"LatLongGlobe", 360, 400000, 500000, 320000},
      {"LatLongGlobe", 360, 400000, 200000, 200000},
  };
  for (const Case& c : cases) {
    engine.params[kMaxHorizon] = c.maxHorizon;
    Open(c.units, 0, 0, c.side, -c.side);
    EXPECT_EQ(render.SetHorizonDist(c.asked), 0);
    EXPECT_EQ(render.m_dHorizonDist, c.expected) << c.units << " " << c.asked;
    EXPECT_EQ(engine.params[kHorizon], c.expected) << c.units << " " << c.asked;
  }
}

// A horizon the engine refuses puts back the one the engine had.
TEST_F(RenderSettingsTest, RefusedHorizonRestoresTheEnginesOwn) {
  Open("Meters", 0, 0, 10000, -10000);
  engine.params[kHorizon] = 42000;
  engine.failingSets = {kHorizon};
  EXPECT_NE(render.SetHorizonDist(70000), 0);
  EXPECT_EQ(engine.Pushed(kHorizon), (std::vector<double>{70000, 42000}));
}

// Colours are clamped before they are packed (red in the low byte); a
// component that is not a number counts as 0.
TEST_F(RenderSettingsTest, ColoursAreClampedAndPacked) {
  struct Case {
    double r, g, b;
    double stored[3];
    double packed;
  } cases[] = {
      {300, -5, 128.7, {255, 0, 128.7}, 0x8000FF},
      {kNaN, 1e300, -kInf, {0, 255, 0}, 0x00FF00},
      {kInf, kNaN, 3.99, {255, 0, 3.99}, 0x0300FF},
  };
  for (const Case& c : cases) {
    render.SetSkyColor(c.r, c.g, c.b);
    render.SetFogColor(c.r, c.g, c.b);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(render.m_dSkyColor[k], c.stored[k]);
      EXPECT_EQ(render.m_dFogColor[k], c.stored[k]);
    }
    EXPECT_EQ(engine.params[kSkyColour], c.packed);
    EXPECT_EQ(engine.params[kFogColour], c.packed);
  }
}

// The sky alpha is the whole part of log2 of the fog band in 128-pixel
// steps, within 1..16; a band of nothing is the least alpha and a result
// that is not a number the most.
TEST_F(RenderSettingsTest, FogDensityFromTheFogBand) {
  struct Case {
    double horizon, fogStart, metersPerPixel, alpha;
  } cases[] = {
      {100000, 80000, 10, 3},       // log2(15.625)
      {100000, 100000, 10, 1},      // log2(0): minus infinity
      {100000, 80000, 0, 16},       // infinity
      {80000, 100000, 10, 16},      // log2 of a negative band
      {kNaN, 80000, 10, 16},
      {1e300, 0, 1e-300, 16},
      {100000, 99999, 10, 1},
  };
  for (const Case& c : cases) {
    render.m_dHorizonDist = c.horizon;
    render.m_dFogStart = c.fogStart;
    render.m_dMetersPerPixel = c.metersPerPixel;
    EXPECT_EQ(render.FogDensity(), 0);
    EXPECT_EQ(render.m_dSkyAlpha, c.alpha) << c.horizon << " " << c.fogStart << " " << c.metersPerPixel;
    EXPECT_EQ(engine.params[kSkyAlpha], c.alpha);
  }
}

TEST_F(RenderSettingsTest, FogStartHeightsScaleAndDepthKeepTheirBounds) {
  Open("Meters", 0, 0, 10000, -10000);
  render.FogStart(900000);
  EXPECT_EQ(engine.params[kSkyFront], 400000);
  render.FogStart(-5);
  EXPECT_EQ(engine.params[kSkyFront], 30);

  for (double v : {kNaN, 20.0, -20.0, 4.5}) {
    render.SetHeightsScale(v);
    const double expected = std::isnan(v) ? 9 : std::fmax(-9, std::fmin(9, v));
    EXPECT_EQ(engine.params[kYDivision], expected) << v;
  }

  // Depth: the engine's greatest depth less its current depth, plus the new
  // one, may not pass 25.
  engine.params[kMaxDepth] = 20;
  engine.params[kImagineDepth] = 2;
  EXPECT_EQ(render.ImagineDepth(8), 0);
  EXPECT_TRUE(engine.Pushed(kImagineDepth).empty());
  EXPECT_EQ(render.m_dImagineDepth, 2.0);
  EXPECT_EQ(render.ImagineDepth(7), 0);
  EXPECT_EQ(engine.Pushed(kImagineDepth), std::vector<double>{7});
}

// The optical zoom: an index is clamped into the table; an angle gives the
// factor 53 / angle, bounded by the engine type.
TEST_F(RenderSettingsTest, ZoomByIndexAndByAngle) {
  render.SetZoom(9);
  EXPECT_EQ(render.m_nZoomIndex, 6);
  EXPECT_DOUBLE_EQ(render.m_dZoom, 53.0 / 15);
  render.SetZoom(-1);
  EXPECT_EQ(render.m_nZoomIndex, 0);
  EXPECT_DOUBLE_EQ(render.m_dZoom, 0.5888888888888889);

  struct Case {
    int engineTypes;  // what the database offers
    double angle, factor;
    int index;
  } cases[] = {
      {0x2, 35, 53.0 / 35, 4}, {0x2, 0.5, 53, 4},   {0x2, 1000, 0.29444444444444445, 4},
      {0x1, 0.5, 10.6, 4},     {0x1, 1000, 0.5888888888888889, 4}, {0x1, 25, 53.0 / 25, 5},
  };
  for (const Case& c : cases) {
    engine.engineTypes = c.engineTypes;
    app.polygonalAccepted = false;
    Open("Meters", 0, 0, 100, -100);
    render.SetZoom(4);
    render.SetZoom(c.angle);
    EXPECT_DOUBLE_EQ(render.m_dZoom, c.factor) << c.engineTypes << " " << c.angle;
    EXPECT_EQ(render.m_nZoomIndex, c.index);
  }
  const double before = render.m_dZoom;
  render.SetZoom(kNaN);
  EXPECT_EQ(render.m_dZoom, before);
}

// The half stretch needs a view of at least 256 pixels; a narrower one is
// warned about and keeps its stretch.
TEST_F(RenderSettingsTest, HalfStretchNeedsAWideView) {
  view.clientWidth = 255;
  EXPECT_EQ(render.SetStretchX(0.5), 0);
  EXPECT_EQ(render.m_dStretch, 1.0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string(CString(57696u)));
  view.clientWidth = 256;
  EXPECT_EQ(render.SetStretchX(0.5), 1);
  EXPECT_EQ(render.m_dStretch, 0.5);
}

// "MAP": a missing key takes its default, and so does a number that is not
// finite; the colours are clamped.
TEST_F(RenderSettingsTest, MapSectionKeysAndTheirDefaults) {
  Open("Meters", 0, 0, 10000, -10000);
  ASSERT_EQ(LoadText("[MAP]\nHorizonDist = nan\nFogStart = 1e999\nFogColorRed = 400\nFogColorGreen = -inf\n"
                     "CorrectClip = 0.5\nHighFrameRate = 1\nActualFogColorBlue = 12\nDeltaToSeaLevel = 7\n"),
            1);
  EXPECT_EQ(render.m_dHorizonDist, 100000);
  EXPECT_EQ(engine.params[kHorizon], 100000);
  EXPECT_EQ(render.m_dFogStart, 80000);
  const double sky[] = {255, 220, 245}, fog[] = {255, 255, 12};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(render.m_dSkyColor[k], sky[k]) << k;
    EXPECT_EQ(render.m_dFogColor[k], fog[k]) << k;
  }
  EXPECT_EQ(render.m_dCorrectClip, 0.5);
  EXPECT_EQ(render.m_dStretch, 0.5);
  EXPECT_EQ(render.m_dDeltaToSeaLevel, 7);

  // Importing into the open project leaves the view settings alone.
  app.importing = true;
  ASSERT_EQ(LoadText("[MAP]\nHorizonDist = 3000\nCorrectClip = 2\n"), 1);
  EXPECT_EQ(render.m_dHorizonDist, 100000);
  EXPECT_EQ(render.m_dCorrectClip, 0.5);
}

// A display method that needs the other terrain engine makes the project
// open again (its path pending); only a loaded terrain has an engine.
TEST_F(RenderSettingsTest, DisplayMethodChangeReopensTheProject) {
  struct Case {
    int first, second;
    bool loaded;
    int result;
  } cases[] = {
      {2, 0, true, 0}, {1, 2, true, 0}, {0, 2, true, 1}, {2, 1, false, 1}, {0, 0, true, 1}, {2, 2, true, 1},
  };
  for (const Case& c : cases) {
    CRender::ResetForTests();
    CLomixGeneral::m_bTerrainLoaded = 0;
    app.pendingLoadPath = CString();
    ASSERT_EQ(LoadText("[MAP]\nDisplayMethod = " + std::to_string(c.first) + "\n"), 1);
    CLomixGeneral::m_bTerrainLoaded = c.loaded;
    EXPECT_EQ(LoadText("[MAP]\nDisplayMethod = " + std::to_string(c.second) + "\n"), c.result)
        << c.first << " -> " << c.second;
    EXPECT_EQ(app.pendingLoadPath, c.result ? CString() : app.projectPath);
  }
}

// Method 1 without the polygonal engine asks the user: No refuses the
// project, Yes stores the setting and switches the engine on.
TEST_F(RenderSettingsTest, PolygonalMethodAsksTheUser) {
  orvtest::MemoryRegistry memory;
  CRegistry registry;
  registry.SetPath(REGISTRY_GLOBAL, CString("Globals"));
  app.registry = &registry;
  app.polygonalAccepted = false;
  answer = wxID_NO;
  EXPECT_EQ(LoadText("[MAP]\nDisplayMethod = 1\n"), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string(CString(57779u)));
  EXPECT_FALSE(app.polygonalAccepted);
  EXPECT_EQ(memory.keys["Globals"].count("PolygonalEngine"), 0u);

  answer = wxID_YES;
  EXPECT_EQ(LoadText("[MAP]\nDisplayMethod = 1\n"), 1);
  EXPECT_TRUE(app.polygonalAccepted);
  ASSERT_EQ(memory.keys["Globals"].count("PolygonalEngine"), 1u);
  int stored = 0;
  std::memcpy(&stored, memory.keys["Globals"]["PolygonalEngine"].bytes.data(), sizeof stored);
  EXPECT_EQ(stored, 1);
  // Once on, nobody is asked again.
  EXPECT_EQ(LoadText("[MAP]\nDisplayMethod = 1\n"), 1);
  EXPECT_EQ(shown.size(), 2u);
}

// "COORDINATE_SYSTEM": the tagged parts of the record; a datum equal to its
// unit, or a record that cannot be read, leaves no keys.
TEST_F(RenderSettingsTest, CoordinateSystemRecord) {
  struct Case {
    const char* record;
    const char* keys[4];
    int number, user;
  } cases[] = {
      {"(CrdSys) <{>UTM<}> <{>UTM-33N<}> <{>WGS84<}> <{>METERS<}> 3 (UserCS) 1",
       {"UTM", "UTM-33N", "WGS84", "METERS"}, 3, 1},
      {"(CrdSys) <{>UTM<}> <{>UTM-33N<}> <{>WGS84<}> <{>METERS<}> 0", {"UTM", "UTM-33N", "WGS84", "METERS"}, 0, 0},
      {"(CrdSys) <{>UTM<}> <{>UTM-33N<}> <{>FEET<}> <{>FEET<}> 2 (UserCS) 1", {"", "", "", ""}, 0, 1},
      {"(CrdSys) <{>UTM<}> 5 (UserCS) 1", {"", "", "", ""}, 0, 0},
      {"(CrdSys) <{>UTM<}> <{>UTM-33N<}> <{>WGS84<}> <{>METERS<}> (UserCS) 1", {"", "", "", ""}, 0, 0},
      {"(UserCS) 1", {"", "", "", ""}, 0, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadText(std::string("[COORDINATE_SYSTEM]\nCoordinateSystem = ") + c.record + "\n"), 1);
    const CString got[] = {render.m_strGroupKey, render.m_strSystemKey, render.m_strDatumKey, render.m_strUnitKey};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], CString(c.keys[k])) << c.record << " key " << k;
    EXPECT_EQ(render.m_nCoordSysNumber, c.number) << c.record;
    EXPECT_EQ(render.m_bUserCoordSys, c.user) << c.record;
  }
  // A project without the section has none.
  ASSERT_EQ(LoadText("[MAP]\n"), 1);
  EXPECT_TRUE(render.m_strGroupKey.IsEmpty());
  EXPECT_EQ(render.m_bUserCoordSys, 0);
}

// The user's own system becomes the conversion's destination as it stands;
// SetTerrainCS makes one.
TEST_F(RenderSettingsTest, UserCoordinateSystemIsTheDestination) {
  render.SetTerrainCS(CString("UTM"), CString("UTM-10N"), CString("NAD83"), CString("METERS"));
  EXPECT_EQ(render.m_bUserCoordSys, 1);
  EXPECT_EQ(CUnits::m_strDestSystemKey, CString("UTM-10N"));
  CUnits::m_strDestSystemKey = CString();
  render.ReadMPTCoordinateSystem();
  EXPECT_EQ(CUnits::m_strDestSystemKey, CString("UTM-10N"));
  EXPECT_EQ(CUnits::m_nConversionKey, kConvertNone);
}

// The height under a point: the mode asked, then the other mode, then the
// fallback.
TEST_F(RenderSettingsTest, GroundHeightRetriesTheOtherModeThenFallsBack) {
  Open("Meters", 0, 0, 1000, -1000);
  struct Case {
    int mode;
    int answeringMode;  // -1: none answers
    std::vector<int> asked;
    double height;
  } cases[] = {
      {0, 0, {0}, 10},       {0, 1, {0, 1}, 11},   {2, 0, {2, 0}, 10},
      {1, 1, {1}, 11},       {0, -1, {0, 1}, -7},  {2, -1, {2, 0}, -7},
  };
  for (const Case& c : cases) {
    engine.heightModes.clear();
    engine.height = [&](double, double, int mode, double* h) {
      *h = 10 + mode;
      return mode == c.answeringMode;
    };
    EXPECT_EQ(render.GetGroundHeight(500, -500, 0, c.mode, -7, 0, nullptr, 0), c.height) << c.mode;
    EXPECT_EQ(engine.heightModes, c.asked) << c.mode;
  }
  // The accurate query asks the finest heights once; 0 when it fails.
  engine.heightModes.clear();
  engine.height = [](double, double, int mode, double* h) {
    *h = 10 + mode;
    return mode == 2;
  };
  EXPECT_EQ(render.GetAccurateGroundHeight(500, -500, 0, 0, 0, nullptr), 12);
  engine.height = [](double, double, int, double*) { return false; };
  EXPECT_EQ(render.GetAccurateGroundHeight(500, -500, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(engine.heightModes, (std::vector<int>{2, 2}));
  // Outside the terrain (or at no place at all) there is no ground: the
  // fallback, without asking the engine.
  for (double x : {5000.0, -0.5, kNaN}) {
    engine.heightModes.clear();
    EXPECT_EQ(render.GetGroundHeight(x, -500, 0, 0, -7, 0, nullptr, 0), -7) << x;
    EXPECT_TRUE(engine.heightModes.empty());
  }
}

// The writer's sections read back to the same settings, and write the same
// lines again.
TEST_F(RenderSettingsTest, SaveThenLoadGivesTheSameSections) {
  orvtest::TempDir dir;
  auto save = [&](CRender& from, const std::string& name) {
    COVProfile writer;
    EXPECT_TRUE(writer.OpenFileForWriting(dir.file(name).c_str()));
    from.Save(writer);
    writer.EndWritingFile();
    std::ifstream in(dir.file(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  Open("Meters", 0, 0, 10000, -10000);
  render.m_dHorizonDist = 12345.5;
  render.m_dFogStart = 9000.25;
  render.SetSkyColor(1, 2, 3.5);
  render.SetFogColor(250, 251, 252);
  render.m_dCorrectClip = 0.75;
  render.m_dImagineDepth = 3;
  render.m_dDeltaToSeaLevel = -12;
  render.m_dStretch = 0.5;
  render.m_nDisplayMethod = 2;
  render.SetTerrainCS(CString("UTM"), CString("UTM-33N"), CString("WGS84"), CString("METERS"));
  const std::string first = save(render, "first.fly");
  EXPECT_NE(first.find("[COORDINATE_SYSTEM]"), std::string::npos);

  CRender::ResetForTests();
  CRender again;
  again.Attach(&general, nullptr);
  COVProfile reader;
  ASSERT_TRUE(reader.SetFile(dir.file("first.fly").c_str()));
  ASSERT_EQ(again.Load(reader), 1);
  EXPECT_EQ(save(again, "second.fly"), first);
  EXPECT_EQ(again.m_dFogStart, 9000.25);
  EXPECT_EQ(again.m_dStretch, 0.5);
  EXPECT_EQ(again.m_nDisplayMethod, 2);
  EXPECT_EQ(again.m_bUserCoordSys, 1);
}

// The extent test truncates as a double; a point that is not finite is
// outside.
TEST_F(RenderSettingsTest, CheckLocationTruncatesAndRefusesNonFinitePoints) {
  struct Case {
    double x1, y1, x2, y2;
    bool globe;
    double x, y;
    int inside;
  } cases[] = {
      {0, 0, 100, 100, false, 100.7, 5, 1},
      {0, 0, 100, 100, false, 101, 5, 0},
      {0, 0, 100, 100, false, -0.9, 5, 1},
      {100, 0, 0, 100, false, 100.7, 5, 1},
      {100, 0, 0, 100, false, 101.2, 5, 0},
      {0, 0, 100, 100, false, 1e20, 5, 0},
      {0, 0, 100, 100, false, kNaN, 5, 0},
      {0, 0, 100, 100, false, 5, -kInf, 0},
      {-180, -90, 180, 90, true, 500, 90.5, 0},
      {-180, -90, 180, 90, true, 500, 89.5, 1},
      {-180, -90, 180, 90, true, kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    Open(c.globe ? "LatLongGlobe" : "Meters", c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(render.CheckLocation(c.x, c.y), c.inside) << c.x1 << ".." << c.x2 << " at " << c.x << ", " << c.y;
  }
}

TEST(RenderCalculateCode, SumsTheFirstWords) {
  orvtest::TempDir dir;
  {
    std::ofstream out(dir.file("words.bin"), std::ios::binary);
    for (uint32_t w = 1; w <= 40; ++w) out.write(reinterpret_cast<const char*>(&w), 4);
    std::ofstream(dir.file("empty.bin"), std::ios::binary);
  }
  unsigned long sum = 99;
  EXPECT_EQ(CRender::CalculateCode(dir.file("words.bin").c_str(), &sum), 0);
  EXPECT_EQ(sum, 32ul * 33 / 2);
  EXPECT_EQ(CRender::CalculateCode("", &sum), 0);
  EXPECT_EQ(sum, 0ul);
  EXPECT_EQ(CRender::CalculateCode(dir.file("missing.bin").c_str(), &sum), -1);
  EXPECT_EQ(CRender::CalculateCode(dir.file("empty.bin").c_str(), &sum), -2);
}

}  // namespace
}  // namespace render_settings_test
