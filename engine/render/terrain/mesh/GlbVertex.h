// GlbFullVertex and GlbSmallVertex: the vertex records of the terrain box
// meshes. The model builds every vertex as a GlbFullVertex; the vertex device
// (GlbDevice.h) turns it into the drawable layout, and the mesh keeps the
// positions at morph 0 and morph 1 as GlbSmallVertex arrays.
//
// Threads: plain records, used on the rendering thread.
#pragma once

#include <cstdint>

struct GlbFullVertex {
  float x, y, z;    // position relative to the box centre
  uint32_t colour;  // 0xFFFFFFFF
  float u, v;       // texture coordinates in the box's own texture, 0 to 1 (u across, v down)
  float pu, pv;     // the same point in the parent box's texture
};
static_assert(sizeof(GlbFullVertex) == 32, "GlbFullVertex is eight 32-bit words");

struct GlbSmallVertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(GlbSmallVertex) == 20, "GlbSmallVertex is five floats");

constexpr uint32_t kGlbVertexColour = 0xFFFFFFFFu;
