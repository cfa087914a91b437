#include "app/objects/seams/ShapeServices.h"

namespace {
IShapeServices* g_shapes = nullptr;

IShapeServices& DefaultShapes() {
  static IShapeServices defaults;
  return defaults;
}
}  // namespace

IShapeServices& ShapeServices() { return g_shapes != nullptr ? *g_shapes : DefaultShapes(); }
void InstallShapeServices(IShapeServices* services) { g_shapes = services; }
