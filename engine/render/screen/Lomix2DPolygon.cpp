/*
 * Fills a temporary vertex object with screen points and draws it with depth testing, depth
 * writing and culling switched off. PreRender opens the scene and sets those states; PostRender
 * turns them back on and closes the scene, so Render relies on being called between the two.
 */
#include "engine/render/screen/Lomix2DPolygon.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr float kScreenDepth = 0.001f;

CRenderDevice* Device() {
  return g_pGraphicsManager ? g_pGraphicsManager->m_pRenderDevice : nullptr;
}

}  // namespace

int CLomix2DPolygon::PreRender() {
  CRenderDevice* device = Device();
  if (!device) return 0;
  g_pGraphicsManager->BeginScene();
  device->EnableBlend();
  device->SetBlendModeAlpha();
  device->DisableZTest();
  device->DisableZWrite();
  // The caller's points may wind either way round the shape, so neither facing may be culled.
  device->DisableCullMode();
  return 0;
}

int CLomix2DPolygon::Render(int count, uint32_t colour, const _LomixPoint* points) {
  CRenderDevice* device = Device();
  // The count comes from the caller: no vertex object for no points.
  if (!device || count < 1 || !points) return LOMIX_ERR_CANNOT_CREATE;
  C3DObject* object = device->Create3DObject(count);
  if (!object) return LOMIX_ERR_CANNOT_CREATE;
  object->InitVertices(count);
  object->SetTLVertexType();
  for (int i = 0; i < count; ++i) {
    object->SetColor(i, colour);
    object->SetCoord(i, float(points[i].x), float(points[i].y), kScreenDepth);
  }
  const int result = object->DrawPrimitive(kTriangleStrip, 0, count);
  // The object serves this one call; its draw result is saved before it goes.
  device->Remove3DObject(object);
  return result;
}

int CLomix2DPolygon::PostRender() {
  CRenderDevice* device = Device();
  if (!device) return 0;
  device->EnableZTest();
  device->EnableZWrite();
  device->SetCullModeCCW();
  g_pGraphicsManager->EndScene();
  return 0;
}
