// tGeoTexture: what a primitive's geo-texture record says of its source that
// the terrain refresh and the terrain painter read: whether it holds a raster
// plug-in copy, the source mode (4: an elevation source), the blend mode and
// ground vertex count of a terrain modification, and an elevation source's
// scale and offset. The record is owned by the primitive's texture owner.
#pragma once

#include <cstdint>

class CMyPlug;

constexpr int kGeoSourceElevation = 4;

struct tGeoTexture {
  CMyPlug* m_pPlug = nullptr;     // the raster plug-in copy, or null
  int32_t m_nSourceMode = 0;      // 4: elevation
  int32_t m_nBlendMode = 0;       // terrain modifications: 1 weighted set, 2 maximum, 3 minimum
  int32_t m_nGroundVertices = 0;  // terrain modifications: leading vertices that take the terrain's height
  double m_dGeoScale = 0;         // an elevation source's scale and offset
  double m_dGeoOffset = 0;
};
