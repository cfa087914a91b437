// The graphics manager's camera: lat-long <-> earth-centred metres, camera
// movement, projection of world points, fog by altitude, the voxel lat-long
// scale and the screen-to-world query.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/lomix/FixedFrameStep.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/LatStretchFactors.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/MatRot.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

// Below this, d x cos(latitude) is a pole (or the origin): longitude 0.
constexpr double kPoleEpsilon = 1e-15;

double Clamp1(double v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

}  // namespace

int CGraphicsManager::LatLongToMeters(double* point) const { return LatLongToMeters(point, m_LeftHanded); }

int CGraphicsManager::LatLongToMeters(double* point, int leftHanded) {
  const double lon = -point[0] * kDegToRad;
  const double lat = point[2] * kDegToRad;
  const double r = kEarthRadius + point[1];
  point[0] = std::cos(lat) * r * std::sin(lon);
  point[1] = std::sin(lat) * r;
  point[2] = std::cos(lat) * r * std::cos(lon);
  if (leftHanded) point[2] = -point[2];
  return leftHanded;
}

// At a pole or the origin d x cos(latitude) vanishes: the longitude is 0
// there instead of the NaN the division would give. d x cos(latitude) is
// taken as the length of (x, z), which it equals, so that it keeps its
// precision near the poles.
void CGraphicsManager::MetersToLatLong(double* point) const {
  const double x = point[0], y = point[1];
  const double z = m_LeftHanded ? -point[2] : point[2];
  const double d = std::sqrt(x * x + y * y + z * z);
  const double lat = d > 0 ? std::asin(Clamp1(y / d)) : 0;
  const double across = std::hypot(x, z);
  double lon = 0;
  if (across > kPoleEpsilon) {
    double a = std::asin(Clamp1(x / across));
    if (z < 0) a = kPi - a;
    lon = a * -180.0 / kPi;
  }
  point[0] = lon;
  point[1] = d - kEarthRadius;
  point[2] = lat / kDegToRad;
}

// The fourth viewpoint value turns the view about the x axis and the fifth
// about the vertical, on a globe after turning the camera to the horizon.
void CGraphicsManager::RotationFromViewpoint(const _MPTVIEWPOINT& vp) {
  std::memset(m_Rot, 0, sizeof(m_Rot));
  m_Rot[0][0] = m_Rot[1][1] = m_Rot[2][2] = m_Rot[3][3] = 1;
  const double roll = vp.roll * kDegToRad;
  for (int r = 0; r < 3; ++r) {
    double* row = m_Rot[r];
    if (IsGlobe()) {
      MatRot(row[0], row[1], roll);
      MatRot(row[1], row[2], (vp.pitch + 90) * kDegToRad);
      MatRot(row[0], row[1], vp.yaw * kDegToRad);
      MatRot(row[1], row[2], -vp.y * kDegToRad);
      MatRot(row[2], row[0], (vp.x + 180) * kDegToRad);
    } else {
      MatRot(row[0], row[1], roll);
      MatRot(row[1], row[2], -vp.pitch * kDegToRad);
      MatRot(row[2], row[0], -vp.yaw * kDegToRad);
    }
  }
  if (IsGlobe())
    for (int c = 0; c < 3; ++c) m_Rot[2][c] = -m_Rot[2][c];
}

void CGraphicsManager::RotationFromMatrix(const double* m) {
  std::memcpy(m_ExplicitMatrix, m, sizeof(m_ExplicitMatrix));
  m_UseExplicitMatrix = 1;
  std::memset(m_Rot, 0, sizeof(m_Rot));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m_Rot[r][c] = m[3 * r + c];
  m_Rot[3][3] = 1;
  if (!IsGlobe()) return;
  for (int r = 0; r < 2; ++r) std::swap(m_Rot[r][1], m_Rot[r][2]);
  const double row2[3] = {m_Rot[2][0], m_Rot[2][2], m_Rot[2][1]};
  for (int c = 0; c < 3; ++c) m_Rot[2][c] = -row2[c];
}

void CGraphicsManager::PositionFromViewpoint(const _MPTVIEWPOINT& vp) {
  if (IsGlobe()) {
    const double lon = (vp.x + 180) * kDegToRad;
    const double lat = -vp.y * kDegToRad;
    const double r = kEarthRadius + vp.height;
    m_CamPos[0] = std::cos(lat) * r * std::sin(lon);
    m_CamPos[1] = -r * std::sin(lat);
    m_CamPos[2] = std::cos(lat) * r * std::cos(lon);
    return;
  }
  m_CamPos[0] = vp.x;
  m_CamPos[1] = vp.height;
  m_CamPos[2] = m_LeftHanded ? vp.y : -vp.y;
}

void CGraphicsManager::MeasureFrameTime() {
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A process given a fixed frame time fades and exposes by that step, as
  // its view moves by it, so the same frames draw the same pictures.
  const double fixed = m_FixedFrameSeconds;
  m_FrameTime = m_LastFrameSeconds < 0 ? 0 : fixed > 0 ? fixed : std::max(0.0, now - m_LastFrameSeconds);
  m_LastFrameSeconds = now;
}

int CGraphicsManager::MoveInWorld(const _MPTVIEWPOINT* viewpoint, const double* matrix3x3) {
  m_SameViewpoint = std::memcmp(viewpoint, &m_LastViewpoint, sizeof(_MPTVIEWPOINT)) == 0;
  m_LastViewpoint = *viewpoint;
  if (matrix3x3) {
    RotationFromMatrix(matrix3x3);
  } else {
    m_UseExplicitMatrix = 0;
    RotationFromViewpoint(*viewpoint);
  }
  PositionFromViewpoint(*viewpoint);
  // The camera's height: |position| - R on a globe, the position's y on a
  // flat map; both are the viewpoint's height.
  m_CameraHeight = viewpoint->height;
  UpdateFog();
  return 0;
}

tScreenProjector CGraphicsManager::ScreenProjector() const {
  tScreenProjector p;
  for (int k = 0; k < 3; ++k) {
    p.cam[k] = m_CamPos[k];
    for (int c = 0; c < 3; ++c) p.rot[k][c] = m_Rot[k][c];
  }
  const double width = m_ProjectionWidth > 0 ? m_ProjectionWidth : m_ViewportWidth;
  p.focal = width * (1 / m_Field);
  p.centreX = m_ViewportWidth / 2 + m_ViewportX;
  p.centreY = m_ViewportHeight / 2 + m_ViewportY;
  return p;
}

// The same arithmetic as tScreenProjector::Project, on the members directly:
// a single point needs no snapshot.
int CGraphicsManager::TransformVertex(double x, double y, double z, double* sx, double* sy,
                                      double* depth, double* scale) {
  const double d[3] = {x - m_CamPos[0], y - m_CamPos[1], z - m_CamPos[2]};
  const double* right = m_Rot[0];
  const double* up = m_Rot[1];
  const double* forward = m_Rot[2];
  const double cx = right[0] * d[0] + right[1] * d[1] + right[2] * d[2];
  const double cy = -(up[0] * d[0] + up[1] * d[1] + up[2] * d[2]);
  const double cz = forward[0] * d[0] + forward[1] * d[1] + forward[2] * d[2];
  *depth = cz;
  if (cz <= 0) {
    *sx = cx;
    *sy = cy;
    return 0;
  }
  const double s = FocalLength() / cz;
  *sx = ScreenCentreX() + s * cx;
  *sy = ScreenCentreY() + s * cy;
  if (scale) *scale = s;
  return 0;
}

double CGraphicsManager::GetZBufferVal(double d) {
  return (d - m_NearPlane) * m_FarPlane / (d * (m_FarPlane - m_NearPlane));
}

// Globe fog follows the altitude. A base fog start of 0 or below (unset in
// the scene parameters) would make the end E / S x start infinite, NaN or
// negative: then the base values are kept, as below 1024 m.
int CGraphicsManager::UpdateFog() {
  const double S = m_BaseFogStart, E = m_BaseFogEnd;
  if (!IsGlobe()) {
    m_FogStart = S;
    m_FogEnd = E;
    return 0;
  }
  const double h = m_LastViewpoint.height;
  const double H = std::sqrt(std::fabs((h + kEarthRadius) * (h + kEarthRadius) -
                                       kEarthRadius * kEarthRadius));
  double start = S, end = E;
  if (S > 0 && h >= 1e7) {
    start = std::max(H, S);
    end = E / S * start * 2;
  } else if (S > 0 && h >= 10000) {
    const double t = (h - 10000) / 9990000 * 0.5 + 0.5;
    start = std::max((1 - t) * S + t * t * H, S);
    const double f = h < 20000 ? 1 + (h - 10000) / 10000 : 2;
    end = E / S * start * f;
  } else if (S > 0 && h >= 1024) {
    start = (S * 0.5 + 89325) / 8976 * (h - 1024) + S;
    end = start * E / S;
  }
  m_FogStart = start;
  m_FogEnd = end;
  if (!m_pRenderDevice) return 0;
  m_pRenderDevice->SetFogStart(static_cast<float>(start));
  return m_pRenderDevice->SetFogEnd(static_cast<float>(end));
}

void CGraphicsManager::InitVoxelLatLong() {
  m_VoxelScale = std::pow(2.0, std::nearbyint(std::log2(kMetresPerDegree)));
  m_VoxelRatio = m_VoxelScale / kMetresPerDegree;
}

void CGraphicsManager::MoveInWorldVoxelLatLong(double c) {
  double horizontal = 0, vertical = 0;
  LatStretchFactors(c, &horizontal, &vertical);
  for (int r = 0; r < 3; ++r) {
    m_Rot[r][0] *= m_VoxelScale * horizontal;
    m_Rot[r][1] *= m_VoxelRatio * vertical;
    m_Rot[r][2] *= m_VoxelScale * vertical;
  }
}

// The point under a pixel at the depth read there: the inverse of
// TransformVertex. The pixel, relative to the same centre, at the same focal
// length, is the camera-space direction (x, -y, 1) per unit of depth (screen
// y grows downwards, the up axis upwards); the camera rotation, inverted,
// takes it into the world. The rotation is the one the camera moved with,
// column-stretched when the lat-long voxel scale was applied, so the inverse
// is taken in general rather than as a transpose. The x and z offsets then
// take the direction of the database's extent (none given: as they are).
// The depth starts at 0: the base GetZbufferValue does not write it.
int CGraphicsManager::ScreenTo3DFirst(int x, int y, double* point, const _MPTGEOCOORD* extent,
                                      void** object, int* flag) {
  if (!point) return LOMIX_INSTANCE_IS_NULL;
  if (x * m_RenderStretchX > m_ViewportWidth || y > m_ViewportHeight) {
    point[0] = point[1] = point[2] = 0;
    if (object) *object = nullptr;
    return 0;
  }
  double depth = 0;
  int code = LockZbuffer();
  if (code) return code;
  if ((code = GetZbufferValue(x, y, &depth)) != 0) return code;
  if ((code = UnLockZbuffer()) != 0) return code;
  if (flag) *flag = depth > 29900 * m_NearPlane;

  double world[3];
  PixelRay(x, y, world);
  const double signX = extent && extent->x2 < extent->x1 ? -1 : 1;
  const double signZ = extent && extent->y2 < extent->y1 ? -1 : 1;
  point[0] = m_CamPos[0] + signX * world[0] * depth;
  point[1] = m_CamPos[1] + world[1] * depth;
  point[2] = m_CamPos[2] + signZ * world[2] * depth;
  return 0;
}

void CGraphicsManager::PixelRay(double x, double y, double* world) const {
  const double focal = FocalLength();
  const double camera[3] = {(x - ScreenCentreX()) / focal, -(y - ScreenCentreY()) / focal, 1};
  world[0] = world[1] = world[2] = 0;
  InverseRotate(camera, world);
}

double CGraphicsManager::FocalLength() const {
  const double width = m_ProjectionWidth > 0 ? m_ProjectionWidth : m_ViewportWidth;
  return width * (1 / m_Field);
}

double CGraphicsManager::ScreenCentreX() const { return m_ViewportWidth / 2 + m_ViewportX; }
double CGraphicsManager::ScreenCentreY() const { return m_ViewportHeight / 2 + m_ViewportY; }

// Solves m_Rot (3 x 3) . out = in by the adjugate; a singular rotation (never
// made by the camera's moves) gives (0, 0, 0).
void CGraphicsManager::InverseRotate(const double* in, double* out) const {
  const auto& m = m_Rot;
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (det == 0 || !std::isfinite(det)) return;
  const double inv[3][3] = {
      {c00, m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][1] * m[1][2] - m[0][2] * m[1][1]},
      {c01, m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2]},
      {c02, m[0][1] * m[2][0] - m[0][0] * m[2][1], m[0][0] * m[1][1] - m[0][1] * m[1][0]},
  };
  for (int r = 0; r < 3; ++r) out[r] = (inv[r][0] * in[0] + inv[r][1] * in[1] + inv[r][2] * in[2]) / det;
}
