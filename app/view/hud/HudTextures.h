// The screen-texture calls of the navigation control: the engine's external
// textures by default. Tests install a recorder that keeps every draw (the
// picture, its corners and colour) so the control's frame can be checked
// without a graphics context.
// Threads: the browser's thread only.
#pragma once

#include "engine/render/screen/LomixExternalTexture.h"

class IHudTextures {
 public:
  virtual ~IHudTextures() = default;
  // PNG bytes to a texture: 0 with *texture, width and height, else the
  // engine's code and no texture.
  virtual int Create(unsigned char* data, int size, int* width, int* height, void** texture);
  virtual int Delete(void* texture);
  // Draws the texture at the placement; 0 when drawn.
  virtual int Render(void* texture, _LomixTextureParams* placement, int mode);
  virtual int PreRender();
  virtual int PostRender();
  // Whether the platform reports the key held (the top bit of its state).
  virtual bool IsKeyHeld(int key);
};

// The installed texture calls, or the engine's; never null.
IHudTextures& HudTextures();
// Install a recorder; null restores the engine's calls.
void InstallHudTextures(IHudTextures* textures);
