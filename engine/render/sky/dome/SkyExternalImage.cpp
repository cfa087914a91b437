/*
 * Lets the sky draw its quads with a borrowed screen picture, looking its texture up afresh at
 * each bind.
 */
#include "engine/render/sky/dome/SkyExternalImage.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/screen/LomixExternalTexture.h"
#include "engine/render/gfx/RenderDevice.h"

// Each pointer is tested before the next is read through it, so a null anywhere returns the error
// before SetTexture.
int CSkyExternalImage::Bind() {
  CRenderDevice* device = g_pGraphicsManager ? g_pGraphicsManager->m_pRenderDevice : nullptr;
  CTextureManager* textures = device ? device->GetTextureManager() : nullptr;
  if (!textures || !m_pPicture || !m_pPicture->Texture()) return LOMIX_ERR_CANNOT_CREATE;
  textures->SetTexture(m_pPicture->Texture());
  return 0;
}
