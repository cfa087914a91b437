// CRender: the render settings of the open project. In this form it reads
// nothing from the project; when the terrain opens it fetches the terrain's
// extent and whether the terrain is geographic (longitude and latitude).
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class CLomixGeneral;

class CRender {
 public:
  int Load(void* /*profile*/) { return 1; }
  void UnLoad() {}
  // Fetches the extent through the bridge (when first is set). 1.
  int Init(int first, CLomixGeneral* general);

  _MPTGEOCOORD m_Extent{};
  int m_bGeographic = 0;
  int m_nDisplayMethod = 0;
  double m_dStretch = 1.0;
  double m_dZoom = 1.0;
};
