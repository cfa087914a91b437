// The vehicle class lives with the vehicles; this header keeps the page
// interface's and the camera's include working.
#pragma once

#include "app/objects/vehicles/Vehicle3.h"
