/*
 * Draws single-colour quads through the world's render device and measures where lit pixels land
 * in a swapped frame. The world must be started first, since the device comes from it.
 */
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace orvtest {

void OpenGLWorldFixture::DrawQuad(const float corners[4][3], uint32_t colour) {
  std::unique_ptr<C3DObject> quad(world.m_pRenderDevice->Create3DObject(4));
  quad->AllocateLVertices(4);
  quad->SetLVertexType();
  for (int i = 0; i < 4; ++i) {
    quad->SetLVertexCoord(i, corners[i][0], corners[i][1], corners[i][2]);
    quad->SetLVertexColor(i, colour);
  }
  quad->DrawPrimitive(6, 0, 4);
  quad->FreeLVertices();
}

void OpenGLWorldFixture::DrawFacingQuad(const double centre[3], double half, uint32_t colour) {
  const double* right = world.m_Rot[0];
  const double* up = world.m_Rot[1];
  // Goes round the square, never across a diagonal: with right (1,0,0), up (0,1,0), half 2 and
  // centre (0,0,5), the corners run (-2,-2,5), (2,-2,5), (2,2,5), (-2,2,5).
  const int signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float corners[4][3];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      corners[i][k] = static_cast<float>(centre[k] + half * (signs[i][0] * right[k] + signs[i][1] * up[k]));
  DrawQuad(corners, colour);
}

bool LitCentroid(const SwappedFrame& frame, double* x, double* y) {
  double sx = 0, sy = 0;
  long count = 0;
  for (int py = 0; py < frame.Height(); ++py)
    for (int px = 0; px < frame.Width(); ++px) {
      const Rgba p = frame.At(px, py);
      // Alpha is ignored, so an opaque black background does not count as lit.
      if (p.r == 0 && p.g == 0 && p.b == 0) continue;
      sx += px + 0.5;
      sy += py + 0.5;
      ++count;
    }
  // Leaves x and y untouched and avoids dividing by zero.
  if (count == 0) return false;
  *x = sx / count;
  *y = sy / count;
  return true;
}

}  // namespace orvtest
