// A render device that records the fog distances set on it, in call order,
// and answers a fixed result; every other switch does nothing and answers 0.
#pragma once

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
  int SetShadeModeFlat() override { return 0; }
  int SetShadeModeGouraud() override { return 0; }
  int SetBlendModeAlpha() override { return 0; }
  int SetCullModeCW() override { return 0; }
  int SetCullModeCCW() override { return 0; }
  int SetTexBlendModulateAlpha() override { return 0; }
  int SetTexBlendModulate() override { return 0; }
  int SetTexAddressUVBorder() override { return 0; }
  int SetTexAddressUVWrap() override { return 0; }
  int ApplyTextureFilter() override { return 0; }
  int SetTextureFilter(int, int, int) override { return 0; }
  int SetNoMagFilter() override { return 0; }
  int RestoreMagFilter() override { return 0; }
  int SetTexBlendDecal() override { return 0; }
  int EnableBlend() override { return 0; }
  int EnableZTest() override { return 0; }
  int EnableZWrite() override { return 0; }
  int EnableColorKey() override { return 0; }
  int EnableZAlpha() override { return 0; }
  int RestoreZAlpha() override { return 0; }
  int EnableTexturePerspective() override { return 0; }
  int EnableDither() override { return 0; }
  int DisableBlend() override { return 0; }
  int DisableCullMode() override { return 0; }
  int DisableZTest() override { return 0; }
  int DisableZWrite() override { return 0; }
  int DisableColorKey() override { return 0; }
  int SetNoTexture() override { return 0; }
  int ReleaseDevice() override { return 0; }

  std::vector<tCall> calls;
  int result = 0;
  CTextureManager* textureManager = nullptr;
};

}  // namespace orvtest
