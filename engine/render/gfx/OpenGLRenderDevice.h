// The render device on OpenGL: every switch calls OpenGL each time (there is
// no state cache), texture switches act on the bound 2D texture, and vertex
// objects are COpenGL3DObjects that switch projections through the
// projection handed in at construction (the OpenGL world). The device owns
// the one texture manager (COpenGLTextureManager), made with it for the
// graphics manager and context handed in.
// Threads: the browser's thread, with the world's context current.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "engine/render/gfx/OpenGLTextureManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/gfx/ScreenProjection.h"

class COpenGLRenderDevice : public CRenderDevice {
public:
  // Texture quality 2 means linear filtering; any other nearest.
  static constexpr int kQualityLinear = 2;

  // manager: the graphics manager whose texture settings, count and budget
  // the texture manager keeps; context: the one it makes current to create
  // textures. Either may be null (see COpenGLTextureManager).
  explicit COpenGLRenderDevice(CScreenProjection* projection, CGraphicsManager* manager = nullptr,
                               AGLContext context = nullptr);
  ~COpenGLRenderDevice() override;

  C3DObject* Create3DObject(int count) override;
  C3DObject* Create3DObject(int count, int b) override;
  int Remove3DObject(C3DObject* object) override;
  int SetShadeModeFlat() override;
  int SetShadeModeGouraud() override;
  int SetBlendModeAlpha() override;
  int SetCullModeCW() override;
  int SetCullModeCCW() override;
  int SetTexBlendModulateAlpha() override;
  int SetTexBlendModulate() override;
  int SetTexAddressUVBorder() override;
  int SetTexAddressUVWrap() override;
  int ApplyTextureFilter() override;
  int SetTextureFilter(int minQuality, int magQuality, int mipQuality) override;
  int SetNoMagFilter() override;
  int RestoreMagFilter() override;
  int SetTexBlendDecal() override;
  int EnableBlend() override;
  int EnableZTest() override;
  int EnableZWrite() override;
  int EnableColorKey() override;
  int EnableZAlpha() override;
  int RestoreZAlpha() override;
  int EnableTexturePerspective() override;
  int EnableDither() override;
  int DisableBlend() override;
  int DisableCullMode() override;
  int DisableZTest() override;
  int DisableZWrite() override;
  int DisableColorKey() override;
  int SetFogStart(float distance) override;
  int SetFogEnd(float distance) override;
  int SetNoTexture() override;
  int ReleaseDevice() override;
  CTextureManager* GetTextureManager() override { return m_textureManager.get(); }
  // Points the texture manager at another context (the world's, after it
  // made a new one); null: whatever context is current.
  void SetContext(AGLContext context) { m_textureManager->SetContext(context); }

private:
  CScreenProjection* m_projection = nullptr;
  GLint m_minFilter = GL_NEAREST;
  GLint m_magFilter = GL_NEAREST;
  std::unique_ptr<COpenGLTextureManager> m_textureManager;
};
