// SignedDist: the signed ground distance the shapes and the point clouds
// share (app/base/geometry).
#pragma once

#include "app/base/geometry/Geometry.h"
