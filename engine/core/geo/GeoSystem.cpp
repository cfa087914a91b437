#include "engine/core/geo/GeoSystem.h"

#include <cstring>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/LatLongMove.h"
#include "engine/core/geo/LatLongTangLocalMove.h"
#include "engine/core/geo/MeterMove.h"
#include "engine/core/lomix/LomixGlobals.h"

CGeoSystem g_GeoSystem;

namespace {

// The tangent frame at base = (longitude, height, latitude): the plane has x
// east, y up and z south, its origin at the base point. The local-to-world
// rotation B turns every row's (third, first) pair by the longitude and its
// (second, third) pair by -(90 degrees - latitude), then negates the first
// column. The world-to-local rotation is B's inverse, its transpose: built
// as the mirror image of B's steps (rotations reversed, then the first
// column negated) it would not undo B away from longitude 0, and a point
// taken into the plane and back would not come home.
void BuildTangentFrame(const double* base, double toPlane[4][4], double toEarth[4][4]) {
  CLatLongMove sphere(0, 0);
  const Point3 geo = {base[0], base[1], base[2]};
  Point3 p;
  sphere.LatLong2Meter(&geo, &p);
  const double alpha = 90 * kDegToRad - base[2] * kDegToRad;
  const double beta = base[0] * kDegToRad;
  CMat b;
  b.Roty(beta).Rotx(-alpha);
  for (int r = 0; r < 3; ++r) b.m[3 * r] = -b.m[3 * r];
  const double origin[3] = {p.x, p.y, p.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      toEarth[r][c] = b.m[3 * r + c];
      toPlane[r][c] = b.m[3 * c + r];
    }
    toEarth[r][3] = toPlane[r][3] = 0;
    toEarth[3][r] = origin[r];
    toPlane[3][r] = -origin[r];
  }
  toEarth[3][3] = toPlane[3][3] = 1;
}

}  // namespace

CGeoSystem::CGeoSystem() = default;

CGeoSystem::CGeoSystem(const char*, const char* name, const char*, const char*,
                       const double* base) {
  if (!name || std::strcmp(name, "LatLongTangLocal") != 0) return;
  auto* tangent = new CLatLongTangLocalMove(0, 0);
  if (base) {
    double toPlane[4][4], toEarth[4][4];
    BuildTangentFrame(base, toPlane, toEarth);
    tangent->SetTransforms(toPlane, toEarth);
  }
  m_pMovement = tangent;
  m_Generation = g_MPTGeneration;
}

CGeoSystem::~CGeoSystem() { delete m_pMovement; }

void CGeoSystem::Init() {
  delete m_pMovement;
  if (GeoDatabaseIsGlobe()) {
    m_pMovement = new CLatLongMove(0, 0);
  } else {
    m_pMovement = new CMeterMove(g_GeoCoords.x1 > g_GeoCoords.x2, g_GeoCoords.y1 > g_GeoCoords.y2);
  }
  m_Generation = g_MPTGeneration;
  g_NewMPT = 0;
}

CGeoMovement* CGeoSystem::Movement() {
  // The flag goes with the first system used after an opening; the
  // generation makes every other system choose again too.
  if (!m_pMovement || g_NewMPT == 1 || m_Generation != g_MPTGeneration) Init();
  return m_pMovement;
}

void CGeoSystem::Average(const double* points, int n, double* out) {
  Movement()->Average(points, n, out);
}

void CGeoSystem::SetBasePoint(double x, double y, double z, double pitch, double yaw,
                              double roll) {
  const Point3 base = {x, y, z};
  Movement()->SetBase(&base, pitch, yaw, roll);
}

void CGeoSystem::ChangePoint(double* x, double* y, double* z, double pitch, double* yaw,
                             double roll, double d1, double d2, double d3) {
  CGeoMovement* movement = Movement();
  const Point3 base = {*x, *y, *z};
  movement->SetBase(&base, pitch, yaw ? *yaw : 0, roll);
  movement->MovePosition(d1, d2, d3);
  Point3 moved;
  double scratch = 0;
  movement->GetNewPosition(&moved, yaw ? yaw : &scratch);
  *x = moved.x;
  *y = moved.y;
  *z = moved.z;
}

void CGeoSystem::ChangePoint(double d1, double d2, double d3, double* x, double* y, double* z,
                             double* yaw) {
  CGeoMovement* movement = Movement();
  movement->MovePosition(d1, d2, d3);
  Point3 moved;
  double scratch = 0;
  movement->GetNewPosition(&moved, yaw ? yaw : &scratch);
  *x = moved.x;
  *y = moved.y;
  *z = moved.z;
}

double CGeoSystem::CalcDist(double x1, double y1, double z1, double x2, double y2, double z2) {
  const Point3 a = {x1, y1, z1};
  const Point3 b = {x2, y2, z2};
  return Movement()->CalcDist(&a, &b);
}

void CGeoSystem::AimToPoint(double x1, double y1, double z1, double x2, double y2, double z2,
                            double* pitch, double* yaw) {
  const Point3 from = {x1, y1, z1};
  const Point3 to = {x2, y2, z2};
  Movement()->AimToPosition(&from, &to, pitch, yaw);
}

double CGeoSystem::SignedDistance(double x1, double z1, double x2, double z2) {
  double d = g_GeoSystem.CalcDist(x1, 0, z1, x2, 0, z2);
  if (x1 < x2) d = -d;
  if (z1 < z2) d = -d;
  return d;
}

void CGeoSystem::ResetForTest() {
  delete m_pMovement;
  m_pMovement = nullptr;
  m_Generation = 0;
}
