// The small geometric work that the camera, the navigation control, the
// measurement tools, the render window and the page interface share:
// distances and aiming through the engine's geodesy, moving a point in a
// local frame, heights above ground or absolute, the angle between two
// vectors, a segment crossing a plane, the ray from the camera through a
// window point and the world point a window point stands for.
//
// Points are (x, height, y); on a geographic terrain x is the longitude and
// y the latitude in degrees, otherwise metres. Angles are degrees.
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

// Mode 0: the engine's distance by the global coordinate system; any other:
// the straight line (on a geographic terrain in earth-centred metres).
double Distance3(double x1, double h1, double y1, double x2, double h2, double y2, int mode);
// The ground distance between two points (heights 0, mode 0 of Distance3),
// signed by the side on which the second lies: negated when x2 > x1 and
// negated again when y2 > y1. With a shared y it is positive when the first
// point lies east of the second, with a shared x when it lies north of it.
double SignedDist(double x1, double y1, double x2, double y2);
// Moves the point by a (right), b (up), c (forward) in the frame at the
// point; local on a geographic terrain moves in a tangent plane made for the
// call. The engine's code.
int OvLomixGeoMove(double* x, double* height, double* y, double pitch, double* yaw, double roll, double a, double b,
                   double c, int local);
// Pitch and yaw aiming from the first point at the second; with corrected
// given, the pitch corrected for a geographic terrain's curve. The engine's
// code, or 0 after a correction.
int OvLomixGeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* pitch, double* yaw,
                  double* corrected);
// The same, the corrected pitch written to pitch when correct is set.
int OvLomixGeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* pitch, double* yaw,
                  int correct);
// The turn, in degrees, that carries a heading at the first point to the
// second along the line between them: the heading of the line there less
// its heading here. On a globe each place's headings hold in its own frame,
// turned against the other's by the arc between them (about a degree from
// 100 km); on a flat map, or with the points one above the other, 0.
double OvHeadingTurnAlong(double x1, double h1, double y1, double x2, double h2, double y2);
// Adds (toAbsolute) or subtracts the terrain height at (x, y): 0, or the
// height query's failure with the height unchanged (-1 without the terrain
// bridge).
int OvConvertHeight(int toAbsolute, double x, double y, double* height, int method);
// Degrees between two vectors; 0 for a zero vector and below 0.001.
double OvGetAngleBetweenVectors(const double* a, const double* b);
// 1 with the crossing point written out; 2 when the segment lies in the
// plane, 0 when it is parallel or does not reach it (nothing written).
int OvIntersectPlaneSegment(const double* a, const double* b, const double* planePoint, const double* normal,
                            double* out);
// The ray from the camera through screen point (x, y), distance long
// forward; nothing written without a render window.
void OvGetCameraToCursorRay(int x, int y, double distance, double* start, double* end);
// The world point that window point (x, y) stands for, picked with *type as
// mask (the kind hit written back); over the sky a point along the ray
// through it; (0, 0, 0) without terrain, render window or pick.
_LomixVec OvGetIdealWorldPointFromRenderWindow(int x, int y, int* type);
