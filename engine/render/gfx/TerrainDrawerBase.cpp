// The terrain drawer base: viewer location, texture manager and light ramp.
#include "engine/render/gfx/TerrainDrawerBase.h"

#include <cmath>

#include "engine/render/gfx/GraphicsManager.h"

CGraphicManager::CGraphicManager(CGraphicsManager* manager, int type)
    : m_Type(type + 1), m_pManager(manager) {}

void CGraphicManager::SetViewerLocation(float x, float y, float z) {
  m_ViewerLocation[0] = x;
  m_ViewerLocation[1] = y;
  m_ViewerLocation[2] = z;
}

CTextureManager* CGraphicManager::GetTextureManager() {
  CRenderDevice* device = m_pManager ? m_pManager->m_pRenderDevice : nullptr;
  return device ? device->GetTextureManager() : nullptr;
}

namespace {

// A channel byte, clamped to 0..255 (as the sky's ramp does) so that a
// component outside 0..1 saturates instead of wrapping.
uint32_t Channel(double component, double k) {
  const double v = component * k * 255;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace

// Entry i (-255 .. 256): t = i / 255, d = t + 0.25 from t = -0.25 (else 0),
// k = 1 - 0.75 (1 - 0.8 d)^8, each component scaled by k.
void CGraphicManager::SetLight(double r, double g, double b, int) {
  m_LightOn = !(r < 0 && g < 0 && b < 0);
  for (int i = -kRampMiddle; i < kRampSize - kRampMiddle; ++i) {
    const double t = i / 255.0;
    const double d = t >= -0.25 ? t + 0.25 : 0;
    const double k = 1 - 0.75 * std::pow(1 - 0.8 * d, 8);
    m_pRampMiddle[i] =
        0xff000000u | (Channel(r, k) << 16) | (Channel(g, k) << 8) | Channel(b, k);
  }
}

void UnitLightDirection(double x, double y, double z, double out[3]) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) {
    out[0] = out[1] = 0;
    out[2] = 1;
    return;
  }
  out[0] = x / length;
  out[1] = y / length;
  out[2] = z / length;
}

void CGraphicManager::SetLightPosition(double x, double y, double z) { UnitLightDirection(x, y, z, m_LightDirection); }
