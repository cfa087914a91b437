// The passes of a frame. A frame with opaque terrain draws every manager
// once (kOnePass). When the terrain is seen through, the objects manager
// draws the managers twice: first the layer that belongs with the terrain
// (kTerrainLayer, depth written), then the objects' layer over it
// (kObjectsLayer, depth tested but not written). The graphics manager holds
// the pass of the moment (m_RenderPass); the drawing managers get it in the
// frame record.
//
// The object managers that draw solid shapes (primitives, meshes, buildings)
// start a pass with the same render states and restore the same ones after
// it; BeginShapePass and EndShapePass are those states, in one place.
//
// Threads: the browser's thread only.
#pragma once

class CRenderDevice;

enum class tRenderPass : int {
  kOnePass = 0,
  kTerrainLayer = 1,
  kObjectsLayer = 2,
};

// Whether an object that belongs to the terrain's layer (inTerrainLayer) or
// to the objects' layer is drawn in the pass: every object in the one-pass
// frame, else only those of the pass's layer.
constexpr bool DrawnInPass(tRenderPass pass, bool inTerrainLayer) {
  return pass == tRenderPass::kOnePass || (pass == tRenderPass::kTerrainLayer) == inTerrainLayer;
}

// Flat shading, alpha blending, no culling, depth test, depth writes except
// in the objects' layer, colour key. The device's codes, or-ed (0: all set).
int BeginShapePass(CRenderDevice& device, tRenderPass pass);

// Counter-clockwise culling again, and depth writes back on after the
// objects' layer. The device's codes, or-ed.
int EndShapePass(CRenderDevice& device, tRenderPass pass);

// The same states in the primitives' order: depth writes back on after the
// objects' layer first, then counter-clockwise culling. The device's codes,
// or-ed.
int EndPrimitivePass(CRenderDevice& device, tRenderPass pass);
