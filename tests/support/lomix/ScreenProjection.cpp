/*
 * Repeats OpenGL's vertex transform on the CPU: the camera-relative point goes through the
 * column-major model-view and perspective matrices, then the divide by w and the viewport scaling.
 */
#include "tests/support/lomix/ScreenProjection.h"

#include "engine/render/world/OpenGLWorld.h"

namespace orvtest {

tScreenPixel ProjectToPixel(double x, double height, double y) {
  auto* w = dynamic_cast<COpenGLWorld*>(g_pGraphicsManager);
  if (w == nullptr) return {0, 0};
  const double z = w->m_LeftHanded ? y : -y;
  const double d[4] = {x - w->m_CamPos[0], height - w->m_CamPos[1], z - w->m_CamPos[2], 1};
  double eye[4] = {}, clip[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) eye[r] += w->m_ModelView[4 * c + r] * d[c];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += w->m_Perspective[4 * c + r] * eye[c];
  // Rows count downwards, so y is flipped: in a viewport 480 high, a divided y of 1 gives 0 and -1
  // gives 480.
  return {(clip[0] / clip[3] + 1) / 2 * w->m_ViewportWidth, (1 - clip[1] / clip[3]) / 2 * w->m_ViewportHeight};
}

}  // namespace orvtest
