// Vertex devices that only write memory, for tests and benchmarks of the
// terrain meshes: one with the 24-byte layout (position, colour, own texture
// coordinates at offset 16) and one with the 32-byte layout (the whole
// GlbFullVertex, parent texture coordinates at offset 24). Both count the
// vertices they wrote and the morphs they applied.
#pragma once

#include "engine/render/terrain/mesh/GlbDevice.h"

namespace orvtest {

class CCpuGlbDevice : public GlbDevice {
 public:
  void Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) override;
  int GetFVF() override { return 0; }
  int SetTexture(void*, void*, GlbBox*) override { return 0; }

  long setDataCalls = 0;
  long morphCalls = 0;
};

class CCpuGlbDevice24 : public CCpuGlbDevice {
 public:
  int GetVertexSize() override { return 24; }
  int GetUVOffset() override { return 16; }
  void SetData(void* dst, GlbFullVertex* vertex) override;
  int GetID() override { return 103; }
  int IsMorph() override { return 0; }
};

class CCpuGlbDevice32 : public CCpuGlbDevice {
 public:
  int GetVertexSize() override { return 32; }
  int GetUVOffset() override { return 16; }
  void SetData(void* dst, GlbFullVertex* vertex) override;
  int GetID() override { return 104; }
  int IsMorph() override { return 1; }
};

}  // namespace orvtest
