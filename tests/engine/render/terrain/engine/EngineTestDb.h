// A database from the builder opened for the terrain engines' tests: built
// in a test folder, opened on the render manager with the stand-in engine
// under it, ready for the engine under test to be initialised on it.
// Threads: the test's thread.
#pragma once

#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace enginetest {

// Builds the globe database (2048 x 1024 pixels, the whole earth) or the
// flat one (1024 x 1024), 4 levels, in dir, opens it on render and starts
// the stand-in engine (the manager is the process's). Fails the test
// fatally when a step fails: call it under ASSERT_NO_FATAL_FAILURE.
void OpenTestDb(CMPTRender& render, const orvtest::TempDir& dir, bool globe, streamtest::tTestDb* db);

}  // namespace enginetest
