// A picture drawn straight onto the screen over the scene: a loadable (kind
// 13) made from raw blue, green, red, alpha pixels or from PNG bytes, whose
// texture (padded to the sizes the graphics manager asks for) is drawn as an
// alpha-blended quad at four screen points, tinted by a colour. The engine
// interface hands pictures to the application's heads-up elements; the sky
// draws the sun and the moon with them.
//
// A batch of pictures is drawn as PreRender, any number of Render calls, then
// PostRender, inside a frame. The render device and its texture manager come
// from the graphics manager (g_pGraphicsManager); the registry a loaded
// picture is listed in is handed in at construction.
//
// Threads: the browser's thread only, inside a frame.
#pragma once

#include <cstdint>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/loadable/LoadableRegistry.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/render/gfx/TextureManager.h"

class C3DObject;

// Where a screen picture goes: its corners 0 to 3 (pixels) show the picture's
// bottom-left, top-left, bottom-right and top-right; the colour (0xAARRGGBB)
// tints it and its alpha is the picture's opacity.
struct _LomixTextureParams {
  struct {
    float x, y;
  } corners[4];
  uint32_t colour;
};

class CLomixExternalTexture : public CLomixLoadable {
 public:
  // types: the registry the picture is listed in while loaded (may be null).
  explicit CLomixExternalTexture(ILoadableRegistry* types = nullptr);
  ~CLomixExternalTexture() override;

  int Refresh() override { return 0; }

  // Makes the texture and its quad from width x height pixels (blue, green,
  // red, alpha; rows pitch bytes apart) and lists the picture; 0 or
  // LOMIX_ERR_CANNOT_CREATE. A picture loaded again drops its earlier texture.
  int Load(const uint8_t* pixels, int width, int height, int pitch);
  // The same from PNG bytes; LOMIX_ERR_LOAD_FAILED when they cannot be decoded.
  int Load(const void* png, unsigned int length, int* width, int* height);

  static int PreRender();
  // Draws the picture at the corners; filter set keeps the magnification
  // filter. DrawPrimitive's result, or LOMIX_ERR_CANNOT_CREATE before a Load.
  int Render(const _LomixTextureParams* params, int filter);
  static int PostRender();

  // Releases the texture and the quad.
  void Delete();
  // Unlists the picture and deletes its texture; 0.
  int Unload();

  TextureName Texture() const { return m_Texture; }
  C3DObject* Vertices() const { return m_pVertices; }

 private:
  ILoadableRegistry* m_pTypes;
  TextureName m_Texture = 0;
  C3DObject* m_pVertices = nullptr;
};
