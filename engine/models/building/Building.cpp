#include "engine/models/building/Building.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/math/Colour.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"

namespace {

constexpr double kDegenerateShade = 0.6;
constexpr double kShadeSpan = 0.4;
constexpr double kDefaultGrey = 0.7;
constexpr double kNoFogEnd = 1e9;
constexpr double kNearestDepth = 2.0;

struct tVec3 {
  double x, y, z;
};

tVec3 Sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
tVec3 Cross(tVec3 a, tVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A channel shaded by factor, to the nearest level: the same whether the
// colour came as components or from its stored bytes.
uint32_t ShadeByte(uint32_t byte, double factor) {
  return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(byte * factor)), 0, 255));
}

uint32_t ShadePacked(uint32_t colour, double factor) {
  return (colour & 0xFF000000u) | ShadeByte(colour >> 16 & 0xFF, factor) << 16 |
         ShadeByte(colour >> 8 & 0xFF, factor) << 8 | ShadeByte(colour & 0xFF, factor);
}

// Each channel (fog x (255 - w) + own x w) >> 8, the alpha kept; the fog
// colour has red in its low byte.
uint32_t BlendWithFog(uint32_t own, uint32_t fog, int w) {
  const uint32_t fr = fog & 0xFF, fg = fog >> 8 & 0xFF, fb = fog >> 16 & 0xFF;
  const uint32_t r = (fr * (255 - w) + (own >> 16 & 0xFF) * w) >> 8;
  const uint32_t g = (fg * (255 - w) + (own >> 8 & 0xFF) * w) >> 8;
  const uint32_t b = (fb * (255 - w) + (own & 0xFF) * w) >> 8;
  return (own & 0xFF000000u) | r << 16 | g << 8 | b;
}

}  // namespace

CBuilding::CBuilding(int n, const double* points, const int* wallFlags) {
  m_nFillMode = kFillSolid;
  m_nKind = kPrimBuilding;
  // A count that is not positive and even makes no building: the primitive
  // stays empty rather than naming points it does not have.
  // The 5B device vertices are named by 16-bit indices: a larger building
  // would draw and pick through wrapped indices, so it is refused too.
  if (n <= 0 || (n & 1) || 5LL * (n / 2) > kMaxIndexedVertices || points == nullptr) {
    m_nVertices = 0;
    return;
  }
  const int corners = n / 2;
  m_nVertices = n;
  try {
    m_pVertices = new double[3 * size_t(n)];
    m_pGroundOffsets = new double[size_t(n)]();
    CGraphicsManager* gm = g_pGraphicsManager;
    if (gm != nullptr && gm->m_pRenderDevice != nullptr)
      m_p3DObject = gm->m_pRenderDevice->Create3DObject(corners + 8 * n);
    m_pRenderColors = new uint32_t[size_t(corners) + 1]();
    m_pBaseColors = new uint32_t[size_t(corners) + 1]();
    std::memcpy(m_pVertices, points, sizeof(double) * 3 * size_t(n));
    double sum[3] = {};
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += m_pVertices[3 * i + k];
    for (int k = 0; k < 3; ++k) m_dPosition[k] = sum[k] / n;
    // The box of the points as given. Not GetBoundingBox: on a globe that
    // turns the vertices into metres at once, before the ground-relative
    // heights are recorded (every height would become 0 above the ground,
    // the roof falling onto the base) and before the orientation and the
    // roof analysis below, which work on the points as given; the turn into
    // metres comes last.
    PointBox();
    if (m_p3DObject != nullptr) m_p3DObject->InitVertices(5 * corners);

    // A roof listed clockwise (x right, z up) is reversed, each half in place
    // so that every base corner stays under its roof corner.
    if (TriPoly(corners + 1, 0) == 1) {
      m_bReversed = true;
      auto reverse = [this](int from, int count) {
        for (int i = 0, j = count - 1; i < j; ++i, --j)
          for (int k = 0; k < 3; ++k) std::swap(m_pVertices[3 * (from + i) + k], m_pVertices[3 * (from + j) + k]);
      };
      reverse(0, corners);
      reverse(corners, corners);
    }
    m_nAlpha = 255;
    InitOnGround();

    // The roof cap: the roof corners closed by a repeat of the first, so
    // that the analysis works in the roof's own plane.
    double saved[3];
    std::memcpy(saved, m_pVertices + 3 * corners, sizeof saved);
    std::memcpy(m_pVertices + 3 * corners, m_pVertices, sizeof saved);
    m_nVertices = corners + 1;
    CheckConvex(0);
    std::memcpy(m_pVertices + 3 * corners, saved, sizeof saved);
    m_nVertices = n;

    m_pWallFlags = new int32_t[size_t(corners)];
    m_pWallTriangles = new uint16_t[3 * size_t(n)];
    m_nWalls = 0;
    m_nMinWallIndex = 3 * n;
    m_nMaxWallIndex = 0;
    for (int k = 0; k < corners; ++k) {
      int j = k;
      if (m_bReversed) j = k == corners - 1 ? corners - 1 : corners - 2 - k;
      m_pWallFlags[k] = wallFlags != nullptr ? wallFlags[j] : 1;
      if (m_pWallFlags[k] == 0) continue;
      const int v = corners + 4 * k;
      const uint16_t tri[6] = {uint16_t(v), uint16_t(v + 3), uint16_t(v + 1),
                               uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 2)};
      std::memcpy(m_pWallTriangles + 6 * m_nWalls, tri, sizeof tri);
      ++m_nWalls;
      m_nMinWallIndex = std::min(m_nMinWallIndex, v);
      m_nMaxWallIndex = std::max(m_nMaxWallIndex, v + 3);
    }
    BuildSurface();
    SetFillColor(kDefaultGrey, kDefaultGrey, kDefaultGrey, 1.0);
    if (IsLatLongWorld()) LatLongToMeters();
  } catch (...) {
    delete[] m_pWallTriangles;
    delete[] m_pWallFlags;
    delete[] m_pRenderColors;
    delete[] m_pBaseColors;
    throw;
  }
}

CBuilding::~CBuilding() {
  delete[] m_pWallTriangles;
  delete[] m_pWallFlags;
  delete[] m_pRenderColors;
  delete[] m_pBaseColors;
}

// Within one draw call triangles are drawn in list order, so the cap followed
// by the walls gives the picture of two calls. A fan's triangle t is
// (0, t, t + 1), the same corners and last vertex as the fan draws it.
void CBuilding::BuildSurface() {
  const int corners = Corners();
  m_SurfaceTriangles.clear();
  if (m_nTriangles > 0 && m_pTriangles != nullptr) {
    m_SurfaceTriangles.assign(m_pTriangles, m_pTriangles + 3 * m_nTriangles);
    m_nMaxSurfaceIndex = m_nMaxIndex;
  } else {
    for (int t = 1; t + 1 < corners; ++t)
      m_SurfaceTriangles.insert(m_SurfaceTriangles.end(), {0, uint16_t(t), uint16_t(t + 1)});
    m_nMaxSurfaceIndex = corners - 1;
  }
  m_SurfaceTriangles.insert(m_SurfaceTriangles.end(), m_pWallTriangles, m_pWallTriangles + 6 * m_nWalls);
  if (m_nWalls > 0) m_nMaxSurfaceIndex = std::max(m_nMaxSurfaceIndex, int(m_nMaxWallIndex));
}

void CBuilding::PointBox() {
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  for (int i = 0; i < m_nVertices; ++i) {
    double p[3] = {m_pVertices[3 * i], m_pVertices[3 * i + 1], m_pVertices[3 * i + 2]};
    // A ground-relative height of 0 gives no height bound: the next point's
    // height stands in for it (the last point has none after it).
    if (p[1] == -kGroundBase && i + 1 < m_nVertices) p[1] = m_pVertices[3 * (i + 1) + 1];
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  SetFlatBox(low, high);
}

int CBuilding::GetSizeOf() {
  long long size = CPrimitive::GetSizeOf() - static_cast<long long>(sizeof(CPrimitive)) + sizeof(CBuilding);
  const long long corners = Corners();
  if (m_pRenderColors != nullptr) size += 4 * corners + 4;
  if (m_pBaseColors != nullptr) size += 4 * corners + 4;
  if (m_pWallFlags != nullptr) size += 4 * corners;
  if (m_pWallTriangles != nullptr) size += 6LL * m_nVertices;
  size += 2LL * static_cast<long long>(m_SurfaceTriangles.capacity());
  return static_cast<int>(std::min<long long>(size, 0x7fffffff));
}

int CBuilding::SetFillColor(double r, double g, double b, double a) {
  const int corners = Corners();
  for (int k = 0; k < corners; ++k)
    if (m_pWallFlags == nullptr || m_pWallFlags[k] != 0) SetWallColor(k, r, g, b, a);
  SetWallColor(corners, r, g, b, a);
  return 0;
}

int CBuilding::SetWallColor(int i, double r, double g, double b, double a) {
  if (i < 0 || i > Corners() || m_pBaseColors == nullptr) return 0;
  m_pBaseColors[i] = PackColour(r, g, b, a);
  m_pRenderColors[i] = m_bShadedWalls ? ShadePacked(m_pBaseColors[i], ShadeFactor(i)) : m_pBaseColors[i];
  return 0;
}

int CBuilding::SetShadedWalls(int shaded) {
  m_bShadedWalls = shaded;
  const int corners = Corners();
  for (int k = 0; k < corners && m_pBaseColors != nullptr; ++k)
    m_pRenderColors[k] = shaded ? ShadePacked(m_pBaseColors[k], ShadeFactor(k)) : m_pBaseColors[k];
  return corners;
}

double CBuilding::ShadeFactor(int i) const {
  const int corners = Corners();
  if (corners < 1 || m_pVertices == nullptr) return kDegenerateShade;
  tVec3 n = {0, 0, 0};
  const double* v = m_pVertices;
  if (i < corners) {
    const double* roof = v + 3 * i;
    const double* base = v + 3 * (i + corners);
    const double* next = v + 3 * (i + 1);  // the last wall: the first base corner, under roof corner 0
    n = Cross(Sub(roof, next), Sub(roof, base));
    // The construction turns the roof so that this normal points out of the
    // building in the frame of the points as given. On a globe the normal is
    // taken in earth-centred metres, whose frame is mirrored against
    // longitude and latitude: there it points into the building, and the
    // wall facing away from the light would be drawn brightest. The roof's
    // turning seen from above (its vector area against the upward edge)
    // tells the two frames apart.
    if (RoofTurnsAgainstWalls()) n = {-n.x, -n.y, -n.z};
  } else {
    const stVector* p = reinterpret_cast<const stVector*>(v);
    for (int k = 0; k + 2 < corners; ++k) {
      const int d = TriArea(p, k, k + 1, k + 2, 0);
      const tVec3 c = Cross(Sub(v + 3 * (k + 1), v + 3 * (k + 2)), Sub(v + 3 * (k + 1), v + 3 * k));
      n.x += d * c.x, n.y += d * c.y, n.z += d * c.z;
    }
  }
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len == 0) return kDegenerateShade;
  double light[3] = {0, 0, 1};
  if (const CGraphicsManager* gm = g_pGraphicsManager) std::memcpy(light, gm->m_LightDir, sizeof light);
  return kDegenerateShade + kShadeSpan * (n.x * light[0] + n.y * light[1] + n.z * light[2]) / len;
}

bool CBuilding::RoofTurnsAgainstWalls() const {
  const int corners = Corners();
  const double* v = m_pVertices;
  // Summed about roof corner 0, so that earth-centred coordinates keep
  // their precision.
  tVec3 area = {0, 0, 0};
  for (int k = 1; k + 1 < corners; ++k) {
    const tVec3 c = Cross(Sub(v + 3 * k, v), Sub(v + 3 * (k + 1), v));
    area.x += c.x, area.y += c.y, area.z += c.z;
  }
  const tVec3 up = Sub(v, v + 3 * corners);  // roof corner 0 above base corner 0
  return area.x * up.x + area.y * up.y + area.z * up.z > 0;
}

void CBuilding::ShadeWall(int i, double& r, double& g, double& b) const {
  const double f = ShadeFactor(i);
  r *= f, g *= f, b *= f;
}

void CBuilding::BuildOutline() {
  const int corners = Corners();
  delete[] m_pEdges;
  m_pEdges = new uint16_t[2 * size_t(m_nVertices)];
  m_nEdgeIndices = 0;
  for (int k = 0; k < corners; ++k) {
    if (m_pWallFlags[k] == 0) continue;
    const int v = corners + 4 * k;
    if (m_pWallFlags[(k + 1) % corners] != 0) {
      m_pEdges[m_nEdgeIndices++] = uint16_t(v + 1);
      m_pEdges[m_nEdgeIndices++] = uint16_t(v + 2);
    }
    m_pEdges[m_nEdgeIndices++] = uint16_t(v);
    m_pEdges[m_nEdgeIndices++] = uint16_t(v + 1);
  }
}

int CBuilding::SetOutlineColor(double r, double g, double b, double a) {
  if (m_pEdges == nullptr && m_pWallFlags != nullptr) BuildOutline();
  m_dwOutlineColor = PackColour(r, g, b, a);
  return 0;
}

int CBuilding::SetRenderColors(const CGraphicsManager* gm) {
  C3DObject* o = m_p3DObject;
  const int corners = Corners();
  if (o == nullptr || corners < 1) return 0;
  double start = 0, end = kNoFogEnd, factor = 1;
  CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor);
  if (m_dDistFromCamera > end) return 0;
  if (m_fMinVisibleDist > 0 && m_fMinVisibleDist > m_dDistFromCamera) return 0;
  const uint32_t* colours = m_pRenderColors;
  auto paint = [&](auto&& colourOf) {
    for (int k = 0; k < corners; ++k) {
      const uint32_t wall = colourOf(colours[k]);
      const int v = corners + 4 * k;
      o->SetColor(v, wall), o->SetColor(v + 1, wall), o->SetColor(v + 2, wall), o->SetColor(v + 3, wall);
    }
    const uint32_t roof = colourOf(colours[corners]);
    for (int k = 0; k < corners; ++k) o->SetColor(k, roof);
  };
  if (m_dDistFromCamera > start) {
    const int w = std::clamp(static_cast<int>(255 * factor), 0, 255);
    const uint32_t fog = gm != nullptr ? gm->m_FogColor : 0;
    paint([&](uint32_t c) { return BlendWithFog(c, fog, w); });
  } else if (IsBlackAndWhiteObject(gm)) {
    paint([](uint32_t c) { return FixColor(c); });
  } else {
    paint([](uint32_t c) { return c; });
  }
  return 1;
}

int CBuilding::SetRenderOutlineColor(const CGraphicsManager* gm) {
  C3DObject* o = m_p3DObject;
  if (o == nullptr || (m_dwOutlineColor >> 24) == 0) return 0;
  double start = 0, end = kNoFogEnd, factor = 1;
  CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor);
  if (m_dDistFromCamera > end) return 0;
  uint32_t colour = m_dwOutlineColor;
  if (m_dDistFromCamera > start) {
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(static_cast<int>((colour >> 24) * factor), 0, 255));
    colour = alpha << 24 | (colour & 0xFFFFFFu);
  }
  o->SetColorAll(5 * Corners(), colour);
  return 1;
}

int CBuilding::CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, C3DObject* object) {
  CGraphicsManager* gm = frame.graphics;
  const int n = m_nVertices, corners = Corners();
  if (gm == nullptr || corners < 1) return 0;
  if (m_bChanged && !SetHeights(gm, 0)) return 0;
  if (!m_bHeightsSet) SetHeights(gm, 1);
  m_dDistFromCamera = 0;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  // The no-transform answer is taken once for the process and kept.
  static const int noTransform = gm->IsNoTransform();
  if (noTransform) {
    m_bCameraRelative = 1;
    double py = m_dPosition[1];
    if (py < kGroundRelativeLimit) py += kGroundBase;
    m_dDistFromCamera = gm->DistVertex(m_dPosition[0], py, zSign * m_dPosition[2]);
    m_bChanged = 0;
    for (int i = 0; object != nullptr && i < n; ++i) {
      const double* v = m_pVertices + 3 * i;
      object->SetCoord(i, float(v[0]), float(v[1]), float(v[2]));
    }
    return 1;
  }
  const int l = gm->m_ViewportX, t = gm->m_ViewportY, w = gm->m_ViewportWidth, h = gm->m_ViewportHeight;
  const double left = -w, right = 3.0 * l + 2 * w, top = -h, bottom = 3.0 * t + 2 * h;
  const tScreenProjector projector = gm->ScreenProjector();
  double nearDepth = *nearD, farDepth = *farD, sum = 0;
  int visible = 0;
  for (int i = 0; i < n; ++i) {
    const double* v = m_pVertices + 3 * i;
    double sx, sy, depth;
    projector.Project(v[0], v[1], zSign * v[2], &sx, &sy, &depth, nullptr);
    if (depth > 0 && sx >= left && sx < right && sy >= top && sy < bottom) {
      nearDepth = std::min(nearDepth, depth);
      farDepth = std::max(farDepth, depth);
      sum += depth;
      ++visible;
    }
    if (object == nullptr) continue;
    const float x = float(sx), y = float(sy), z = float(depth);
    if (i < corners) {
      object->SetThreeCoords(i, corners + 4 * i, corners + 4 * ((i + corners - 1) % corners) + 1, x, y, z);
    } else {
      const int k = i - corners;
      object->SetTwoCoords(corners + 4 * k + 3, corners + 4 * ((k + corners - 1) % corners) + 2, x, y, z);
    }
  }
  m_bScreenDepthsMapped = false;
  m_bCameraRelative = (visible < n || noTransform) ? 1 : 0;
  if (visible > 0) m_dDistFromCamera = sum / visible;
  *nearD = std::max(nearDepth, kNearestDepth);
  *farD = farDepth;
  if (!m_bChanged && (!m_bHeightsSet || visible > 0) && m_nGroundVertices > 0) SetHeights(gm, 0);
  // The device vertices now follow the changed points: the change is spent,
  // as for every primitive. Left set, each later frame would redo the
  // heights even off screen and drop the building whenever they cannot be
  // resolved.
  m_bChanged = 0;
  return 1;
}

int CBuilding::PointOnBuilding(double x, double y, double* depth) {
  CGraphicsManager* gm = g_pGraphicsManager;
  const int corners = Corners();
  if (gm == nullptr || gm->m_pRenderDevice == nullptr || corners < 1) return 0;
  m_nFillMode = kFillSolid;
  const int count = 5 * corners;
  C3DObject* scratch = gm->m_pRenderDevice->Create3DObject(count + 1);
  if (scratch == nullptr) return 0;
  scratch->InitVertices(count + 1);
  double nearD = 1e300, farD = 0;
  const double keptDistance = m_dDistFromCamera;
  const int32_t keptRelative = m_bCameraRelative;
  const bool projected = CalculateScreenBox(MakeFrameContext(gm), &nearD, &farD, scratch) != 0;
  std::vector<stVertex> points(size_t(count) + 1);
  for (int i = 0; i < count; ++i) points[size_t(i)] = {scratch->GetX(i), scratch->GetY(i), scratch->GetZ(i)};
  gm->m_pRenderDevice->Remove3DObject(scratch);
  m_dDistFromCamera = keptDistance;
  m_bCameraRelative = keptRelative;
  if (!projected) return 0;
  points[size_t(count)] = {float(x), float(y), 0};
  double best = 0, d = 0;
  bool hit = false;
  // The roof cap: its triangle list indexes vertices 0 .. B - 1 as the
  // outline's first B points do.
  m_nVertices = corners;
  if (CPrimitive::PointOnPrimitive(points.data(), &d, count, 0, nullptr)) hit = true, best = d;
  m_nVertices = 2 * corners;
  for (int t = 0; t < 2 * m_nWalls; ++t) {
    const uint16_t* tri = m_pWallTriangles + 3 * t;
    // A wall behind the camera has no screen place.
    if (!(points[tri[0]].z > 0 && points[tri[1]].z > 0 && points[tri[2]].z > 0)) continue;
    if (PointOnTriangle(points.data(), tri[0], tri[1], tri[2], count, &d) && (!hit || d < best)) hit = true, best = d;
  }
  if (hit && depth != nullptr) *depth = best;
  return hit ? 1 : 0;
}
