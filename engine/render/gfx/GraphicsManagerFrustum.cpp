// The view volume: the six frustum planes in camera and world space, and the
// box, tile, sphere and terrain-box tests against them. Every test answers 0
// (outside), 1 (wholly inside) or 2 (partly inside). World-space tests work
// on positions relative to the camera; in globe mode their first coordinate
// has the opposite sign, and so has the first component of the world planes.
#include <cmath>

#include "engine/core/math/Matrix.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/mesh/GlbBox.h"

namespace {

void SetPlane(float* plane, double nx, double ny, double nz, double offset) {
  plane[0] = static_cast<float>(nx);
  plane[1] = static_cast<float>(ny);
  plane[2] = static_cast<float>(nz);
  plane[3] = static_cast<float>(offset);
}

bool Outside(const float* plane, const double* p, bool useOffset) {
  const double s = p[0] * plane[0] + p[1] * plane[1] + p[2] * plane[2];
  return s - (useOffset ? plane[3] : 0.0) < 0;
}

// 1 when no point is outside a plane, 0 when all are outside one common
// plane, else 2; planes first .. last - 1.
int PlaneTest(const float (*planes)[4], int first, int last, const double rel[8][3],
              bool useOffset) {
  bool anyOutside = false;
  for (int k = first; k < last; ++k) {
    int outside = 0;
    for (int i = 0; i < 8; ++i) outside += Outside(planes[k], rel[i], useOffset);
    if (outside == 8) return 0;
    anyOutside |= outside > 0;
  }
  return anyOutside ? 2 : 1;
}

}  // namespace

void CGraphicsManager::SetFrustum() {
  const float full = 2 * std::atan(0.5f * static_cast<float>(m_Field));
  const double h = full / 2;
  const double aspect = static_cast<double>(m_ViewportWidth) / m_ViewportHeight;
  const double v = std::atan(std::tan(h) / aspect);
  SetPlane(m_ViewPlanes[kPlaneNear], 0, 0, 1, 0);
  SetPlane(m_ViewPlanes[kPlaneFar], 0, 0, -1, -m_FarPlane);
  SetPlane(m_ViewPlanes[kPlaneLeft], -std::cos(h), 0, std::sin(h), 0);
  SetPlane(m_ViewPlanes[kPlaneRight], std::cos(h), 0, std::sin(h), 0);
  SetPlane(m_ViewPlanes[kPlaneBottom], 0, -std::cos(v), std::sin(v), 0);
  SetPlane(m_ViewPlanes[kPlaneTop], 0, std::cos(v), std::sin(v), 0);
  // The sphere test's cone must hold the whole view: its half-angle is the
  // full horizontal angle, widened to the corner direction of a tall view.
  const double corner = std::atan(std::hypot(std::tan(h), std::tan(v)));
  const double cone = std::max(2 * h, corner);
  m_ConeCos = std::cos(cone);
  m_ConeSin = std::sin(cone);
}

// In globe mode the far plane sits at the horizon of the tile bottom height.
// A camera below that sphere has no horizon there: the far plane then stays
// at the far-plane distance (the square root would be NaN).
void CGraphicsManager::MoveFrustum() {
  SetPlane(m_ViewPlanes[kPlaneNear], 0, 0, 1, -m_NearPlane);
  if (IsGlobe()) {
    const double r = kEarthRadius + m_TileBottom;
    const double c2 = m_CamPos[0] * m_CamPos[0] + m_CamPos[1] * m_CamPos[1] +
                      m_CamPos[2] * m_CamPos[2];
    const double horizon = c2 > r * r ? std::sqrt(c2 - r * r) : m_FarPlane;
    SetPlane(m_ViewPlanes[kPlaneFar], 0, 0, -1, -horizon);
  }
  matrix rotation;
  for (int r = 0; r < 3; ++r) {
    rotation.row[r] = vector(static_cast<float>(m_Rot[r][0]), static_cast<float>(m_Rot[r][1]),
                             static_cast<float>(m_Rot[r][2]));
    if (IsGlobe()) rotation.row[r].x = -rotation.row[r].x;
  }
  for (int k = 0; k < 6; ++k) {
    const float* n = m_ViewPlanes[k];
    vector world;
    rotation.ApplyRotation(&world, vector(n[0], n[1], n[2]));
    SetPlane(m_WorldPlanes[k], world.x, world.y, world.z, n[3]);
  }
}

int CGraphicsManager::TilePlaneTest(const double rel[8][3]) const {
  return PlaneTest(m_WorldPlanes, 0, 6, rel, true);
}

// The globe corners are built in world form (first coordinate mirrored,
// depth as it stands), so in globe mode the depth is not negated whatever
// the handedness; a negated depth would put the tile on the far side of the
// earth.
int CGraphicsManager::ComputeTileVisibility(const tTile* tile) const {
  const bool globe = IsGlobe();
  const double camX = globe ? -m_CamPos[0] : m_CamPos[0];
  double rel[8][3];
  for (int i = 0; i < 8; ++i) {
    const double* c = tile->corner[i];
    rel[i][0] = c[0] - camX;
    rel[i][1] = c[1] - m_CamPos[1];
    rel[i][2] = (m_LeftHanded || globe ? c[2] : -c[2]) - m_CamPos[2];
  }
  return TilePlaneTest(rel);
}

int CGraphicsManager::ComputeBoxVisibility(const double* min, const double* max, double x,
                                           double y, double z) {
  const bool negateZ = !m_LeftHanded || IsGlobe();
  double rel[8][3];
  for (int i = 0; i < 8; ++i) {
    rel[i][0] = ((i & 1) ? max[0] : min[0]) - x;
    rel[i][1] = ((i & 2) ? max[1] : min[1]) - y;
    const double cz = (i & 4) ? max[2] : min[2];
    rel[i][2] = (negateZ ? -cz : cz) - z;
  }
  return TilePlaneTest(rel);
}

int CGraphicsManager::ComputeBoxVisibility(const double corners[8][3], double* nearOut,
                                           double* farOut) {
  const double sign = IsGlobe() ? -1 : 1;
  double rel[8][3];
  double nearest = m_FarPlane, farthest = 0;
  const double* forward = m_Rot[2];
  for (int i = 0; i < 8; ++i) {
    rel[i][0] = sign * (corners[i][0] - m_CamPos[0]);
    rel[i][1] = corners[i][1] - m_CamPos[1];
    rel[i][2] = corners[i][2] - m_CamPos[2];
    bool insideOne = false;
    for (int k = kPlaneLeft; k <= kPlaneTop; ++k) insideOne |= !Outside(m_WorldPlanes[k], rel[i], true);
    if (!insideOne) continue;
    // The forward axis is the camera's own, unflipped: the distance takes the
    // corner's true first coordinate (the flipped one would misplace corners to
    // the side, and the near and far planes made from it would cut the globe).
    const double depth = sign * rel[i][0] * forward[0] + rel[i][1] * forward[1] +
                         rel[i][2] * forward[2];
    nearest = std::min(nearest, depth);
    farthest = std::max(farthest, depth);
  }
  const int result = PlaneTest(m_WorldPlanes, kPlaneLeft, kPlaneTop + 1, rel, true);
  if (result == 0) {
    nearest = m_FarPlane;
    farthest = 0;
  }
  if (nearOut) *nearOut = nearest;
  if (farOut) *farOut = farthest;
  return result;
}

int CGraphicsManager::ComputeGlbBoxVisibility(const GlbBox* box, int index) const {
  if (index > 3) return 2;
  double pos[4][3];
  for (int k = 0; k < 4; ++k) {
    const GlbBox::tCorner& c = box->corners[k];
    pos[k][0] = c.x;
    pos[k][1] = c.y;
    pos[k][2] = c.z;
    if (index >= 0) {
      const GlbBox::tCorner& o = box->corners[index];
      pos[k][0] = (c.x + o.x) / 2;
      pos[k][1] = (c.y + o.y) / 2;
      pos[k][2] = (c.z + o.z) / 2;
    }
  }
  const double upper = index >= 0 ? 1.001 : 1.0;
  const double sign = IsGlobe() ? -1 : 1;
  double rel[8][3];
  for (int i = 0; i < 8; ++i) {
    const double* p = pos[i & 3];
    const bool top = i >= 4;
    const double f = top ? box->maxFactor * upper : box->minFactor;
    const double fy = top ? box->max * upper : box->min;
    rel[i][0] = sign * (p[0] * f - m_CamPos[0]);
    rel[i][1] = p[1] * fy - m_CamPos[1];
    rel[i][2] = p[2] * f - m_CamPos[2];
  }
  return PlaneTest(m_WorldPlanes, kPlaneLeft, kPlaneTop + 1, rel, false);
}

// The view is taken as a cone around the forward axis.
int CGraphicsManager::ClipSphere(double radius, const double* centre) {
  const double d[3] = {centre[0] - m_CamPos[0], centre[1] - m_CamPos[1],
                       centre[2] - m_CamPos[2]};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (dd <= radius * radius) return 2;
  const double* forward = m_Rot[2];
  const double a = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
  const double c = m_ConeCos, s = m_ConeSin;
  const double e = c * a + s * std::sqrt(std::fabs(dd - a * a));
  const bool clear = radius * radius + e * e - dd < 0 || e < 0;
  const bool inCone = a * a >= dd * c * c && a > 0;
  if (inCone) return clear ? 1 : 2;
  return clear ? 0 : 2;
}
