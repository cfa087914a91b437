// The geographic record of the open terrain database and its generation: the
// database opening stores the record and advances the generation; every
// coordinate system remembers the generation its movement model was chosen
// for and chooses again once a database has opened since.
//
// Process-wide values (reset by ResetGeoDatabaseForTest):
//   g_GeoCoords       the open database's units and extent (zeros: none yet);
//   g_MPTGeneration   the number of database openings so far.
//
// Threads: the browser's thread only, like every engine interface call.
#pragma once

#include "engine/core/lomix/Lomix.h"

extern _MPTGEOCOORD g_GeoCoords;
extern unsigned g_MPTGeneration;

// Called by the database opening once a database has loaded: keeps its
// record (a null record keeps an empty one: units "", extent 0) and advances
// the generation.
void GeoDatabaseOpened(const _MPTGEOCOORD* coords);

// True when the open database is a globe: units exactly "LatLongGlobe".
bool GeoDatabaseIsGlobe();

void ResetGeoDatabaseForTest();
