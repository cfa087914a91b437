// Reading the solids' own record items: numbers that must be finite, and
// the height types a solid accepts.
// Threads: the caller's.
#pragma once

#include "app/base/project/Profile.h"

// The visibility radius the creation entries initialise a solid with.
constexpr double kSolidInitRadius = 500.0;

// Relative to the terrain (type 0) and absolute (type 3) only.
constexpr unsigned kSolidHeightTypes = 9;

// Reads count doubles in order; false when one is missing, malformed or not
// finite (the values read before stay written).
bool ReadFiniteDoubles(CProfile& profile, double* values, int count);
