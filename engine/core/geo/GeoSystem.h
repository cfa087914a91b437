// CGeoSystem: the engine's one place for distances, aiming angles, averages
// and point movements that follow the open terrain: on a globe database
// ("LatLongGlobe") the sphere, in degrees and metres; on any other database
// its metric units. The system named "LatLongTangLocal" works in the tangent
// plane at a base point instead. The arithmetic is done by the movement
// model that the system owns (GeoMovement.h).
//
// Choosing the model: each system remembers the database generation
// (g_MPTGeneration) its model belongs to. Every operation first chooses the
// model from the open database (Init) when the system has none, g_NewMPT is
// set or a database has opened since; Init clears g_NewMPT. So every system,
// whichever is used first, follows each opening, and a tangent system keeps
// its tangent model until the next one. (The one flag for the process alone,
// cleared by whichever system is used first, would leave every other system
// on the old database's model.)
//
// Points are (x, height, z): (longitude, height, latitude) on a globe.
//
// Process-wide: g_GeoSystem, the global system (reset by ResetForTest).
// Threads: the browser's thread only; no locks.
#pragma once

class CGeoMovement;

class CGeoSystem {
 public:
  // No movement model until first use.
  CGeoSystem();
  // The name "LatLongTangLocal" gives a tangent-plane model whose plane lies
  // at base (longitude, height, latitude in degrees and metres) when base is
  // given; without base the plane is the earth-centred frame. Any other name
  // (or none) starts without a model. group, datum and unit are not used.
  CGeoSystem(const char* group, const char* name, const char* datum, const char* unit,
             const double* base);
  virtual ~CGeoSystem();
  CGeoSystem(const CGeoSystem&) = delete;
  CGeoSystem& operator=(const CGeoSystem&) = delete;

  // Replaces the model by the open database's: spherical on a globe, else
  // metric with the mirror flags x1 > x2 and y1 > y2; clears g_NewMPT.
  void Init();

  void Average(const double* points, int n, double* out);
  void SetBasePoint(double x, double y, double z, double pitch, double yaw, double roll);
  // Sets the base at (x, y, z) with pitch, the yaw at yaw (0 when yaw is
  // null) and roll, moves by (d1, d2, d3) along the frame and writes the new
  // point to (x, y, z) and the new yaw to yaw when it is not null.
  void ChangePoint(double* x, double* y, double* z, double pitch, double* yaw, double roll,
                   double d1, double d2, double d3);
  // Moves by (d1, d2, d3) from the current base; the new point to (x, y, z)
  // and the new yaw to yaw when it is not null.
  void ChangePoint(double d1, double d2, double d3, double* x, double* y, double* z, double* yaw);
  double CalcDist(double x1, double y1, double z1, double x2, double y2, double z2);
  // The pitch and the yaw (degrees) that aim from the first point at the
  // second.
  void AimToPoint(double x1, double y1, double z1, double x2, double y2, double z2,
                  double* pitch, double* yaw);
  // The global system's distance between (x1, 0, z1) and (x2, 0, z2),
  // negated when x1 < x2 and negated again when z1 < z2.
  static double SignedDistance(double x1, double z1, double x2, double z2);

  // The current model without choosing one (null when none yet).
  CGeoMovement* GetMovement() const { return m_pMovement; }

  // Drops the model, as at start-up.
  void ResetForTest();

 private:
  // The model, chosen first when there is none or a database has opened
  // since it was chosen.
  CGeoMovement* Movement();

  CGeoMovement* m_pMovement = nullptr;
  unsigned m_Generation = 0;  // the database generation m_pMovement belongs to
};

extern CGeoSystem g_GeoSystem;
