// The programming interface's entries that make the primitives drawn from
// the caller's points: polylines and polygons (plain, smoothed by a spline or
// widened into a band), indexed triangle sets, circles, arcs and points; and
// the reshaping of a polyline or polygon.
//
// Points are x, height, y triples of doubles in the engine's world
// coordinates. Every adding call sets *handle to null before it checks or
// builds, so a call that makes nothing leaves it null: it answers the
// argument's error, or 20010 when the objects manager made nothing.
//
// Threads: the browser's thread only.
#pragma once

#include <vector>

// An adding call's start: the caller's handle (when given) set to null, so
// that a call that makes nothing never reports what it held before.
void LomixPrimitiveClearHandle(void** handle);

// The vertex rule of polylines and polygons: 20017 for fewer than 3 points
// with a closed flag (any non-zero value), 20016 for fewer than 2 open; 0.
int LomixPrimitiveCheckLine(int n, int closed);

// One point of the uniform Catmull-Rom curve through p1 (t = 0) and p2
// (t = 1), with p0 and p3 as its outer control points: out = the weighted
// sum per coordinate (three each). 0.
int CalcSpline(double t, const double* p0, const double* p1, const double* p2, const double* p3, double* out);

// The spline through n points (n at least 2) sampled ten times a segment:
// n segments when closed is non-zero (the curve wraps round to the first
// point), n - 1 open with the last point appended; open ends take mirror
// points as their outer control points. Only the caller's n points are read.
// False when the buffer cannot be had.
bool LomixSampleSpline(int n, const double* points, int closed, std::vector<double>* samples);

// The band round n points: point k moved one unit to -x, then the points
// moved one unit to +x in reverse order (2n points). False when the buffer
// cannot be had.
bool LomixBandOutline(int n, const double* points, std::vector<double>* outline);

// The checks of indexed triangle lists: 20017 for fewer than 3 vertices or
// indices, 20022 for an index count that is no multiple of 3, 20024 for an
// index not below n in the list or in the optional second list; 0.
int LomixPrimitiveCheckIndices(int n, int indexCount, const unsigned short* indices, int edgeCount,
                               const unsigned short* edges);

// A polyline (closed 0), polygon (1) or corridor (2) of n points, drawn in 3D.
int LomixPrimitiveAddVector(void** handle, int n, double* points, int closed);
// The same through the spline's samples.
int LomixPrimitiveAddSplineVector(void** handle, int n, double* points, int closed);
// The band round the points, as a closed polygon whatever closed says.
int LomixPrimitiveAddWidthVector(void** handle, int n, double* points, int closed);
// Triangles (indexCount indices, three a triangle) over n vertices, with an
// optional outline list (edgeCount indices; null: none), after
// LomixPrimitiveCheckIndices.
int LomixPrimitiveAddIndexedVector(void** handle, int n, double* vertices, int indexCount,
                                   unsigned short* indices, int edgeCount, unsigned short* edges);
int LomixPrimitiveAddCircle(void** handle, double* centre, double radius, int segments);
// An elliptic arc, angles in radians.
int LomixPrimitiveAddArc(void** handle, double* centre, double radiusX, double radiusY, double start, double end,
                         int segments);
// Style 0 one vertex, 1 a cross of two one-unit lines.
int LomixPrimitiveAddPoint(void** handle, double* position, int style);

// Replace a primitive's points (the vertex rule first, then 20004 for a null
// handle); a terrain-drawn primitive has the terrain under its old and new
// outline redrawn. 0.
int LomixPrimitiveSetVector(void* handle, int n, double* points, int closed);
// The same with the spline's samples; 20010 when the buffer cannot be had.
int LomixPrimitiveSetSplineVector(void* handle, int n, double* points, int closed);

// How the family's adders end: the made primitive handed out through
// *handle (when given) and 0, or 20010 when nothing was made.
class CPrimitive;
int LomixPrimitiveFinishAdd(void** handle, CPrimitive* made);
