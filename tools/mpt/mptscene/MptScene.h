// mptscene: opens a terrain database through the engine's interface on an
// offscreen window, places the objects of a scene file on it through the
// interface's calls (tools/mpt/scene), draws the view from a camera until
// every block it needs is in, and writes the frame as PNG. It takes
// mptview's options for the database, the camera, the size and the time.
// Labels' texts need the toolkit's display (run under xvfb-run without one).
//
// Exit codes: 0 success; 1 a failure (a failing interface call prints its
// code's text and the scene line it came from); 2 bad arguments or a scene
// line that does not read (with its number).
//
// Threads: the tool's main thread drives the engine; the database's threads
// stream meanwhile.
#pragma once

namespace mptscene {

int Run(int argc, char** argv);

extern const char* const kUsage;

}  // namespace mptscene
