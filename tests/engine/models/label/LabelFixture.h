// A pinhole camera for label tests: the camera at the origin looks along -z
// of the engine's frame (the projection negates z), 2 pixels a metre at 100 m
// on a 200 x 200 view, the fog far away, the recording device as the render
// device. Labels go into a layer whose camera height above the ground the
// test sets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"
#include "tests/support/render/TestFrame.h"

namespace orvtest {

// The near plane in use at each clip-plane update.
class CClipRecordingManager : public CNullGraphicsManager {
 public:
  int SetFrontBackClip() override {
    nearPlanes.push_back(m_NearPlane);
    return 0;
  }
  std::vector<double> nearPlanes;
};

class CTestLabelLayer : public LabelObj {
 public:
  double CameraHeightAboveGround(const tFrameContext&) override { return heightAboveGround; }
  double heightAboveGround = -1;
};

class LabelFixture : public testing::Test {
 protected:
  LabelFixture() {
    gm.InstallPinholeCamera();
    gm.m_NearPlane = 10, gm.m_FarPlane = 10000;
    gm.m_FogStart = 1e7, gm.m_FogEnd = 2e7;
    gm.m_pRenderDevice = &device;
    layer = std::make_unique<CTestLabelLayer>();
    layer->m_pRenderDevice = &device;
    layer->m_pLines = &lines;
  }
  ~LabelFixture() override {
    layer.reset();
    lines.RemoveAllPrimitives();
    textures.clear();
    gm.m_pRenderDevice = nullptr;  // the test's own
    ResetGraphicsManagerGlobals();
  }

  // A texture of w x h pixels that carries text of the line height (0: none)
  // with a background of the alpha and colour.
  CLomixTexture* Texture(int w, int h, int lineHeight = 0, double bgAlpha = 1.0, uint32_t bg = 0) {
    CLomixBitmap bitmap(w, h, 24);
    textures.emplace_back(new CLomixTexture(&bitmap));
    CLomixTexture* t = textures.back().get();
    t->m_nLineHeight = lineHeight;
    t->m_dBgAlpha = bgAlpha;
    t->m_nBgColor = bg;
    return t;
  }
  // A screen-space label showing the texture at (x, y, z), filed in the layer.
  CLabel* Add(CLomixTexture* texture, double x, double y, double z, double scale = 1.0, int alignV = 0,
              int alignH = 0) {
    double p[3] = {x, y, z};
    CLabel* label = nullptr;
    layer->AddLabel(&label, texture, kLabelFormTexture, p, alignV, alignH, scale);
    return label;
  }
  // Moves the camera along z so that a label at z lies at the depth.
  void DepthOf(double z, double depth) { gm.m_CamPos[2] = -z - depth; }
  // One frame of the layer: screen boxes, then a single-pass draw.
  void Frame() {
    layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
    gm.m_RenderPass = tRenderPass::kOnePass;
    layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
  }

  CClipRecordingManager gm;
  CRecordingRenderDevice device;
  PrimObj lines{0};
  std::unique_ptr<CTestLabelLayer> layer;
  std::vector<std::unique_ptr<CLomixTexture>> textures;
};

}  // namespace orvtest
