/*
 * Checks the pointers of each geodesy request, runs it on a coordinate system and returns a result
 * code. Moving and the two conversions look at the handle, while distance, aim and average use
 * g_GeoSystem whatever handle is given. The conversions treat a system without a movement model
 * differently: metres to degrees falls back to the sphere, degrees to metres fails.
 */
#include "engine/api/geo/LomixGeo.h"

#include "engine/core/geo/GeoSystem.h"
#include "engine/core/geo/LatLongMove.h"
#include "engine/core/lomix/LomixResultCodes.h"

namespace {

CGeoSystem& SystemOf(void* handle) {
  return handle ? *static_cast<CGeoSystem*>(handle) : g_GeoSystem;
}

}  // namespace

int LomixGeoCreateCoordSys(void** handle, const char* group, const char* name, const char* datum,
                           const char* unit, const double* basePoint) {
  if (!handle) return LOMIX_INSTANCE_IS_NULL;
  *handle = new CGeoSystem(group, name, datum, unit, basePoint);
  return 0;
}

int LomixGeoReleaseCoordSys(void* handle) {
  // The cast is unchecked, so only a pointer from LomixGeoCreateCoordSys may come here, and only
  // once.
  delete static_cast<CGeoSystem*>(handle);
  return 0;
}

int LomixGeoSetCoordSys(void*) { return 0; }

int LomixGeoDist(double* distance, const double* first, const double* second, void*) {
  if (!distance || !first || !second) return LOMIX_INSTANCE_IS_NULL;
  *distance =
      g_GeoSystem.CalcDist(first[0], first[1], first[2], second[0], second[1], second[2]);
  return 0;
}

int LomixGeoMove(double* x, double* y, double* z, double pitch, double* yaw, double roll, double a,
                 double b, double c, void* handle) {
  if (!x || !y || !z) return LOMIX_INSTANCE_IS_NULL;
  // The three coordinates are read and written in place. A null yaw is passed on, as it is the one
  // optional pointer.
  SystemOf(handle).ChangePoint(x, y, z, pitch, yaw, roll, a, b, c);
  return 0;
}

int LomixGeoAim(const double* first, const double* second, double* pitch, double* yaw, void*) {
  if (!first || !second || !pitch || !yaw) return LOMIX_INSTANCE_IS_NULL;
  g_GeoSystem.AimToPoint(first[0], first[1], first[2], second[0], second[1], second[2], pitch,
                         yaw);
  return 0;
}

int LomixGeoAverage(const double* points, int count, double* out, void*) {
  // Null points are refused only for a positive count; an empty set needs no array.
  if (!out || (!points && count > 0)) return LOMIX_INSTANCE_IS_NULL;
  g_GeoSystem.Average(points, count, out);
  return 0;
}

int LomixGeoMetric2LatLong(double x, double y, double z, double* longitude, double* height,
                           double* latitude, void* handle) {
  if (!longitude || !height || !latitude) return LOMIX_INSTANCE_IS_NULL;
  const Point3 metric = {x, y, z};
  Point3 geo;
  // A null handle leads to the CLatLongMove sphere below, not to g_GeoSystem, so the result does
  // not depend on the open terrain.
  CGeoMovement* model = handle ? static_cast<CGeoSystem*>(handle)->GetMovement() : nullptr;
  const int converted =
      model ? model->Meter2LatLong(&metric, &geo) : CLatLongMove(0, 0).Meter2LatLong(&metric, &geo);
  // A model that cannot convert writes nothing: keep the caller's values.
  if (converted != 1) return LOMIX_GENERIC_ERROR;
  *longitude = WrapDegrees(geo.x);
  *height = geo.y;
  *latitude = geo.z;
  return 0;
}

int LomixGeoLatLong2Metric(double longitude, double height, double latitude, double* x, double* y,
                           double* z, void* handle) {
  if (!x || !y || !z) return LOMIX_INSTANCE_IS_NULL;
  const Point3 geo = {longitude, height, latitude};
  Point3 metric;
  // Stays 0 when the handle's system has no model, which ends in LOMIX_GENERIC_ERROR below with
  // the outputs untouched.
  int converted = 0;
  if (!handle) {
    converted = CLatLongMove(0, 0).LatLong2Meter(&geo, &metric);
  } else if (CGeoMovement* model = static_cast<CGeoSystem*>(handle)->GetMovement()) {
    converted = model->LatLong2Meter(&geo, &metric);
  }
  if (converted != 1) return LOMIX_GENERIC_ERROR;
  *x = metric.x;
  *y = metric.y;
  *z = metric.z;
  return 0;
}
