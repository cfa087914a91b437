// The seam through which the scene objects reach the primitive shapes,
// which lie above them. The shapes install their implementation; until then
// the defaults answer as a system without shapes.
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

class IShapeServices {
 public:
  virtual ~IShapeServices() = default;
  // The polygon under polygonId attaches (1) or detaches (0) the engine
  // instance of the layer label it carries; 0 when there is no such
  // polygon.
  virtual int AttachLayerLabel(unsigned long /*polygonId*/, int /*attach*/) { return 0; }
};

// The installed services, or the defaults; never null.
IShapeServices& ShapeServices();
// Install an implementation; null restores the default.
void InstallShapeServices(IShapeServices* services);
