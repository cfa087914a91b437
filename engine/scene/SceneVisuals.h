// The terrain's and the sky's places among the objects manager's visual types.
//
// InstallTerrainEngine installs the render library's terrain-engine factory
// (InstallTerrainEngineFactory) and makes the terrain visual object (CMptObj)
// the objects manager's visual type 2. Once at start-up, before the first
// database is opened.
//
// InstallSkyVisual installs the maker that creates the sky's visual object
// (CSkyObj) for visual type 1 on the graphics manager of the moment. The world
// manager installs it when it creates the engine's managers
// (CWorldManager::Init), before the objects manager makes any; until then type
// 1 makes nothing and frames have no sky. The sky's earth radius takes the
// terrain engine's extra-data height offset as it stands when the sky is
// made; without a terrain engine the offset is 0.
//
// Threads: the browser's thread only.
#pragma once

void InstallTerrainEngine();
// For tests: the stand-in factory and the built-in maker of type 2 again.
void UninstallTerrainEngine();

void InstallSkyVisual();
