/*
 * Fills the terrain boxes' drawable vertices and draws them with fixed-function OpenGL. SetData
 * writes a whole vertex, Morph rewrites only its position, and DrawPrim passes the box's buffer
 * on. Blending and the depth mask outlast each call, so a transparent pass must end with its
 * restore call.
 */
#include "engine/render/world/GlbDeviceOpenGL.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/mesh/GlbBox.h"

// SetData copies raw bytes, so the struct's layout must match the offset DrawPrim gives OpenGL.
static_assert(offsetof(GlbFullVertex, u) == GlbDevice_OpenGL::kUVOffset,
              "the own texture coordinates follow position and colour");

void GlbDevice_OpenGL::SetData(void* dst, GlbFullVertex* vertex) {
  std::memcpy(dst, vertex, kVertexSize);
}

// Linear blend, m not clamped: x from 10 to 20 at 0.25 gives 12.5.
void GlbDevice_OpenGL::Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) {
  float* p = static_cast<float*>(dst);
  p[0] = from->x + (to->x - from->x) * m;
  p[1] = from->y + (to->y - from->y) * m;
  p[2] = from->z + (to->z - from->z) * m;
}

int GlbDevice_OpenGL::DrawPrim(void*, int bind, void* source, GlbBox* box) {
  if (bind) {
    if (source) glBindTexture(GL_TEXTURE_2D, static_cast<CTextureManager*>(source)->GetTexHandle(box->blockIndex));
    // Wrap modes belong to the bound texture, so they follow the bind; a null source changes
    // whichever texture is already bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  const CRectMesh& mesh = box->mesh;
  const unsigned char* vertices = mesh.VertexBuffer();
  glVertexPointer(3, GL_FLOAT, kVertexSize, vertices);
  glTexCoordPointer(2, GL_FLOAT, kVertexSize, vertices + kUVOffset);
  const int triangles = mesh.DrawnTriangles();
  glDrawElements(GL_TRIANGLES, triangles * 3, GL_UNSIGNED_SHORT, mesh.Indices());
  return 0;
}

void GlbDevice_OpenGL::SetRenderState(void*) {
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void GlbDevice_OpenGL::SetRenderStateTransparent(void*, unsigned char alpha) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, alpha / 255.0f);
  glDepthMask(GL_FALSE);
}

void GlbDevice_OpenGL::SetRestoreRenderStateTransparent(void*) {
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  // glClear obeys the depth mask too: left off, BeforeRender could not clear the depth buffer.
  glDepthMask(GL_TRUE);
}
