// The engine's current earth radius, shared by every part of the engine.
#include "engine/core/math/Constants.h"

double dEARTH_RADIUS = kEarthRadius;
