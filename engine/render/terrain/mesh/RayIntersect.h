// Ray tests of the terrain queries: a ray against a sphere centred at the
// frame's origin, against a triangle (Moller-Trumbore with an epsilon of
// 1e-6), and against a triangle's plane.
//
// Sign of the triangle tests: the ray parameter t they return is positive
// for a hit behind the origin along dir (the hit point is origin - t * dir).
// The camera's view ray runs along -dir on a globe, so a globe caller accepts
// positive t and a flat-map caller multiplies it by -1 first.
//
// Threads: pure functions, any thread.
#pragma once

// Sphere of the given radius around the origin of the frame, dir of unit
// length. point and t are cleared first; on a hit point = origin + t * dir
// with the nearer crossing when the origin is outside the sphere and the
// farther one when inside. Returns 1 on a hit, 0 otherwise.
int RaySphereIntersect(const double* origin, const double* dir, double radius, double* point, double* t);

// Triangle a, b, c: a determinant under 1e-6 in magnitude (a ray parallel to
// the plane) misses; u in [-1e-6, 1.000001], v >= -1e-6 and u + v <=
// 1.000001 hit. Returns 1 with t, u and v on a hit, 0 otherwise.
int RayTriangleIntersect(const double* origin, const double* dir, const double* a, const double* b, const double* c,
                         double* t, double* u, double* v);

// The same parameter t for the triangle's plane, without the u, v bounds.
int RayTriangleIntersectMin(const double* origin, const double* dir, const double* a, const double* b,
                            const double* c, double* t);

// A ray against the parallelogram p0 + u (p1 - p0) + v (p2 - p0), 0 <= u, v
// <= 1, in single precision: a determinant under 1e-5 in magnitude misses.
// *t is written once u and v are inside (the hit point is origin + t * dir);
// the result is 1 when t > 0, else 0. Label picking uses it.
int rayIntersects2TriangleUN(const float* origin, const float* direction, const float* p0, const float* p1,
                             const float* p2, double* t);

// The same with the edges e1 = p1 - p0, e2 = p2 - p0 and the vector from p0
// to the origin already worked out.
int rayIntersects2Triangles(const float* direction, const float* toOrigin, const float* edge1, const float* edge2,
                            double* t);
