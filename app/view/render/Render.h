// CRender: the render settings of the open project and the picking over
// them. In this form it reads nothing from the project; when the terrain
// opens it fetches the terrain's extent, whether the terrain is geographic
// (longitude and latitude) and tells the unit conversion; it answers ground
// heights and turns a window point into a world point.
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class CLomixGeneral;

class CRender {
 public:
  int Load(void* /*profile*/) { return 1; }
  void UnLoad();
  // Fetches the extent through the bridge (when first is set). 1.
  int Init(int first, CLomixGeneral* general);

  // The height at (x, y): asked with the mode, then with the other mode
  // (0 and any other swap); the fallback when both fail. With objectKinds 0
  // the object output is null.
  double GetGroundHeight(double x, double y, double resolution, int mode, double fallback, int objectKinds,
                         void** object, int drawn);
  // The world point under the window point (x, y) of the render window,
  // with *type the mask of kinds asked for (out: the kind hit). objectId is
  // -1 unless a scene object was hit. 1, or 0 outside the window or when
  // the engine fails.
  int Screen2World(int x, int y, double* worldX, double* worldY, double* height, int* type, unsigned& objectId,
                   void** engineObject);

  _MPTGEOCOORD m_Extent{};
  int m_bGeographic = 0;
  int m_bGlobe = 0;
  int m_nDisplayMethod = 0;
  double m_dStretch = 1.0;
  double m_dZoom = 1.0;
};
