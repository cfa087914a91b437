// tWorldShift: the caller's points in the frame of primitives drawn in 3D
// while a primitive is made from them. It adds the graphics manager's world
// offset to the x and z of n x, y, z triples while it lives and takes it off
// again when it goes (also when a constructor throws), so that the caller's
// array comes back with its own values (up to rounding).
#pragma once

#include "engine/objects/primitive/Primitive.h"

class tWorldShift {
 public:
  tWorldShift(double* xyz, int n) : m_xyz(xyz), m_n(xyz ? n : 0) {
    PrimitiveWorldOffset(&m_dx, &m_dz);
    Move(1);
  }
  ~tWorldShift() { Move(-1); }
  tWorldShift(const tWorldShift&) = delete;
  tWorldShift& operator=(const tWorldShift&) = delete;

 private:
  void Move(double sign) {
    if (m_dx == 0 && m_dz == 0) return;
    for (int i = 0; i < m_n; ++i) {
      m_xyz[3 * i] += sign * m_dx;
      m_xyz[3 * i + 2] += sign * m_dz;
    }
  }
  double* m_xyz;
  int m_n;
  double m_dx = 0, m_dz = 0;
};
