// Where a database point shows in the last frame, worked out by hand with the
// model-view and perspective matrices the OpenGL world handed to OpenGL, for
// picture tests that predict where an object must be drawn.
// Threads: the test's thread only.
#pragma once

namespace orvtest {

struct tScreenPixel {
  double x, y;  // from the top left, in pixels
};

// The point (x, height, y) of a flat database: the engine's z runs along the
// database's y on a map whose y grows northwards (left-handed coordinates),
// against it otherwise. (0, 0) without an OpenGL world.
tScreenPixel ProjectToPixel(double x, double height, double y);

}  // namespace orvtest
