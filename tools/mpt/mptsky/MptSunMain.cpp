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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/mptsky/SunPlace.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "mptsun: %s\nusage: mptsun LON LAT (--time SECONDS | --sunset YYYY-MM-DD)\n", problem);
  return mpttool::kExitUsage;
}

bool Number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(*out);
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: mptsun LON LAT (--time SECONDS | --sunset YYYY-MM-DD)\n");
    return mpttool::kExitSuccess;
  }
  double lon = 0, lat = 0;
  if (argc < 5) return Usage("LON, LAT and one of --time or --sunset are needed");
  if (argc > 5) {
    const std::string extra = argv[5];
    if ((extra == "--time" || extra == "--sunset") && extra != argv[3])
      return Usage("--time and --sunset conflict: give one of them");
    return Usage(("one of --time or --sunset, and nothing after it (" + extra + ")").c_str());
  }
  if (!Number(argv[1], &lon) || std::fabs(lon) > 180) return Usage("LON takes degrees from -180 to 180");
  if (!Number(argv[2], &lat) || std::fabs(lat) > 90) return Usage("LAT takes degrees from -90 to 90");
  const std::string what = argv[3];
  double elevation = 0, azimuth = 0;
  if (what == "--time") {
    char* end = nullptr;
    const long long seconds = std::strtoll(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || seconds <= 0 || seconds > 2147483647LL)
      return Usage("--time takes whole seconds from 1970 (1 to 2147483647)");
    mptsky::SunAt(lon, lat, seconds, &elevation, &azimuth);
    std::printf("elevation %.2f degrees, azimuth %.2f degrees\n", elevation, azimuth);
    return mpttool::kExitSuccess;
  }
  if (what != "--sunset") return Usage(("unknown option " + what).c_str());
  std::tm day{};
  char rest = 0;
  if (std::sscanf(argv[4], "%4d-%2d-%2d%c", &day.tm_year, &day.tm_mon, &day.tm_mday, &rest) != 3 ||
      day.tm_year < 1971 || day.tm_year > 2037)
    return Usage("--sunset takes a date YYYY-MM-DD from 1971 to 2037");
  if (day.tm_mon < 1 || day.tm_mon > 12 || day.tm_mday < 1 || day.tm_mday > DaysInMonth(day.tm_year, day.tm_mon))
    return Usage((std::string("--sunset: ") + argv[4] + " is not a date of the calendar").c_str());
  day.tm_year -= 1900;
  day.tm_mon -= 1;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  const int64_t noon = int64_t(std::mktime(&day));  // local noon, as the sky reads times
  int64_t sunset = 0;
  if (mptsky::SunsetAfter(lon, lat, noon, &sunset)) {
    mptsky::SunAt(lon, lat, sunset, &elevation, &azimuth);
    std::printf("%lld sunset: elevation %.2f degrees, azimuth %.2f degrees\n", static_cast<long long>(sunset),
                elevation, azimuth);
    return mpttool::kExitSuccess;
  }
  std::fprintf(stderr, "mptsun: the sun does not set at %.2f, %.2f on %s\n", lon, lat, argv[4]);
  return mpttool::kExitFailure;
}
