// Where the sky's own astronomy puts the sun for a place on the globe: its
// elevation and azimuth at a time, and the time it sets. Times are read as
// the sky reads them (broken down in the local time zone; use TZ=UTC).
// Threads: any (the astronomy's functions are pure but for the time zone).
#pragma once

#include <cstdint>

namespace mptsky {

// Elevation and azimuth (degrees; azimuth from north towards east) of the
// sun's centre at longitude lon, latitude lat (degrees) and time seconds.
void SunAt(double lon, double lat, int64_t seconds, double* elevation, double* azimuth);

// The first second after from, within a day, at which the sun's centre
// stands at or below the horizon after standing above it; false when it
// does not set in that time.
bool SunsetAfter(double lon, double lat, int64_t from, int64_t* sunset);

}  // namespace mptsky
