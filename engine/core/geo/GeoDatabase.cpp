/*
 * Holds a copy of the open database's record and counts openings.
 */
#include "engine/core/geo/GeoDatabase.h"

#include <cstring>

_MPTGEOCOORD g_GeoCoords = {};
unsigned g_MPTGeneration = 0;

void GeoDatabaseOpened(const _MPTGEOCOORD* coords) {
  g_GeoCoords = coords ? *coords : _MPTGEOCOORD{};
  // Advances for a null record too, so systems still drop the previous database's model.
  ++g_MPTGeneration;
}

bool GeoDatabaseIsGlobe() {
  // 13 bytes: the terminating zero is compared too.
  return std::memcmp(g_GeoCoords.units, "LatLongGlobe", 13) == 0;
}

void ResetGeoDatabaseForTest() {
  g_GeoCoords = {};
  g_MPTGeneration = 0;
}
