#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/render/gfx/TextureManager.h"
#include "engine/render/terrain/mesh/GlbBox.h"

static_assert(offsetof(GlbFullVertex, u) == GlbDevice_OpenGLMorph::kUVOffset, "own texture coordinates at 16");
static_assert(offsetof(GlbFullVertex, pu) == GlbDevice_OpenGLMorph::kParentUVOffset,
              "parent texture coordinates at 24");

namespace {

// Below this the parent's texture has vanished and its pass is skipped.
constexpr float kParentVisible = 0.01f;

void BindBlock(CTextureManager* textures, int index) {
  if (!textures || index < 0) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures->GetTexHandle(index));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlbDevice_OpenGLMorph::GlbDevice_OpenGLMorph() {
  for (int i = 0; i < 256; ++i) m_Alpha[i] = i < 192 ? 0.0f : (i - 192) / 63.0f;
}

void GlbDevice_OpenGLMorph::SetData(void* dst, GlbFullVertex* vertex) { std::memcpy(dst, vertex, kVertexSize); }

void GlbDevice_OpenGLMorph::Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) {
  float* p = static_cast<float*>(dst);
  p[0] = from->x + (to->x - from->x) * m;
  p[1] = from->y + (to->y - from->y) * m;
  p[2] = from->z + (to->z - from->z) * m;
}

// context, when given, points at the primitive mode (an int: GL_TRIANGLES,
// or GL_LINES for a wire frame).
int GlbDevice_OpenGLMorph::DrawPrim(void* context, int bind, void* source, GlbBox* box) {
  const GLenum mode = context ? static_cast<GLenum>(*static_cast<const int*>(context)) : GL_TRIANGLES;
  CTextureManager* textures = static_cast<CTextureManager*>(source);
  const CRectMesh& mesh = box->mesh;
  glColor4f(1, 1, 1, 1);
  if (bind) BindBlock(textures, box->blockIndex);
  const unsigned char* vertices = mesh.VertexBuffer();
  const int count = 3 * mesh.DrawnTriangles();
  // The layout the mesh was built with: a device change is not always
  // followed by a rebuild of every mesh.
  const int stride = mesh.m_VertexSize > 0 ? mesh.m_VertexSize : kVertexSize;
  const int uv = mesh.m_VertexSize > 0 ? mesh.m_UVOffset : kUVOffset;
  glVertexPointer(3, GL_FLOAT, stride, vertices);
  glTexCoordPointer(2, GL_FLOAT, stride, vertices + uv);
  glDrawElements(mode, count, GL_UNSIGNED_SHORT, mesh.Indices());
  // A layout without the parent's coordinates has no parent pass.
  if (box->Level() == 0 || !box->parent || stride < kVertexSize) return 0;
  const float f = std::min(mesh.m_Fade, 1.0f), m = mesh.m_Morph;
  if (1 - f * m <= kParentVisible) return 0;
  if (bind) BindBlock(textures, box->parent->blockIndex);
  const int index = std::clamp(static_cast<int>((1 - m * f) * 255), 0, 255);
  glColor4f(1, 1, 1, m_Alpha[index]);
  glTexCoordPointer(2, GL_FLOAT, stride, vertices + kParentUVOffset);
  glDrawElements(mode, count, GL_UNSIGNED_SHORT, mesh.Indices());
  glColor4f(1, 1, 1, 1);
  return 0;
}

void GlbDevice_OpenGLMorph::SetRenderState(void*) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
