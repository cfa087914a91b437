/*
 * Copies a graphics manager's light direction, device and world kind into a plain value; a null
 * manager gives the defaults, with hasLight false.
 */
#include "engine/models/mesh/ParserServices.h"

#include "engine/render/gfx/GraphicsManager.h"

tParserServices ParserServicesOf(const CGraphicsManager* gm) {
  tParserServices world;
  if (gm == nullptr) return world;
  world.hasLight = true;
  for (int k = 0; k < 3; ++k) world.lightDir[k] = gm->m_LightDir[k];
  world.device = gm->m_pRenderDevice;
  world.latLong = gm->m_LatLongEngine != 0;
  world.polygonal = gm->m_PolygonalEngine != 0;
  world.leftHanded = gm->m_LeftHanded != 0;
  return world;
}
