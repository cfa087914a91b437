#include "app/view/Render.h"

#include <cstring>

#include "app/base/bridge/LomixGeneral.h"

int CRender::Init(int first, CLomixGeneral* general) {
  if (!first || !general) return 1;
  m_Extent = _MPTGEOCOORD{};
  general->GetTerrainCoords(&m_Extent);
  // A terrain in "LatLong" or "LatLongGlobe" units is geographic.
  m_bGeographic = std::strncmp(m_Extent.units, "LatLong", 7) == 0;
  return 1;
}
