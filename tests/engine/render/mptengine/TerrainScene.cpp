/*
 * Supplies the terrain tests with databases of coloured cells and with a scene that draws them
 * offscreen. The picture builders colour each cell by its indices, and the colour expected on
 * screen is worked out from the same function after a 16-bit round trip, so a test can tell which
 * cell a pixel shows. Finished databases are kept on disk beside the test program and reused. A
 * scene resets process-wide engine state when constructed, must be opened successfully before a
 * frame is drawn, and takes the engine down again when destroyed.
 */
#include "tests/engine/render/mptengine/TerrainScene.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/render/gfx/TextureManager.h"
#include "engine/render/scene/LomixObjectsManager.h"
#include "engine/render/terrain/GlbModelState.h"
#include "engine/render/terrain/JPEGCacheManager.h"
#include "engine/render/terrain/MPTPolygonalEngine.h"
#include "engine/render/terrain/MptObj.h"
#include "engine/render/terrain/RenderTimings.h"
#include "engine/render/terrain/TerrainEngineFactory.h"
#include "engine/streaming/engineiface/EngineGlobals.h"

namespace orvtest {

namespace {

// readlink adds no terminating zero, so the string is built from the returned length. The fallback
// contains a slash because SharedDatabase cuts the folder off at the last one.
std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string("./test");
}

// Nanoseconds, so that files written within the same second still compare correctly. A missing
// file gives -1, which is older than an existing one.
long long ModifiedTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Keeps the top 5, 6 and 5 bits of a 0xRRGGBB colour. For example 0xFF8040 has the steps 31, 32
// and 8, which pack to 0xFC08.
uint16_t To565(uint32_t c) {
  return uint16_t(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// Reports a build error as a non-fatal test failure and returns false, leaving the caller to clean
// up the output file.
bool Build(const mpt::CRgbImage& image, const mpt::CHeightGrid& heights, const mpt::tPlacement& placement,
           const std::string& path) {
  mpt::tBuildOptions options;
  options.placement = placement;
  options.threads = 1;
  mpt::tBuildReport report;
  std::string error;
  const int rc = mpt::BuildDatabase(image, &heights, options, path, &report, &error);
  if (rc != 0) ADD_FAILURE() << error;
  return rc == 0;
}

}  // namespace

// Reuses the database only if it is newer than the test program, so a rebuilt program gets fresh
// data. Returns an empty string on failure, which TerrainScene::Open turns into -1.
std::string SharedDatabase(const std::string& name, const std::function<bool(const std::string&)>& build) {
  const std::string self = ExecutablePath();
  const std::string folder = self.substr(0, self.rfind('/')) + "/shared-databases";
  // The result is ignored because the folder normally exists after the first run.
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name;
  if (ModifiedTime(path) > ModifiedTime(self)) return path;
  // Building under a name with the process id and renaming afterwards keeps parallel test
  // processes from opening a half-written database or writing into each other's file.
  const std::string temporary = path + "." + std::to_string(getpid());
  if (!build(temporary) || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return "";
  }
  return path;
}

// Cell (4, 4) gives the steps 40 % 32 = 8, 73 % 64 = 9 and 124 % 32 = 28, shifted to 64, 36 and
// 224: 0x4024E0. To565 loses nothing of such a colour.
uint32_t CellColour(int cx, int cy) {
  // Channels that are whole 5- and 6-bit steps, different for neighbours.
  const uint32_t r = uint32_t((cx * 7 + cy * 3) % 32) << 3;
  const uint32_t g = uint32_t((cx * 5 + cy * 11 + 9) % 64) << 2;
  const uint32_t b = uint32_t((cx * 13 + cy * 17 + 4) % 32) << 3;
  return r << 16 | g << 8 | b;
}

mpt::CRgbImage CellImage(int w, int h, int cell) {
  mpt::CRgbImage image;
  image.width = w;
  image.height = h;
  // Converting w first makes the whole product size_t, so a large picture does not overflow int.
  image.rgb.resize(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = CellColour(x / cell, y / cell);
      uint8_t* p = &image.rgb[3 * (size_t(y) * w + x)];
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  return image;
}

// Widens each step back to 0..255, rounding down. Cell (4, 4) becomes (65, 36, 230), slightly off
// the source colour, so tests must compare with this value.
Rgba Shown(uint32_t c) {
  const uint16_t p = To565(c);
  return Rgba{uint8_t((p >> 11) * 255 / 31), uint8_t(((p >> 5) & 0x3F) * 255 / 63), uint8_t((p & 0x1F) * 255 / 31),
              255};
}

std::string FlatCellDatabase() {
  return SharedDatabase("flat-cells.mpt", [](const std::string& path) {
    mpt::CHeightGrid ramp;
    ramp.width = ramp.height = kFlatSide;
    ramp.samples.resize(size_t(kFlatSide) * kFlatSide);
    // The height sample rises by one every 64 columns and is constant along y.
    for (int y = 0; y < kFlatSide; ++y)
      for (int x = 0; x < kFlatSide; ++x) ramp.samples[size_t(y) * kFlatSide + x] = uint16_t(x / 64);
    mpt::tPlacement placement;
    return Build(CellImage(kFlatSide, kFlatSide, kFlatCell), ramp, placement, path);
  });
}

std::string GlobeCellDatabase() {
  return SharedDatabase("globe-cells.mpt", [](const std::string& path) {
    mpt::CHeightGrid flat;
    flat.width = kGlobeW;
    flat.height = kGlobeH;
    flat.samples.assign(size_t(kGlobeW) * kGlobeH, 0);
    mpt::tPlacement placement;
    placement.globe = true;
    return Build(CellImage(kGlobeW, kGlobeH, kGlobeCell), flat, placement, path);
  });
}

// The resets come before InstallTerrainEngine because these globals outlive a scene and may hold
// an earlier test's state. The disk cap is stored after ResetRenderTimings so that the reset
// cannot undo it.
TerrainScene::TerrainScene(int width, int height) : gl(width, height) {
  ResetEngineGlobals();
  ResetJPEGCacheGlobals();
  ResetGlbModelState();
  ResetRenderTimings();
  GetRenderTimings().dataFromDiskCapMs.store(60000);
  CMPTEngine::ResetEngineCallBacks();
  InstallTerrainEngine();
}

// The visual objects go first, while the engine they draw with still exists, and the factory is
// uninstalled after its instance is deleted. The graphics manager globals are cleared in the body
// because the member gl, whose world they point to, is destroyed after it.
TerrainScene::~TerrainScene() {
  objects.reset();
  MPTDeleteInstance();
  UninstallTerrainEngine();
  CLomixObjectsManager::ResetVisualMakers();
  ResetGraphicsManagerGlobals();
}

// Returns 0 when ready, -1 for an empty path, -2 if no terrain object could be made, and otherwise
// the code of the step that failed. OpenGL starts first because the later steps use its world and
// render device.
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
  // The opened database decides between globe and flat map, so its units must be read after
  // MPTOpen and before SetLatLongEngine.
  const bool globe = std::string(geo.units) == "LatLongGlobe";
  if (const int rc = gl.world.CreateTerrainGM(2)) return rc;
  CTextureManager* textures = gl.world.m_pRenderDevice->GetTextureManager();
  if (const int rc = textures->InitTerrainTextures(2, kCacheBlocks + 1)) return rc;
  gl.world.m_PolygonalEngine = 1;
  if (const int rc = MPTInitEngine(2, kCacheBlocks)) return rc;
  gl.world.SetLatLongEngine(globe ? 1 : 0);
  _MPTPARAMSTRUCT params;
  Engine()->GetParam(&params);
  gl.world.SetSceneFog(&params);
  objects = std::make_unique<CLomixObjectsManager>();
  terrain = dynamic_cast<CMptObj*>(objects->CreateVisualObject(kVisualTerrain));
  if (terrain == nullptr) return -2;
  terrain->SetEngineType(2);
  return 0;
}

// Needs a successful Open. The camera moves before the scene is rendered, and the picture is read
// from the window after ViewRender. The render code goes to result if given; an OpenGL error fails
// the test without stopping it.
SwappedFrame TerrainScene::Frame(const _MPTVIEWPOINT& viewpoint, int* result) {
  _MPTVIEWPOINT vp = viewpoint;
  gl.world.MoveInWorld(&vp, nullptr);
  const int rc = objects->RenderScene(nullptr);
  if (result != nullptr) *result = rc;
  gl.world.ViewRender();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return SwappedFrame(gl.window.Port());
}

void TerrainScene::CompleteEveryFrame(int on) { Engine()->GetDataFromDisk(on); }

// The cast gives null when the current terrain engine is of another type or there is none, so
// callers need the engine that Open sets up.
CMPTPolygonalEngine* TerrainScene::Engine() { return dynamic_cast<CMPTPolygonalEngine*>(MPTTerrainEngine()); }

}  // namespace orvtest
