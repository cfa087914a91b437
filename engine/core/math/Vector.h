// vector: the engine's single-precision 3D vector, with the constant axes
// ZeroVector, XAxis, YAxis and ZAxis. A plain value; any thread.
#pragma once

struct vector {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr vector() = default;
  constexpr vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  vector operator+(const vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
  vector operator-(const vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
  vector operator-() const { return {-x, -y, -z}; }
  vector operator*(float s) const { return {x * s, y * s, z * s}; }
  vector& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }

  float dot(const vector& b) const { return x * b.x + y * b.y + z * b.z; }
  vector cross(const vector& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  float sqrmag() const { return x * x + y * y + z * z; }
  float magnitude() const;
  // Divides by the magnitude; a magnitude below 1e-7 gives (1, 0, 0).
  vector& normalize();
  // True when a component is not a number or its absolute value is above
  // 10,000,000.
  bool checknan() const;
};

// Constants, usable during static initialisation of other files.
inline constexpr vector ZeroVector(0, 0, 0);
inline constexpr vector XAxis(1, 0, 0);
inline constexpr vector YAxis(0, 1, 0);
inline constexpr vector ZAxis(0, 0, 1);
