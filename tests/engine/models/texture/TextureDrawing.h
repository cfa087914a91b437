// Textures drawn through the OpenGL world offscreen, for picture tests of
// textures and the images made into them.
#pragma once

#include <memory>

#include "engine/models/texture/LomixTexture.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace orvtest {

// Starts the world and publishes it as the graphics manager, as the world
// manager does, so that textures find its texture manager.
class PublishedWorld : public OpenGLWorldFixture {
 public:
  using OpenGLWorldFixture::OpenGLWorldFixture;
  ~PublishedWorld() { ResetGraphicsManagerGlobals(); }
  int Publish() {
    const int result = Start();
    g_pGraphicsManager = &world;
    world.SetSkyColor(0xFF000000u);
    return result;
  }
};

// Draws every surface of the texture as a screen quad, scale screen pixels
// per picture pixel, the picture's top left at the window's.
inline void DrawTexture(COpenGLWorld& world, CLomixTexture& texture, double scale) {
  double y = 0;
  for (int row = 0; row < texture.GetSurfacesY(); ++row) {
    double x = 0, drawnHeight = 0;
    for (int column = 0; column < texture.GetSurfacesX(); ++column) {
      double u0, u1, v0, v1, w, h;
      texture.GetUV(column, row, &u0, &u1, &v0, &v1, &w, &h);
      std::unique_ptr<C3DObject> quad(world.m_pRenderDevice->Create3DObject(4));
      const double corners[4][2] = {{x, y}, {x + w * scale, y}, {x + w * scale, y + h * scale}, {x, y + h * scale}};
      const double uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      for (int i = 0; i < 4; ++i) {
        quad->SetCoord(i, float(corners[i][0]), float(corners[i][1]), 0);
        quad->SetUV(i, float(uv[i][0]), float(uv[i][1]));
      }
      quad->SetColorAll(4, 0xFFFFFFFFu);
      texture.SetTexture(row * texture.GetSurfacesX() + column);
      quad->DrawPrimitive(6, 0, 4);
      x += w * scale;
      drawnHeight = h * scale;
    }
    y += drawnHeight;
  }
  glDisable(GL_TEXTURE_2D);
  world.RestoreMatrices();
}

}  // namespace orvtest
