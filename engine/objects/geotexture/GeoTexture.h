// tGeoTexture: what a primitive's geo-texture record says of its source that
// the terrain refresh and the terrain painter read: whether it holds a raster
// plug-in copy, the source mode (4: an elevation source), the blend mode and
// ground vertex count of a terrain modification, and an elevation source's
// scale and offset. A record without a release hook is owned by the
// primitive's texture owner; a record with one (the reference-counted texture
// record of a textured primitive) is let go of through it when the primitive
// is destroyed, and chooses the filler with which the primitive is painted
// into terrain blocks.
#pragma once

#include <cstdint>

#include "engine/objects/raster/BlockRaster.h"

class CMyPlug;

constexpr int kGeoSourceElevation = 4;

struct tGeoTexture {
  CMyPlug* m_pPlug = nullptr;     // the raster plug-in copy, or null
  int32_t m_nSourceMode = 0;      // 4: elevation
  int32_t m_nBlendMode = 0;       // terrain modifications: 1 weighted set, 2 maximum, 3 minimum
  int32_t m_nGroundVertices = 0;  // terrain modifications: leading vertices that take the terrain's height
  double m_dGeoScale = 0;         // an elevation source's scale and offset
  double m_dGeoOffset = 0;
  uint32_t m_nSizeOf = sizeof(tGeoTexture);  // the whole record's bytes (a derived record sets its own)
  // Drops the primitive's reference on the record.
  void (*m_pRelease)(tGeoTexture* record) = nullptr;
  // The filler that paints the record's texture (null: the primitive's own).
  tPixelFiller (*m_pGetFiller)(tGeoTexture* record) = nullptr;
};
