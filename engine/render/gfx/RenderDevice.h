// The render device: the render-state switches every drawing part of the
// engine uses, and the factory of vertex objects. It keeps drawing code
// independent of the graphics library; COpenGLRenderDevice implements it.
// The graphics manager owns the one device, deletes it with itself, sets the
// fog distances on it and reaches the texture manager through it. Slots keep
// their order; all return 0 unless said.
// Threads: the browser's thread only.
#pragma once

#include "engine/render/gfx/3DObject.h"

class CTextureManager;

class CRenderDevice {
public:
  virtual int SetDevice(void* device);
  virtual ~CRenderDevice();

  virtual C3DObject* Create3DObject(int count) = 0;
  virtual C3DObject* Create3DObject(int count, int b) = 0;
  virtual int Remove3DObject(C3DObject* object) = 0;
  virtual int SetShadeModeFlat() = 0;
  virtual int SetShadeModeGouraud() = 0;
  virtual int SetBlendModeAlpha() = 0;
  virtual int SetCullModeCW() = 0;
  virtual int SetCullModeCCW() = 0;
  virtual int SetTexBlendModulateAlpha() = 0;
  virtual int SetTexBlendModulate() = 0;
  virtual int SetTexAddressUVBorder() = 0;
  virtual int SetTexAddressUVWrap() = 0;
  virtual int ApplyTextureFilter() = 0;
  virtual int SetTextureFilter(int minQuality, int magQuality, int mipQuality) = 0;
  virtual int SetNoMagFilter() = 0;
  virtual int RestoreMagFilter() = 0;
  virtual int SetTexBlendDecal() = 0;
  virtual int EnableBlend() = 0;
  virtual int EnableZTest() = 0;
  virtual int EnableZWrite() = 0;
  virtual int EnableColorKey() = 0;
  virtual int EnableZAlpha() = 0;
  virtual int RestoreZAlpha() = 0;
  virtual int EnableTexturePerspective() = 0;
  virtual int EnableDither() = 0;
  virtual int DisableBlend() = 0;
  virtual int DisableCullMode() = 0;
  virtual int DisableZTest() = 0;
  virtual int DisableZWrite() = 0;
  virtual int DisableColorKey() = 0;
  virtual int SetFogStart(float distance) = 0;
  virtual int SetFogEnd(float distance) = 0;
  virtual int SetNoTexture() = 0;
  virtual int ReleaseDevice() = 0;
  virtual int GetFlag();
  virtual int CreateExBuffer();
  virtual int ExecuteRenderState();
  virtual int DrawTile(void* values);

  // The device's texture manager (owned by the OpenGL device); none until a
  // device has one.
  virtual CTextureManager* GetTextureManager() { return nullptr; }

  // The depth-test switch the application sets (on until it says otherwise):
  // stored, then applied with EnableZTest or DisableZTest. The drawing parts
  // switch the depth test around their own passes as before.
  int SetZBufferTest(int on);
  int m_ZBufferTest = 1;
};
