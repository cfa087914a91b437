// CPrimitive2MakeFlat: the part of a shape that keeps its outline as metric
// offsets around a pivot and turns such offsets back into world points.
//
// World points are the terrain's (longitude and latitude in degrees on a
// geographic terrain, metres on a projected one); offsets are metres east
// and north of the pivot, along the pivot's parallel and meridian, with a
// height relative to the pivot. A vertex is three doubles: x, height, y.
// The two conversions undo each other: on a globe the offsets are those
// that moving the pivot frame (north, then east) by them lands on the
// vertex, so world points come back within a millimetre.
// Threads: the browser's thread only.
#pragma once

class CPrimitive2MakeFlat {
 public:
  // The height treatment of a conversion (towards offsets / towards world
  // points):
  //   0 heights untouched both ways;
  //   1 every vertex height 0 / every vertex height the pivot height;
  //   2 vertex heights relative to the terrain become heights over the
  //     absolute pivot / back, relative to the terrain at the new place;
  //   3 absolute vertex heights become heights over the absolute pivot (the
  //     pivot height taken as relative to the terrain) / the pivot height,
  //     taken as absolute, added.
  enum _CONVERT_HEIGHT_ : int { kHeightsKept = 0, kHeightsFlat = 1, kHeightsRelative = 2, kHeightsAbsolute = 3 };

  virtual ~CPrimitive2MakeFlat() = default;

  // The pivot's x and y become the means of the vertices'; the height is
  // not changed. Without vertices the previous pivot stays.
  void CalcBasePivot(const double* vertices, int n);
  // Turns n world vertices in place into offsets around a new pivot at
  // their mean, returned through x and y; height is the pivot height, kept.
  void MakeCoordinatesRealtiveToPivot(double* vertices, int n, double& x, double& height, double& y,
                                      _CONVERT_HEIGHT_ mode);
  // Turns n offsets in place into world vertices around the pivot
  // (x, height, y); answers n.
  int MakeAbsoluteCoordinates(double* vertices, int n, double x, double height, double y, _CONVERT_HEIGHT_ mode);

  double m_dPivotX = 0;
  double m_dPivotY = 0;
  double m_dPivotHeight = 0;
};
