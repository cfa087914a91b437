#include "tools/mpt/mptsky/SunPlace.h"

#include <cmath>
#include <ctime>

#include "engine/core/math/Constants.h"
#include "engine/render/sky/astronomy/Astronomy.h"

namespace mptsky {

void SunAt(double lon, double lat, int64_t seconds, double* elevation, double* azimuth) {
  // The sky breaks a body's time down at map longitude 0 (BreakDownSkyTime).
  const tZenithPoint z = CalculateSunPosition(BreakDownSkyTime(int32_t(seconds), 0, std::time(nullptr)));
  const double phi = lat * kDegToRad, delta = z.latitude * kDegToRad, h = (lon - z.longitude) * kDegToRad;
  const double s = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
  *elevation = std::asin(std::fmax(-1.0, std::fmin(1.0, s))) / kDegToRad;
  const double y = -std::cos(delta) * std::sin(h);
  const double x = std::sin(delta) * std::cos(phi) - std::cos(delta) * std::sin(phi) * std::cos(h);
  *azimuth = std::fmod(std::atan2(y, x) / kDegToRad + 360, 360);
}

bool SunsetAfter(double lon, double lat, int64_t from, int64_t* sunset) {
  double elevation = 0, azimuth = 0;
  int64_t above = -1;
  // Minute by minute to where the sun goes down; then the exact second
  // between the last minute above and the first at or below.
  for (int64_t t = from; t < from + 24 * 3600; t += 60) {
    SunAt(lon, lat, t, &elevation, &azimuth);
    if (elevation > 0) {
      above = t;
      continue;
    }
    if (above < 0) continue;
    int64_t lo = above, hi = t;
    while (hi - lo > 1) {
      const int64_t mid = (lo + hi) / 2;
      SunAt(lon, lat, mid, &elevation, &azimuth);
      (elevation > 0 ? lo : hi) = mid;
    }
    *sunset = hi;
    return true;
  }
  return false;
}

}  // namespace mptsky
