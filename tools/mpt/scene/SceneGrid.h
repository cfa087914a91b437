// Large generated scenes: many small objects of the kinds asked for, laid
// out one per cell of a square grid over a rectangle of the database, for
// the benchmark and the tests that load and draw a scene of many objects.
//
// Threads: any (it only builds records).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/mpt/scene/SceneReader.h"

namespace mptscene {

struct tGridScene {
  std::vector<eSceneKind> kinds;  // object i is of kind kinds[i % size]
  int count = 1000;
  // The rectangle the grid covers, in the database's x and y.
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  // The ground height under a point; objects drawn in 3D stand above it.
  // Empty: a ground at height 0.
  std::function<double(double x, double y)> ground;
  std::string model;  // the model file that model objects place
};

// The objects in cell order (row by row), each of its kind's usual fields:
// draped filled polygons with an outline, dashed 3D polylines, filled
// circles, crosses, buildings, labels with a background, turned models and
// terrain holes, each smaller than its cell. Empty without kinds.
std::vector<tSceneObject> GridScene(const tGridScene& grid);

}  // namespace mptscene
