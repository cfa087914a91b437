// The terrain the shapes' tests measure on: a projected ("Meters", 1e7 m
// each way) or a globe database opened for the engine's geodesy, with the
// fake view answering the same extent; CloseShapeTerrain forgets it.
#pragma once

#include <cstring>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/base/FakeAppServices.h"

namespace orvtest {

inline void OpenShapeTerrain(FakeViewServices& view, bool globe = false) {
  _MPTGEOCOORD coords{};
  std::strcpy(coords.units, globe ? "LatLongGlobe" : "Meters");
  coords.x1 = globe ? -180 : -1e7;
  coords.x2 = globe ? 180 : 1e7;
  coords.y1 = globe ? 90 : 1e7;
  coords.y2 = globe ? -90 : -1e7;
  GeoDatabaseOpened(&coords);
  std::strcpy(view.extent.units, coords.units);
  view.extent.x1 = coords.x1;
  view.extent.x2 = coords.x2;
  view.extent.y1 = coords.y1;
  view.extent.y2 = coords.y2;
  view.geographic = globe;
}

inline void CloseShapeTerrain() {
  ResetGeoDatabaseForTest();
  g_GeoSystem.ResetForTest();
}

}  // namespace orvtest
