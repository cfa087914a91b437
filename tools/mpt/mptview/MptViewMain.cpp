// mptview: draws a terrain database through the engine offscreen and writes
// the frame as PNG.
//   mptview NAME [--camera X Y HEIGHT PITCH YAW ROLL] [--size WxH] [--stream] -o OUT.png
#include "tools/mpt/mptview/MptView.h"

int main(int argc, char** argv) { return mptview::Run(argc, argv); }
