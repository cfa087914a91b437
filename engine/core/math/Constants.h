// The engine's numeric constants: pi and the degree/radian factors, and the
// spherical earth every part of the engine measures on (its radius and the
// metres of one degree of a great circle). Written once here so that every
// file computes with the same doubles.
#pragma once

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kRadToDeg = 180.0 / kPi;

// The radius of the engine's spherical earth, in metres.
inline constexpr double kEarthRadius = 6378137.0;
// Metres of one degree along a great circle of that earth (2 pi R / 360).
inline constexpr double kMetresPerDegree = 111319.49079327358;
static_assert(kMetresPerDegree == kEarthRadius * kPi / 180.0);
// The shorter degree some parts measure in: ten thousand kilometres from the
// pole to the equator over 90 degrees, as the engine writes it. Line widths
// in a lat-long world and the terrain buildings' vertices use this one.
inline constexpr double kShortMetresPerDegree = 111111.111111;

// The engine's current earth radius, in metres: kEarthRadius plus the
// database's extra-data height offset, set when the sky is made (defined in
// EarthRadius.cpp).
extern double dEARTH_RADIUS;
