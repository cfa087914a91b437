/*
 * Turns the renderer's state switches into immediate fixed-function OpenGL calls, and hands out
 * vertex objects and a texture manager. Blending and the alpha test are coupled: EnableBlend and
 * DisableBlend switch both. Filter choices are kept in the device, yet reach only the texture
 * bound when they are applied. Switches with an empty body just return 0.
 */
#include "engine/render/gfx/OpenGLRenderDevice.h"

#include "engine/render/gfx/OpenGL3DObject.h"

COpenGLRenderDevice::COpenGLRenderDevice(CScreenProjection* projection, CGraphicsManager* manager,
                                         AGLContext context)
    : m_projection(projection), m_textureManager(new COpenGLTextureManager(manager, context)) {}

// Destroying the texture manager deletes its terrain textures without making a context current, so
// the right one must already be current.
COpenGLRenderDevice::~COpenGLRenderDevice() = default;

// The object is the caller's to hand back to Remove3DObject; a null projection makes it skip
// projection switching.
C3DObject* COpenGLRenderDevice::Create3DObject(int count) {
  return new COpenGL3DObject(count, m_projection);
}

C3DObject* COpenGLRenderDevice::Create3DObject(int count, int) {
  return Create3DObject(count);
}

int COpenGLRenderDevice::Remove3DObject(C3DObject* object) {
  delete object;
  return 0;
}

int COpenGLRenderDevice::SetShadeModeFlat() {
  glShadeModel(GL_FLAT);
  return 0;
}

int COpenGLRenderDevice::SetShadeModeGouraud() {
  glShadeModel(GL_SMOOTH);
  return 0;
}

// Leaves the blend factors as last set; EnableBlend also sets them.
int COpenGLRenderDevice::SetBlendModeAlpha() {
  glEnable(GL_BLEND);
  return 0;
}

int COpenGLRenderDevice::SetCullModeCW() {
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  return 0;
}

int COpenGLRenderDevice::SetCullModeCCW() {
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  return 0;
}

int COpenGLRenderDevice::SetTexBlendModulateAlpha() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  return 0;
}

int COpenGLRenderDevice::SetTexBlendModulate() {
  return SetTexBlendModulateAlpha();
}

int COpenGLRenderDevice::SetTexAddressUVBorder() {
  return 0;
}

// Wrapping belongs to the bound texture object; a terrain texture returns to edge clamping at its
// next full block upload.
int COpenGLRenderDevice::SetTexAddressUVWrap() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return 0;
}

int COpenGLRenderDevice::ApplyTextureFilter() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_minFilter);
  return 0;
}

// Qualities 2 and 1 give linear minification and nearest magnification. Mipmap filters are never
// chosen, as a texture with one level would be incomplete under them.
int COpenGLRenderDevice::SetTextureFilter(int minQuality, int magQuality, int) {
  m_minFilter = minQuality == kQualityLinear ? GL_LINEAR : GL_NEAREST;
  m_magFilter = magQuality == kQualityLinear ? GL_LINEAR : GL_NEAREST;
  return ApplyTextureFilter();
}

int COpenGLRenderDevice::SetNoMagFilter() {
  return 0;
}

int COpenGLRenderDevice::RestoreMagFilter() {
  return 0;
}

int COpenGLRenderDevice::SetTexBlendDecal() {
  return SetTexBlendModulateAlpha();
}

int COpenGLRenderDevice::EnableBlend() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return EnableZAlpha();
}

int COpenGLRenderDevice::EnableZTest() {
  glEnable(GL_DEPTH_TEST);
  return 0;
}

int COpenGLRenderDevice::EnableZWrite() {
  glDepthMask(GL_TRUE);
  return 0;
}

int COpenGLRenderDevice::EnableColorKey() {
  return 0;
}

// Fragments of alpha 0 are dropped before the depth write, so cut holes and keyed black do not
// hide what is drawn behind them later.
int COpenGLRenderDevice::EnableZAlpha() {
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  return 0;
}

int COpenGLRenderDevice::RestoreZAlpha() {
  glDisable(GL_ALPHA_TEST);
  return 0;
}

int COpenGLRenderDevice::EnableTexturePerspective() {
  return 0;
}

int COpenGLRenderDevice::EnableDither() {
  return 0;
}

// Also ends an alpha test that EnableZAlpha switched on by itself.
int COpenGLRenderDevice::DisableBlend() {
  glDisable(GL_BLEND);
  return RestoreZAlpha();
}

int COpenGLRenderDevice::DisableCullMode() {
  glDisable(GL_CULL_FACE);
  return 0;
}

// OpenGL writes no depth while the test is off, whatever the depth mask says.
int COpenGLRenderDevice::DisableZTest() {
  glDisable(GL_DEPTH_TEST);
  return 0;
}

// The mask also blocks glClear on the depth buffer.
int COpenGLRenderDevice::DisableZWrite() {
  glDepthMask(GL_FALSE);
  return 0;
}

int COpenGLRenderDevice::DisableColorKey() {
  return 0;
}

int COpenGLRenderDevice::SetFogStart(float distance) {
  glFogf(GL_FOG_START, distance);
  return 0;
}

int COpenGLRenderDevice::SetFogEnd(float distance) {
  glFogf(GL_FOG_END, distance);
  return 0;
}

int COpenGLRenderDevice::SetNoTexture() {
  glDisable(GL_TEXTURE_2D);
  return 0;
}

int COpenGLRenderDevice::ReleaseDevice() {
  return 0;
}
