// The steps before a globe frame is drawn, as the engine takes them: the
// world moves to the viewpoint, the earth model is built for it and the
// world's clip planes follow the model's.
#pragma once

#include <algorithm>

#include "engine/render/world/OpenGLWorld.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"

namespace orvtest {

inline void BuildGlobeModel(COpenGLWorld& world, CGlbEarthModel& model, const _MPTVIEWPOINT& vp) {
  _MPTVIEWPOINT copy = vp;
  world.MoveInWorld(&copy, nullptr);
  model.CreateModel(&copy);
  double nearD = 0, farD = 0;
  model.GetFrontBackClip(&nearD, &farD);
  world.m_NearestDist = 2 * std::max(nearD, 1.0);
  world.m_FarthestDist = farD;
  world.SetFrontBackClip();
}

} // namespace orvtest
