// The geodesy entries' edge cases, one table, checked on whatever database
// is open: the conversions with and without a coordinate system, the tangent
// plane's origin, a null yaw, moves that follow the open database, distances
// by the global system whatever the handle, releasing null, a flat system's
// failed conversions and refused null arguments.
#pragma once

namespace geoedge {

struct Geo {
  double longitude, height, latitude;
};

// LomixGeoMetric2LatLong into a Geo that starts as (-1, -1, -1); its code in
// *result when result is not null.
Geo ToLatLong(double x, double y, double z, void* handle = nullptr, int* result = nullptr);

// Runs the table against the open database (g_GeoCoords).
void CheckEdgeCases();

}  // namespace geoedge
