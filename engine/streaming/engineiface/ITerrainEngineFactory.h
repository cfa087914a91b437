// ITerrainEngineFactory: how the database render object gets a terrain
// engine of a type and lets the graphics manager free its terrain part. The
// engine layer installs its own factory; until then the stand-in makes
// CMinimalMPTEngine for type 2 and has nothing to free.
#pragma once

#include "engine/streaming/engineiface/IMPTEngine.h"

class ITerrainEngineFactory {
 public:
  virtual ~ITerrainEngineFactory() = default;
  // A new engine of that type (2: the polygonal engine) on the terrain
  // graphics manager; null when the type is not made here. The caller owns
  // it.
  virtual IMPTEngine* CreateEngine(int type, void* terrainGM) = 0;
  // The graphics manager frees its terrain part (a database closed).
  virtual void FreeTerrainGM() = 0;
};

// The installed factory, or the stand-in.
ITerrainEngineFactory* GetTerrainEngineFactory();
// Installs a factory (null: the stand-in again). The factory must outlive
// its use.
void SetTerrainEngineFactory(ITerrainEngineFactory* factory);

// A terrain graphics manager to hand to MPTSetTerrainGM where there is no
// display (tools, tests): the stand-in factory accepts it; it is nothing
// else.
void* HeadlessTerrainGM();
