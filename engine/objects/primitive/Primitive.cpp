// The primitive record: construction, the vertex storage of each kind,
// replacement, destruction and size accounting.
#include "engine/objects/primitive/Primitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/geotexture/GeoTexture.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "engine/render/gfx/GraphicsManager.h"

int CPrimitive::m_BlendState = 0;
int CPrimitive::m_TextureWasSet = 0;
int CPrimitive::m_bCreatePoster = 0;

namespace {

constexpr double kTwoPi = 2.0 * kPi;
// A span shorter than a full turn by more than this is an arc.
constexpr double kFullTurnSlack = 0.001;

// The mean of n points (three doubles each) into out.
void Centroid(const double* points, int n, double* out) {
  for (int k = 0; k < 3; ++k) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += points[3 * i + k];
    out[k] = sum / n;
  }
}

template <class T>
void FreeArray(T*& p) {
  delete[] p;
  p = nullptr;
}

// The parametric angle of the point where the ray at polar angle theta meets
// the ellipse with squared radii a (x) and b (z), by theta's quadrant.
double EllipseParameter(double theta, double a, double b) {
  const double s = std::sin(theta), c = std::cos(theta);
  const double r2 = a * b / (a * s * s + b * c * c);
  const double t = std::asin(std::sqrt(std::clamp((r2 - a) / (b - a), 0.0, 1.0)));
  if (theta > kPi / 2 && theta <= kPi) return kPi - t;
  if (theta > kPi && theta <= 3 * kPi / 2) return kPi + t;
  if (theta > 3 * kPi / 2) return kTwoPi - t;
  return t;
}

// True when every index is below n.
bool IndicesBelow(const uint16_t* indices, int count, int n) {
  for (int i = 0; i < count; ++i)
    if (indices[i] >= n) return false;
  return true;
}

}  // namespace

void PrimitiveWorldOffset(double* x, double* z) {
  *x = g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_WorldOffsetX : 0.0;
  *z = g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_WorldOffsetZ : 0.0;
}

bool CPrimitive::IsLatLongWorld() { return IsLatLongWorld(g_pGraphicsManager); }

bool CPrimitive::IsLatLongSurfaceWorld() { return IsLatLongSurfaceWorld(g_pGraphicsManager); }

bool CPrimitive::IsLatLongWorld(const CGraphicsManager* gm) { return gm != nullptr && gm->IsGlobe(); }

bool CPrimitive::IsLatLongSurfaceWorld(const CGraphicsManager* gm) {
  return gm != nullptr && gm->m_LatLongEngine && !gm->m_PolygonalEngine;
}

// ---- Construction ----

CPrimitive::CPrimitive() {
  m_nObjectKind = 0;
  m_dwParam = 0;
  m_nTileFiling = 0;
  m_pUserData = nullptr;
  Init();
}

CPrimitive::CPrimitive(int n, const double* vertices, int closed) : CPrimitive() { InitVertices(n, vertices, closed); }

CPrimitive::CPrimitive(int n, const double* vertices, int nIndices, const uint16_t* indices, int nEdgeIndices,
                       const uint16_t* edges)
    : CPrimitive() {
  InitIndexedVector(n, vertices, nIndices, indices, nEdgeIndices, edges);
}

CPrimitive::CPrimitive(const double* position, int cross) : CPrimitive() {
  m_nKind = kPrimPoint;
  const int n = cross != 0 ? 4 : 1;
  AllocateVertices(n);
  const double x = position[0], y = position[1], z = position[2];
  if (cross != 0) {
    const double corners[4][3] = {{x + 0.5, y, z}, {x - 0.5, y, z}, {x, y, z + 0.5}, {x, y, z - 0.5}};
    std::memcpy(m_pVertices, corners, sizeof corners);
    m_nFillMode = kFillCross;
  } else {
    std::memcpy(m_pVertices, position, 3 * sizeof(double));
    m_nFillMode = kFillSinglePoint;
  }
  std::memcpy(m_dPosition, position, sizeof m_dPosition);
  InitOnGround();
  LatLongToMeters();
  GetBoundingBox();
}

namespace {

// The angle moved by whole turns into [0, 2 pi]: an angle in that range
// stays as it is, a negative one lands in [0, 2 pi), a larger one in
// (0, 2 pi]. In one step, so that an angle of many turns (1e300) costs
// no more than a small one.
double IntoOneTurn(double a) {
  if (a >= 0 && a <= kTwoPi) return a;
  const double r = std::fmod(a, kTwoPi);
  if (a < 0) return r < 0 ? r + kTwoPi : 0.0;
  return r == 0 ? kTwoPi : r;
}

}  // namespace

CPrimitive::CPrimitive(const double* centre, double radiusX, double radiusY, double start, double end,
                       double rotation, int segments)
    : CPrimitive() {
  m_nKind = kPrimCircle;
  const bool globe = IsLatLongWorld();
  if (IsLatLongSurfaceWorld()) {
    const double f = g_pGraphicsManager->m_VoxelScale > 0 ? g_pGraphicsManager->m_VoxelScale
                                                           : std::exp2(std::nearbyint(std::log2(kMetresPerDegree)));
    radiusY /= f;
    radiusX /= f * std::fabs(std::cos(centre[2] * kDegToRad));
  }
  // Bring both angles into [0, 2 pi]; the arc runs towards increasing angle.
  start = IntoOneTurn(start);
  end = IntoOneTurn(end);
  const double endPolar = end;
  if (start >= end) end += kTwoPi;
  if (end - start < kTwoPi - kFullTurnSlack) m_nKind = kPrimArc;

  std::memcpy(m_dPosition, centre, sizeof m_dPosition);
  const bool groundCentre = centre[1] < kGroundRelativeLimit;
  if (globe) {
    m_pGeoPosition = new double[3];
    std::memcpy(m_pGeoPosition, centre, 3 * sizeof(double));
    if (groundCentre) m_pGeoPosition[1] = centre[1] + kGroundBase;
    std::memcpy(m_dPosition, m_pGeoPosition, sizeof m_dPosition);
    g_pGraphicsManager->LatLongToMeters(m_dPosition);
  }
  if (radiusX != radiusY) {
    // Radii whose squares overflow (1e300) give no parameters: the polar
    // angles stand.
    const double a = radiusX * radiusX, b = radiusY * radiusY;
    const double ts = EllipseParameter(start, a, b);
    double te = EllipseParameter(endPolar, a, b);
    if (ts >= te) te += kTwoPi;
    if (std::isfinite(ts) && std::isfinite(te)) {
      start = ts;
      end = te;
    }
  }
  const double span = end - start;
  if (segments <= 2) segments = SaturateCast<int>(span * 12 * 0.5 / kPi) + 1;
  const int n = segments + 1;
  AllocateVertices(n);
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  for (int i = 0; i < n; ++i) {
    const double theta = start + i * span / segments;
    double u = radiusX * std::cos(theta), v = radiusY * std::sin(theta);
    if (rotation != 0) {
      const double x = cr * u - sr * v;
      v = sr * u + cr * v;
      u = x;
    }
    double* p = m_pVertices + 3 * i;
    p[0] = u + m_dPosition[0];
    p[1] = m_dPosition[1];
    p[2] = v + m_dPosition[2];
  }
  if (globe) {
    // The ring's y is earth-centred here, not a height: the offsets come
    // from the centre below.
    std::fill(m_pGroundOffsets, m_pGroundOffsets + n, kAbsoluteHeight);
    m_nGroundVertices = 0;
    m_dPositionGroundOffset = groundCentre ? centre[1] + kGroundBase : kAbsoluteHeight;
  } else {
    InitOnGround();
  }
  if (globe) {
    RotateMat(nullptr);
    m_pGeoVertices = new double[3 * size_t(n)];
    for (int i = 0; i < n; ++i) {
      double* g = m_pGeoVertices + 3 * i;
      std::memcpy(g, m_pVertices + 3 * i, 3 * sizeof(double));
      g_pGraphicsManager->MetersToLatLong(g);
      g[1] = m_pGeoPosition[1];
      if (groundCentre) m_pGroundOffsets[i] = centre[1] + kGroundBase;
    }
    if (groundCentre) m_nGroundVertices = n;
    LatLongToMeters();
  }
  GetBoundingBox();
}

CPrimitive::~CPrimitive() {
  // A queued refresh must not outlive its primitive.
  ForgetClipRefresh(this);
  DestroyPrimitive();
}

void CPrimitive::Init() {
  m_nObjectKind = kObjectPrimitive;
  m_pLabel = nullptr;
  m_p3DObject = nullptr;
  m_nVertices = 0;
  m_pVertices = nullptr;
  m_dwFillColor = m_dwOutlineColor = 0xFFFFFFFFu;
  m_dwLineBackColor = 0;
  m_nFillMode = kFillOutline;
  m_nPivotMode = 0;
  m_pGroundOffsets = nullptr;
  m_dScale[0] = m_dScale[1] = m_dScale[2] = 1;
  PrimitiveWorldOffset(&m_dWorldOffset[0], &m_dWorldOffset[1]);
  m_dPitch = m_dYaw = m_dRoll = 0;
  m_dDistFromCamera = 1e38;
  m_fMinVisibleDist = -1.0f;
  m_fMaxVisibleDist = 1e9f;
  m_bCameraRelative = 1;
  m_nKind = kPrimVector;
  m_nTriangles = -1;
  m_pTriangles = nullptr;
  m_nMaxIndex = 0;
  m_pEdges = nullptr;
  m_bHeightsSet = 0;
  m_nDrawingMode = kDrawIn3D;
  m_pLevelTable = nullptr;
  m_nLevelTableSize = 0;
  m_dLineWidth = 0;
  m_pGeoVertices = nullptr;
  m_pGeoPosition = nullptr;
  m_pGeoAbsVertices = nullptr;
  m_fOrder = 0;
  m_pGeoTexture = nullptr;
  m_pLinePattern = nullptr;
  m_hShadow = 0;
  m_bVisible = 0;
  m_bChanged = 0;
  m_bShow = 1;
  m_dModifyHeight = -8000000.0;
  m_pObjManager = nullptr;
}

// ---- Geometry ----

void CPrimitive::AllocateVertices(int n) {
  m_nVertices = n;
  if (g_pGraphicsManager != nullptr && g_pGraphicsManager->m_pRenderDevice != nullptr && m_p3DObject == nullptr)
    m_p3DObject = g_pGraphicsManager->m_pRenderDevice->Create3DObject(n);
  m_pVertices = new double[3 * size_t(n)]();
  m_pGroundOffsets = new double[size_t(n)]();
  if (m_p3DObject != nullptr) m_p3DObject->InitVertices(n);
  m_nAlpha = 255;
}

int CPrimitive::InitVertices(int n, const double* vertices, int closed) {
  m_nKind = kPrimVector;
  if (n > 0 && vertices == nullptr) return LOMIX_ERR_MISSING_ARGUMENT;
  bool addClosing = false;
  if (closed != 0 && n > 2) {
    const double* last = vertices + 3 * (n - 1);
    addClosing = last[0] != vertices[0] || last[1] != vertices[1] || last[2] != vertices[2];
  }
  const int total = n + (addClosing ? 1 : 0);
  // A corridor gets a triangle list at once, so it must be indexable.
  if (closed == 2 && total > kMaxIndexedVertices) return LOMIX_ERR_TOO_FEW_VERTICES;
  if (total <= 0) {
    m_nVertices = 0;
    return 0;
  }
  AllocateVertices(total);
  std::memcpy(m_pVertices, vertices, 3 * sizeof(double) * size_t(n));
  if (addClosing) std::memcpy(m_pVertices + 3 * n, vertices, 3 * sizeof(double));
  Centroid(vertices, n, m_dPosition);
  if (IsLatLongWorld()) CalcPivot(n);
  InitOnGround();
  if (closed == 2 && total > 3) {
    // The corridor's second half runs back along its first: the triangles
    // zigzag between the two sides.
    m_nTriangles = total - 3;
    m_pTriangles = new uint16_t[3 * size_t(m_nTriangles)];
    int a = 0, b = total - 2, largest = 0;
    for (int k = 0; k < m_nTriangles; ++k) {
      const int w = k % 2 == 0 ? a + 1 : a - 1;
      m_pTriangles[3 * k] = uint16_t(a);
      m_pTriangles[3 * k + 1] = uint16_t(b);
      m_pTriangles[3 * k + 2] = uint16_t(w);
      largest = std::max({largest, a, b, w});
      a = b;
      b = w;
    }
    m_nMaxIndex = largest;
  }
  LatLongToMeters();
  GetBoundingBox();
  return 0;
}

int CPrimitive::InitIndexedVector(int n, const double* vertices, int nIndices, const uint16_t* indices,
                                  int nEdgeIndices, const uint16_t* edges) {
  // Refused lists change nothing: the primitive keeps what it had. An index
  // beyond the vertices would send the device and the picking past them.
  if (n > kMaxIndexedVertices || (vertices == nullptr && n > 0)) return LOMIX_ERR_TOO_FEW_VERTICES;
  if (n >= 1) {
    if (nIndices < 3 || indices == nullptr || !IndicesBelow(indices, nIndices, n)) return LOMIX_ERR_TOO_FEW_VERTICES;
    if (edges != nullptr && (nEdgeIndices < 0 || !IndicesBelow(edges, nEdgeIndices, n)))
      return LOMIX_ERR_TOO_FEW_VERTICES;
  }
  FreeGeometry();
  m_nKind = kPrimVector;
  // A count below 1 keeps none: every array it would size is freed.
  m_nVertices = 0;
  if (n < 1) return n;
  m_dScale[0] = m_dScale[1] = m_dScale[2] = 1;
  m_dPitch = m_dYaw = m_dRoll = 0;
  if (g_pGraphicsManager != nullptr && g_pGraphicsManager->m_pRenderDevice != nullptr)
    m_p3DObject = g_pGraphicsManager->m_pRenderDevice->Create3DObject(n, nIndices);
  AllocateVertices(n);
  std::memcpy(m_pVertices, vertices, 3 * sizeof(double) * size_t(n));
  Centroid(vertices, n, m_dPosition);
  if (IsLatLongWorld()) CalcPivot(n);
  InitOnGround();
  m_pTriangles = new uint16_t[size_t(nIndices)];
  std::memcpy(m_pTriangles, indices, sizeof(uint16_t) * size_t(nIndices));
  m_nTriangles = nIndices / 3;
  if (edges != nullptr) {
    m_nEdgeIndices = nEdgeIndices;
    m_pEdges = new uint16_t[size_t(std::max(nEdgeIndices, 1))];
    std::memcpy(m_pEdges, edges, sizeof(uint16_t) * size_t(nEdgeIndices));
  } else {
    m_nEdgeIndices = 6 * m_nTriangles;
    m_pEdges = new uint16_t[size_t(std::max(m_nEdgeIndices, 1))];
    for (int t = 0; t < m_nTriangles; ++t) {
      const uint16_t* c = m_pTriangles + 3 * t;
      const uint16_t pairs[6] = {c[0], c[1], c[1], c[2], c[2], c[0]};
      std::memcpy(m_pEdges + 6 * t, pairs, sizeof pairs);
    }
  }
  m_nMaxIndex = *std::max_element(m_pTriangles, m_pTriangles + nIndices);
  LatLongToMeters();
  return GetBoundingBox();
}

int CPrimitive::SetVertices(int n, const double* vertices, int closed) {
  // The geographic position stays, so a globe primitive keeps its place.
  double* keptPosition = m_pGeoPosition;
  m_pGeoPosition = nullptr;
  FreeGeometry();
  m_pGeoPosition = keptPosition;
  m_nTriangles = -1;
  m_nEdgeIndices = 0;
  m_nGroundVertices = 0;
  const int result = InitVertices(n, vertices, closed);
  CalcMinMax();
  // The texture's mapping and its coordinates per vertex follow the new
  // outline.
  CalcAllWeNeedForDualTexture();
  m_bChanged = 1;
  return result;
}

void CPrimitive::FreeGeometry() {
  if (m_p3DObject != nullptr) {
    if (g_pGraphicsManager != nullptr && g_pGraphicsManager->m_pRenderDevice != nullptr)
      g_pGraphicsManager->m_pRenderDevice->Remove3DObject(m_p3DObject);
    m_p3DObject = nullptr;
  }
  FreeArray(m_pVertices);
  FreeArray(m_pGroundOffsets);
  FreeArray(m_pTriangles);
  FreeArray(m_pEdges);
  FreeArray(m_pGeoVertices);
  FreeArray(m_pGeoPosition);
  FreeArray(m_pGeoAbsVertices);
}

void CPrimitive::DestroyPrimitive() {
  FreeGeometry();
  if (m_pGeoTexture != nullptr && m_pGeoTexture->m_pRelease != nullptr) {
    m_pGeoTexture->m_pRelease(m_pGeoTexture);
    m_pGeoTexture = nullptr;
  }
  FreeArray(m_pLevelTable);
  m_nLevelTableSize = 0;
  m_nVertices = 0;
  if (m_pLinePattern != nullptr) {
    ReleasePatternType(m_pLinePattern);
    delete[] m_pLinePattern->lengths;
    delete m_pLinePattern;
    m_pLinePattern = nullptr;
  }
  if (m_hShadow > kNoShadowMesh && g_pGraphicsManager != nullptr)
    g_pGraphicsManager->DeleteShadowBuildingMesh(reinterpret_cast<void*>(m_hShadow));
  m_hShadow = 0;
}

// ---- Accessors ----

int CPrimitive::GetSizeOf() {
  const long long n = m_nVertices;
  long long size = sizeof(CPrimitive);
  if (m_p3DObject != nullptr) size += m_p3DObject->GetSizeOf();
  if (m_pVertices != nullptr) size += 24 * n;
  if (m_pGroundOffsets != nullptr) size += 8 * n;
  if (m_pTriangles != nullptr) size += 6 * n;
  if (m_pEdges != nullptr) size += 2LL * m_nEdgeIndices;
  if (m_pGeoVertices != nullptr) size += 24 * n;
  if (m_pGeoPosition != nullptr) size += 3 * sizeof(double);
  if (m_pGeoAbsVertices != nullptr) size += 16 * n;
  if (m_pLevelTable != nullptr) size += m_nLevelTableSize;
  if (m_pLinePattern != nullptr) size += sizeof(tLinePattern) + (m_pLinePattern->lengths != nullptr ? 8 * n : 0);
  if (m_pGeoTexture != nullptr) size += m_pGeoTexture->m_nSizeOf;
  return static_cast<int>(std::min<long long>(size, 0x7fffffff));
}

int CPrimitive::IsBlackAndWhiteObject(const CGraphicsManager* gm) {
  return (m_dwParam & kParamBlackAndWhite) != 0 && gm != nullptr && gm->m_SeeThrough ? 1 : 0;
}

int CPrimitive::IsBlackAndWhiteObject() { return IsBlackAndWhiteObject(g_pGraphicsManager); }

// A texture record here holds an image (IGeoTextureImage), not a loadable:
// a plain primitive has none to give.
CLomixLoadable* CPrimitive::GetLoadable() { return nullptr; }

void CPrimitive::FreeExBuffer() {
  if (m_p3DObject != nullptr) m_p3DObject->FreeExBuffer();
}

int CPrimitive::LoadIntersectBBox(_RECT* rect, double*) {
  if (rect != nullptr) *rect = m_rcScreen;
  return m_nIntersect;
}


int CPrimitive::Show(int show) {
  m_bShow = show;
  // A hidden primitive wants no more tiles of its raster source: the
  // requests still waiting for a free update thread are dropped.
  if (show == 0 && m_pGeoTexture != nullptr && m_pGeoTexture->m_pPlug != nullptr) gPLUGS_pool.ClearDelayed();
  return 0;
}
