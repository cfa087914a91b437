// BuildObj: the visual-object manager of extruded buildings (primitives of
// kind 4). Made registered (flag 1) it draws them in 3D (visual type 8); made
// unregistered (flag 0) it paints them into terrain blocks (type 10). It files
// its buildings per object tile the way the primitive manager does, and owns
// them.
//
// This holds the filing. Drawing, picking, heights and the collection of a
// tile's buildings answer "nothing" here until buildings draw themselves; the
// queries are virtual so that the objects manager's tests can stand in
// buildings at set distances.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/objects/primitive/PrimObj.h"

class BuildObj : public PrimObj {
 public:
  explicit BuildObj(int registered) : PrimObj(registered) {}

  // Files a building: into the global tile with global set, else by its box.
  void AddBuilding(CPrimitive* building, int global) { AddPrimitive(building, global); }
  // Unlinks a building from its list and its object tile; not deleted.
  void RemoveBuilding(CPrimitive* building) { RemovePrimitive(building); }

  // The nearest visible building under the screen point, its depth in
  // *distance; null when none.
  virtual CPrimitive* PointOnBuilding(double x, double y, double* distance, int all);
  // Raises *height to the highest roof under the ground point and replaces
  // *hit with that building; 0.
  virtual int GetHeight(double x, double z, double terrain, double* height, void** hit);
  using PrimObj::GetHeight;
};
