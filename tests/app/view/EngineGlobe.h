// The engine's geodesy on the whole-globe sphere, as a database covering
// the world sets it; the extent that stands for it.
#pragma once

#include <cstring>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/Lomix.h"

namespace orvtest {

inline _MPTGEOCOORD OpenEngineGlobe() {
  ResetGeoDatabaseForTest();
  g_GeoSystem.ResetForTest();
  _MPTGEOCOORD globe{};
  std::strcpy(globe.units, "LatLongGlobe");
  globe.x1 = -180;
  globe.x2 = 180;
  globe.y1 = -90;
  globe.y2 = 90;
  GeoDatabaseOpened(&globe);
  return globe;
}

}  // namespace orvtest
