// The engine's geodesy entries: measure, move, aim, average and convert in
// the coordinate model of the open terrain without knowing whether it is a
// globe or a flat map. They work through coordinate systems (CGeoSystem):
// the engine's global one, which follows every database opening, and those a
// caller creates, such as the tangent plane "LatLongTangLocal" at a base
// point.
//
// A handle is an opaque pointer to a system made by LomixGeoCreateCoordSys;
// null stands for the global system. Points are three doubles (x, height,
// z); on a globe and for lat-long values (longitude, height, latitude) in
// degrees and metres. Angles are degrees.
//
// Results: 0; LOMIX_GENERIC_ERROR (20008) when a conversion fails;
// LOMIX_INSTANCE_IS_NULL (20004) for a null point or a null required output,
// with nothing written.
//
// Threads: the browser's thread, like every engine entry; a system must not
// be used from two threads at once.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

// Creates a coordinate system from its group, name, datum and unit texts
// (only the name is read) and stores its handle in *handle. The name
// "LatLongTangLocal" gives a tangent plane at basePoint (longitude, height,
// latitude) when basePoint is not null. 0.
int LomixGeoCreateCoordSys(void** handle, const char* group, const char* name, const char* datum,
                           const char* unit, const double* basePoint);
// Destroys a system made by LomixGeoCreateCoordSys with its movement model;
// null does nothing. 0.
int LomixGeoReleaseCoordSys(void* handle);
// Does nothing. 0.
int LomixGeoSetCoordSys(void* handle);

// The distance between two points by the global system (handle is not
// used). 0.
int LomixGeoDist(double* distance, const double* first, const double* second,
                 void* handle = nullptr);
// Moves (x, y, z) by a along the frame's first axis (right), b along its
// second (up) and c forward; the frame stands at the point with the pitch,
// the yaw (0 when yaw is null) and the roll. The new point is written back,
// and the new yaw when yaw is not null. Uses the given system, the global
// one for a null handle. 0.
int LomixGeoMove(double* x, double* y, double* z, double pitch, double* yaw, double roll, double a,
                 double b, double c, void* handle = nullptr);
// The pitch and yaw that aim from the first point at the second, by the
// global system (handle is not used). 0.
int LomixGeoAim(const double* first, const double* second, double* pitch, double* yaw,
                void* handle = nullptr);
// The average of count points (count triples) by the global system (handle
// is not used). 0.
int LomixGeoAverage(const double* points, int count, double* out, void* handle = nullptr);

// Earth-centred metres (or the plane metres of the handle's system) to
// (longitude, height, latitude), the longitude wrapped into [-180, 180).
// With a handle whose system has a movement model that model converts (a
// flat model cannot: 20008); otherwise the sphere does. On 20008 the outputs
// are left as they were.
int LomixGeoMetric2LatLong(double x, double y, double z, double* longitude, double* height,
                           double* latitude, void* handle = nullptr);
// (longitude, height, latitude) to metres: without a handle earth-centred
// metres of the sphere; with one, its system's movement model converts (the
// tangent plane's metres), and a system without a model or with a flat one
// gives 20008, the outputs left as they were.
int LomixGeoLatLong2Metric(double longitude, double height, double latitude, double* x, double* y,
                           double* z, void* handle = nullptr);
