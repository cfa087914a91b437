// The scene placement's table bound to the engine's interface entries
// (Lomix*), as the application calls them.
//
// Threads: the engine interface's thread.
#pragma once

#include "tools/mpt/scene/ScenePlacement.h"

namespace mptscene {

tSceneCalls LomixSceneCalls();

}  // namespace mptscene
