// CGraphicManager: the terrain drawer base (not the graphics manager, which is
// CGraphicsManager in GraphicsManager.h). The globe drawer derives from it and
// draws the earth model's boxes; this base keeps the viewer location, the
// triangle-list flag and the terrain light ramp. One instance, made by the
// graphics manager's CreateTerrainGM and owned by it.
//
// Threads: the browser's (rendering) thread only.
#pragma once

#include <cstdint>

#include "engine/core/math/Matrix.h"

class CGraphicsManager;
class CTextureManager;
struct GlbInfo;

class CGraphicManager {
 public:
  static constexpr int kRampSize = 512;  // entries for i = -255 .. 256
  static constexpr int kRampMiddle = 255;

  CGraphicManager(CGraphicsManager* manager, int type);
  CGraphicManager(const CGraphicManager&) = delete;
  CGraphicManager& operator=(const CGraphicManager&) = delete;
  virtual ~CGraphicManager() = default;

  virtual void Free() { m_Type = 0; }
  virtual int CreateModel(double* position, GlbInfo* info) = 0;
  virtual int DrawPrimitive() = 0;
  virtual int GetViewportSize(int* width, int* height) = 0;
  virtual void SetDevice(void*) {}
  virtual void SetTriangleList(int flag) { m_TriangleList = flag; }
  virtual void SetBeforeRenderParams(int, int) {}
  virtual void SetAfterRenderParams(int) {}
  virtual void InitVert(int, float, float, float, float, float) {}
  virtual void DrawElements(int, unsigned short*) {}
  virtual void UnprojectPixels(double*, double*, double*) {}
  virtual void SetViewMatrix(const matrix&) {}
  virtual void SetRenderParams() {}
  virtual void SetMatScale(double) {}
  virtual void SetCameraLookAt(float, float, float, float, float, float) {}
  virtual void SetFrustumMat(matrix&) {}
  virtual void SetViewerLocation(float x, float y, float z);
  virtual CGraphicsManager* GetLomixGMDevice() { return m_pManager; }
  // The graphics manager's render device's texture manager; null without a
  // device.
  virtual CTextureManager* GetTextureManager();
  virtual int Enlarge(int) { return 0; }

  // Builds the light ramp for the colour (r, g, b); the light is off when all
  // three are negative. The fourth argument is not used.
  void SetLight(double r, double g, double b, int ignored);
  // Stores the direction normalised; a zero vector gives (0, 0, 1).
  void SetLightPosition(double x, double y, double z);

  // The ramp entry for i in -255 .. 256.
  uint32_t RampAt(int i) const { return m_pRampMiddle[i]; }

  int m_Type;                  // constructor argument + 1, 0 after Free
  int m_Reserved0 = 0;
  int m_Reserved4096 = 4096;
  float m_ViewerLocation[3] = {0, 0, 0};
  uint32_t m_LightRamp[kRampSize] = {};
  uint32_t* m_pRampMiddle = m_LightRamp + kRampMiddle;
  int m_LightOn = 0;
  double m_LightDirection[3] = {0, 0, 0};
  int m_TriangleList = 1;
  CGraphicsManager* m_pManager;
  // Row pitch of the terrain textures, in pixels: the texture manager writes
  // each 64-pixel row of a block this far after the last.
  uint16_t m_TexturePitch = 64;
};

// The unit direction towards a light at (x, y, z); straight up (0, 0, 1) for
// a light at the origin.
void UnitLightDirection(double x, double y, double z, double out[3]);

