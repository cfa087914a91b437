// Astronomy of the sky: the rule that turns a body's time into a broken-down
// date, the Julian day, and the fixed low-precision series that place the sun
// and the moon. Each body is given as the point of the earth where it stands
// at the zenith: longitude from -180 to 180 degrees (east positive), latitude
// = the body's declination in degrees.
// Pure functions, except that BreakDownSkyTime reads the process's time zone
// (localtime_r): any thread.
#pragma once

#include <cstdint>

// A date and time of day: year, month 1 to 12, day of the month, and hours
// with the minutes and seconds as fractions.
struct tSkyDate {
  int year = 2000;
  int month = 1;
  int day = 1;
  double hours = 0;
};

// The point of the earth below a body.
struct tZenithPoint {
  double longitude = 0;  // degrees, -180 .. 180
  double latitude = 0;   // degrees
};

// The local time rule. The time is shifted by (int)(mapLongitude / 15 x 3600)
// seconds. A time of 0 means now: the current time (now, seconds since
// 1970-01-01 UTC) is shifted and broken down as UTC; any other time is
// shifted and broken down in the local time zone. The two readings differ on
// purpose: callers rely on a given time being local.
tSkyDate BreakDownSkyTime(int32_t seconds, double mapLongitude, int64_t now);

// The Julian day of a date (day, month, year, hours UTC).
double JD(int day, int month, int year, double hours);

// The fractional part of v, made non-negative.
double frac(double v);

// Where the sun and the moon stand at the zenith at the date.
tZenithPoint CalculateSunPosition(const tSkyDate& date);
tZenithPoint CalculateMoonPosition(const tSkyDate& date);
