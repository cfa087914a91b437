// The geodesy of a projected terrain in metres (no database file): what the
// roof and face-mesh tests and the mesh bench measure and move with.
#pragma once

#include <cstring>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"

namespace orvtest {

inline void OpenMetreTerrain() {
  _MPTGEOCOORD coords{};
  std::strcpy(coords.units, "Meters");
  coords.x1 = -1e7;
  coords.x2 = 1e7;
  coords.y1 = 1e7;
  coords.y2 = -1e7;
  GeoDatabaseOpened(&coords);
}

inline void CloseMetreTerrain() {
  ResetGeoDatabaseForTest();
  g_GeoSystem.ResetForTest();
}

}  // namespace orvtest
