// An earth model on a synthetic cache and a graphics manager that draws
// nothing, for the model's tests: the camera is moved with the manager's
// MoveInWorld, then the model is built for the same viewpoint. The manager's
// focal scale is the viewport width over the field, as its projection
// (TransformVertex) has it, and the model's zoom matches it, so that pixels
// of the model's queries and of the manager agree. Flat maps use the
// manager's frame with the second map axis as z.
//
// Threads: one thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/terrain/CpuGlbDevices.h"
#include "tests/support/terrain/FakeBlockCache.h"

namespace orvtest {

class GlbScene {
 public:
  GlbScene(CFakeBlockCache cache, bool globe, int width = 640, int height = 480, double field = 1.0);
  ~GlbScene();

  void Frame(const _MPTVIEWPOINT& vp);
  // The boxes of the render lists.
  std::vector<GlbBox*> Drawn() const;
  CCpuGlbDevice32* Device() { return m_Device; }

  CNullGraphicsManager gm;
  CFakeBlockCache cache;
  std::unique_ptr<CGlbEarthModel> model;

 private:
  CCpuGlbDevice32* m_Device;
};

// A viewpoint: x, height, y, pitch, yaw, roll.
_MPTVIEWPOINT View(double x, double height, double y, double pitch, double yaw = 0, double roll = 0);

}  // namespace orvtest
