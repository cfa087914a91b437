/*
 * Gives bodies to the overrides that touch state: the vertex device deleted on release, a depth
 * answered from the test's optional value, and a view set from plain numbers.
 */
#include "tests/support/render/NullGraphicsManager.h"

#include "engine/render/terrain/mesh/GlbDevice.h"

namespace orvtest {

int CNullGraphicsManager::IsRenderVisible(int* out) {
  if (out) *out = 1;
  return -1;
}

int CNullGraphicsManager::Release() {
  delete m_pGlbDevice;
  // Cleared so that a second Release deletes null, which does nothing.
  m_pGlbDevice = nullptr;
  return 0;
}

int CNullGraphicsManager::GetZbufferValue(int x, int y, double* out) {
  if (depth) *out = *depth;
  return CGraphicsManager::GetZbufferValue(x, y, out);
}

void CNullGraphicsManager::SetView(int width, int height, double field) {
  m_ViewportWidth = width;
  m_ViewportHeight = height;
  m_Field = field;
  m_InvField = 1 / field;
  SetFrustum();
  MoveFrustum();
}

}  // namespace orvtest
