// The terrain road on the OpenGL world offscreen, set up as the engine's
// interface does it: a database opened by name through the database
// functions, the real terrain engine from the installed factory, the
// terrain visual object in an objects manager, and frames run by the
// objects manager's RenderScene. Databases are built once per test run
// (tests/support/BuildOnce.h) and copied for each test process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/lomix/Lomix.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

class CLomixObjectsManager;
class CMPTPolygonalEngine;
class CMptObj;

namespace orvtest {

// The colour OpenGL shows for cell (cx, cy) of the cell image
// (tests/support/mpt/TestTerrain.h), whose cells are kCell pixels.
constexpr int kCell = 64;
Rgba CellShown(int cx, int cy);

// The flat cell database (1 m per pixel, heights rising eastwards) and the
// globe cell database (the whole globe); the path of this process's copy,
// empty when the build fails.
constexpr int kFlatSide = 512;
constexpr int kGlobeW = 1024, kGlobeH = 512;
std::string FlatCellDatabase();
std::string GlobeCellDatabase();
// A flat cell database that is neither square nor 2:1 (1 m per pixel).
constexpr int kOblongW = 640, kOblongH = 384;
std::string OblongCellDatabase();

// The relief database: the cell image over a flat map of kReliefSide pixels
// square at 2 m per pixel (three levels), on heights in metres that rise
// along both axes at different rates with waves over them, from 100 m up:
// no two places far apart share a height, and no height is 0.
constexpr int kReliefSide = 1024;
constexpr double kReliefMetresPerPixel = 2;
mpt::CHeightGrid ReliefHeights();
std::string ReliefDatabase();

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
  // The frame after `frames` frames from the same viewpoint, once the
  // terrain has settled there.
  SwappedFrame Settled(const _MPTVIEWPOINT& viewpoint, int frames);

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
