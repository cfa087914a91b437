// The frame record for a test or benchmark that drives a visual-object
// manager by hand, as the objects manager makes it from the graphics manager
// (its device, pass of the moment and viewport). A manager the test handed a
// device of its own draws with that device.
//
// Threads: one thread, as the real frame.
#pragma once

#include "engine/render/visual/FrameContext.h"
#include "engine/render/visual/UvisObj.h"

namespace orvtest {

inline tFrameContext FrameFor(CGraphicsManager& graphics, const UvisObj& manager, CMPTEngine* terrain = nullptr) {
  tFrameContext frame = MakeFrameContext(&graphics, terrain);
  if (manager.m_pRenderDevice != nullptr) frame.device = manager.m_pRenderDevice;
  return frame;
}

}  // namespace orvtest
