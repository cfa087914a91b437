// Geometry::Rotate: turns a vector about an axis, and BVClear87, the empty
// reset of the floating-point unit's state. Pure functions; any thread.
#pragma once

#include "engine/core/math/Vector.h"

namespace Geometry {

// v rotated by angle radians about axis: the quaternion (cos(angle / 2),
// axis sin(angle / 2)) applied as quaternion::ApplyRotation. A unit axis
// gives a rotation; another length also scales the result.
vector Rotate(float angle, const vector& axis, const vector& v);

}  // namespace Geometry

// Nothing to do: the floating-point unit needs no reset on this platform.
void BVClear87();
