// The sky's place among the objects manager's visual types: installs the maker
// that creates the sky's visual object (CSkyObj) for visual type 1 on the
// graphics manager of the moment. The world manager installs it when it
// creates the engine's managers (CWorldManager::Init), before the objects
// manager makes any; until then type 1 makes nothing and frames have no sky.
//
// The sky's earth radius takes the terrain engine's extra-data height offset
// (MPTGetExtraDataParams) as it stands when the sky is made; without a
// terrain engine the offset is 0.
// Threads: the browser's thread only.
#pragma once

void InstallSkyVisual();
