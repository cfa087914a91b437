/*
 * Builds small test databases and runs the terrain drawing path on them, from opening a file to
 * reading back a swapped frame. The database functions differ in size, placement and heights but
 * share one helper, which returns a path, or an empty string after recording a test failure. A
 * scene resets process-wide engine state when it is constructed, and Open then has to succeed
 * before a frame can be drawn, because it makes the objects manager and the engine that the frame
 * methods use. The destructor takes things down in its own fixed order, so that the next scene in
 * the same process starts from fresh globals.
 */
#include "tests/engine/render/terrain/engine/TerrainScene.h"

#include <GL/gl.h>

#include <cmath>
#include <functional>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/render/terrain/factory/MptObj.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/scene/SceneVisuals.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"

namespace orvtest {

namespace {

// Builds the cell image on heights into name once per test run and copies
// it into this process's folder.
std::string CellDatabase(const std::string& key, const std::string& name, int w, int h,
                         const std::function<mpt::CHeightGrid()>& makeHeights, const mpt::tPlacement& placement) {
  // One folder serves all calls in this process, and being static it outlives the scenes that open
  // files in it.
  static TempDir folder;
  const std::string path = folder.file(name);
  const auto make = [&](const std::string& made, std::string* error) {
    mpt::tBuildOptions options;
    options.placement = placement;
    options.threads = 1;
    const mpt::CHeightGrid heights = makeHeights();
    mpt::tBuildReport report;
    // BuildDatabase answers 0 on success, which is turned here into the true that BuildOnce
    // expects. The heights are a local passed by address, so they must stay alive until this call
    // returns.
    return mpt::BuildDatabase(MakeCellImage(w, h, kCell), &heights, options, made + "/" + name, &report, error) == 0;
  };
  std::string error;
  // A failed build is recorded without ending the test, and the empty path then makes Open answer
  // -1.
  if (BuildOnce(key, {{name, path}}, make, &error)) return path;
  ADD_FAILURE() << error;
  return "";
}

}  // namespace

Rgba CellShown(int cx, int cy) {
  uint8_t rgb[3];
  // The colour is taken at the cell's first pixel: cell (2, 1) with cells of 64 pixels asks for
  // pixel (128, 64).
  CellColour(cx * kCell, cy * kCell, kCell, rgb);
  return Rgba{rgb[0], rgb[1], rgb[2], 255};
}

std::string FlatCellDatabase() {
  return CellDatabase(
      "terrain-scene-flat-cells-512", "flat-cells.mpt", kFlatSide, kFlatSide,
      [] { return MakeRampHeights(kFlatSide, kFlatSide, 0, 7); }, mpt::tPlacement());
}

std::string OblongCellDatabase() {
  return CellDatabase(
      "terrain-scene-flat-cells-640x384", "oblong-cells.mpt", kOblongW, kOblongH,
      [] { return MakeRampHeights(kOblongW, kOblongH, 0, 7); }, mpt::tPlacement());
}

std::string GlobeCellDatabase() {
  mpt::tPlacement placement;
  placement.globe = true;
  return CellDatabase(
      "terrain-scene-globe-cells-1024x512", "globe-cells.mpt", kGlobeW, kGlobeH,
      [] { return MakeRampHeights(kGlobeW, kGlobeH, 0, 0); }, placement);
}

mpt::CHeightGrid ReliefHeights() {
  mpt::CHeightGrid grid;
  grid.width = grid.height = kReliefSide;
  grid.samples.resize(size_t(kReliefSide) * kReliefSide);
  // The slopes reach 400 + 2557.5 + 1534.5 = 4492 at the last sample and the waves add or take at
  // most 300, so values stay between 100 and 4792 and fit uint16_t.
  for (int y = 0; y < kReliefSide; ++y)
    for (int x = 0; x < kReliefSide; ++x)
      grid.samples[size_t(y) * kReliefSide + size_t(x)] =
          uint16_t(std::lround(400 + 2.5 * x + 1.5 * y + 300 * std::sin(x / 45.0) * std::cos(y / 70.0)));
  return grid;
}

std::string ReliefDatabase() {
  mpt::tPlacement placement;
  // 1024 pixels at 2 m each give a map 2048 m on a side.
  placement.widthM = placement.heightM = kReliefSide * kReliefMetresPerPixel;
  return CellDatabase("terrain-scene-relief-1024", "relief.mpt", kReliefSide, kReliefSide, ReliefHeights,
                      placement);
}

TerrainScene::TerrainScene(int width, int height) : gl(width, height) {
  ResetEngineGlobals();
  ResetJPEGCacheGlobals();
  ResetGlbModelState();
  ResetRenderTimings();
  // This is stored after the timings are reset, so that the reset cannot replace it.
  GetRenderTimings().dataFromDiskCapMs.store(60000);
  CMPTEngine::ResetEngineCallBacks();
  InstallTerrainEngine();
}

TerrainScene::~TerrainScene() {
  // Members are destroyed after this body ends, so without an explicit reset the visual objects
  // would outlive the engine instance deleted on the next line. The terrain pointer is borrowed
  // from this manager and is invalid from here on.
  objects.reset();
  MPTDeleteInstance();
  UninstallTerrainEngine();
  CLomixObjectsManager::ResetVisualMakers();
  ResetGraphicsManagerGlobals();
}

// A failing step returns its own non-zero code at once and later steps are not run. Two codes are
// made here: -1 for an empty path and -2 when no terrain object could be made.
int TerrainScene::Open(const std::string& path) {
  if (path.empty()) return -1;
  if (const int rc = gl.Start()) return rc;
  g_pGraphicsManager = &gl.world;
  MPTCreateInstance();
  MPTSetTerrainGM(&gl.world);
  int types = 0;
  if (const int rc = MPTOpen(path.c_str(), 40, nullptr, &types)) return rc;
  _MPTGEOCOORD geo{};
  MPTGetGeoCoords(&geo);
  // The units text read from the opened database decides between globe and flat map, so this has
  // to follow MPTOpen.
  const bool globe = std::string(geo.units) == "LatLongGlobe";
  if (const int rc = gl.world.CreateTerrainGM(2)) return rc;
  CTextureManager* textures = gl.world.m_pRenderDevice->GetTextureManager();
  // One texture more than the number of cache blocks is asked for: 401 for 400 blocks.
  if (const int rc = textures->InitTerrainTextures(2, kCacheBlocks + 1)) return rc;
  gl.world.m_PolygonalEngine = 1;
  if (const int rc = MPTInitEngine(2, kCacheBlocks)) return rc;
  gl.world.SetLatLongEngine(globe ? 1 : 0);
  _MPTPARAMSTRUCT params;
  Engine()->GetParam(&params);
  gl.world.SetSceneFog(&params);
  objects = std::make_unique<CLomixObjectsManager>();
  // The cast gives null both when nothing was made and when the object is of another class. The
  // objects manager keeps ownership.
  terrain = dynamic_cast<CMptObj*>(objects->CreateVisualObject(kVisualTerrain));
  if (terrain == nullptr) return -2;
  terrain->SetEngineType(2);
  return 0;
}

SwappedFrame TerrainScene::Frame(const _MPTVIEWPOINT& viewpoint, int* result) {
  // MoveInWorld takes a pointer to a modifiable viewpoint, so it gets a copy and the caller's
  // viewpoint stays the same from frame to frame.
  _MPTVIEWPOINT vp = viewpoint;
  gl.world.MoveInWorld(&vp, nullptr);
  const int rc = objects->RenderScene(nullptr);
  if (result != nullptr) *result = rc;
  gl.world.ViewRender();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return SwappedFrame(gl.window.Port());
}

SwappedFrame TerrainScene::Settled(const _MPTVIEWPOINT& viewpoint, int frames) {
  // These frames are drawn and dropped. With frames = 3 the scene is drawn four times and the
  // fourth picture is returned.
  for (int i = 0; i < frames; ++i) Frame(viewpoint);
  return Frame(viewpoint);
}

void TerrainScene::CompleteEveryFrame(int on) { Engine()->GetDataFromDisk(on); }

// The result is null when the installed engine is not a CMPTPolygonalEngine.
CMPTPolygonalEngine* TerrainScene::Engine() { return dynamic_cast<CMPTPolygonalEngine*>(MPTTerrainEngine()); }

}  // namespace orvtest
