// LatStretchFactors: how much a map drawn in degrees is stretched at a
// latitude, used by the screen-to-world query and the graphics manager.
// Pure function; any thread.
#pragma once

// For c the cosine of a latitude: vertical = sqrt(1 / c) and horizontal =
// c x vertical, with the vertical factor capped at kMaxLatStretch (both are
// then scaled so that vertical is exactly the cap). A c of 0 or below (a pole,
// or rounding past it) and a NaN are taken as 0: vertical 1.55, horizontal 0.
void LatStretchFactors(double c, double* horizontal, double* vertical);

constexpr double kMaxLatStretch = 1.55;
