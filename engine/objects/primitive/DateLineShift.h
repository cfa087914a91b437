// Moves a primitive's longitudes across the date line while one terrain block
// is painted or picked, and back again when it leaves scope. Only on a
// lat-long world with the polygonal engine, and only for a primitive whose
// extent spans more than 180 degrees: its longitudes are taken to the side of
// the block (by -360 for a block west of longitude 0, else by +360).
#pragma once

#include "engine/objects/primitive/Primitive.h"

class CDateLineShift {
 public:
  CDateLineShift(bool globe, double blockWest, CPrimitive* p) : m_p(p) {
    if (!globe || !Spans(p)) return;
    m_shift = ShiftFor(blockWest);
    Apply(true);
  }
  ~CDateLineShift() {
    if (m_shift != 0) Apply(false);
  }
  CDateLineShift(const CDateLineShift&) = delete;
  CDateLineShift& operator=(const CDateLineShift&) = delete;

  // The primitive's extent spans more than 180 degrees of longitude.
  static bool Spans(const CPrimitive* p) { return p->m_dExtent[2] - p->m_dExtent[0] > 180.0; }
  bool Shifted() const { return m_shift != 0; }
  // The shift towards a block whose west edge is blockWest.
  static double ShiftFor(double blockWest) { return blockWest < 0 ? -360.0 : 360.0; }
  // A longitude taken across the date line by shift: only those on the far
  // side (negative ones for +360, the others for -360) move.
  static double Moved(double lon, double shift) {
    return (shift > 0 && lon < 0) || (shift < 0 && lon >= 0) ? lon + shift : lon;
  }

 private:
  void Apply(bool forward) {
    auto move = [&](double& lon) {
      if (forward) {
        lon = Moved(lon, m_shift);
      } else {
        if ((m_shift < 0 && lon < -180) || (m_shift > 0 && lon >= 180)) lon -= m_shift;
      }
    };
    for (int i = 0; i < m_p->m_nVertices; ++i) {
      if (m_p->m_pGeoVertices != nullptr) move(m_p->m_pGeoVertices[3 * i]);
      if (m_p->m_pGeoAbsVertices != nullptr) move(m_p->m_pGeoAbsVertices[2 * i]);
    }
  }
  CPrimitive* m_p;
  double m_shift = 0;
};
