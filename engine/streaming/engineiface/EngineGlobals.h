// The few process-wide words the terrain engine and the decoded-block cache
// share with the streaming. The engine's own classes come later; until then
// these are the words themselves, with their starting values.
#pragma once

#include <atomic>

// The camera position in engine pixels (2^S engine pixels make one pixel of
// the database's finest level, S the engine's sub-level shift): x and the
// second ground axis. The terrain engine writes them every rendered frame and
// the database render object's SetNewPosition writes them too; the update
// thread reads them before each scheduling step.
extern std::atomic<double> udxpp;
extern std::atomic<double> udzpp;

// The depth offset asked for by the decoded-block cache's current request;
// the block cache manager adds it to the importance of a request it records.
// The cache sets it before each call on the render thread.
extern std::atomic<int> ExtraDepth;

// 1 when the open database's channels carry extra data ("E0"); set when a
// database opens.
extern std::atomic<int> ExtradataChannel;

// Back to the starting values (tests).
void ResetEngineGlobals();
