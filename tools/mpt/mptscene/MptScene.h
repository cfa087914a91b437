// mptscene: mptview with a scene. It opens a terrain database as mptview
// does (mptview's library, with all its options: the camera, the size, the
// sky and its time), places the objects of a scene file on it through the
// interface's calls (tools/mpt/scene) before the first frame, draws the view
// and writes the frame as PNG. Labels' texts need the toolkit's display: a
// scene with a label fails without one (run under xvfb-run).
//
// Exit codes: 0 success; 1 a failure (a failing interface call prints its
// code's text and the scene line it came from); 2 bad arguments or a scene
// line that does not read (with its number).
//
// Threads: the tool's main thread drives the engine; the database's threads
// stream meanwhile.
#pragma once

#include <string>
#include <vector>

#include "tools/mpt/mptview/MptView.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "tools/mpt/scene/SceneReader.h"

namespace mptscene {

// The scene's objects as objects of mptview's run: placed through the
// interface once the database is open (a failing call ends the run with
// "SCENE:LINE: KIND: CALL: TEXT (code CODE)"), and removed again before the
// engine stops. objects and placed must outlive the run.
mptview::tViewObjects SceneObjects(const std::vector<tSceneObject>& objects, const std::string& scenePath,
                                   std::vector<tPlacedObject>* placed);

int Run(int argc, char** argv);

extern const char* const kUsage;

}  // namespace mptscene
