// GlbDevice: the abstract vertex device of the terrain box meshes. A device
// decides the layout of a mesh's drawable vertex buffer (vertex size and the
// offset of the texture coordinates), writes built vertices into it, applies
// the morph between the parent's shape and the box's own, and draws a box.
// The graphics manager owns the current device and hands it out; the earth
// model points CRectMesh::m_Device at it every frame.
//
// Every layout starts with the position as three floats: meshes read and
// write positions at offset 0 of each vertex.
//
// The change flag is set by the graphics manager on a new device that
// replaces one with another identifier, read by the earth model when it
// decides whether its meshes must be rebuilt, and cleared at the end of
// every model build.
//
// Threads: rendering thread only.
#pragma once

#include <cstdint>

#include "engine/render/terrain/mesh/GlbVertex.h"

struct GlbBox;

class GlbDevice {
 public:
  GlbDevice() = default;
  GlbDevice(const GlbDevice&) = delete;
  GlbDevice& operator=(const GlbDevice&) = delete;
  virtual ~GlbDevice();

  // Bytes per drawable vertex.
  virtual int GetVertexSize() = 0;
  // Byte offset of the texture coordinates (two floats) in a drawable vertex.
  virtual int GetUVOffset() = 0;
  // Writes one built vertex into the drawable vertex at dst.
  virtual void SetData(void* dst, GlbFullVertex* vertex) = 0;
  // Writes position = from + (to - from) * m into the drawable vertex at dst.
  virtual void Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) = 0;
  virtual int GetID() = 0;
  // 1 when the device draws the parent's texture over a box (and so needs it).
  virtual int IsMorph() = 0;
  virtual int GetFVF() = 0;
  virtual int SetTexture(void* context, void* source, GlbBox* box) = 0;

  // Draws one box; the base draws nothing and returns 0.
  virtual int DrawPrim(void* context, int bind, void* source, GlbBox* box);
  virtual void SetRenderState(void* context);
  virtual void SetRestoreRenderState(void* context);
  virtual void SetRenderStateTransparent(void* context, unsigned char alpha);
  virtual void SetRestoreRenderStateTransparent(void* context);

  int32_t m_Changed = 0;  // change flag, 0 at creation
};
