// What the types registry calls to make the resource types: each maker gives
// a new type with one reference, or null when the type cannot serve (the
// registry then lists nothing). The world installs them at start-up.
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class CLomixLoadable;

// A text type whose lines were measured, drawn in the label bitmap depth.
CLomixLoadable* MakeTextType(_LomixLabel* label);
// A font type whose atlas was built.
CLomixLoadable* MakeFontType(_LomixLabel* label);
