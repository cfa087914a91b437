// CTerrainEngineFactory: the render library's terrain engines for the
// database render object. Engine type 2 on a graphics manager is the
// polygonal engine wired to the real parts: the decoded-block cache (through
// CJPEGEngineBlockCache), the earth model (CGlbEngineTerrainModel), the
// graphics manager's terrain drawer (CTerrainGMDrawer), the render object's
// serialised render-data step and MPTPause. The terrain graphics manager
// handed to MPTSetTerrainGM is the graphics manager (CGraphicsManager*), whose
// terrain drawer may be made after it (CreateTerrainGM). HeadlessTerrainGM()
// still gives the stand-in engine, for the tools that run without GL.
//
// Threads: the browser's thread, as the render object's InitEngine.
#pragma once

#include "engine/streaming/engineiface/ITerrainEngineFactory.h"

class CTerrainEngineFactory : public ITerrainEngineFactory {
 public:
  IMPTEngine* CreateEngine(int type, void* terrainGM) override;
  // The process's graphics manager frees its terrain part.
  void FreeTerrainGM() override;
};

// Installs the factory and connects the engine's disk-cache size to the
// render object's disk cache (OpenGlobalDiskCache). The objects manager's
// maker of the terrain's visual object is installed beside it, by the scene
// (InstallTerrainEngine). Once at start-up, before the first database is
// opened.
void InstallTerrainEngineFactory();
// For tests: the stand-in factory again, and no disk-cache connection.
void UninstallTerrainEngineFactory();
