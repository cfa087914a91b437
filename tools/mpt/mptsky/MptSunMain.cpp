// mptsun LON LAT (--time SECONDS | --sunset YYYY-MM-DD)
//
// The sun as the sky places it, at a place (degrees east and north): with
// --time, its elevation and azimuth at that time; with --sunset, the time of
// that day (seconds since 1970, the first second at which the sun's centre
// stands at or below the horizon after noon) and the elevation then. Times
// are read as the sky reads them: broken down in the local time zone (use
// TZ=UTC), through the sky's own astronomy. Exit 0, 1 when there is no
// sunset that day, 2 for bad arguments.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/render/sky/astronomy/Astronomy.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

int Usage(const char* problem) {
  std::fprintf(stderr, "mptsun: %s\nusage: mptsun LON LAT (--time SECONDS | --sunset YYYY-MM-DD)\n", problem);
  return mpttool::kExitUsage;
}

bool Number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*out);
}

// Elevation and azimuth (degrees, azimuth from north towards east) of the
// sun at the place and time, from the point where it stands at the zenith.
void SunAt(double lon, double lat, int64_t seconds, double* elevation, double* azimuth) {
  const tZenithPoint z = CalculateSunPosition(BreakDownSkyTime(int32_t(seconds), 0, std::time(nullptr)));
  const double phi = lat * kDeg, delta = z.latitude * kDeg, h = (lon - z.longitude) * kDeg;
  const double s = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
  *elevation = std::asin(std::fmax(-1.0, std::fmin(1.0, s))) / kDeg;
  const double y = -std::cos(delta) * std::sin(h);
  const double x = std::sin(delta) * std::cos(phi) - std::cos(delta) * std::sin(phi) * std::cos(h);
  *azimuth = std::fmod(std::atan2(y, x) / kDeg + 360, 360);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: mptsun LON LAT (--time SECONDS | --sunset YYYY-MM-DD)\n");
    return mpttool::kExitSuccess;
  }
  double lon = 0, lat = 0;
  if (argc != 5 || !Number(argv[1], &lon) || !Number(argv[2], &lat) || std::fabs(lon) > 180 || std::fabs(lat) > 90)
    return Usage("LON (-180 to 180), LAT (-90 to 90) and one of --time or --sunset are needed");
  const std::string what = argv[3];
  double elevation = 0, azimuth = 0;
  if (what == "--time") {
    char* end = nullptr;
    const long long seconds = std::strtoll(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || seconds <= 0 || seconds > 2147483647LL)
      return Usage("--time takes whole seconds from 1970 (1 to 2147483647)");
    SunAt(lon, lat, seconds, &elevation, &azimuth);
    std::printf("elevation %.2f degrees, azimuth %.2f degrees\n", elevation, azimuth);
    return mpttool::kExitSuccess;
  }
  if (what != "--sunset") return Usage(("unknown option " + what).c_str());
  std::tm day{};
  if (std::sscanf(argv[4], "%d-%d-%d", &day.tm_year, &day.tm_mon, &day.tm_mday) != 3 || day.tm_mon < 1 ||
      day.tm_mon > 12 || day.tm_mday < 1 || day.tm_mday > 31 || day.tm_year < 1971 || day.tm_year > 2037)
    return Usage("--sunset takes a date YYYY-MM-DD from 1971 to 2037");
  day.tm_year -= 1900;
  day.tm_mon -= 1;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  const int64_t noon = int64_t(std::mktime(&day));  // local noon, as the sky reads times
  // From local noon, minute by minute, to where the sun goes down; then the
  // exact second between the last minute above and the first at or below.
  int64_t above = -1;
  for (int64_t t = noon; t < noon + 24 * 3600; t += 60) {
    SunAt(lon, lat, t, &elevation, &azimuth);
    if (elevation > 0) {
      above = t;
    } else if (above >= 0) {
      int64_t lo = above, hi = t;
      while (hi - lo > 1) {
        const int64_t mid = (lo + hi) / 2;
        SunAt(lon, lat, mid, &elevation, &azimuth);
        (elevation > 0 ? lo : hi) = mid;
      }
      SunAt(lon, lat, hi, &elevation, &azimuth);
      std::printf("%lld sunset: elevation %.2f degrees, azimuth %.2f degrees\n", static_cast<long long>(hi),
                  elevation, azimuth);
      return mpttool::kExitSuccess;
    }
  }
  std::fprintf(stderr, "mptsun: the sun does not set at %.2f, %.2f on %s\n", lon, lat, argv[4]);
  return mpttool::kExitFailure;
}
