// What the drawing of a primitive in 3D shares between its straight path
// (PrimitiveDraw.cpp) and its path along the globe's curve
// (PrimitiveCurve.cpp): the device's result and error text, the binding of
// the dash pattern's texture, the ribbon of a wide line and the dashes'
// scale.
#pragma once

#include <cstdint>

#include "engine/objects/primitive/Primitive.h"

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

// Binds the texture of the primitive's pattern type for its outline (the
// texture blend modulating with alpha, as the mask's clear texels need) and
// gives the texture coordinate v of its pattern's rows; false without a
// pattern or its texture.
bool BindDashPattern(CPrimitive& p, CRenderDevice* device, float* v);

// Half a ribbon's width across the segment a .. b, square to the segment and
// to up.
tVec RibbonOffset(tVec up, tVec a, tVec b, float half);

// Dash-mask texels a metre along the primitive's line at its distance this
// frame: one bit of the mask a pixel.
double DashTexelsPerMetre(const CGraphicsManager* gm, const CPrimitive& p);

}  // namespace primdraw
