// Where a primitive is and how it moves: ground-relative heights, the
// position and pivot modes, moving, scaling, rotating, the geographic form on
// a lat-long world, and the boxes and extent.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"

namespace {

using Mat3 = double[3][3];

// A longitude wrapped into -180 .. 180.
double WrapLongitude(double x) {
  const double t = x + 180.0;
  return t >= 0 ? std::fmod(t, 360.0) - 180.0 : 180.0 - std::fmod(std::fabs(t), 360.0);
}

bool IsGroundRelative(double height) { return height < kGroundRelativeLimit; }

// out = a b.
void Multiply(const double (*a)[3], const double (*b)[3], Mat3 out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// out = m v.
void Apply(const double (*m)[3], const double* v, double* out) {
  out[0] = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
  out[1] = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
  out[2] = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
}

// The rotations of the orientation, each acting on a column (x, y, z).
void Yaw(double t, Mat3 m) {
  const double c = std::cos(t), s = std::sin(t);
  const Mat3 r = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  std::memcpy(m, r, sizeof r);
}
void Pitch(double t, Mat3 m) {
  const double c = std::cos(t), s = std::sin(t);
  const Mat3 r = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
  std::memcpy(m, r, sizeof r);
}
void Roll(double t, Mat3 m) {
  const double c = std::cos(t), s = std::sin(t);
  const Mat3 r = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  std::memcpy(m, r, sizeof r);
}

// The local frame at a geographic position (longitude, height, latitude in
// degrees): a relative vertex g (east, up, north) lies at P - F g. The
// globe's earth-centred z runs the other way on a right-handed globe (see
// CGraphicsManager::LatLongToMeters), so there the frame's z row changes
// sign with it; otherwise east and north would be mirrored through the
// globe's x-y plane and the vertices would land off their distances.
void LocalFrame(const double* geo, int leftHanded, Mat3 f) {
  const double lambda = geo[0] * kDegToRad, a = kPi / 2 + geo[2] * kDegToRad;
  const double cl = std::cos(lambda), sl = std::sin(lambda), ca = std::cos(a), sa = std::sin(a);
  const double zs = leftHanded ? 1.0 : -1.0;
  const Mat3 r = {{cl, sl * sa, sl * ca}, {0, ca, -sa}, {-zs * sl, zs * cl * sa, zs * cl * ca}};
  std::memcpy(f, r, sizeof r);
}

// The terrain height under ground point (x, z) (longitude and latitude on a
// globe) at a level of detail; 0 on success, non-zero when none is there.
int TerrainHeight(CMPTEngine* engine, double x, double z, int level, double* height) {
  if (engine == nullptr) return MPT_ERR_NO_ENGINE;
  _MPTVIEWPOINT point{};
  point.x = x;
  point.y = z;
  return engine->GetHeight(&point, height, level, 0, nullptr);
}

// The lowest and highest (x, y, z) of vertices shifted by shift, as the box
// takes them (written out per coordinate: the compiler keeps a loop over the
// three as a loop).
struct tBoxRange {
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};
  void Take(const double* v, const double* shift) {
    const double x = v[0] + shift[0], y = v[1] + shift[1], z = v[2] + shift[2];
    low[0] = std::min(low[0], x);
    low[1] = std::min(low[1], y);
    low[2] = std::min(low[2], z);
    high[0] = std::max(high[0], x);
    high[1] = std::max(high[1], y);
    high[2] = std::max(high[2], z);
  }
};

// Min x, min z, max x, max z of ground points, as the extent takes them.
struct tExtentRange {
  double e[4] = {1e300, 1e300, -1e300, -1e300};
  void Take(double x, double z) {
    e[0] = std::min(e[0], x);
    e[1] = std::min(e[1], z);
    e[2] = std::max(e[2], x);
    e[3] = std::max(e[3], z);
  }
};

void ShadowPosition(uintptr_t handle, double x, double z) {
  if (handle > kNoShadowMesh && g_pGraphicsManager != nullptr)
    g_pGraphicsManager->SetShadowMeshPosition(reinterpret_cast<void*>(handle), x, 0, z);
}

}  // namespace

// ---- Ground-relative heights and the geographic form ----

void CPrimitive::InitOnGround() {
  m_nGroundVertices = 0;
  for (int i = 0; i < m_nVertices; ++i) {
    const double y = m_pVertices[3 * i + 1];
    m_pGroundOffsets[i] = IsGroundRelative(y) ? (++m_nGroundVertices, y + kGroundBase) : kAbsoluteHeight;
  }
  m_dPositionGroundOffset = IsGroundRelative(m_dPosition[1]) ? m_dPosition[1] + kGroundBase : kAbsoluteHeight;
}

void CPrimitive::CalcPivot(int n) {
  if (n <= 0) return;
  double low = 1e300, high = -1e300, sum = 0;
  for (int i = 0; i < n; ++i) {
    const double w = WrapLongitude(m_pVertices[3 * i]);
    low = std::min(low, w);
    high = std::max(high, w);
    sum += w > 0 ? w - 360.0 : w;
  }
  if (high - low >= 180.0) m_dPosition[0] = sum / n;
}

void CPrimitive::LatLongToMeters() { LatLongToMeters(g_pGraphicsManager); }

void CPrimitive::LatLongToMeters(const CGraphicsManager* gm) {
  if (!IsLatLongWorld(gm)) return;
  if (m_pGeoPosition == nullptr) {
    m_pGeoPosition = new double[3];
    std::memcpy(m_pGeoPosition, m_dPosition, 3 * sizeof(double));
    if (m_dPositionGroundOffset != kAbsoluteHeight) m_pGeoPosition[1] = m_dPositionGroundOffset;
  }
  m_pGeoPosition[0] = WrapLongitude(m_pGeoPosition[0]);
  std::memcpy(m_dPosition, m_pGeoPosition, sizeof m_dPosition);
  gm->LatLongToMeters(m_dPosition);
  const int n = m_nVertices;
  if (n <= 0) return;
  if (m_pGeoVertices == nullptr) {
    m_pGeoVertices = new double[3 * size_t(n)];
    std::memcpy(m_pGeoVertices, m_pVertices, 3 * sizeof(double) * size_t(n));
    for (int i = 0; i < n; ++i)
      if (m_pGroundOffsets[i] != kAbsoluteHeight) m_pGeoVertices[3 * i + 1] = m_pGroundOffsets[i];
  }
  if (m_nPivotMode == 1) {
    Mat3 f;
    LocalFrame(m_pGeoPosition, gm->m_LeftHanded, f);
    for (int i = 0; i < n; ++i) {
      double d[3];
      Apply(f, m_pGeoVertices + 3 * i, d);
      for (int k = 0; k < 3; ++k) m_pVertices[3 * i + k] = m_dPosition[k] - d[k];
    }
    CalcAbsVerLatLong(gm);
  } else {
    for (int i = 0; i < n; ++i) {
      std::memcpy(m_pVertices + 3 * i, m_pGeoVertices + 3 * i, 3 * sizeof(double));
      gm->LatLongToMeters(m_pVertices + 3 * i);
    }
  }
}

void CPrimitive::CalcAbsVerLatLong(const CGraphicsManager* gm) {
  if (m_nVertices <= 0 || gm == nullptr) return;
  if (m_pGeoAbsVertices == nullptr) m_pGeoAbsVertices = new double[2 * size_t(m_nVertices)];
  for (int i = 0; i < m_nVertices; ++i) {
    double p[3];
    std::memcpy(p, m_pVertices + 3 * i, sizeof p);
    gm->MetersToLatLong(p);
    m_pGeoAbsVertices[2 * i] = WrapLongitude(p[0]);
    m_pGeoAbsVertices[2 * i + 1] = p[2];
  }
}

// ---- Boxes and extent ----

int CPrimitive::GetBoundingBox() { return GetBoundingBox(g_pGraphicsManager); }

int CPrimitive::GetBoundingBox(const CGraphicsManager* gm) {
  LatLongToMeters(gm);
  const int n = m_nVertices;
  if (n <= 0 || m_pVertices == nullptr) {
    // Nothing to measure: an empty box at the origin.
    std::fill(m_dBoxMin, m_dBoxMin + 3, 0.0);
    std::fill(m_dBoxMax, m_dBoxMax + 3, 0.0);
    std::fill(m_dGeoBoxMin, m_dGeoBoxMin + 3, 0.0);
    std::fill(m_dGeoBoxMax, m_dGeoBoxMax + 3, 0.0);
    m_dBoxDiagonal = 0;
    return 1;
  }
  const bool globe = IsLatLongWorld(gm);
  // On a globe the metric vertices are absolute in either pivot mode
  // (P - F g): adding the position again would put the box off the shape.
  const bool relative = m_nPivotMode == 1 && !globe;
  const double shift[3] = {relative ? m_dPosition[0] : 0.0, relative ? m_dPosition[1] : 0.0,
                           relative ? m_dPosition[2] : 0.0};
  tBoxRange box;
  for (int i = 0; i < n; ++i) box.Take(m_pVertices + 3 * i, shift);
  SetFlatBox(box.low, box.high);
  if (globe && m_pGeoVertices != nullptr) {
    const bool pairs = m_nPivotMode == 1 && m_pGeoAbsVertices != nullptr;
    const double raise = m_nPivotMode == 1 && m_dPositionGroundOffset == kAbsoluteHeight ? m_pGeoPosition[1] : 0.0;
    for (int k = 0; k < 3; ++k) {
      m_dGeoBoxMin[k] = 1e300;
      m_dGeoBoxMax[k] = -1e300;
    }
    for (int i = 0; i < n; ++i) {
      const double* g = m_pGeoVertices + 3 * i;
      const double v[3] = {pairs ? m_pGeoAbsVertices[2 * i] : g[0], g[1] + raise,
                           pairs ? m_pGeoAbsVertices[2 * i + 1] : g[2]};
      for (int k = 0; k < 3; ++k) {
        m_dGeoBoxMin[k] = std::min(m_dGeoBoxMin[k], v[k]);
        m_dGeoBoxMax[k] = std::max(m_dGeoBoxMax[k], v[k]);
      }
    }
    const double half = std::fabs(0.5 * m_dLineWidth);
    for (int k : {0, 2}) {
      m_dGeoBoxMin[k] -= half;
      m_dGeoBoxMax[k] += half;
    }
  }
  return 1;
}

void CPrimitive::SetFlatBox(const double* low, const double* high) {
  std::memcpy(m_dBoxMin, low, sizeof m_dBoxMin);
  std::memcpy(m_dBoxMax, high, sizeof m_dBoxMax);
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = m_dBoxMax[k] - m_dBoxMin[k];
  m_dBoxDiagonal = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool CPrimitive::OwnBoxPasses() const { return typeid(*this) == typeid(CPrimitive); }

void CPrimitive::CalcMinMax() {
  const int n = m_nVertices;
  if (n <= 0 || m_pVertices == nullptr) {
    std::fill(m_dExtent, m_dExtent + 4, 0.0);
    return;
  }
  tExtentRange range;
  if (IsLatLongWorld()) {
    if (m_nPivotMode == 1) {
      if (m_pGeoAbsVertices == nullptr) return;
      for (int i = 0; i < n; ++i) range.Take(WrapLongitude(m_pGeoAbsVertices[2 * i]), -m_pGeoAbsVertices[2 * i + 1]);
    } else {
      if (m_pGeoVertices == nullptr) return;
      for (int i = 0; i < n; ++i) range.Take(WrapLongitude(m_pGeoVertices[3 * i]), -m_pGeoVertices[3 * i + 2]);
    }
  } else {
    const double px = m_nPivotMode == 1 ? m_dPosition[0] : 0.0, pz = m_nPivotMode == 1 ? m_dPosition[2] : 0.0;
    for (int i = 0; i < n; ++i) range.Take(m_pVertices[3 * i] + px, m_pVertices[3 * i + 2] + pz);
  }
  SetExtent(range.e);
}

void CPrimitive::SetExtent(const double* gathered) {
  double e[4];
  std::memcpy(e, gathered, sizeof e);
  // The surface world's terrain frame runs z the other way: the z range is
  // negated.
  if (IsLatLongSurfaceWorld()) {
    const double low = e[1];
    e[1] = -e[3];
    e[3] = -low;
  }
  const double half = std::fabs(0.5 * m_dLineWidth);
  m_dExtent[0] = e[0] - half;
  m_dExtent[1] = e[1] - half;
  m_dExtent[2] = e[2] + half;
  m_dExtent[3] = e[3] + half;
}

int CPrimitive::GetWorldBox(double* min, double* max, int recompute) {
  if (IsLatLongWorld()) return GetWorldBoxLatLong(min, max, recompute);
  if (recompute) GetBoundingBox();
  double ox = 0, oz = 0;
  PrimitiveWorldOffset(&ox, &oz);
  const bool flip = g_pGraphicsManager != nullptr && g_pGraphicsManager->m_LeftHanded;
  min[0] = m_dBoxMin[0] - ox;
  min[1] = m_dBoxMin[1];
  min[2] = (flip ? m_dBoxMin[2] : -m_dBoxMin[2]) - oz;
  max[0] = m_dBoxMax[0] - ox;
  max[1] = m_dBoxMax[1];
  max[2] = (flip ? m_dBoxMax[2] : -m_dBoxMax[2]) - oz;
  return 0;
}

int CPrimitive::GetWorldBoxLatLong(double* min, double* max, int recompute) {
  if (recompute) GetBoundingBox();
  std::memcpy(min, m_dGeoBoxMin, sizeof m_dGeoBoxMin);
  std::memcpy(max, m_dGeoBoxMax, sizeof m_dGeoBoxMax);
  if (m_dPositionGroundOffset != kAbsoluteHeight && m_pGeoPosition != nullptr) {
    min[1] += m_pGeoPosition[1];
    max[1] += m_pGeoPosition[1];
  }
  return 1;
}

double CPrimitive::GetDist(double x1, double y1, double z1, double x2, double y2, double z2) {
  double c[3] = {0, 0, 0};
  if (g_pGraphicsManager != nullptr) std::memcpy(c, g_pGraphicsManager->m_CamPos, sizeof c);
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  double d[3], e[3];
  for (int k = 0; k < 3; ++k) {
    d[k] = p1[k] - p2[k];
    e[k] = c[k] - p1[k];
  }
  const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  auto distance = [&c](const double* q) { return std::sqrt((c[0] - q[0]) * (c[0] - q[0]) + (c[1] - q[1]) * (c[1] - q[1]) + (c[2] - q[2]) * (c[2] - q[2])); };
  if (len2 > 0) {
    const double t = -(e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / len2;
    // Between the ends by the parameter: a coordinate-wise test fails on
    // rounding wherever the segment is level in one coordinate.
    if (t >= 0 && t <= 1) {
      double q[3];
      for (int k = 0; k < 3; ++k) q[k] = p1[k] * (1 - t) + p2[k] * t;
      return distance(q);
    }
  }
  return std::min(distance(p1), distance(p2));
}

// ---- Position ----

int CPrimitive::SetPivot(double x, double y, double z) {
  if (m_nDrawingMode == kDrawIn3D) {
    x += m_dWorldOffset[0];
    z += m_dWorldOffset[1];
  }
  m_dPositionGroundOffset = IsGroundRelative(y) ? y + kGroundBase : kAbsoluteHeight;
  if (IsLatLongWorld()) {
    if (m_pGeoPosition == nullptr) m_pGeoPosition = new double[3];
    m_pGeoPosition[0] = x;
    m_pGeoPosition[1] = IsGroundRelative(y) ? m_dPositionGroundOffset : y;
    m_pGeoPosition[2] = z;
    LatLongToMeters();
  } else {
    m_dPosition[0] = x;
    m_dPosition[1] = y;
    m_dPosition[2] = z;
  }
  GetBoundingBox();
  ShadowPosition(m_hShadow, x, z);
  return 0;
}

int CPrimitive::SetPivotMode(int mode) {
  const CGraphicsManager* gm = g_pGraphicsManager;
  if (gm != nullptr && !gm->m_PolygonalEngine && mode != m_nPivotMode) {
    if (gm->m_LatLongEngine) {
      // Relative vertices of the surface engine are metres; absolute ones
      // degrees.
      const double fx = std::fabs(std::cos(m_dPosition[2] * kDegToRad)) * kMetresPerDegree, fz = kMetresPerDegree;
      for (int i = 0; i < m_nVertices; ++i) {
        m_pVertices[3 * i] *= mode == 1 ? 1 / fx : fx;
        m_pVertices[3 * i + 2] *= mode == 1 ? 1 / fz : fz;
      }
    } else if (m_nDrawingMode == kDrawIn3D) {
      const double sign = mode == 1 ? -1.0 : 1.0;
      for (int i = 0; i < m_nVertices; ++i) {
        m_pVertices[3 * i] += sign * m_dWorldOffset[0];
        m_pVertices[3 * i + 2] += sign * m_dWorldOffset[1];
      }
    }
  }
  m_nPivotMode = mode;
  LatLongToMeters();
  GetBoundingBox();
  ReApplyShadow();
  return 0;
}

int CPrimitive::SetPosition(double x, double y, double z) {
  if (m_nDrawingMode == kDrawIn3D) {
    x += m_dWorldOffset[0];
    z += m_dWorldOffset[1];
  }
  const bool keepX = x == kKeepCoordinate, keepY = y == kKeepCoordinate, keepZ = z == kKeepCoordinate;
  const bool globe = IsLatLongWorld();
  double* position = globe && m_pGeoPosition != nullptr ? m_pGeoPosition : m_dPosition;
  // On the globe the geographic form moves: heights are the geographic ones.
  double* vertices = globe && m_pGeoVertices != nullptr ? m_pGeoVertices : m_pVertices;
  const double oldX = position[0], oldZ = position[2], oldHeight = position[1];
  const double oldOffset = m_dPositionGroundOffset;
  const double dx = keepX ? 0 : x - oldX, dz = keepZ ? 0 : z - oldZ;
  const bool newGround = !keepY && IsGroundRelative(y);
  if (m_nPivotMode == 0) {
    for (int i = 0; i < m_nVertices; ++i) {
      double* v = vertices + 3 * i;
      v[0] += dx;
      v[2] += dz;
      if (keepY) continue;
      double& h = m_pGroundOffsets[i];
      if (h != kAbsoluteHeight) {
        if (!newGround) {
          v[1] = h + y - oldOffset;
          h = kAbsoluteHeight;
          --m_nGroundVertices;
        } else {
          const double offset = h + (y + kGroundBase - oldOffset);
          v[1] = globe ? offset : offset - kGroundBase;
          h = offset;
        }
      } else if (!newGround) {
        v[1] += y - oldHeight;
      } else {
        h = (v[1] - oldHeight) + y + kGroundBase;
        v[1] = globe ? h : h - kGroundBase;
        ++m_nGroundVertices;
      }
    }
  }
  if (!keepX) position[0] = x;
  if (!keepZ) position[2] = z;
  if (!keepY) {
    if (newGround) {
      m_dPositionGroundOffset = y + kGroundBase;
    } else {
      m_dPositionGroundOffset = kAbsoluteHeight;
      position[1] = y;
    }
  }
  if (IsLatLongSurfaceWorld() && m_nPivotMode == 1 && !keepZ && z != oldZ) {
    const double f = std::fabs(std::cos(oldZ * kDegToRad)) / std::fabs(std::cos(z * kDegToRad));
    for (int i = 0; i < m_nVertices; ++i) m_pVertices[3 * i] *= f;
  }
  LatLongToMeters();
  m_bChanged = 1;
  CalcAllWeNeedForDualTexture();
  SetHeights(0);
  CalcMinMax();
  GetBoundingBox();
  ShadowPosition(m_hShadow, x, z);
  return 0;
}

int CPrimitive::MovePosition(double dx, double dy, double dz) {
  const bool globe = IsLatLongWorld();
  double* position = globe && m_pGeoPosition != nullptr ? m_pGeoPosition : m_dPosition;
  double* vertices = globe && m_pGeoVertices != nullptr ? m_pGeoVertices : m_pVertices;
  position[0] += dx;
  position[2] += dz;
  if (m_dPositionGroundOffset != kAbsoluteHeight) {
    m_dPositionGroundOffset += dy;
    if (globe) position[1] += dy;
  } else {
    position[1] += dy;
  }
  if (m_nPivotMode == 0) {
    for (int i = 0; i < m_nVertices; ++i) {
      double* v = vertices + 3 * i;
      v[0] += dx;
      v[1] += dy;
      v[2] += dz;
      if (m_pGroundOffsets[i] != kAbsoluteHeight) m_pGroundOffsets[i] += dy;
    }
  }
  LatLongToMeters();
  m_bChanged = 1;
  CalcAllWeNeedForDualTexture();
  CalcMinMax();
  GetBoundingBox();
  return 0;
}

// ---- Scale ----

int CPrimitive::Scale(double sx, double sy, double sz) {
  const double s[3] = {sx > 0 ? sx : 1.0, sy > 0 ? sy : 1.0, sz > 0 ? sz : 1.0};
  const double r[3] = {s[0] / m_dScale[0], s[1] / m_dScale[1], s[2] / m_dScale[2]};
  const bool globe = IsLatLongWorld();
  double* vertices = globe && m_pGeoVertices != nullptr ? m_pGeoVertices : m_pVertices;
  const double* position = globe && m_pGeoPosition != nullptr ? m_pGeoPosition : m_dPosition;
  for (int i = 0; i < m_nVertices; ++i) {
    double* v = vertices + 3 * i;
    double& h = m_pGroundOffsets[i];
    const bool ground = h != kAbsoluteHeight;
    if (m_nPivotMode == 1) {
      for (int k = 0; k < 3; ++k) v[k] *= r[k];
      if (ground) h *= r[1];
      continue;
    }
    v[0] = position[0] + (v[0] - position[0]) * r[0];
    v[2] = position[2] + (v[2] - position[2]) * r[2];
    if (ground) {
      const double offset = m_dPositionGroundOffset + (h - m_dPositionGroundOffset) * r[1];
      v[1] += offset - h;
      h = offset;
    } else {
      v[1] = position[1] + (v[1] - position[1]) * r[1];
    }
  }
  LatLongToMeters();
  m_bChanged = 1;
  CalcAllWeNeedForDualTexture();
  std::memcpy(m_dScale, s, sizeof m_dScale);
  CalcMinMax();
  GetBoundingBox();
  if (m_hShadow > kNoShadowMesh && g_pGraphicsManager != nullptr)
    g_pGraphicsManager->SetShadowMeshScale(reinterpret_cast<void*>(m_hShadow), s[0], s[1], s[2]);
  return 0;
}

// ---- Rotation ----

void CPrimitive::RotateVertices(const double (*m)[3], double* vertices, bool aboutPosition, double* extent) {
  // Local copies of everything the loop reads besides the vertices, so that
  // the stores to the vertices do not make the compiler read them again.
  const double m00 = m[0][0], m01 = m[0][1], m02 = m[0][2];
  const double m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
  const double m20 = m[2][0], m21 = m[2][1], m22 = m[2][2];
  const double p[3] = {m_dPosition[0], m_dPosition[1], m_dPosition[2]};
  const double pOffset = m_dPositionGroundOffset;
  const double shiftX = m_nPivotMode == 1 ? m_dPosition[0] : 0.0, shiftZ = m_nPivotMode == 1 ? m_dPosition[2] : 0.0;
  double* offsets = m_pGroundOffsets;
  const int n = m_nVertices;
  tExtentRange range;
  // One loop per choice of pivot and extent, each without tests on them.
  // The loop runs from the last vertex to the first: a turn is mostly
  // followed by SetHeights, which walks from the first, and so finds the
  // front of the arrays still in the processor's caches when they are
  // larger than the caches. Each vertex turns alone and the extent does not
  // depend on the order, so the direction changes no result.
  auto turn = [&](auto about, auto gather) {
    for (int i = n - 1; i >= 0; --i) {
      double* v = vertices + 3 * i;
      double& h = offsets[i];
      const bool ground = h != kAbsoluteHeight;
      // A ground-relative vertex turns with its height above the ground; its
      // y follows the change of that height.
      double d[3] = {v[0], ground ? h : v[1], v[2]};
      if constexpr (decltype(about)::value) {
        d[0] -= p[0];
        d[1] -= ground ? pOffset : p[1];
        d[2] -= p[2];
      }
      // Apply's sums, written out here so that they stay in the loop.
      double out[3] = {m00 * d[0] + m01 * d[1] + m02 * d[2], m10 * d[0] + m11 * d[1] + m12 * d[2],
                       m20 * d[0] + m21 * d[1] + m22 * d[2]};
      if constexpr (decltype(about)::value) {
        out[0] += p[0];
        out[1] += ground ? pOffset : p[1];
        out[2] += p[2];
      }
      v[0] = out[0];
      v[2] = out[2];
      if (ground) {
        v[1] += out[1] - h;
        h = out[1];
      } else {
        v[1] = out[1];
      }
      if constexpr (decltype(gather)::value) range.Take(out[0] + shiftX, out[2] + shiftZ);
    }
  };
  const std::true_type yes;
  const std::false_type no;
  if (aboutPosition && extent != nullptr)
    turn(yes, yes);
  else if (aboutPosition)
    turn(yes, no);
  else if (extent != nullptr)
    turn(no, yes);
  else
    turn(no, no);
  if (extent != nullptr) std::memcpy(extent, range.e, sizeof range.e);
}

int CPrimitive::RotateMat(const double (*m)[3]) {
  const bool globe = IsLatLongWorld();
  // Without a matrix only the globe's tangent-plane placement has anything to
  // do; every other path would read the missing matrix.
  if (m == nullptr && !globe) return 0;
  Mat3 a = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (m != nullptr) std::memcpy(a, m, sizeof a);
  if (IsLatLongSurfaceWorld()) {
    const double f = g_pGraphicsManager->m_VoxelScale > 0 ? g_pGraphicsManager->m_VoxelScale : 131072.0;
    const double k = std::fabs(std::cos(m_dPosition[2] * kDegToRad));
    a[0][1] /= f * k;
    a[1][0] *= f * k;
    a[0][2] /= k;
    a[1][2] *= f;
    a[2][0] *= k;
    a[2][1] /= f;
  }
  // On a flat or surface world the turning pass gathers the extent too.
  const bool gather = !globe && m_nVertices > 0 && OwnBoxPasses();
  double extent[4];
  if (m == nullptr) {
    RotateMatPolygonalAbsolute(nullptr);
  } else if (globe && m_nPivotMode == 1) {
    if (m_pGeoVertices != nullptr) RotateVertices(a, m_pGeoVertices, false, nullptr);
    LatLongToMeters();
  } else if (globe) {
    RotateMatPolygonalAbsolute(a);
  } else {
    RotateVertices(a, m_pVertices, m_nPivotMode == 0, gather ? extent : nullptr);
  }
  m_bChanged = 1;
  CalcAllWeNeedForDualTexture();
  if (gather)
    SetExtent(extent);
  else
    CalcMinMax();
  return 0;
}

void CPrimitive::RotateMatPolygonalAbsolute(const double (*m)[3]) {
  if (m_pGeoPosition == nullptr || m_pVertices == nullptr) return;
  Mat3 f, t;
  LocalFrame(m_pGeoPosition, g_pGraphicsManager->m_LeftHanded, f);
  if (m != nullptr) {
    // F mT F^-1, F being orthonormal.
    Mat3 mt, ft, fm;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        mt[i][j] = m[j][i];
        ft[i][j] = f[j][i];
      }
    Multiply(f, mt, fm);
    Multiply(fm, ft, t);
  } else {
    std::memcpy(t, f, sizeof t);
  }
  const double* p = m_dPosition;
  for (int i = 0; i < m_nVertices; ++i) {
    double* v = m_pVertices + 3 * i;
    const double d[3] = {v[0] - p[0], v[1] - p[1], v[2] - p[2]};
    double out[3];
    Apply(t, d, out);
    for (int k = 0; k < 3; ++k) v[k] = p[k] + out[k];
  }
  if (m == nullptr || m_pGeoVertices == nullptr) return;
  for (int i = 0; i < m_nVertices; ++i) {
    double g[3];
    std::memcpy(g, m_pVertices + 3 * i, sizeof g);
    g_pGraphicsManager->MetersToLatLong(g);
    double* geo = m_pGeoVertices + 3 * i;
    if (m_pGroundOffsets[i] != kAbsoluteHeight) m_pGroundOffsets[i] += g[1] - geo[1];
    std::memcpy(geo, g, sizeof g);
  }
}

int CPrimitive::RotateAngle(double pitch, double yaw, double roll) {
  Mat3 r, p, y, rp, m;
  Roll(roll, r);
  Pitch(pitch, p);
  Yaw(-yaw, y);
  Multiply(r, p, rp);
  Multiply(rp, y, m);
  return RotateMat(m);
}

int CPrimitive::SetOrientation(double pitch, double yaw, double roll) {
  if (pitch == m_dPitch && yaw == m_dYaw && roll == m_dRoll) return 0;
  // Undo the stored orientation (Yaw(old yaw), Pitch(-old pitch),
  // Roll(-old roll)) and apply the new one (Roll(roll), Pitch(pitch),
  // Yaw(-yaw)) as one matrix: one pass over the vertices, one rounding.
  Mat3 steps[6];
  Yaw(m_dYaw, steps[0]);
  Pitch(-m_dPitch, steps[1]);
  Roll(-m_dRoll, steps[2]);
  Roll(roll, steps[3]);
  Pitch(pitch, steps[4]);
  Yaw(-yaw, steps[5]);
  // RotateMat applies m to the vertices, except on the globe's absolute path,
  // which applies m's transpose in the local frame: there successive
  // matrices combine in the opposite order.
  const bool transposed = IsLatLongWorld() && m_nPivotMode == 0;
  Mat3 m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, next;
  for (const auto& step : steps) {
    if (transposed)
      Multiply(m, step, next);
    else
      Multiply(step, m, next);
    std::memcpy(m, next, sizeof m);
  }
  RotateMat(m);
  m_dPitch = pitch;
  m_dYaw = yaw;
  m_dRoll = roll;
  if (m_hShadow > kNoShadowMesh && g_pGraphicsManager != nullptr)
    g_pGraphicsManager->SetShadowMeshRotation(reinterpret_cast<void*>(m_hShadow), pitch, yaw, roll);
  return 0;
}

int CPrimitive::Rotate(double dPitch, double dYaw, double dRoll) {
  return SetOrientation(m_dPitch + dPitch, m_dYaw + dYaw, m_dRoll + dRoll);
}

// ---- Heights on the ground ----

int CPrimitive::SetHeights(int level) { return SetHeights(g_pGraphicsManager, level); }

int CPrimitive::SetHeights(const CGraphicsManager* gm, int level) {
  if (m_bCreatePoster) return 1;
  if (m_nKind == kPrimPoint || (m_nPivotMode == 1 && m_nGroundVertices < m_nVertices)) {
    if (m_dPositionGroundOffset == kAbsoluteHeight) {
      m_bHeightsSet = 1;
      return 1;
    }
    const int r = SetHeightOnGround(gm, level);
    if (r != 0) m_bHeightsSet = 1;
    if (r == 2) GetBoundingBox(gm);
    return r;
  }
  if (m_nGroundVertices <= 0) {
    m_bHeightsSet = 1;
    return 1;
  }
  CMPTEngine* engine = CMPTEngine::Current();
  if (m_nDrawingMode == kDrawIn3D && !IsLatLongWorld(gm)) return SetFlatHeights(gm, engine, level);
  // Only a height that was found may stand in for a missing one, so absolute
  // vertices neither count as found nor make the result.
  bool found = false, changed = false;
  double last = 0;
  for (int i = 0; i < m_nVertices; ++i) {
    if (m_pGroundOffsets[i] == kAbsoluteHeight) continue;
    const int r = SetVertexOnGround(gm, engine, i, level, &last, found);
    if (r == 0) continue;
    changed = changed || r == 2;
    if (!found) {
      found = true;
      for (int j = 0; j < i; ++j) {
        if (m_pGroundOffsets[j] == kAbsoluteHeight) continue;
        double first = last;
        changed = SetVertexOnGround(gm, engine, j, level, &first, 1) == 2 || changed;
      }
    }
  }
  if (found) m_bHeightsSet = 1;
  if (changed) GetBoundingBox(gm);
  return found ? 1 : 0;
}

int CPrimitive::SetFlatHeights(const CGraphicsManager* gm, CMPTEngine* engine, int level) {
  // SetHeights' pass with SetVertexOnGround's flat-world branch written in,
  // the loop's invariants read once, and the box gathered on the way. The
  // terrain is asked for the same points in the same order.
  const int n = m_nVertices;
  double* vertices = m_pVertices;
  const double* offsets = m_pGroundOffsets;
  const bool relative = m_nPivotMode == 1;
  const double shift[3] = {relative ? m_dPosition[0] : 0.0, relative ? m_dPosition[1] : 0.0,
                           relative ? m_dPosition[2] : 0.0};
  const double wx = m_dWorldOffset[0], wz = m_dWorldOffset[1];
  auto ask = [&](int i, double* h) {
    const double* v = vertices + 3 * i;
    return TerrainHeight(engine, v[0] + shift[0] - wx, v[2] + shift[2] - wz, level, h);
  };
  bool found = false, changed = false;
  double last = 0;
  // A height is written as resolved, without a test: a stored height equal
  // to it can differ from it only in the sign of a zero, and after a turn
  // whether a height changes follows the rounding of each vertex and
  // defeats the branch predictor. Whether any changed is kept on the side
  // (a comparison and an or, no branch), for the box.
  auto resolve = [&](int i, double h) {
    double* v = vertices + 3 * i;
    const double target = offsets[i] + h;
    changed = changed || target != v[1];
    v[1] = target;
  };
  // Until a first height is found, vertex by vertex: only a height that was
  // found may stand in for a missing one, and at the first the earlier
  // ground-relative vertices are resolved again.
  int i = 0;
  while (i < n && !found) {
    const int at = i++;
    if (offsets[at] == kAbsoluteHeight) continue;
    double h = 0;
    if (ask(at, &h) != 0) continue;
    last = h;
    resolve(at, h);
    found = true;
    for (int j = 0; j < at; ++j) {
      if (offsets[j] == kAbsoluteHeight) continue;
      double first = last;
      changed = SetVertexOnGround(gm, engine, j, level, &first, 1) == 2 || changed;
    }
  }
  tBoxRange box;
  for (int j = 0; j < i; ++j) box.Take(vertices + 3 * j, shift);
  // The rest in runs that stay in the first-level cache: first the terrain
  // calls, then the heights and the box in a loop without calls, so that
  // their values stay in registers.
  constexpr int kRun = 256;
  double heights[kRun];
  int answers[kRun];
  for (int start = i; start < n; start += kRun) {
    const int count = std::min(n - start, kRun);
    for (int k = 0; k < count; ++k) {
      if (offsets[start + k] == kAbsoluteHeight) continue;
      heights[k] = 0;
      answers[k] = ask(start + k, &heights[k]);
    }
    tBoxRange run = box;  // a copy whose address stays here: kept in registers
    for (int k = 0; k < count; ++k) {
      if (offsets[start + k] != kAbsoluteHeight) {
        if (answers[k] == 0) last = heights[k];
        resolve(start + k, last);
      }
      run.Take(vertices + 3 * (start + k), shift);
    }
    box = run;
  }
  if (found) m_bHeightsSet = 1;
  if (changed) {
    if (OwnBoxPasses())
      SetFlatBox(box.low, box.high);
    else
      GetBoundingBox(gm);
  }
  return found ? 1 : 0;
}

int CPrimitive::SetHeightOnGround(const CGraphicsManager* gm, int level) {
  if (m_nDrawingMode != kDrawIn3D) return 0;
  const bool globe = IsLatLongWorld(gm) && m_pGeoPosition != nullptr;
  double h = 0;
  CMPTEngine* engine = CMPTEngine::Current();
  const int query = globe ? TerrainHeight(engine, m_pGeoPosition[0], m_pGeoPosition[2], level, &h)
                          : TerrainHeight(engine, m_dPosition[0] - m_dWorldOffset[0], m_dPosition[2] - m_dWorldOffset[1],
                                          level, &h);
  if (query != 0) return 0;
  const double target = h + m_dPositionGroundOffset;
  const double current = globe ? m_pGeoPosition[1] : m_dPosition[1];
  // A point's vertices stand where its position does; SetPosition writes
  // them back in the ground-relative form while the position keeps the
  // height it had, so they are resolved again whenever they differ.
  bool resolved = target == current;
  if (!globe && m_nKind == kPrimPoint)
    for (int i = 0; i < m_nVertices && resolved; ++i) resolved = m_pVertices[3 * i + 1] == target;
  if (resolved) return 1;
  if (globe) {
    for (int i = 0; i < m_nVertices; ++i) {
      const double e = m_nKind == kPrimPoint ? 0.0 : (m_pGeoVertices != nullptr ? m_pGeoVertices[3 * i + 1] : 0.0);
      const double f = (target + kEarthRadius + e) / (kEarthRadius + current + e);
      for (int k = 0; k < 3; ++k) m_pVertices[3 * i + k] *= f;
    }
    m_pGeoPosition[1] = target;
    return 2;
  }
  m_dPosition[1] = target;
  if (m_nKind == kPrimPoint)
    for (int i = 0; i < m_nVertices; ++i) m_pVertices[3 * i + 1] = target;
  return 2;
}

int CPrimitive::SetHeightOnGround(int i, int level, double* lastHeight, int useLast) {
  return SetVertexOnGround(g_pGraphicsManager, CMPTEngine::Current(), i, level, lastHeight, useLast);
}

int CPrimitive::SetVertexOnGround(const CGraphicsManager* gm, CMPTEngine* engine, int i, int level, double* lastHeight,
                                  int useLast) {
  if (m_nDrawingMode != kDrawIn3D) return 0;
  const bool globe = IsLatLongWorld(gm) && m_pGeoVertices != nullptr;
  double* v = m_pVertices + 3 * i;
  double h = 0;
  int query;
  if (globe) {
    const bool pairs = m_nPivotMode == 1 && m_pGeoAbsVertices != nullptr;
    const double lon = pairs ? m_pGeoAbsVertices[2 * i] : WrapLongitude(m_pGeoVertices[3 * i]);
    const double lat = pairs ? m_pGeoAbsVertices[2 * i + 1] : m_pGeoVertices[3 * i + 2];
    query = TerrainHeight(engine, lon, lat, level, &h);
  } else {
    const double px = m_nPivotMode == 1 ? m_dPosition[0] : 0.0, pz = m_nPivotMode == 1 ? m_dPosition[2] : 0.0;
    query = TerrainHeight(engine, v[0] + px - m_dWorldOffset[0], v[2] + pz - m_dWorldOffset[1], level, &h);
  }
  if (query != 0) {
    if (!useLast) return 0;
    h = *lastHeight;
  }
  *lastHeight = h;
  const double target = m_pGroundOffsets[i] + h;
  if (globe) {
    double& height = m_pGeoVertices[3 * i + 1];
    if (target == height) return 1;
    const double f = static_cast<float>((target + kEarthRadius) / (height + kEarthRadius));
    for (int k = 0; k < 3; ++k) v[k] *= f;
    height = target;
    return 2;
  }
  if (target == v[1]) return 1;
  v[1] = target;
  return 2;
}
