// CSkyExternalImage: a screen picture (CLomixExternalTexture) lent to the sky
// as the picture of a body or of a lens-flare element. Binding makes the
// picture's texture current through the graphics manager's texture manager.
// The sky's quad spans the whole texture, so the picture should have sides the
// texture manager does not pad (powers of two); a padded picture shows its
// padding at the right and bottom.
//
// The adapter neither owns the screen picture nor loads it: whoever loaded it
// keeps it alive while the sky holds the adapter.
// Threads: the browser's thread, with the drawing context current.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/sky/dome/SkyImage.h"

class CLomixExternalTexture;

class CSkyExternalImage : public CSkyImage {
 public:
  explicit CSkyExternalImage(const CLomixExternalTexture* picture) : m_pPicture(picture) {}

  // 0, or LOMIX_ERR_CANNOT_CREATE when the picture holds no texture or there is no
  // texture manager.
  int Bind() override;

 private:
  const CLomixExternalTexture* m_pPicture;
};
