// What the drawing of a primitive in 3D shares between its straight path
// (PrimitiveDraw.cpp) and its path along the globe's curve
// (PrimitiveCurve.cpp): the device's result and error text, the dash
// masks' textures, the ribbon of a wide line and the dashes' scale.
#pragma once

#include <cstdint>

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/TextureManager.h"

class CGraphicsManager;
class CRenderDevice;

namespace primdraw {

// The depth bias around outlines (and fills that ask for it).
constexpr double kOutlineDepthBias = kShapeDepthBias;
// Texels across a dash mask's texture: one a bit of the 32-bit mask.
constexpr int kPatternTexels = 32;

struct tVec {
  float x, y, z;
};

// Stores a device draw's result; on an error writes the error text with the
// source line. True when the draw succeeded.
bool DrawSucceeded(int code, int line);

// The texture of a dash mask: 32 texels across, one a bit from bit 0, white
// where the bit is set and clear where it is not; every row alike, so that
// no row of padding is sampled. Shared by every primitive with that mask on
// the texture manager.
TextureName PatternTexture(CTextureManager* textures, uint32_t pattern);

// Binds the primitive's dash mask for its outline (the texture blend
// modulating with alpha, as the mask's clear texels need); 0 without a
// pattern or a texture manager.
TextureName BindDashPattern(CPrimitive& p, CRenderDevice* device);

// Half a ribbon's width across the segment a .. b, square to the segment and
// to up.
tVec RibbonOffset(tVec up, tVec a, tVec b, float half);

// Dash-mask texels a metre along the primitive's line at its distance this
// frame: one bit of the mask a pixel.
double DashTexelsPerMetre(const CGraphicsManager* gm, const CPrimitive& p);

}  // namespace primdraw
