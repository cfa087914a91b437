// The terrain road on the OpenGL world offscreen, set up as the engine's
// interface does it: a database opened by name through the database
// functions, the real terrain engine from the installed factory, the
// terrain visual object in an objects manager, and frames run by the
// objects manager's RenderScene. Databases are built once and shared by the
// test processes of a build (SharedDatabase).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/api/Lomix.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

class CLomixObjectsManager;
class CMPTPolygonalEngine;
class CMptObj;

namespace orvtest {

// The database `name`, built by `build(path)` into a folder beside the test
// executable unless a database of that name newer than the executable is
// there; the builder writes a temporary file and renames it, so concurrent
// test processes see a whole database or none. Empty when the build fails.
std::string SharedDatabase(const std::string& name, const std::function<bool(const std::string& path)>& build);

// Colour of cell (cx, cy) of the cell image: 565-exact, so that the 16-bit
// terrain textures hold it unchanged.
uint32_t CellColour(int cx, int cy);
// A w x h image of square cells of `cell` pixels.
mpt::CRgbImage CellImage(int w, int h, int cell);
// The colour OpenGL shows for a 565-exact colour (each channel scaled back).
Rgba Shown(uint32_t rgb);

// The flat cell database (1 m per pixel, heights rising eastwards) and the
// globe cell database (the whole globe).
constexpr int kFlatSide = 512, kFlatCell = 64;
constexpr int kGlobeW = 1024, kGlobeH = 512, kGlobeCell = 64;
std::string FlatCellDatabase();
std::string GlobeCellDatabase();

class TerrainScene {
 public:
  static constexpr int kCacheBlocks = 400;

  TerrainScene(int width, int height);
  ~TerrainScene();

  // Opens the database and sets up the terrain as the interface does; the
  // first failing step's code.
  int Open(const std::string& path);
  // One frame from the viewpoint: MoveInWorld, RenderScene, swap; its
  // RenderScene result in *result when asked. No OpenGL error may be left.
  SwappedFrame Frame(const _MPTVIEWPOINT& viewpoint, int* result = nullptr);

  CMPTPolygonalEngine* Engine();
  // Data-from-disk mode: every frame completes its view first (the engine's
  // GetDataFromDisk), so that pictures do not depend on the streaming's pace.
  void CompleteEveryFrame(int on);
  COpenGLWorld& World() { return gl.world; }

  OpenGLWorldFixture gl;
  std::unique_ptr<CLomixObjectsManager> objects;
  CMptObj* terrain = nullptr;
};

}  // namespace orvtest
