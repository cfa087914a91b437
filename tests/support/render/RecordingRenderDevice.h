// A render device that records every state switch and the fog distances
// set on it, in call order. Fog calls answer the fixed result; a state switch
// answers 1 when its name is in `failing`, else 0.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/render/gfx/RenderDevice.h"

namespace orvtest {

class CRecordingRenderDevice : public CRenderDevice {
 public:
  struct tCall {
    std::string name;
    double value;
  };

  int SetFogStart(float distance) override {
    calls.push_back({"SetFogStart", distance});
    return result;
  }
  int SetFogEnd(float distance) override {
    calls.push_back({"SetFogEnd", distance});
    return result;
  }
  CTextureManager* GetTextureManager() override { return textureManager; }

  C3DObject* Create3DObject(int) override { return nullptr; }
  C3DObject* Create3DObject(int, int) override { return nullptr; }
  int Remove3DObject(C3DObject*) override { return 0; }
  int SetShadeModeFlat() override { return Record("SetShadeModeFlat"); }
  int SetShadeModeGouraud() override { return Record("SetShadeModeGouraud"); }
  int SetBlendModeAlpha() override { return Record("SetBlendModeAlpha"); }
  int SetCullModeCW() override { return Record("SetCullModeCW"); }
  int SetCullModeCCW() override { return Record("SetCullModeCCW"); }
  int SetTexBlendModulateAlpha() override { return Record("SetTexBlendModulateAlpha"); }
  int SetTexBlendModulate() override { return Record("SetTexBlendModulate"); }
  int SetTexAddressUVBorder() override { return Record("SetTexAddressUVBorder"); }
  int SetTexAddressUVWrap() override { return Record("SetTexAddressUVWrap"); }
  int ApplyTextureFilter() override { return Record("ApplyTextureFilter"); }
  int SetTextureFilter(int, int, int) override { return 0; }
  int SetNoMagFilter() override { return Record("SetNoMagFilter"); }
  int RestoreMagFilter() override { return Record("RestoreMagFilter"); }
  int SetTexBlendDecal() override { return Record("SetTexBlendDecal"); }
  int EnableBlend() override { return Record("EnableBlend"); }
  int EnableZTest() override { return Record("EnableZTest"); }
  int EnableZWrite() override { return Record("EnableZWrite"); }
  int EnableColorKey() override { return Record("EnableColorKey"); }
  int EnableZAlpha() override { return Record("EnableZAlpha"); }
  int RestoreZAlpha() override { return Record("RestoreZAlpha"); }
  int EnableTexturePerspective() override { return Record("EnableTexturePerspective"); }
  int EnableDither() override { return Record("EnableDither"); }
  int DisableBlend() override { return Record("DisableBlend"); }
  int DisableCullMode() override { return Record("DisableCullMode"); }
  int DisableZTest() override { return Record("DisableZTest"); }
  int DisableZWrite() override { return Record("DisableZWrite"); }
  int DisableColorKey() override { return Record("DisableColorKey"); }
  int SetNoTexture() override { return Record("SetNoTexture"); }
  int ReleaseDevice() override { return Record("ReleaseDevice"); }

  // The names of the recorded calls, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const tCall& c : calls) names.push_back(c.name);
    return names;
  }

  std::vector<tCall> calls;
  std::set<std::string> failing;
  int result = 0;
  CTextureManager* textureManager = nullptr;

 private:
  int Record(const char* name) {
    calls.push_back({name, 0});
    return failing.count(name) ? 1 : 0;
  }
};

}  // namespace orvtest
