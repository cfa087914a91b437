// The line-pattern types of the types registry as primitives use them: a
// primitive's dash mask gets (or shares) the registry's pattern type
// (loadable kind 5), draws its outline with that type's texture, and gives
// the type back when the pattern goes. The registry lies in a layer above
// the primitives: the layer that owns it installs these at start-up and
// takes them away before the registry goes. Without them a pattern has no
// type and its outline is drawn solid.
//
// The registry's pattern texture shows bit 0 of the mask in texel column 0
// and bit 32 - k in column k (LinePatternColumnSet), the order of a pen that
// steps through the mask from its other end; an outline that steps bit k at
// its k-th pixel reads the texture backwards (PatternTextureU).
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <functional>

class CLomixLoadable;
class ITexelSurfaces;

struct tLinePatternTypes {
  // The registry's CreateType(pattern, 5): a new or shared type with one
  // reference for the caller, or null.
  std::function<CLomixLoadable*(uint32_t pattern)> create;
  // Gives one reference back to the registry.
  std::function<void(CLomixLoadable* type)> release;
  // The type's texture, or null.
  std::function<ITexelSurfaces*(CLomixLoadable* type)> texture;
};

// Installs the registry's pattern types; empty ones remove them.
void SetLinePatternTypes(tLinePatternTypes types);
const tLinePatternTypes& GetLinePatternTypes();

// The texture coordinate across a pattern texture at `pixels` mask bits
// along an outline, read backwards: the pixel centred at k + 0.5 lands in
// column (32 - k) mod 32, which shows bit k.
inline float PatternTextureU(double pixels) { return static_cast<float>((1 - pixels) / 32); }
