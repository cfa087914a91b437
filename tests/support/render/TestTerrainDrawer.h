// A terrain drawer that draws nothing and hands out a given texture manager,
// so that the decoded-block cache runs without a graphics manager or OpenGL.
#pragma once

#include "engine/render/gfx/TerrainDrawerBase.h"

namespace orvtest {

class CTestTerrainDrawer : public CGraphicManager {
 public:
  explicit CTestTerrainDrawer(CTextureManager* textures) : CGraphicManager(nullptr, 2), m_pTextures(textures) {}
  int CreateModel(double*, GlbInfo*) override { return 0; }
  int DrawPrimitive() override { return 0; }
  int GetViewportSize(int* width, int* height) override {
    *width = *height = 0;
    return 0;
  }
  CTextureManager* GetTextureManager() override { return m_pTextures; }

 private:
  CTextureManager* m_pTextures;
};

}  // namespace orvtest
