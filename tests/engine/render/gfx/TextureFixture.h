// A graphics manager as the OpenGL world leaves it for textures: an
// offscreen context, the OpenGL render device (with its texture manager) made
// for the manager, a terrain drawer, the pixel projection, no texture screen
// bias, and the manager published as g_pGraphicsManager. Helpers read
// textures back through OpenGL itself.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "engine/render/gfx/OpenGLTextureManager.h"
#include "tests/support/gl/OffscreenContext.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace orvtest {

class PixelProjection : public CScreenProjection {
 public:
  PixelProjection(int width, int height) : m_width(width), m_height(height) {}
  void SetOrthoProjection() override {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, m_width, m_height, 0, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  int RestoreMatrices() override {
    SetOrthoProjection();
    return 0;
  }

 private:
  int m_width;
  int m_height;
};

class TerrainDrawer : public CGraphicManager {
 public:
  explicit TerrainDrawer(CGraphicsManager* manager) : CGraphicManager(manager, 2) {}
  int CreateModel(double*, GlbInfo*) override { return 0; }
  int DrawPrimitive() override { return 0; }
  int GetViewportSize(int*, int*) override { return 0; }
};

class WorldLikeManager : public CNullGraphicsManager {
 public:
  double GetTextureScreenBias() override { return 0.0; }
};

class TextureFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 100;

  void SetUp() override {
    ASSERT_TRUE(m_gl.Ready()) << m_gl.Error();
    m_manager.m_pRenderDevice = new COpenGLRenderDevice(&m_projection, &m_manager);
    m_manager.m_pTerrainGM = new TerrainDrawer(&m_manager);
    m_textures = static_cast<COpenGLTextureManager*>(m_manager.m_pRenderDevice->GetTextureManager());
    g_pGraphicsManager = &m_manager;
  }

  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    m_gl.Frame().SaveIfTestFailed();
    ResetGraphicsManagerGlobals();
  }

  int Count() const { return m_manager.m_TextureCount.load(); }

  // The level-0 size of a texture.
  static void TextureSize(TextureName name, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
  }

  // The texture's pixels as red, green, blue, alpha bytes.
  static std::vector<uint8_t> ReadRgba(TextureName name) {
    int width = 0, height = 0;
    TextureSize(name, &width, &height);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

  SwappedFrame SwapAndRead() {
    m_gl.Swap();
    return m_gl.Frame();
  }

  OffscreenContext m_gl{kWidth, kHeight};
  PixelProjection m_projection{kWidth, kHeight};
  WorldLikeManager m_manager;  // destroyed before the context: it deletes the device and its textures
  COpenGLTextureManager* m_textures = nullptr;
};

}  // namespace orvtest
