// The ground distance between two points of the terrain, at height 0, as the
// engine's global coordinate system measures it (geodesic metres on a
// globe, metres on a projected terrain). The degree sine and cosine the
// regular shapes use are CUnits::DSIN and CUnits::DCOS.
// Threads: the browser's thread only.
#pragma once

double Distance(double x1, double y1, double x2, double y2);
