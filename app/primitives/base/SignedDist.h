// SignedDist: the ground distance between two points, signed by the side on
// which the second lies: with a shared y it is positive when the first
// point lies east of the second, with a shared x positive when the first
// lies north of it. Heights are 0 and the engine's global coordinate
// system measures (degrees on a globe, metres on a projected terrain).
// Threads: the browser's thread only.
#pragma once

double SignedDist(double x1, double y1, double x2, double y2);
