// Models through the engine interface as the application drives it
// (initialisation mode 2: models take the mesh route), on a flat terrain
// drawn offscreen: a two-material cube written by xwrite, loaded, added,
// placed, turned and scaled, covers exactly the pixels of its corners
// projected by hand with the camera's matrices and shows its materials;
// hidden it shows the terrain behind; moved or removed its pixels go; the
// object and type calls reach the mesh; shadows; a removal inside a terrain
// batch; and a type the application still holds when the engine ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/api/models/LomixModels.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/render/world/OpenGLWorld.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/api/models/ModelGraphicsManager.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

using orvtest::LomixSession;

constexpr double kSide = 8;  // the cube's scale: a unit cube 8 m wide
const Rgba kRed{0xFF, 0, 0, 0xFF};
const Rgba kBlue{0, 0, 0xFF, 0xFF};

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

// The frame's pixels, copied (the window's frame changes with the next one).
std::vector<Rgba> Pixels(const SwappedFrame& frame) {
  std::vector<Rgba> out;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) out.push_back(frame.At(x, y));
  return out;
}

// The flat database's ground height at map x.
double Ground(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

class ModelScene : public ::testing::Test {
 protected:
  ModelScene() : session(Options()) {}
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = lomixdb::kWidth, o.height = lomixdb::kHeight;
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(WriteXFile(dir.file("cube.x"), CubeScene(32)));
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
  }
  // The cube loaded and added through the interface.
  CMesh* AddCube(void** object) {
    EXPECT_EQ(LomixD3DLoad(&type, dir.path().c_str(), "cube.x", 0, 0), 0) << GetLomixD3DError();
    if (type == nullptr) return nullptr;
    EXPECT_EQ(LomixD3DAdd(object, type), 0);
    return dynamic_cast<CMesh*>(static_cast<CWorldObject*>(*object));
  }
  void TearDown() override {
    if (type != nullptr) {
      EXPECT_EQ(LomixD3DUnload(type), 0);
    }
  }

  // A world point (x, height, y) on screen through the matrices the OpenGL
  // world handed to OpenGL for the last frame.
  static tPixel Project(double x, double h, double y) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, h, y);
    return {p.x, p.y};
  }

  orvtest::TempDir dir;
  LomixSession session;
  void* type = nullptr;
};

TEST_F(ModelScene, ThePlacedTurnedScaledCubeCoversItsProjectedCornersAndShowsItsMaterials) {
  void* object = nullptr;
  CMesh* mesh = AddCube(&object);
  ASSERT_NE(mesh, nullptr);
  unsigned long params = 99;
  EXPECT_EQ(LomixD3DGetObjectParams(object, &params), 0);
  EXPECT_EQ(params, 0u);
  // Where the file's unit cube lies from the mesh's position, as added.
  _LomixVec lo{}, hi{};
  ASSERT_EQ(LomixD3DGetWorldBox(object, &lo, &hi), 0);
  ASSERT_NEAR(hi.x - lo.x, 1, 1e-9);
  const std::array<double, 3> base = {lo.x - mesh->m_dPosition[0], lo.y - mesh->m_dPosition[1],
                                      lo.z - mesh->m_dPosition[2]};

  // In the middle of cell (8, 8), 2 m above the ground, turned half round
  // and 8 m wide; the camera north of it, looking south 45 degrees down, so
  // that it sees the red top and a blue side the turn brought round.
  const double px = 8.5 * viewdbs::kCell, py = -8.5 * viewdbs::kCell, ph = Ground(px) + 2;
  EXPECT_EQ(LomixD3DPosition(object, px, ph, py), 0);
  EXPECT_EQ(LomixD3DSetOrientation(object, 0, 180, 0), 0);
  EXPECT_EQ(LomixD3DScale(object, kSide, kSide, kSide), 0);
  const _MPTVIEWPOINT camera{px - 4, ph + 44, py + 36, -45, 180, 0};
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  const std::vector<Rgba> shown = Pixels(session.Frame());
  session.Frame().WritePng("ModelScene.Cube.png");

  // Each side's corners: turned half round about the vertical through the
  // position, so (x, z) from it become (-x, -z), whichever way round.
  const tXScene scene = CubeScene(32);
  struct tSide {
    std::vector<tPixel> corners;
    bool front;
    Rgba colour;
  };
  std::vector<tSide> sides;
  const double eye[3] = {camera.x, camera.height, camera.y};
  const double mid[3] = {px - kSide * (0.5 + base[0]), ph + kSide * (0.5 + base[1]), py - kSide * (0.5 + base[2])};
  for (size_t f = 0; f < scene.faces.size(); ++f) {
    tSide side;
    double centre[3] = {};
    for (uint32_t v : scene.faces[f]) {
      const auto& c = scene.vertices[v];
      const double w[3] = {px - kSide * (c[0] + base[0]), ph + kSide * (c[1] + base[1]),
                           py - kSide * (c[2] + base[2])};
      side.corners.push_back(Project(w[0], w[1], w[2]));
      for (int k = 0; k < 3; ++k) centre[k] += w[k] / 4;
    }
    double facing = 0;
    for (int k = 0; k < 3; ++k) facing += (centre[k] - mid[k]) * (eye[k] - centre[k]);
    side.front = facing > 0;
    side.colour = scene.faceMaterials[f] == 0 ? kRed : kBlue;
    sides.push_back(side);
  }

  // Hidden, the cube shows the terrain that was behind it.
  EXPECT_EQ(LomixD3DSetVisible(object, 0), 0);
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  const std::vector<Rgba> hidden = Pixels(session.Frame());

  const int width = session.Width(), height = session.Height();
  int covered = 0, wrong = 0, coloured = 0, wrongColour = 0, terrain = 0, notTerrain = 0;
  std::vector<int> colours(2, 0);
  uint8_t ground[3];
  orvtest::CellColour(int(8.5 * viewdbs::kCell), int(8.5 * viewdbs::kCell), viewdbs::kCell, ground);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const tPixel p{x + 0.5, y + 0.5};
      double by = -1e300;
      for (const tSide& s : sides) by = std::max(by, InsideBy(s.corners, p));
      const Rgba got = shown[size_t(y * width + x)], behind = hidden[size_t(y * width + x)];
      if (by < -1) {
        wrong += !Near(got, behind, 2);
      } else if (by > 1) {
        ++covered;
        wrong += Near(got, behind, 2);
        // The cube stands inside its cell: the terrain behind it is the cell's.
        const bool cell = Near(behind, Rgba{ground[0], ground[1], ground[2], 0xFF}, 2);
        terrain += cell;
        notTerrain += !cell;
      }
      for (const tSide& s : sides) {
        if (!s.front || InsideBy(s.corners, p) <= 1.5) continue;
        ++coloured;
        colours[s.colour.r == 0xFF ? 0 : 1]++;
        wrongColour += !Near(got, s.colour, 2);
      }
    }
  EXPECT_EQ(wrong, 0) << "of " << covered << " covered pixels and the rest around them";
  EXPECT_GT(covered, 500);
  EXPECT_EQ(wrongColour, 0) << "of " << coloured << " pixels inside visible sides";
  EXPECT_GT(colours[0], 100) << "the red top";
  EXPECT_GT(colours[1], 100) << "a blue side, turned towards the camera";
  EXPECT_EQ(notTerrain, 0) << "of " << terrain << " hidden pixels showing the cell's colour";
  if (HasFailure()) session.Frame().WritePng("ModelScene.CubeHidden.png");
  EXPECT_EQ(LomixD3DRemove(object), 0);
}

// A model drawn in 3D (drawing mode 0, as added) shows where it stands:
// moved, its pixels go with it and the terrain comes back where it was;
// removed, they go. Neither change touches the terrain (no refresh).
TEST_F(ModelScene, AModelDrawnIn3DShowsWhereItStandsUntilMovedOrRemoved) {
  void* object = nullptr;
  CMesh* mesh = AddCube(&object);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->m_nDrawingMode, 0);
  EXPECT_EQ(LomixD3DScale(object, kSide, kSide, kSide), 0);
  // Two places 16 m apart inside cell (8, 8), seen from its north.
  const double ax = 8.5 * viewdbs::kCell - 8, bx = ax + 16, y = -8.5 * viewdbs::kCell;
  const _MPTVIEWPOINT camera{ax + 4, Ground(ax) + 46, y + 40, -45, 180, 0};
  uint8_t cell[3];
  orvtest::CellColour(int(8.5 * viewdbs::kCell), int(8.5 * viewdbs::kCell), viewdbs::kCell, cell);
  const Rgba ground{cell[0], cell[1], cell[2], 0xFF};
  // The pixels around the projected middle of the cube's box: all the
  // cube's colours (red top, blue sides), or all the cell's.
  const auto middle = [&]() {
    _LomixVec lo{}, hi{};
    EXPECT_EQ(LomixD3DGetWorldBox(object, &lo, &hi), 0);
    return Project((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  };
  const auto count = [&](const SwappedFrame& frame, tPixel at, bool cube) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Rgba c = frame.At(int(at.x) + dx, int(at.y) + dy);
        n += cube ? Near(c, kRed, 2) || Near(c, kBlue, 2) : Near(c, ground, 2);
      }
    return n;
  };

  g_Refresh = 0;
  EXPECT_EQ(LomixD3DPosition(object, ax, Ground(ax) + 2, y), 0);
  EXPECT_EQ(g_Refresh, 0) << "a model drawn in 3D leaves the terrain as it is";
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  const tPixel a = middle();
  EXPECT_EQ(count(session.Frame(), a, true), 9) << "the cube at " << a.x << ", " << a.y;
  session.Frame().WritePng("ModelScene.Placed.png");

  EXPECT_EQ(LomixD3DPosition(object, bx, Ground(bx) + 2, y), 0);
  EXPECT_EQ(g_Refresh, 0);
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  const tPixel b = middle();
  ASSERT_GT(std::abs(b.x - a.x), 10) << "the places lie apart on screen";
  EXPECT_EQ(count(session.Frame(), b, true), 9) << "the cube moved to " << b.x << ", " << b.y;
  EXPECT_EQ(count(session.Frame(), a, false), 9) << "the terrain where it stood";
  session.Frame().WritePng("ModelScene.Moved.png");

  EXPECT_EQ(LomixD3DRemove(object), 0);
  EXPECT_EQ(g_Refresh, 0);
  ASSERT_EQ(session.DrawComplete(camera), 0) << session.Error();
  EXPECT_EQ(count(session.Frame(), b, false), 9) << "the terrain where it was removed";
  session.Frame().WritePng("ModelScene.Removed.png");
}

// The loaded type is the application's reference (the cube made from it
// takes none): the world's end deletes the cube and leaves the type to the
// application, whose unload after the end frees it (the address sanitiser
// watches both).
TEST_F(ModelScene, ATypeStillHeldAtTheEndIsFreedByItsUnload) {
  void* object = nullptr;
  ASSERT_NE(AddCube(&object), nullptr);
  auto* loadable = static_cast<CLomixLoadable*>(static_cast<CMeshParser*>(type));
  EXPECT_EQ(loadable->GetRefCount(), 1) << "the application's";
  EXPECT_EQ(session.Unload(), 0);
  EXPECT_EQ(session.Stop(), 0);
  EXPECT_EQ(loadable->GetRefCount(), 1) << "the application's";
  EXPECT_EQ(LomixD3DUnload(type), 0);
  type = nullptr;
}

TEST_F(ModelScene, ObjectAndTypeCallsReachTheMesh) {
  void* object = nullptr;
  CMesh* mesh = AddCube(&object);
  ASSERT_NE(mesh, nullptr);

  EXPECT_EQ(LomixD3DRotateAngle(object, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(mesh->m_dPitch, 0);
  EXPECT_DOUBLE_EQ(mesh->m_dYaw, 2 * M_PI);
  EXPECT_DOUBLE_EQ(mesh->m_dRoll, 2 * M_PI);

  _LomixVec lo{}, hi{};
  EXPECT_EQ(LomixD3DGetWorldBox(object, nullptr, &hi), 20004);
  EXPECT_EQ(LomixD3DGetWorldBox(object, &lo, nullptr), 20004);
  EXPECT_EQ(LomixD3DScale(object, 4, 4, 4), 0);
  EXPECT_EQ(LomixD3DGetWorldBox(object, &lo, &hi), 0);
  EXPECT_NEAR(hi.x - lo.x, 4, 1e-9) << "the unit cube scaled";
  EXPECT_NEAR(hi.y - lo.y, 4, 1e-9);
  EXPECT_EQ(LomixD3DSetOrientation(object, 10, 20, 30), 0);
  EXPECT_NEAR(mesh->m_dPitch, 10 * M_PI / 180, 1e-12);
  EXPECT_NEAR(mesh->m_dYaw, 20 * M_PI / 180, 1e-12);
  EXPECT_NEAR(mesh->m_dRoll, 30 * M_PI / 180, 1e-12);

  EXPECT_EQ(LomixD3DSetVisible(object, 0), 0);
  EXPECT_EQ(mesh->m_bShow, 0);
  EXPECT_EQ(LomixD3DSetObjectParams(object, 0x21), 0);
  unsigned long params = 0;
  EXPECT_EQ(LomixD3DGetObjectParams(object, &params), 0);
  EXPECT_EQ(params, 0x21u);
  EXPECT_EQ(LomixD3DGetObjectParams(object, nullptr), 20004);
  void* shows = nullptr;
  EXPECT_EQ(LomixD3DGetObject(object, &shows), 0);
  EXPECT_EQ(shows, type);
  EXPECT_EQ(LomixD3DHighlight(object, 1), 20012);

  // Calls the mesh route has nothing to do for: 0, the outputs untouched.
  double seconds = -1;
  _LomixVec size{-1, -1, -1};
  double lod[] = {10};
  EXPECT_EQ(LomixD3DGetExposureTime(object, &seconds), 0);
  EXPECT_EQ(seconds, -1);
  EXPECT_EQ(LomixD3DResetExposureTime(object), 0);
  EXPECT_EQ(LomixD3DSetAnimationRate(object, 2), 0);
  EXPECT_EQ(LomixD3DPMSetLODTable(object, 1, lod), 0);
  EXPECT_EQ(LomixD3DDetachChild(object), 0);
  EXPECT_EQ(LomixD3DAttachChild(object, object), 0);
  EXPECT_EQ(LomixD3DGetBoxSize(type, &size), 0);
  EXPECT_EQ(size.x, -1);
  EXPECT_EQ(LomixD3DScaleType(type, 2, 2, 2), 0);
  EXPECT_EQ(LomixD3DSetQualityType(type, 3), 0);
  EXPECT_EQ(LomixD3DAddToType(type, type), 0);

  // A model that cannot be read.
  void* missing = &seconds;
  EXPECT_EQ(LomixD3DLoad(&missing, dir.path().c_str(), "absent.x", 0, 0), 40003);

  EXPECT_EQ(LomixD3DRemove(object), 0);
}

TEST_F(ModelScene, AShadowMakesTheShadowManagerAndTheMeshsShadow) {
  void* object = nullptr;
  CMesh* mesh = AddCube(&object);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(LomixObjects()->GetObject(kVisualShadow, 0), nullptr);
  EXPECT_EQ(LomixD3DAddShadow(object), 0);
  EXPECT_NE(LomixObjects()->GetObject(kVisualShadow, 0), nullptr);
  EXPECT_NE(mesh->m_hShadow, 0u);
  EXPECT_EQ(LomixD3DShowShadow(object, 0), 0);
  EXPECT_EQ(LomixD3DRemoveShadow(object), 0);
  EXPECT_EQ(mesh->m_hShadow, 0u);
  EXPECT_EQ(LomixD3DRemove(object), 0);
}

// A mesh painted into the terrain and queued for its redraw inside a
// batch, then removed through the model family: its queue entry goes with
// it, so the batch's end redraws nothing deleted (the address sanitiser
// watches), and the terrain it covered is painted again.
TEST_F(ModelScene, RemovingAQueuedMeshInsideABatchLeavesNoEntryBehind) {
  void* object = nullptr;
  CMesh* mesh = AddCube(&object);
  ASSERT_NE(mesh, nullptr);
  const double px = 8.5 * viewdbs::kCell, py = -8.5 * viewdbs::kCell;
  EXPECT_EQ(LomixD3DPosition(object, px, Ground(px) + 2, py), 0);
  EXPECT_EQ(LomixD3DScale(object, kSide, kSide, kSide), 0);

  EXPECT_EQ(LomixPrimitiveSetLockMode(nullptr, 2, 0), 0);
  ASSERT_EQ(LomixPrimitiveSetDrawingMode(object, 1), 0);
  ASSERT_EQ(mesh->m_nDrawingMode, 1);
  ASSERT_GT(g_pClipRefreshPrimitives.GetCount(), 0) << "queued by the drawing-mode change";
  g_Refresh = 0;
  EXPECT_EQ(LomixD3DRemove(object), 0);
  EXPECT_EQ(g_Refresh, 1) << "a terrain-drawn model's removal refreshes the terrain";
  for (int i = 0; i < g_pClipRefreshPrimitives.GetCount(); ++i)
    EXPECT_NE(g_pClipRefreshPrimitives[i], static_cast<CPrimitive*>(mesh)) << "entry " << i;
  EXPECT_EQ(LomixPrimitiveUnSetLockMode(nullptr, 0, 8), 0);

  const _MPTVIEWPOINT camera = lomixdb::FlatNadir({8, 8});
  lomixdb::ExpectCellAtCentre(session, camera, {8, 8});
}

// The terrain's light on a globe, with model support: the terrain engine and
// the sky take its colour, and removing the light switches both off. This
// platform's graphics manager makes no light objects, so a manager that
// makes them stands in while the light is added and removed.
TEST(ModelGlobe, TheTerrainLightLightsTheGlobesTerrainAndSkyUntilRemoved) {
  orvtest::tLomixOptions options;
  options.width = 64, options.height = 48;
  LomixSession session(options);
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kGlobeName)), 0) << session.Error();
  auto* engine = dynamic_cast<CMPTPolygonalEngine*>(MPTTerrainEngine());
  ASSERT_NE(engine, nullptr);
  auto* sky = dynamic_cast<CSkyObj*>(LomixObjects()->GetObject(kVisualSky, 1));
  ASSERT_NE(sky, nullptr);
  ASSERT_FALSE(engine->IsLightSet());
  ASSERT_FALSE(sky->IsLightOn());

  orvtest::CModelGraphicsManager lights;
  lights.m_LatLongEngine = g_pGraphicsManager->m_LatLongEngine;
  ASSERT_EQ(lights.m_LatLongEngine, 1) << "a globe database";
  lights.terrainLight = true;
  CGraphicsManager* drawing = g_pGraphicsManager;
  g_pGraphicsManager = &lights;
  g_bUseGMXFile = 1;
  void* light = nullptr;
  EXPECT_EQ(LomixD3DAddLight(&light, -1, 0.8, 0.7, 0.6, 1), 0);
  EXPECT_TRUE(engine->IsLightSet());
  EXPECT_TRUE(sky->IsLightOn());
  EXPECT_EQ(LomixD3DRemoveLight(light), 0);
  EXPECT_FALSE(engine->IsLightSet());
  EXPECT_FALSE(sky->IsLightOn());
  g_bUseGMXFile = 0;
  g_pGraphicsManager = drawing;
}

}  // namespace
