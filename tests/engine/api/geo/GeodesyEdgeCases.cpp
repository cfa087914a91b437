/*
 * Checks the coordinate conversions, moves, distances and aiming of the geodesy calls at their
 * edge cases, as a table of named lambdas that one function runs in order. The expected values
 * depend on the database open at the time, globe or flat, so the caller has to open it first.
 * Cases that need a coordinate system create their own handle and release it; calls without a
 * handle use the global system. Points are passed as longitude, height, latitude throughout.
 */
#include "tests/engine/api/geo/GeodesyEdgeCases.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"

namespace geoedge {

// The fields start at -1, so a conversion that fails without writing can be told from one that
// gave 0. The result code is optional, for cases that only look at the position.
Geo ToLatLong(double x, double y, double z, void* handle, int* result) {
  Geo g = {-1, -1, -1};
  const int r = LomixGeoMetric2LatLong(x, y, z, &g.longitude, &g.height, &g.latitude, handle);
  if (result) *result = r;
  return g;
}

namespace {

// The text becomes the trace of a failure. std::function lets lambdas with different captures
// share one table.
struct EdgeCase {
  const char* what;
  std::function<void()> check;
};

}  // namespace

void CheckEdgeCases() {
  // Some lambdas capture this array by reference, which holds because they all run before the
  // function returns.
  const double base[3] = {35, 120, 32};  // longitude, height, latitude
  const bool globe = GeoDatabaseIsGlobe();
  const EdgeCase cases[] = {
      {"metric to lat-long without a handle: longitude 0 and -180",
       [] {
         const Geo zero = ToLatLong(0, 0, kEarthRadius);
         EXPECT_NEAR(zero.longitude, 0, 1e-9);
         EXPECT_NEAR(zero.height, 0, 1e-6);
         EXPECT_NEAR(zero.latitude, 0, 1e-9);
         // The point opposite longitude 0 is reported as -180 and not as 180.
         EXPECT_NEAR(ToLatLong(0, 0, -kEarthRadius).longitude, -180, 1e-9);
       }},
      {"longitude 90 to metric and back",
       [] {
         double x = 0, y = 0, z = 0;
         ASSERT_EQ(LomixGeoLatLong2Metric(90, 0, 0, &x, &y, &z), 0);
         // Longitude grows from +z towards -x: x is -R * sin(90) = -R and z is R * cos(90) = 0.
         EXPECT_NEAR(x, -kEarthRadius, 1e-6);
         EXPECT_NEAR(y, 0, 1e-6);
         EXPECT_NEAR(z, 0, 1e-6);
         EXPECT_NEAR(ToLatLong(x, y, z).longitude, 90, 1e-9);
       }},
      {"the tangent plane's origin is its base point",
       [&base] {
         void* tangent = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&tangent, "", "LatLongTangLocal", "", "", base), 0);
         double x = -1, y = -1, z = -1;
         ASSERT_EQ(LomixGeoLatLong2Metric(base[0], base[1], base[2], &x, &y, &z, tangent), 0);
         // The base height of 120 belongs to the origin, so the point at that height has y 0 and
         // not 120.
         EXPECT_NEAR(x, 0, 1e-6);
         EXPECT_NEAR(y, 0, 1e-6);
         EXPECT_NEAR(z, 0, 1e-6);
         int result = -1;
         const Geo back = ToLatLong(0, 0, 0, tangent, &result);
         EXPECT_EQ(result, 0);
         EXPECT_NEAR(back.longitude, base[0], 1e-9);
         EXPECT_NEAR(back.height, base[1], 1e-6);
         EXPECT_NEAR(back.latitude, base[2], 1e-9);
         EXPECT_EQ(LomixGeoReleaseCoordSys(tangent), 0);
       }},
      {"a null yaw moves with yaw 0 and writes no yaw",
       [globe] {
         // Start values in the database's own units: degrees on a globe, metres on a flat one.
         const double x0 = globe ? 10 : 500, z0 = globe ? 20 : 600;
         double x = x0, y = 5, z = z0;
         ASSERT_EQ(LomixGeoMove(&x, &y, &z, 10, nullptr, 0, 30, 4, 1000), 0);
         double xs = x0, ys = 5, zs = z0, yaw = 0;
         ASSERT_EQ(LomixGeoMove(&xs, &ys, &zs, 10, &yaw, 0, 30, 4, 1000), 0);
         // Exact comparison, because both calls have to do the same arithmetic.
         EXPECT_EQ(x, xs);
         EXPECT_EQ(y, ys);
         EXPECT_EQ(z, zs);
         // Without this, a move that changed nothing would pass the comparisons above.
         EXPECT_NE(z, z0);
       }},
      {"the move follows the open database",
       [globe] {
         // 1000 m forward with yaw 0 from (10, 0, 20): north by 1000 m.
         double x = 10, y = 0, z = 20, yaw = 0;
         ASSERT_EQ(LomixGeoMove(&x, &y, &z, 0, &yaw, 0, 0, 0, 1000), 0);
         EXPECT_NEAR(x, 10, 1e-9);
         // A flat database whose y runs downwards (y1 > y2) has its north
         // towards +z.
         const double north = g_GeoCoords.y1 > g_GeoCoords.y2 ? 1 : -1;
         // On a flat database z goes from 20 to 1020 when north is +z, and to -980 otherwise. On a
         // globe the 1000 m are first turned into degrees.
         EXPECT_NEAR(z, globe ? 20 + 1000 / kMetresPerDegree : 20 + north * 1000, 1e-6);
         // A created system follows it too.
         void* named = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&named, "", "Meters", "", "", nullptr), 0);
         double xn = 10, yn = 0, zn = 20;
         ASSERT_EQ(LomixGeoMove(&xn, &yn, &zn, 0, nullptr, 0, 0, 0, 1000, named), 0);
         // Even on a globe, the system created as "Meters" moves in degrees like the global one.
         EXPECT_EQ(zn, z);
         LomixGeoReleaseCoordSys(named);
       }},
      {"a tangent-plane handle still measures by the global system",
       [&base] {
         void* tangent = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&tangent, "", "LatLongTangLocal", "", "", base), 0);
         const double a[3] = {35, 0, 32}, b[3] = {36, 0, 32.5};
         double global = -1, withHandle = -1;
         ASSERT_EQ(LomixGeoDist(&global, a, b), 0);
         ASSERT_EQ(LomixGeoDist(&withHandle, a, b, tangent), 0);
         EXPECT_EQ(withHandle, global);
         // The two pairs start from different values, so if the aiming calls wrote nothing the
         // comparisons below would fail.
         double pitch = -1, yaw = -1, handlePitch = -2, handleYaw = -2;
         LomixGeoAim(a, b, &pitch, &yaw);
         LomixGeoAim(a, b, &handlePitch, &handleYaw, tangent);
         EXPECT_EQ(handlePitch, pitch);
         EXPECT_EQ(handleYaw, yaw);
         LomixGeoReleaseCoordSys(tangent);
       }},
      {"releasing null does nothing", [] { EXPECT_EQ(LomixGeoReleaseCoordSys(nullptr), 0); }},
      {"setting a system does nothing",
       [] {
         EXPECT_EQ(LomixGeoSetCoordSys(nullptr), 0);
         EXPECT_EQ(g_GeoSystem.GetMovement() != nullptr, true);
       }},
      {"a flat system cannot convert and leaves the outputs",
       [globe] {
         void* named = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&named, "", "Meters", "", "", nullptr), 0);
         // Without a model yet: lat-long to metric fails, metric to lat-long
         // falls back on the sphere.
         double x = 7, y = 8, z = 9;
         EXPECT_EQ(LomixGeoLatLong2Metric(1, 2, 3, &x, &y, &z, named), LOMIX_GENERIC_ERROR);
         // A failed conversion must not touch its outputs, so x is still the 7 set above.
         EXPECT_EQ(x, 7);
         int result = -1;
         EXPECT_NEAR(ToLatLong(0, 0, kEarthRadius, named, &result).longitude, 0, 1e-9);
         EXPECT_EQ(result, 0);
         // A move gives it the open database's model.
         double mx = 0, my = 0, mz = 0;
         // Called for its effect on the handle; the position it computes is not used.
         LomixGeoMove(&mx, &my, &mz, 0, nullptr, 0, 0, 0, 1, named);
         // With the model in place both directions follow the database. On a flat one, even the
         // conversion to lat-long that worked a moment ago now fails.
         const int expected = globe ? 0 : LOMIX_GENERIC_ERROR;
         EXPECT_EQ(LomixGeoLatLong2Metric(0, 0, 0, &x, &y, &z, named), expected);
         const Geo kept = ToLatLong(0, 0, kEarthRadius, named, &result);
         EXPECT_EQ(result, expected);
         if (!globe) {
           // ToLatLong's starting value is still there, so the failed call wrote no longitude.
           EXPECT_EQ(kept.longitude, -1);
         }
         LomixGeoReleaseCoordSys(named);
       }},
      {"a null point or output is refused",
       [] {
         const double p[3] = {0, 0, 0};
         double d = 0, a = 0, b = 0, out[3];
         EXPECT_EQ(LomixGeoCreateCoordSys(nullptr, "", "LatLongTangLocal", "", "", p),
                   LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoDist(nullptr, p, p), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoDist(&d, nullptr, p), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoMove(&a, nullptr, &b, 0, nullptr, 0, 1, 1, 1), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoAim(p, nullptr, &a, &b), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoAim(p, p, &a, nullptr), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoAverage(nullptr, 2, out), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoAverage(p, 1, nullptr), LOMIX_INSTANCE_IS_NULL);
         // With a count of 0 no point is needed, so the null array that was refused with a count
         // of 2 is accepted.
         EXPECT_EQ(LomixGeoAverage(nullptr, 0, out), 0);
         EXPECT_EQ(LomixGeoMetric2LatLong(0, 0, 1, &a, nullptr, &b), LOMIX_INSTANCE_IS_NULL);
         EXPECT_EQ(LomixGeoLatLong2Metric(0, 0, 0, nullptr, &a, &b), LOMIX_INSTANCE_IS_NULL);
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT that fails inside a lambda returns from that lambda only, so the remaining cases
    // still run.
    c.check();
  }
}

}  // namespace geoedge
