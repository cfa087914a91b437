// CRenderDevice: the render device as the graphics manager sees it. The
// manager owns the one device and deletes it with itself, sets the fog
// distances on it and reaches the texture manager through it. The OpenGL
// render device implements this interface; tests use a recording device.
//
// Threads: the browser's (rendering) thread only.
#pragma once

class CTextureManager;

class CRenderDevice {
 public:
  CRenderDevice() = default;
  CRenderDevice(const CRenderDevice&) = delete;
  CRenderDevice& operator=(const CRenderDevice&) = delete;
  virtual ~CRenderDevice() = default;

  virtual int SetFogStart(double distance) = 0;
  virtual int SetFogEnd(double distance) = 0;
  virtual CTextureManager* GetTextureManager() = 0;
};
