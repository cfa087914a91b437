// What the picking tests share: the session's options and the projection
// of a database point onto the last frame, as the application projects it.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "tests/support/lomix/LomixSession.h"

namespace picktest {

// The mask of every object kind the application asks for.
constexpr int kAllKinds = 0x17;

orvtest::tLomixOptions Options();

// The session draws the view from the camera until it is complete, and the
// render size takes the window's size as the engine's frame does first
// (opening a database leaves it pending). 0, or the session's failure.
int DrawView(orvtest::LomixSession& session, const _MPTVIEWPOINT& camera);

// The pixel of a database point (x, height, y; longitude and latitude on a
// globe) in the last frame, as the interface projects it
// (LomixWorld2Screen). False behind the camera.
bool Project(const _LomixVec& point, double* sx, double* sy);

}  // namespace picktest
