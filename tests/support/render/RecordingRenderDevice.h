// A render device that records the fog distances set on it, in call order,
// and answers a fixed result.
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

  int SetFogStart(double distance) override {
    calls.push_back({"SetFogStart", distance});
    return result;
  }
  int SetFogEnd(double distance) override {
    calls.push_back({"SetFogEnd", distance});
    return result;
  }
  CTextureManager* GetTextureManager() override { return textureManager; }

  std::vector<tCall> calls;
  int result = 0;
  CTextureManager* textureManager = nullptr;
};

}  // namespace orvtest
