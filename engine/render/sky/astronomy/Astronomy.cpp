// The sun and moon series. Angles are in degrees unless a name says radians;
// integer quotients truncate towards zero, as the series were fitted with.
#include "engine/render/sky/astronomy/Astronomy.h"

#include <cmath>
#include <ctime>

#include "engine/core/math/Constants.h"

namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kArcSecondsPerRadian = 206264.8062;
// The Julian day of 2000-01-01 at 12h, from which the centuries below are counted.
constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
// The moon's series works on a fixed obliquity.
constexpr double kCosEps = 0.917482062;
constexpr double kSinEps = 0.397777156;

tSkyDate FromTm(const std::tm& t) {
  tSkyDate d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hours = t.tm_hour + t.tm_min / 60.0 + t.tm_sec / 3600.0;
  return d;
}

// Adds one turn at most, so callers must pass at least -540: -359.25 becomes 0.75.
double WrapLongitude(double longitude) {
  return longitude < -180 ? longitude + 360 : longitude;
}

// Days counted from the series' own epoch.
long SunDayCount(const tSkyDate& d) {
  long n = d.day + 365L * d.year + 31L * d.month - 46;
  if (d.month > 2) {
    // 31 days a month overcounts the short months; this takes the excess back. March gives
    // int(3.5) = 3, for February; December gives int(7.1) = 7.
    n -= static_cast<int>(0.4 * d.month + 2.3);
    n += d.year / 4;
  } else {
    // In January and February this year's leap day is still ahead, so only earlier years count.
    n += (d.year - 1) / 4;
  }
  return n;
}

// The equation of time, in seconds of time, at the sun's mean longitude L
// (radians).
double EquationOfTime(double L) {
  return -104.55 * std::sin(L) - 429.266 * std::cos(L) + 595.63 * std::sin(2 * L) -
         2.283 * std::cos(2 * L) + 4.6 * std::sin(3 * L) + 18.7333 * std::cos(3 * L) -
         13.2 * std::sin(4 * L) - std::cos(5 * L) - std::sin(5 * L) / 3 + 0.5 * std::sin(6 * L) +
         0.231;
}

// The sun's ecliptic longitude in radians.
double SunEclipticLongitude(long n, double hours) {
  // Splits the days into four-year cycles of 1461 days. Whole cycles add only their small drift,
  // which keeps the angle small: 2000-01-01 has n = 730485, so k is exactly 25.
  const double k = (n - 693960) / 1461.0;
  const int K = static_cast<int>(k);
  double a = (k - K) * 1440.02509 + K * 0.0307572 + hours / 24 * 0.9856645 + 356.6498973;
  a += 1.91233 * std::sin(kDegToRad * 0.9999825 * a);
  const double c = (a + std::sin(kDegToRad * 1.999965 * a) / 50 + 282.55462) / 360;
  // Drops whole turns before converting to radians: c = 1.775 leaves 0.775 of a turn, about 279
  // degrees.
  return kDegToRad * 360 * (c - static_cast<int>(c));
}

double Obliquity(const tSkyDate& d) {
  const double t = (JD(d.day, d.month, d.year, d.hours) - kJ2000) / kDaysPerCentury;
  // The polynomial is in arc seconds; dividing by -3600 turns it into degrees and makes it a
  // decrease.
  return 23.43929111 + t * (46.815 + t * (0.00059 - 0.001813 * t)) / -3600;
}

// The moon's ecliptic longitude and latitude (radians) at T centuries.
void MoonEcliptic(double T, double* longitude, double* latitude) {
  // L0 stays in turns while the other arguments become radians, because dL is added to it as a
  // fraction of a turn (1296000 arc seconds) at the end.
  const double L0 = frac(0.606433 + 1336.855225 * T);
  const double l = kTwoPi * frac(0.374897 + 1325.55241 * T);
  const double ls = kTwoPi * frac(0.993133 + 99.997361 * T);
  const double F = kTwoPi * frac(0.259086 + 1342.227825 * T);
  const double D = kTwoPi * frac(0.827361 + 1236.853086 * T);
  const double dL = 22640 * std::sin(l) - 4586 * std::sin(l - 2 * D) + 2370 * std::sin(2 * D) +
                    769 * std::sin(2 * l) - 668 * std::sin(ls) - 412 * std::sin(2 * F) -
                    212 * std::sin(2 * l - 2 * D) - 206 * std::sin(l + ls - 2 * D) +
                    192 * std::sin(l + 2 * D) - 165 * std::sin(ls - 2 * D) - 125 * std::sin(D) -
                    110 * std::sin(l + ls) + 148 * std::sin(l - ls) - 55 * std::sin(2 * F - 2 * D);
  const double S = F + (dL + 412 * std::sin(2 * F) + 541 * std::sin(ls)) / kArcSecondsPerRadian;
  const double H = F - 2 * D;
  const double N = -526 * std::sin(H) + 44 * std::sin(l + H) - 31 * std::sin(H - l) -
                   23 * std::sin(ls + H) + 11 * std::sin(H - ls) - 25 * std::sin(F - 2 * l) +
                   21 * std::sin(F - l);
  *longitude = kTwoPi * frac(L0 + dL / 1296000);
  *latitude = (18520 * std::sin(S) + N) / kArcSecondsPerRadian;
}

// Greenwich mean sidereal time as a fraction of a day.
double SiderealFraction(double jd) {
  const double mjd = jd - 2400000.5;
  // Splits the time at midnight: the polynomial takes the whole day, and the hours since then run
  // at the faster sidereal rate.
  const int m0 = static_cast<int>(mjd);
  const double t0 = (m0 - 51544.5) / kDaysPerCentury;
  return frac((6.6973745583 + 1.0027379093 * 24 * (mjd - m0) +
               (8640184.812866 + (0.093104 - 0.0000062 * t0) * t0) * t0 / 3600) /
              24);
}

}  // namespace

tSkyDate BreakDownSkyTime(int32_t seconds, double mapLongitude, int64_t now) {
  // 15 degrees make one hour, so a longitude of 105 shifts the time by 25200 seconds.
  const int shift = static_cast<int>(mapLongitude / 15 * 3600);
  std::tm t{};
  if (seconds == 0) {
    const std::time_t when = static_cast<std::time_t>(now + shift);
    gmtime_r(&when, &t);
  } else {
    const std::time_t when = static_cast<std::time_t>(static_cast<int64_t>(seconds) + shift);
    localtime_r(&when, &t);
  }
  return FromTm(t);
}

double JD(int day, int month, int year, double hours) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 2000-01-01 at 12h becomes month 13 of 1999 and gives 2451545.0.
  if (month <= 2) {
    month += 12;
    year -= 1;
  }
  const int a = static_cast<int>(year / 100.0);
  return static_cast<int>(365.25 * (year + 4716)) + static_cast<int>(30.6001 * (month + 1)) + day +
         2 - a + static_cast<int>(a * 0.25) - 1524.5 + hours / 24;
}

double frac(double v) {
  // The cast truncates towards zero, so -0.25 stays -0.25 here and becomes 0.75 below.
  const double f = v - static_cast<long long>(v);
  return f < 0 ? f + 1 : f;
}

tZenithPoint CalculateSunPosition(const tSkyDate& date) {
  const long n = SunDayCount(date);
  const double L = kDegToRad * ((date.hours / 24 + n - 722449) * 0.98564734 + 279.306);
  // 240 seconds of time make one degree. At 12h with an equation of time of -180 seconds, g is 360
  // - 0.75 = 359.25, which places the sun at 0.75 degrees east.
  double g = EquationOfTime(L) / 240 + (0.5 + date.hours / 24) * 360;
  if (g > 360) g -= 360;
  const double lambda = SunEclipticLongitude(n, date.hours);
  const double s = std::sin(kDegToRad * Obliquity(date)) * std::sin(lambda);
  tZenithPoint p;
  p.longitude = WrapLongitude(-g);
  // The arctangent of s / sqrt(1 - s * s) is the arcsine of s, the declination.
  p.latitude = std::atan(s / std::sqrt(1 - s * s)) / kDegToRad + 0.00075;
  return p;
}

tZenithPoint CalculateMoonPosition(const tSkyDate& date) {
  const double jd = JD(date.day, date.month, date.year, date.hours);
  const double T = (jd - kJ2000) / kDaysPerCentury;
  double lm = 0, b = 0;
  MoonEcliptic(T, &lm, &b);
  const double V = std::sin(lm) * std::cos(b);
  const double Z = std::sin(b) * kCosEps + V * kSinEps;
  const double rho = std::sqrt(1 - Z * Z);
  // Half-angle form of the right ascension: the divisor adds rho, so one arctangent covers the
  // full circle without a quadrant test. The factor is 24 / pi, giving hours from -12 to 12.
  const double ra = 7.639437268410976 *
                    std::atan((V * kCosEps - std::sin(b) * kSinEps) / (std::cos(b) * std::cos(lm) + rho));
  const double g = SiderealFraction(jd);
  tZenithPoint p;
  // The hour angle lies between -12 and 36 hours, so the longitude never falls below -540 and one
  // added turn is enough: g = 0.9 and ra = -6 give -414, then -54.
  p.longitude = WrapLongitude(-15 * (24 * g - ra));
  p.latitude = std::atan(Z / rho) * kRadToDeg;
  return p;
}
