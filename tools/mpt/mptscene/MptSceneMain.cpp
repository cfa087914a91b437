// mptscene: draws a terrain database with a scene's objects placed on it
// through the engine's interface, and writes the frame as PNG.
//   mptscene NAME --scene SCENE [mptview's options] -o OUT.png
#include "tools/mpt/mptscene/MptScene.h"

int main(int argc, char** argv) { return mptscene::Run(argc, argv); }
