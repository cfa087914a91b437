// The sky's place among the objects manager's visual types: installs the maker
// that creates the sky's visual object (CSkyObj) for visual type 1 on the
// graphics manager of the moment. The engine calls it once at start-up, before
// the first objects manager makes its managers; until then type 1 makes
// nothing and frames have no sky.
// Threads: the browser's thread only.
#pragma once

// heightOffset: the engine's extra-data height offset, added to the earth's
// radius.
void InstallSkyVisual(double heightOffset = 0);
