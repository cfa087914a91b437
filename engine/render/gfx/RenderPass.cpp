/*
 * Switches device states around a solid-shape pass; flat shading, blending and the colour key stay
 * set after either end function.
 */
#include "engine/render/gfx/RenderPass.h"

#include "engine/render/gfx/RenderDevice.h"

int BeginShapePass(CRenderDevice& device, tRenderPass pass) {
  int code = device.SetShadeModeFlat();
  // Or-ing never stops early: codes 1 and 2 return as 3, with every later switch still called.
  code |= device.EnableBlend();
  code |= device.SetBlendModeAlpha();
  code |= device.DisableCullMode();
  code |= device.EnableZTest();
  code |= pass == tRenderPass::kObjectsLayer ? device.DisableZWrite() : device.EnableZWrite();
  code |= device.EnableColorKey();
  return code;
}

int EndShapePass(CRenderDevice& device, tRenderPass pass) {
  int code = device.SetCullModeCCW();
  if (pass == tRenderPass::kObjectsLayer) code |= device.EnableZWrite();
  return code;
}

int EndPrimitivePass(CRenderDevice& device, tRenderPass pass) {
  // Other passes left depth writes on, so they contribute 0 here.
  int code = pass == tRenderPass::kObjectsLayer ? device.EnableZWrite() : 0;
  code |= device.SetCullModeCCW();
  return code;
}
