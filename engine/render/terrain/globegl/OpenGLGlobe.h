// COpenGLGlobe: the terrain drawer of the OpenGL world. Each frame it takes
// the earth model's description and camera offset (CreateModel) and draws
// every box of the model's render lists, coarsest level first, through the
// vertex device: each box is translated by its centre minus the camera's
// position, so vertex positions stay small floats even on a globe of radius
// kEarthRadius. It also keeps the view and look-at matrices and the immediate
// drawing path (InitVert, DrawElements) of the terrain drawer interface.
//
// Threads: the rendering thread, with the world's context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "engine/render/gfx/TerrainDrawerBase.h"

struct GlbBox;
class GlbDevice;

class COpenGLGlobe : public CGraphicManager {
 public:
  COpenGLGlobe(CGraphicsManager* manager, int depth, int type);

  int CreateModel(double* camera, GlbInfo* info) override;
  int DrawPrimitive() override;
  int GetViewportSize(int* width, int* height) override;
  void SetDevice(void* depth) override;
  void SetTriangleList(int on) override;
  void SetBeforeRenderParams(int texture, int full) override;
  void SetAfterRenderParams(int texture) override;
  void InitVert(int i, float x, float y, float z, float u, float v) override;
  void DrawElements(int count, unsigned short* indices) override;
  void UnprojectPixels(double* pixel, double* origin, double* out) override;
  void SetViewMatrix(const matrix& m) override;
  void SetRenderParams() override;
  void SetMatScale(double s) override;
  void SetCameraLookAt(float ex, float ey, float ez, float a, float b, float c) override;
  void SetFrustumMat(matrix& out) override;

  int PrimitiveMode() const { return m_PrimitiveMode; }
  // The alpha byte of translucent terrain: the larger of the opacity's
  // alpha and the ramp of the camera's height.
  unsigned char TranslucentAlpha() const;

  // Shared statics of the immediate path.
  static float m_fNewMatrix[16];
  static float VertexArray[9 * 3];
  static float TexCoordArray[12 * 2];
  static uint32_t ColorArray[16];
  static int Lightness;

 private:
  void GlbDrawBox(GlbBox* box, int bind, GlbDevice* device);

  double m_Scale = 1;
  float m_ViewMatrix[16];
  float m_LookAt[16];
  int m_TriangleListFlag = 1;
  // The box texture's size and 16-bit colour: kept as set, read by nothing
  // since boxes are drawn by the vertex device.
  [[maybe_unused]] uint16_t m_TexWidth = 64, m_TexHeight = 64;
  [[maybe_unused]] uint16_t m_Colour16 = 0;
  int m_PrimitiveMode = GL_TRIANGLES;
  uint16_t m_ColourDepth;
  int m_DeviceFlag = 0;
  float m_SavedModelView[16];
  int m_VertexSize = 0;
  GlbInfo* m_Info = nullptr;
  double m_CameraOffset[3] = {0, 0, 0};
};
