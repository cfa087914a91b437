#include "engine/objects/primitive/CurvedShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace curvedshape {

namespace {

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

int ArcPieces(const double a[3], const double b[3], double tolerance) {
  const double ra = Length(a), rb = Length(b), r = std::max(ra, rb);
  if (!(ra > 0) || !(rb > 0) || !(tolerance > 0) || !std::isfinite(r)) return 1;
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double angle = std::atan2(Length(cross), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
  // A chord over the angle t sags r (1 - cos(t / 2)) below its arc.
  if (r * (1 - std::cos(angle / 2)) <= tolerance) return 1;
  const double piece = 2 * std::acos(std::max(0.0, 1 - tolerance / r));
  // Pieces of equal weight along the chord span unequal angles, the middle
  // one the widest: a tenth more of them keeps that one within the bound.
  const double pieces = std::ceil(1.1 * angle / piece);
  return static_cast<int>(std::clamp(pieces, 1.0, double(kMostPieces)));
}

void ArcBlend(const double* c0, int m0, const double* c1, int m1, const double* c2, int m2, int k, double out[3]) {
  double radius = 0;
  for (int i = 0; i < 3; ++i) out[i] = 0;
  for (const auto& [c, m] : {std::pair{c0, m0}, std::pair{c1, m1}, std::pair{c2, m2}}) {
    if (m == 0) continue;
    for (int i = 0; i < 3; ++i) out[i] += m * c[i];
    radius += m * Length(c);
  }
  const double length = Length(out);
  if (!(length > 0)) return;
  const double scale = radius / k / length;
  for (int i = 0; i < 3; ++i) out[i] *= scale;
}

}  // namespace curvedshape
