// GlbDevice_OpenGL: the plain OpenGL vertex device of the terrain box meshes.
// Its drawable vertex is 24 bytes: position (three floats), colour (4 bytes)
// and the box's own texture coordinates (two floats at offset 16); it draws a
// box in one pass with client arrays. The OpenGL world installs it as the
// globe vertex device unless texture morphing is on.
//
// Threads: the rendering thread, with the world's context current.
#pragma once

#include "engine/render/terrain/mesh/GlbDevice.h"

class GlbDevice_OpenGL : public GlbDevice {
 public:
  static constexpr int kVertexSize = 24;
  static constexpr int kUVOffset = 16;
  static constexpr int kID = 3;

  int GetVertexSize() override { return kVertexSize; }
  int GetUVOffset() override { return kUVOffset; }
  // Copies position, colour and the own texture coordinates.
  void SetData(void* dst, GlbFullVertex* vertex) override;
  void Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) override;
  int GetID() override { return kID; }
  int IsMorph() override { return 0; }
  int GetFVF() override { return 0; }
  int SetTexture(void*, void*, GlbBox*) override { return 0; }

  // Draws the box's triangles from its drawable vertices. With bind set the
  // texture wraps clamp to edge in both directions.
  int DrawPrim(void* context, int bind, void* source, GlbBox* box) override;
  // Blending off, colour opaque white.
  void SetRenderState(void* context) override;
  // Blending with source alpha, colour white at alpha / 255, no depth writes.
  void SetRenderStateTransparent(void* context, unsigned char alpha) override;
  // Blending off, colour opaque white, depth writes on.
  void SetRestoreRenderStateTransparent(void* context) override;
};
