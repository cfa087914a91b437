// The render settings and the camera on real databases, opened through the
// application on an offscreen window as a page opens a project: the
// settings read back from the engine, the terrains' coordinate systems,
// ground heights against the height ramp the databases were built from,
// the extent test, and picking on drawn frames (cells, sky, the window's
// edges and a 3D object owned by a scene object).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/base/units/Units.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/Moveable2.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "app/view/window/RenderWnd.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/render/Render.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/BuildOnce.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "platform/carbon/CarbonState.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace render_terrain_test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kIdleBound = 400;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The databases of this test: the cell image on a ramp from 0 m (west) to
// 400 m (east), as ten-kilometre flat squares (one with a coordinate
// system), a flat lat-long map, a globe patch, and two small squares whose
// corners run one axis each way.
constexpr int kRampLow = 0, kRampHigh = 400;
constexpr int kFlatPixels = 1000, kFlatSide = 10000;  // 10 m per pixel
constexpr int kSmallPixels = 128;
const char* const kFlat = "flat10k.mpt";
const char* const kCoordSys = "coordsys.mpt";
const char* const kLatLong = "latlong.mpt";
const char* const kGlobePatch = "globepatch.mpt";
const char* const kSquare = "square.mpt";
const char* const kMirrored = "mirrored.mpt";
const char* const kRelief = "relief.mpt";
const char* const kCoordSysText =
    "[CoordSysInfo]\nGroupKey = UTM\nSystemKey = UTM-33N\nDatumKey = WGS84\nUnitKey = WGS84\n";

bool Build(int pixels, const mpt::tPlacement& placement, const std::string& coordSys, const std::string& path,
           std::string* error) {
  const mpt::CRgbImage image = orvtest::MakeCellImage(pixels, pixels, pixels / 8);
  const mpt::CHeightGrid heights = orvtest::MakeRampHeights(pixels, pixels, kRampLow, kRampHigh);
  mpt::tBuildOptions options;
  options.placement = placement;
  options.quality = 100;
  options.coordSys = coordSys;
  return mpt::BuildDatabase(image, &heights, options, path, nullptr, error) == 0;
}

const std::string& Databases() {
  static const orvtest::TempDir folder;
  static const std::string made = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      mpt::tPlacement flat;
      flat.widthM = flat.heightM = kFlatSide;
      mpt::tPlacement small;
      small.widthM = small.heightM = 1000;
      mpt::tPlacement latLong;
      latLong.extent = true;
      latLong.units = "LatLong";
      latLong.x1 = 10, latLong.y1 = 50, latLong.x2 = 12, latLong.y2 = 48;
      mpt::tPlacement globe;
      globe.globe = true;
      globe.west = 10, globe.south = 40, globe.east = 20, globe.north = 50;
      mpt::tPlacement square;
      square.extent = true;
      square.x1 = 0, square.y1 = 0, square.x2 = 100, square.y2 = 100;
      mpt::tPlacement mirrored = square;
      mirrored.x1 = 100, mirrored.x2 = 0;
      mpt::tBuildOptions reliefOptions;
      reliefOptions.placement = flat;
      reliefOptions.quality = 100;
      const mpt::CRgbImage reliefImage = orvtest::MakeCellImage(kFlatPixels, kFlatPixels, kFlatPixels / 8);
      const mpt::CHeightGrid relief = orvtest::MakeTestHeights(kFlatPixels, kFlatPixels);
      return mpt::BuildDatabase(reliefImage, &relief, reliefOptions, dir + "/" + kRelief, nullptr, error) == 0 &&
             Build(kFlatPixels, flat, "", dir + "/" + kFlat, error) &&
             Build(kSmallPixels, small, kCoordSysText, dir + "/" + kCoordSys, error) &&
             Build(kSmallPixels, latLong, "", dir + "/" + kLatLong, error) &&
             Build(kSmallPixels * 4, globe, "", dir + "/" + kGlobePatch, error) &&
             Build(kSmallPixels, square, "", dir + "/" + kSquare, error) &&
             Build(kSmallPixels, mirrored, "", dir + "/" + kMirrored, error);
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {kFlat, kCoordSys, kLatLong, kGlobePatch, kSquare, kMirrored, kRelief})
      files.emplace_back(name, folder.file(name));
    std::string error;
    if (!orvtest::BuildOnce("view-render-terrains", files, make, &error)) ADD_FAILURE() << error;
    return folder.path();
  }();
  return made;
}

// The ramp's height at a fraction of the image's width (0 west, 1 east) in
// an image of the given pixels.
double Ramp(double fraction, int pixels) {
  const double px = fraction * pixels - 0.5;
  return kRampLow + (kRampHigh - kRampLow) * std::clamp(px, 0.0, pixels - 1.0) / (pixels - 1);
}

using orvtest::QualitySink;

// A scene object that stands in for the object families.
using StandInObject = orvtest::TestMoveable;

// The flat cell map's ground height at its middle.
const double kFlatMiddleHeight = Ramp(512.0 / viewdbs::kFlatSide, viewdbs::kFlatSide);

class RenderTerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 1;
    });
    GetRenderTimings().dataFromDiskCapMs = 60000;
    CRender::ResetForTests();
    window = std::make_unique<OffscreenWindow>(kWidth, kHeight);
    _Module.SetSite(&sink);
    ASSERT_EQ(app.InitInstance(window->Info(), nullptr), 1);
    LomixMPTGetDataFromDisk(1);
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    app.ExitInstance();
    _Module.SetSite(nullptr);
    SetMessageBoxPresenter(nullptr);
  }

  // Opens a project naming the database, with further sections.
  bool Open(const std::string& database, const std::string& sections = "") {
    const std::string path = dir.file("view.ovh");
    std::ofstream(path, std::ios::binary) << "[MPT]\nFileName=" << database << "\n" << sections;
    sink.last = -1;
    return OVGetMain()->OnFileOpen(CString(path.c_str())) == 1;
  }
  // The flat cell map with its home 700 m over its middle, looking down,
  // drawn complete.
  bool OpenOverTheFlatCells() {
    char home[160];
    std::snprintf(home, sizeof home, "[START_POSITION]\nX=512\nY=-512\nHeight=%.3f\nCameraDeltaPitch=-90\n",
                  kFlatMiddleHeight + 700);
    return Open(viewdbs::Folder() + "/" + viewdbs::kFlatName, home) && DrawComplete();
  }
  // Idle calls until the page hears quality 100.
  bool DrawComplete() {
    for (int idles = 0; idles < kIdleBound && sink.last != 100; ++idles) app.OnIdle();
    return sink.last == 100;
  }
  static double Param(LomixParamId id) {
    double value = kNaN;
    LomixGetParam(id, &value);
    return value;
  }
  // Keeps a frame for looking at when ORV_KEEP_FRAMES names a folder; a
  // failing test keeps it beside its output anyway.
  static void Keep(const SwappedFrame& frame, const char* name) {
    frame.SaveIfTestFailed();
    if (const char* folder = std::getenv("ORV_KEEP_FRAMES")) frame.WritePng(std::string(folder) + "/" + name + ".png");
  }

  orvtest::TempDir dir;
  CFixedFrameClock frameClock{0.1};
  std::vector<std::string> shown;
  std::unique_ptr<OffscreenWindow> window;
  QualitySink sink;
  COrvandelXApp app;
};

// The settings reach the engine: the horizon within the terrain's bounds,
// the fog band's alpha, the packed sky colour, and a depth beyond the
// engine's budget refused.
TEST_F(RenderTerrainTest, SettingsReadBackFromTheEngine) {
  enum Bound { kExact, kAtMostM, kShareOfM };
  struct Case {
    const char* database;
    double asked, value;
    Bound bound;
  } cases[] = {
      {kFlat, 500, 1024, kExact},
      {kFlat, 500000, 100000, kAtMostM},
      {kFlat, 40000, 40000, kExact},
      {kLatLong, 5000, 1024, kExact},
      {kGlobePatch, 1e12, 0.8, kShareOfM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    ASSERT_TRUE(Open(Databases() + "/" + c.database));
    CRender* render = OVGetRender();
    const double m = Param(LomixParamId(27));
    ASSERT_GT(m, 0);
    EXPECT_EQ(render->SetHorizonDist(c.asked), 0);
    const double expected = c.bound == kExact ? c.value : c.bound == kAtMostM ? std::min(m, c.value) : c.value * m;
    EXPECT_DOUBLE_EQ(Param(LomixParamId(10)), expected) << c.asked;
    EXPECT_DOUBLE_EQ(render->m_dHorizonDist, expected);
  }

  ASSERT_TRUE(Open(Databases() + "/" + kFlat));
  CRender* render = OVGetRender();
  ASSERT_EQ(Param(LomixParamId(13)), 10);
  render->SetHorizonDist(100000);
  render->FogStart(80000);
  render->FogDensity();
  EXPECT_EQ(Param(LomixParamId(3)), 3);
  render->SetSkyColor(300, -5, 128.7);
  EXPECT_EQ(Param(LomixParamId(1)), double(0x8000FF));
  const double depth = Param(LomixParamId(7));
  const double room = 25 - (Param(LomixParamId(8)) - depth);
  render->ImagineDepth(room + 1);
  EXPECT_EQ(Param(LomixParamId(7)), depth);
  EXPECT_TRUE(shown.empty()) << shown.front();
  // Within the level budget the engine still refuses a depth whose level-0
  // positions pass 2^31: 1,000 pixels x 2^22 do, x 2^20 do not.
  ASSERT_EQ(room, 22);
  render->ImagineDepth(room);
  EXPECT_EQ(Param(LomixParamId(7)), depth);
  render->ImagineDepth(room - 2);
  EXPECT_EQ(Param(LomixParamId(7)), room - 2);
}

// The terrain's coordinate system: the tag a database carries, or lat-long
// for geographic terrains without one; a project of another system gets the
// conversion to the terrain's.
TEST_F(RenderTerrainTest, CoordinateSystemsOfTheTerrains) {
  struct Case {
    const char* database;
    const char* project;  // the project's own record, or empty
    const char* keys[4];
    int number;
  } cases[] = {
      {kCoordSys, "", {"UTM", "UTM-33N", "WGS84", "METERS"}, 0},
      {kCoordSys, "(CrdSys) <{>LAT-LONG<}> <{>LAT-LONG<}> <{>WGS84<}> <{>METERS<}> 0",
       {"UTM", "UTM-33N", "WGS84", "METERS"}, 0},
      {kLatLong, "", {"LAT-LONG", "LAT-LONG", "WGS84", "METERS"}, 1},
      {kGlobePatch, "", {"LAT-LONG", "LAT-LONG", "WGS84", "METERS"}, 0},
      {kFlat, "", {"", "", "", ""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.database) + " " + c.project);
    const std::string section = *c.project ? std::string("[COORDINATE_SYSTEM]\nCoordinateSystem = ") + c.project + "\n"
                                           : std::string();
    ASSERT_TRUE(Open(Databases() + "/" + c.database, section));
    CRender* render = OVGetRender();
    const CString got[] = {render->m_strGroupKey, render->m_strSystemKey, render->m_strDatumKey, render->m_strUnitKey};
    const CString dest[] = {CUnits::m_strDestGroupKey, CUnits::m_strDestSystemKey, CUnits::m_strDestDatumKey,
                            CUnits::m_strDestUnitKey};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(got[k], CString(c.keys[k])) << "key " << k;
      EXPECT_EQ(dest[k], CString(c.keys[k])) << "destination key " << k;
    }
    EXPECT_EQ(render->m_nCoordSysNumber, c.number);
    // The load's conversion ends with the load.
    EXPECT_EQ(CUnits::m_nConversionKey, kConvertNone);
  }
  // The tag itself, as the engine hands it out.
  ASSERT_TRUE(Open(Databases() + "/" + kCoordSys));
  int length = 0;
  char* text = nullptr;
  ASSERT_EQ(LomixMPTGetTag(3, nullptr, &length, &text), 0);
  EXPECT_EQ(std::string(text, size_t(length)), kCoordSysText);
  // While a project of another system loads, its coordinates convert to the
  // terrain's; then the project takes the terrain's system.
  CRender* render = OVGetRender();
  render->m_strGroupKey = render->m_strSystemKey = CString(kLatLongGroup);
  render->m_strDatumKey = CString("WGS84");
  render->m_strUnitKey = CString("METERS");
  render->ReadMPTCoordinateSystem();
  EXPECT_EQ(CUnits::m_nConversionKey, kConvertLLToProj);
  EXPECT_EQ(render->m_strGroupKey, CString("UTM"));
  EXPECT_EQ(render->m_strSystemKey, CString("UTM-33N"));
}

// Ground heights follow the ramp the databases were built from; outside the
// terrain the caller's fallback comes back. The query asks for the finest
// heights (mode 2), which the engine reads when it has not loaded them: the
// heights of the blocks in memory (mode 0) are those of whatever level the
// last frame needed.
TEST_F(RenderTerrainTest, GroundHeightsFollowTheRamp) {
  constexpr int kFinestHeights = 2;
  struct Terrain {
    const char* database;
    double west, east, north, south;
    int pixels;
  } terrains[] = {
      {kFlat, 0, kFlatSide, 0, -kFlatSide, kFlatPixels},
      {kGlobePatch, 10, 20, 50, 40, kSmallPixels * 4},
  };
  for (const Terrain& t : terrains) {
    SCOPED_TRACE(t.database);
    ASSERT_TRUE(Open(Databases() + "/" + t.database));
    CRender* render = OVGetRender();
    // One pixel's rise and the whole metres the heights are kept in.
    const double tolerance = double(kRampHigh - kRampLow) / (t.pixels - 1) + 1;
    for (int i = 0; i < 20; ++i) {
      const double fx = 0.03 + 0.047 * i, fy = 0.9 - 0.04 * i;
      const double x = t.west + fx * (t.east - t.west), y = t.north + fy * (t.south - t.north);
      EXPECT_NEAR(render->GetGroundHeight(x, y, 0, kFinestHeights, -999, 0, nullptr, 0), Ramp(fx, t.pixels), tolerance)
          << "at " << x << ", " << y;
    }
  }
  ASSERT_TRUE(Open(Databases() + "/" + kFlat));
  for (double x : {-50.0, kFlatSide + 50.0, kNaN})
    EXPECT_EQ(OVGetRender()->GetGroundHeight(x, -5000, 0, 0, -999, 0, nullptr, 0), -999) << x;
}

// The extent test on terrains whose corners run either way, and on a globe.
TEST_F(RenderTerrainTest, CheckLocationOnTheTerrains) {
  struct Case {
    const char* database;
    double x, y;
    int inside;
  } cases[] = {
      {kSquare, 100.7, 5, 1},   {kSquare, 101, 5, 0},   {kSquare, 50, 100.9, 1}, {kSquare, 1e20, 5, 0},
      {kSquare, kNaN, 5, 0},    {kMirrored, 100.7, 5, 1}, {kMirrored, 101, 5, 0}, {kMirrored, -0.5, 5, 1},
      {kMirrored, -1, 5, 0},    {kGlobePatch, 170, 90.5, 0}, {kGlobePatch, 170, 89.5, 1},
  };
  std::string open;
  for (const Case& c : cases) {
    if (open != c.database) {
      ASSERT_TRUE(Open(Databases() + "/" + c.database));
      open = c.database;
    }
    EXPECT_EQ(OVGetRender()->CheckLocation(c.x, c.y), c.inside) << c.database << " " << c.x << ", " << c.y;
  }
}

// A project without a home puts the camera over the middle of the terrain
// at 1000 m, level and facing north.
TEST_F(RenderTerrainTest, HomeLeftToTheTerrain) {
  ASSERT_TRUE(Open(viewdbs::Folder() + "/" + viewdbs::kFlatName));
  ASSERT_TRUE(DrawComplete());
  const CPlane* plane = OVGetPlane();
  EXPECT_EQ(plane->m_dX, viewdbs::kFlatSide / 2);
  EXPECT_EQ(plane->m_dY, -viewdbs::kFlatSide / 2);
  EXPECT_EQ(plane->m_dHeight, 1000);
  EXPECT_EQ(plane->m_dViewYaw, 0);
  EXPECT_EQ(plane->m_dViewPitch, 0);
  Keep(SwappedFrame(window->Port()), "home-left-to-the-terrain");
}

// On a drawn frame: every cell centre in view picks a point whose source
// colour is the pixel's and whose height is the ramp's; a point outside the
// window picks nothing.
TEST_F(RenderTerrainTest, PickingOnTheFlatMapFindsTheCellsDrawn) {
  ASSERT_TRUE(OpenOverTheFlatCells());
  const SwappedFrame frame(window->Port());
  CRender* render = OVGetRender();
  int probed = 0;
  for (int j = 0; j < viewdbs::kFlatSide / viewdbs::kCell; ++j)
    for (int i = 0; i < viewdbs::kFlatSide / viewdbs::kCell; ++i) {
      const double cx = (i + 0.5) * viewdbs::kCell, cy = -(j + 0.5) * viewdbs::kCell;
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(cx, Ramp(cx / viewdbs::kFlatSide, viewdbs::kFlatSide), cy);
      if (p.x < 4 || p.x >= kWidth - 4 || p.y < 4 || p.y >= kHeight - 4) continue;
      const int px = int(p.x), py = int(p.y);
      double x = 0, y = 0, h = 0;
      int type = int(0x8000019fu);
      unsigned id = 0;
      ASSERT_EQ(render->Screen2World(px, py, &x, &y, &h, &type, id, nullptr), 1) << px << "," << py;
      EXPECT_EQ(id, CArmy2::kNoObject);
      uint8_t source[3];
      orvtest::CellColour(int(x), int(-y), viewdbs::kCell, source);
      EXPECT_TRUE(frame.PixelNear(px, py, Rgba{source[0], source[1], source[2], frame.At(px, py).a}, 2))
          << "cell " << i << "," << j << " picked at " << x << "," << y;
      EXPECT_NEAR(h, Ramp(x / viewdbs::kFlatSide, viewdbs::kFlatSide), 1.5) << x;
      ++probed;
    }
  EXPECT_GE(probed, 4);
  const struct {
    int x, y;
  } outside[] = {{-1, 0}, {kWidth, 0}, {0, kHeight}, {0, -1}};
  for (const auto& o : outside) {
    double x = 0, y = 0, h = 0;
    int type = 0;
    unsigned id = 0;
    EXPECT_EQ(render->Screen2World(o.x, o.y, &x, &y, &h, &type, id, nullptr), 0) << o.x << "," << o.y;
  }
  Keep(frame, "picking-flat-map");
}

// A level view shows sky in its top rows: the pick says so.
TEST_F(RenderTerrainTest, PickingTheSky) {
  ASSERT_TRUE(Open(viewdbs::Folder() + "/" + viewdbs::kFlatName,
                   "[START_POSITION]\nX=512\nY=-1000\nHeight=300\nPitch=5\n[MAP]\nFogColorRed=20\nFogColorGreen=40\nActualFogColorRed=200\nActualFogColorGreen=120\nActualFogColorBlue=60\n"
                   "FogColorBlue=200\n"));
  ASSERT_TRUE(DrawComplete());
  double x = 0, y = 0, h = 0;
  int type = int(0x8000019fu);
  unsigned id = 0;
  ASSERT_EQ(OVGetRender()->Screen2World(kWidth / 2, 2, &x, &y, &h, &type, id, nullptr), 1);
  EXPECT_EQ(type, CRender::kHitSky);
  EXPECT_EQ(id, CArmy2::kNoObject);
  Keep(SwappedFrame(window->Port()), "picking-sky");
}

// The globe patch: the pick over a cell gives its longitude and latitude,
// the cell's colour and the ramp's height.
TEST_F(RenderTerrainTest, PickingOnTheGlobeFindsTheCellsDrawn) {
  // The fog starts beyond the horizon: from this high every point is far.
  ASSERT_TRUE(Open(viewdbs::Folder() + "/" + viewdbs::kGlobeName,
                   "[START_POSITION]\nX=20\nY=30\nHeight=3000000\nCameraDeltaPitch=-90\n"
                   "[MAP]\nHorizonDist=1e12\nFogStart=1e12\n"));
  ASSERT_TRUE(DrawComplete());
  const SwappedFrame frame(window->Port());
  CRender* render = OVGetRender();
  const double degreesPerPixel = 360.0 / viewdbs::kGlobeWidth;
  int probed = 0;
  for (int py = 20; py < kHeight - 20; py += 25)
    for (int px = 20; px < kWidth - 20; px += 25) {
      double lon = 0, lat = 0, h = 0;
      int type = 0;
      unsigned id = 0;
      ASSERT_EQ(render->Screen2World(px, py, &lon, &lat, &h, &type, id, nullptr), 1);
      const double ix = (lon + 180) / degreesPerPixel, iy = (90 - lat) / degreesPerPixel;
      const double inCell[] = {std::fmod(ix, viewdbs::kCell), std::fmod(iy, viewdbs::kCell)};
      // Probe away from the cells' borders, which the texture level drawn
      // from this height blends over several database pixels.
      if (std::min({inCell[0], inCell[1], viewdbs::kCell - inCell[0], viewdbs::kCell - inCell[1]}) < 12) continue;
      uint8_t source[3];
      orvtest::CellColour(int(ix), int(iy), viewdbs::kCell, source);
      EXPECT_TRUE(frame.PixelNear(px, py, Rgba{source[0], source[1], source[2], frame.At(px, py).a}, 2))
          << "pixel " << px << "," << py << " picked at " << lon << "," << lat;
      // The heights of the level drawn from this height, whose pixels span
      // several of the database's.
      EXPECT_NEAR(h, Ramp(ix / viewdbs::kGlobeWidth, viewdbs::kGlobeWidth), 4) << lon;
      ++probed;
    }
  EXPECT_GE(probed, 6);
  Keep(frame, "picking-globe");
}

// A 3D object made through the engine's interface and owned by a scene
// object: the pick names the scene object and hands out the engine object.
// An object of the store's dynamic list that counts its steps.
class SteppedObject : public orvtest::TestMoveable {
 public:
  SteppedObject() { list = 0; }
  int Move() override { return ++*steps; }
  int* steps = nullptr;
};

TEST_F(RenderTerrainTest, EveryFrameStepsTheDynamicObjects) {
  ASSERT_TRUE(OpenOverTheFlatCells());
  int steps = 0;
  auto* object = new SteppedObject;  // the store owns it
  object->steps = &steps;
  ASSERT_NE(OVGetArmy()->AddToArmy(object, nullptr), CArmy2::kNoObject);
  const int before = steps;
  for (int i = 0; i < 3; ++i) app.OnIdle();
  EXPECT_EQ(steps - before, 3);
  OVGetArmy()->UnLoad();
}

TEST_F(RenderTerrainTest, PickingAnObjectNamesItsSceneObject) {
  ASSERT_TRUE(OpenOverTheFlatCells());
  // A block 80 m square and 60 m high under the view's centre.
  std::vector<double> points;
  for (double h : {kFlatMiddleHeight + 60, kFlatMiddleHeight - 5})
    for (const auto& c : {std::pair{-40, -40}, std::pair{40, -40}, std::pair{40, 40}, std::pair{-40, 40}})
      points.insert(points.end(), {512.0 + c.first, h, -512.0 + c.second});
  void* building = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&building, 8, points.data()), 0);
  ASSERT_EQ(LomixPrimitiveSetVisible(building, 1), 0);
  auto* owner = new StandInObject;  // the store owns it
  const unsigned ownerId = OVGetArmy()->AddToArmy(owner, nullptr);
  ASSERT_EQ(LomixPrimitiveSetUserData(building, static_cast<IArmyMan*>(owner)), 0);
  for (int i = 0; i < 3; ++i) app.OnIdle();

  double x = 0, y = 0, h = 0;
  int type = int(0x8000019fu);
  unsigned id = 0;
  void* engineObject = nullptr;
  ASSERT_EQ(OVGetRender()->Screen2World(kWidth / 2, kHeight / 2, &x, &y, &h, &type, id, &engineObject), 1);
  EXPECT_EQ(type, 16);
  EXPECT_EQ(id, ownerId);
  EXPECT_EQ(engineObject, building);
  EXPECT_EQ(OVGetRender()->ScreenToMoveable(kWidth / 2, kHeight / 2, int(0x8000019fu), nullptr), ownerId);
  // An object the store no longer holds names no scene object.
  OVGetArmy()->UnLoad();
  EXPECT_EQ(OVGetRender()->ScreenToMoveable(kWidth / 2, kHeight / 2, int(0x8000019fu), nullptr), CArmy2::kNoObject);
  Keep(SwappedFrame(window->Port()), "picking-object");
  LomixPrimitiveSetUserData(building, nullptr);
  LomixPrimitiveRemove(building);
}

// The camera on the flat ramp, drawn frame by frame at a fixed frame time
// (the drawn frames load the ground near the camera): descending at
// full rate and flying uphill 20 m above the ground never take it below the
// least altitude (the ground from the height grid, within one grid step of
// slope and the whole metres heights are kept in); a 100 m building in its
// path stops it 2 m behind its previous position, outside the footprint.
TEST_F(RenderTerrainTest, TheCameraNeverFliesIntoTheGround) {
  ASSERT_TRUE(Open(Databases() + "/" + kFlat));
  ASSERT_TRUE(DrawComplete());
  CPlane* plane = OVGetPlane();
  CRenderWnd* window = OvGetSafeControl<CRenderWnd*>(0);
  ASSERT_NE(window, nullptr);
  g_bMousePause = 0;
  // Drawn frames of 0.1 s each (the window measures the next frame's time
  // at the end of each).
  SetFrameClock(&frameClock);
  EndFrameTime();
  const auto frame = [this] {
    app.OnIdle();
  };
  const double tolerance = double(kRampHigh - kRampLow) / (kFlatPixels - 1) + 1;
  const auto ground = [](double x) { return Ramp(x / kFlatSide, kFlatPixels); };
  const auto place = [plane](double x, double y, double height) {
    plane->MovePosition(x, y, height, 270, 0, 0, 0, 0);  // user heading 90: east
    plane->m_dSpeed = 0;
    plane->m_dOldX = x;
    plane->m_dOldY = height;
    plane->m_dOldZ = y;
  };

  // Down at full rate from 300 m over the middle.
  place(5000, -5000, ground(5000) + 300);
  SetKeyHeld('X', true);  // the key reads as held, as a user holds it
  window->SetKey('X', true);
  for (int i = 0; i < 300; ++i) {
    frame();
    ASSERT_GE(plane->m_dHeight, ground(plane->m_dX) + plane->m_dMinAltitude - tolerance) << "frame " << i;
  }
  SetKeyHeld('X', false);
  window->SetKey('X', false);
  EXPECT_LT(plane->m_dHeight, ground(5000) + 30) << "it came down to the limit";

  // Level at 20 m, uphill eastwards for 30 s.
  plane->m_bAdjustSpeedToAltitude = 0;
  place(200, -5000, ground(200) + 20);
  plane->m_dSpeed = 300;
  for (int i = 0; i < 300; ++i) {
    frame();
    ASSERT_GE(plane->m_dHeight, ground(plane->m_dX) + plane->m_dMinAltitude - tolerance) << "frame " << i;
  }
  EXPECT_GT(plane->m_dX, 8000) << "it flew east across the ramp";

  // A building 100 m high and 100 m deep ahead.
  const double front = 6000, h0 = ground(front);
  std::vector<double> points;
  for (double h : {h0 + 100, h0 - 5})
    for (const auto& c : {std::pair{front, -5100.0}, std::pair{front + 100, -5100.0}, std::pair{front + 100, -4900.0},
                          std::pair{front, -4900.0}})
      points.insert(points.end(), {c.first, h, c.second});
  void* building = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&building, 8, points.data()), 0);
  ASSERT_EQ(LomixPrimitiveSetVisible(building, 1), 0);
  for (int i = 0; i < 3; ++i) app.OnIdle();
  place(front - 300, -5000, ground(front - 300) + 20);
  plane->m_dSpeed = 50;
  plane->m_dSurfaceHeight = plane->m_dGroundHeight = ground(front - 300);
  double lastX = plane->m_dX;
  bool stopped = false;
  for (int i = 0; i < 100 && !stopped; ++i) {
    lastX = plane->m_dX;
    frame();
    stopped = plane->m_dSpeed == 0;
    ASSERT_FALSE(plane->m_dX > front && plane->m_dHeight < h0 + 100) << "inside the footprint below the roof";
  }
  ASSERT_TRUE(stopped);
  EXPECT_NEAR(lastX - plane->m_dX, 2, 1e-6) << "2 m behind the previous position";
  LomixPrimitiveRemove(building);
}

// The viewpoint's record reaches the engine in its order and the yaw's
// sense: over the flat cells, looking straight down (the view kept 0.1
// degrees off the vertical) the view's centre shows the cell under the
// camera; 500 m up, looking 45 degrees down with the user's heading 90
// (east), it shows the cell where that line meets the ramp east of the
// camera.
TEST_F(RenderTerrainTest, TheViewpointLooksWhereTheCameraPoints) {
  ASSERT_TRUE(OpenOverTheFlatCells());
  CPlane* plane = OVGetPlane();
  const auto ramp = [](double x) { return Ramp(x / viewdbs::kFlatSide, viewdbs::kFlatSide); };
  const auto centreShows = [this](double x, double y) {
    const SwappedFrame frame(window->Port());
    uint8_t source[3];
    orvtest::CellColour(int(x), int(-y), viewdbs::kCell, source);
    return frame.PixelNear(kWidth / 2, kHeight / 2, Rgba{source[0], source[1], source[2],
                                                         frame.At(kWidth / 2, kHeight / 2).a}, 2);
  };

  // Height 0 lies below the ground: the frame step lifts the camera.
  plane->MovePosition(544, -544, 0, 0, 0, 0, 0, -90);
  sink.last = -1;
  ASSERT_TRUE(DrawComplete());
  EXPECT_NEAR(plane->m_dViewPitch, -89.9, 1e-9);
  EXPECT_GE(plane->m_dHeight, ramp(544) + plane->m_dMinAltitude - 1.5);
  EXPECT_TRUE(centreShows(544, -544));
  Keep(SwappedFrame(window->Port()), "viewpoint-down");

  // 45 degrees down towards the east over the rising ramp: the line meets
  // the ground d metres east, where 500 - d = ramp(x + d) - ramp(x).
  const double x0 = 200, above = 500;
  double d = above;
  for (int i = 0; i < 50; ++i) d = above - (ramp(x0 + d) - ramp(x0));
  ASSERT_GT(std::fmod(x0 + d, viewdbs::kCell), 8);
  ASSERT_LT(std::fmod(x0 + d, viewdbs::kCell), viewdbs::kCell - 8);
  plane->MovePosition(x0, -544, ramp(x0) + above, 360 - 90, 0, 0, 0, -45);
  sink.last = -1;
  ASSERT_TRUE(DrawComplete());
  EXPECT_TRUE(centreShows(x0 + d, -544)) << "the cell " << d << " m east";
  Keep(SwappedFrame(window->Port()), "viewpoint-east");
}

// Over the relief the database was built from: descending at full rate and
// flying east 20 m over the ground for 30 s never take the camera below the
// least altitude, the ground taken from the height grid within the rise to
// its neighbouring samples (and the whole metres heights are kept in).
TEST_F(RenderTerrainTest, TheCameraFollowsTheReliefFromAbove) {
  ASSERT_TRUE(Open(Databases() + "/" + kRelief));
  ASSERT_TRUE(DrawComplete());
  const mpt::CHeightGrid grid = orvtest::MakeTestHeights(kFlatPixels, kFlatPixels);
  const double metresPerPixel = double(kFlatSide) / kFlatPixels;
  // The grid's height under (x, y) and the greatest rise to a neighbour.
  const auto ground = [&](double x, double y, double* rise) {
    const int i = std::clamp(int(x / metresPerPixel), 0, kFlatPixels - 1);
    const int j = std::clamp(int(-y / metresPerPixel), 0, kFlatPixels - 1);
    const auto at = [&](int a, int b) {
      return double(grid.samples[size_t(std::clamp(b, 0, kFlatPixels - 1)) * kFlatPixels + std::clamp(a, 0, kFlatPixels - 1)]);
    };
    *rise = 0;
    for (int b = -1; b <= 1; ++b)
      for (int a = -1; a <= 1; ++a) *rise = std::max(*rise, std::fabs(at(i + a, j + b) - at(i, j)));
    return at(i, j);
  };
  CPlane* plane = OVGetPlane();
  CRenderWnd* window = OvGetSafeControl<CRenderWnd*>(0);
  ASSERT_NE(window, nullptr);
  g_bMousePause = 0;
  // Drawn frames of 0.1 s each.
  SetFrameClock(&frameClock);
  EndFrameTime();
  const auto check = [&](int i) {
    app.OnIdle();
    double rise = 0;
    const double g = ground(plane->m_dX, plane->m_dY, &rise);
    return plane->m_dHeight >= g + plane->m_dMinAltitude - rise - 1
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << "frame " << i << " at " << plane->m_dX << "," << plane->m_dY << ": "
                                               << plane->m_dHeight << " over ground " << g;
  };
  double rise = 0;
  plane->MovePosition(2000, -5000, ground(2000, -5000, &rise) + 400, 270, 0, 0, 0, 0);
  plane->m_dSpeed = 0;
  SetKeyHeld('X', true);  // the key reads as held, as a user holds it
  window->SetKey('X', true);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(check(i));
  SetKeyHeld('X', false);
  window->SetKey('X', false);

  plane->m_bAdjustSpeedToAltitude = 0;
  plane->MovePosition(1000, -5000, ground(1000, -5000, &rise) + 20, 270, 0, 0, 0, 0);
  plane->m_dSpeed = 250;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(check(i));
  EXPECT_GT(plane->m_dX, 8000) << "it flew east across the relief";
}

// A jump to a terrain point ends looking at it from a quarter of its
// distance (at most half the height): the point lies at the view's centre
// of the next frame.
TEST_F(RenderTerrainTest, AJumpToATerrainPointLooksAtIt) {
  ASSERT_TRUE(OpenOverTheFlatCells());
  CPlane* plane = OVGetPlane();
  const double px = 800, py = -300, ph = Ramp(px / viewdbs::kFlatSide, viewdbs::kFlatSide);
  const double d = Distance3(plane->m_dX, plane->m_dHeight, plane->m_dY, px, ph, py, 0);
  const double s = std::min(0.5 * plane->m_dHeight, 0.25 * d);
  ASSERT_EQ(plane->JumpToTerrainPoint(px, py, ph), 1);
  EXPECT_NEAR(Distance3(plane->m_dX, plane->m_dHeight, plane->m_dY, px, ph, py, 0), s, 1e-6);
  app.OnIdle();
  const orvtest::tScreenPixel p = orvtest::ProjectToPixel(px, ph, py);
  EXPECT_NEAR(p.x, kWidth / 2.0, 1);
  EXPECT_NEAR(p.y, kHeight / 2.0, 1);
}

}  // namespace
}  // namespace render_terrain_test
