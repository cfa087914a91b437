// A shape's longitudes on a globe taken as one continuous run: each step from
// one vertex to the next goes the short way (less than 180 degrees east or
// west), so a shape written from 175 to -175, or from 175 to 185, crosses the
// date line as the 10 degrees its points mean, not the 350 degrees around the
// other side. A closed ring whose steps add up to a whole turn goes around a
// pole and encloses the cap on the side of its latitudes.
#pragma once

#include <cmath>

namespace globering {

// The step from longitude a to b, the short way: in (-180, 180].
inline double Step(double a, double b) {
  double d = std::fmod(b - a, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// out[i]: the longitudes lon(0) .. lon(n - 1), each after the first moved by
// whole turns to lie less than 180 degrees from the one before it. The first
// keeps its own value.
template <typename Lon>
void Unwrap(int n, Lon lon, double* out) {
  if (n <= 0) return;
  out[0] = lon(0);
  for (int i = 1; i < n; ++i) out[i] = out[i - 1] + Step(lon(i - 1), lon(i));
}

// The pole a closed ring encloses: +1 north, -1 south, 0 none. The ring is
// the n unwrapped longitudes (the last point closing onto the first) and
// their latitudes; it goes around a pole when its steps, with the closing
// step, add up to a whole turn, and then it encloses the pole on the side of
// its mean latitude.
template <typename Lat>
int EnclosedPole(int n, const double* unwrapped, Lat lat, double firstRaw, double lastRaw) {
  if (n < 3) return 0;
  const double turn = unwrapped[n - 1] - unwrapped[0] + Step(lastRaw, firstRaw);
  if (std::fabs(turn) < 180.0) return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += lat(i);
  return sum >= 0 ? 1 : -1;
}

}  // namespace globering
