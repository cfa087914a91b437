// Point3, Double3D and Float3D: the engine's plain three-component points
// (Point3 and Double3D in double, Float3D in float). Values; any thread.
#pragma once

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;

  // Divides the three components by d.
  Point3& Div(double d) {
    x /= d;
    y /= d;
    z /= d;
    return *this;
  }
};

struct Double3D {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct Float3D {
  float x = 0;
  float y = 0;
  float z = 0;
};
