// GlbDevice_OpenGLMorph: the morphing OpenGL vertex device of the terrain box
// meshes. Its drawable vertex is the whole 32-byte GlbFullVertex (position,
// colour, own texture coordinates at offset 16, the parent's at offset 24).
// It draws a box in two passes: its own texture, then, for boxes of level 1
// and finer, the parent's texture blended over it with an alpha that falls
// from 1 (f m = 0) to 0 (f m >= 64/255), f being the box's fade (at most 1)
// and m its morph value; so a new box appears by fading its parent's texture
// out.
//
// Threads: the rendering thread, with the world's context current.
#pragma once

#include "engine/render/terrain/mesh/GlbDevice.h"

class GlbDevice_OpenGLMorph : public GlbDevice {
 public:
  static constexpr int kVertexSize = 32;
  static constexpr int kUVOffset = 16;
  static constexpr int kParentUVOffset = 24;
  static constexpr int kID = 4;

  GlbDevice_OpenGLMorph();

  int GetVertexSize() override { return kVertexSize; }
  int GetUVOffset() override { return kUVOffset; }
  void SetData(void* dst, GlbFullVertex* vertex) override;
  void Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) override;
  int GetID() override { return kID; }
  int IsMorph() override { return 1; }
  int GetFVF() override { return 0; }
  int SetTexture(void*, void*, GlbBox*) override { return 0; }
  // source is the texture manager (CTextureManager*); with bind set the
  // box's textures are bound by its and its parent's block index.
  int DrawPrim(void* context, int bind, void* source, GlbBox* box) override;
  // Blending with source alpha and one minus source alpha.
  void SetRenderState(void* context) override;

  // Alpha of the parent's pass for index trunc((1 - m f) 255).
  float Alpha(int index) const { return m_Alpha[index]; }

 private:
  float m_Alpha[256];
};
