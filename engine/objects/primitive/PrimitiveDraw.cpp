// CPrimitive in 3D: colours and fill modes, line widths and dash patterns,
// transparency, the fade by camera distance, the level table of
// terrain-drawn primitives and the frame's drawing through the render device.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/LinePatternTypes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/PrimitiveDevice.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/visual/FrameContext.h"

namespace {

constexpr float kNoDistance = -1.0f;
constexpr uint8_t kLevelDrawn = 8;
constexpr uint8_t kLevelTouched = 9;

// floor(log2(v)) of a distance in block sizes taken as an integer, by
// halving until zero: -1 for 0.
int BlockLevel(double blocks) {
  unsigned v = blocks >= static_cast<double>(INT_MAX) ? unsigned(INT_MAX)
               : blocks > 0                           ? static_cast<unsigned>(blocks)
                                                      : 0u;
  int level = -1;
  for (; v != 0; v >>= 1) ++level;
  return level;
}

void FogBand(const CGraphicsManager* gm, double* start, double* end) {
  *start = gm ? gm->m_FogStart : 1e300;
  *end = gm ? gm->m_FogEnd : 1e300;
}

}  // namespace

int PrimitiveExtraDataLevels(double* pixelSize, int* levels) {
  const int n = static_cast<int>(g_MPTps[kMptParamMaxDepth]);
  if (n <= 0 || n > 64) return 0;
  *levels = n;
  *pixelSize = g_MPTps[kMptParamMetersPerPixel] * g_MPTps[kMptParamZoom] / std::ldexp(1.0, n);
  return *pixelSize > 0 ? 1 : 0;
}

int CPrimitive::HaveTransparency() {
  return (m_dwFillColor >> 24) != 0xFF || (m_dwOutlineColor >> 24) != 0xFF ? 1 : 0;
}

int CPrimitive::IsSolid() { return (m_dwFillColor >> 24) == 0xFF ? 1 : 0; }

int CPrimitive::CalculateStartEndFog(const CGraphicsManager* gm, double dist, double* start, double* end,
                                     double* factor) {
  double fogStart, fogEnd;
  FogBand(gm, &fogStart, &fogEnd);
  double s = fogStart, e = fogEnd;
  int result = 1;
  if (m_fMaxVisibleDist != kNoDistance) {
    const double d = m_fMaxVisibleDist;
    s = std::min(fogStart, 0.85 * d);
    e = std::min(std::max(1.05 * s, d), fogEnd);
    if (dist > e) result = 0;
  }
  double f = e > s ? 1 - (dist - s) / (e - s) : 1;
  const double dMin = m_fMinVisibleDist;
  if (result && dMin > 0 && dist > dMin) {
    const double t = dMin * 1.05 * 1.05;
    if (dist < t) {
      f = 1 - (t - dist) / (t - dMin);
      s = dMin;
      e = t;
    }
  }
  if (start) *start = s;
  if (end) *end = e;
  if (factor) *factor = f;
  return result;
}

int CPrimitive::SetFade(double minDist, double maxDist) {
  // A missing maximum (-1) is no distance to order the minimum against.
  if (maxDist != kNoDistance && minDist > maxDist) std::swap(minDist, maxDist);
  m_fMinVisibleDist = static_cast<float>(minDist);
  m_fMaxVisibleDist = static_cast<float>(maxDist);
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm && gm->m_FogEnd < m_fMaxVisibleDist && !IsLatLongWorld())
    m_fMaxVisibleDist = static_cast<float>(gm->m_FogEnd);

  const bool surface = gm && !gm->m_PolygonalEngine;
  if (!(m_nDrawingMode == 1 || (m_nDrawingMode == 2 && surface))) return 0;
  double p = 0;
  int levels = 0;
  if (!PrimitiveExtraDataLevels(&p, &levels)) return 0;
  // The table has one byte per level of the database open now: a database
  // with another level count gets a table of its own size.
  if (m_nLevelTableSize != levels) {
    delete[] m_pLevelTable;
    m_pLevelTable = new uint8_t[levels];
    m_nLevelTableSize = levels;
  }
  std::memset(m_pLevelTable, 0, levels);
  int i = BlockLevel(m_fMinVisibleDist / p / 256);
  // A missing maximum (-1) means no far limit: every level from the minimum
  // up is drawn and the maximum stays unset (the snapped formula would mark
  // every level touched-only and the shape would be painted into no block).
  const bool noMax = m_fMaxVisibleDist == kNoDistance;
  const int j = BlockLevel(m_fMaxVisibleDist / p / 256);
  if (i < 0) i = 0;
  const int top = noMax ? levels - 1 : j == 0 ? 0 : j - 1;
  for (int level = 0; level < levels; ++level) {
    if (level == i - 1) m_pLevelTable[level] = kLevelTouched;
    else if (level >= i && level <= top) m_pLevelTable[level] = kLevelDrawn;
    else if (level > top && level >= i) m_pLevelTable[level] = kLevelTouched;
  }
  if (!noMax) m_fMaxVisibleDist = static_cast<float>(std::ldexp(256 * p, std::min(top + 2, levels - 1)));
  m_fMinVisibleDist = static_cast<float>(std::ldexp(256 * p, std::min(i, levels - 1)));
  return 0;
}

// ---- Colours, fill modes, widths and patterns ----

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kSolidPattern = 0xFFFFFFFFu;

bool IsPointOrCross(const CPrimitive& p) { return p.m_nKind == kPrimPoint || p.m_nFillMode < 0; }

}  // namespace

int CPrimitive::SetFillColor(double r, double g, double b, double a) {
  if (IsPointOrCross(*this) || m_nVertices < 4) return 0;
  const uint32_t colour = PackColour(r, g, b, a);
  m_dwFillColor = colour;
  if ((m_nFillMode == kFillOutline || m_nFillMode == kFillSolid) && a > 0 && colour != m_dwOutlineColor)
    m_nFillMode = kFillWithOutline;
  if (m_nFillMode == kFillSolid) {
    if (m_p3DObject) {
      m_p3DObject->SetColorAll(m_nVertices, colour);
      for (int i = 0; i < m_nVertices; ++i) m_p3DObject->SetSpecular(i, kOpaqueBlack);
    }
    m_nAlpha = static_cast<int>(std::clamp(a, 0.0, 1.0) * 255);
  }
  if (m_nFillMode > 0 && m_nTriangles < 0) CheckConvex(0);
  ReApplyShadow();
  return 0;
}

int CPrimitive::SetOutlineColor(double r, double g, double b, double a) {
  const uint32_t colour = PackColour(r, g, b, a);
  m_dwOutlineColor = colour;
  if (m_nFillMode == kFillSolid && colour != m_dwFillColor) m_nFillMode = kFillWithOutline;
  if (m_nFillMode <= kFillSolid) {
    if (m_p3DObject) {
      m_p3DObject->SetColorAll(m_nVertices, colour);
      for (int i = 0; i < m_nVertices; ++i) m_p3DObject->SetSpecular(i, kOpaqueBlack);
    }
    m_nAlpha = static_cast<int>(std::clamp(a, 0.0, 1.0) * 255);
  }
  if (m_nFillMode > 0 && m_nTriangles < 0) CheckConvex(0);
  return 0;
}

int CPrimitive::SetLineBackColor(double r, double g, double b, double a) {
  m_dwLineBackColor = PackColour(r, g, b, a);
  return 0;
}

int CPrimitive::SetFillMode(int fill) {
  if (IsPointOrCross(*this)) return 0;
  if (fill == 0) {
    m_nFillMode = kFillOutline;
    m_nAlpha = static_cast<int>(m_dwOutlineColor >> 24);
    if (m_p3DObject) {
      m_p3DObject->SetColorAll(m_nVertices, m_dwOutlineColor);
      for (int i = 0; i < m_nVertices; ++i) m_p3DObject->SetSpecular(i, kOpaqueBlack);
    }
  } else if (m_nFillMode == kFillOutline) {
    m_nFillMode = kFillWithOutline;
  } else if (m_nFillMode == kFillSolid) {
    if (m_p3DObject) m_p3DObject->SetColorAll(m_nVertices, m_dwFillColor);
    m_nAlpha = static_cast<int>(m_dwFillColor >> 24);
  }
  if (m_nFillMode > 0 && m_nTriangles < 0) CheckConvex(0);
  ReApplyShadow();
  return 0;
}

int CPrimitive::SetLineWidth(double width) {
  const CGraphicsManager* gm = g_pGraphicsManager;
  if (IsLatLongWorld()) width /= kShortMetresPerDegree;
  else if (gm && !gm->m_PolygonalEngine) width = 0;  // the surface engine draws thin lines only
  const double grow = (std::fabs(width) - std::fabs(m_dLineWidth)) / 2;
  m_dGeoBoxMin[0] -= grow, m_dGeoBoxMin[2] -= grow;
  m_dGeoBoxMax[0] += grow, m_dGeoBoxMax[2] += grow;
  m_dExtent[0] -= grow, m_dExtent[1] -= grow;
  m_dExtent[2] += grow, m_dExtent[3] += grow;
  m_dLineWidth = width;
  return 0;
}

void ReleasePatternType(tLinePattern* record) {
  if (record == nullptr || record->type == nullptr) return;
  const tLinePatternTypes& types = GetLinePatternTypes();
  if (types.release) types.release(record->type);
  record->type = nullptr;
  record->texture = nullptr;
}

int CPrimitive::SetLinePattern(uint32_t pattern) {
  if (pattern == kSolidPattern) {
    if (m_pLinePattern) {
      ReleasePatternType(m_pLinePattern);
      delete[] m_pLinePattern->lengths;
      delete m_pLinePattern;
      m_pLinePattern = nullptr;
    }
    return 0;
  }
  if (!m_pLinePattern) m_pLinePattern = new tLinePattern;
  ReleasePatternType(m_pLinePattern);
  m_pLinePattern->pattern = pattern;
  const tLinePatternTypes& types = GetLinePatternTypes();
  m_pLinePattern->type = types.create ? types.create(pattern) : nullptr;
  if (m_pLinePattern->type != nullptr && types.texture) m_pLinePattern->texture = types.texture(m_pLinePattern->type);
  m_pLinePattern->distance = double(1e20f);
  delete[] m_pLinePattern->lengths;
  const int n = m_nVertices;
  m_pLinePattern->lengths = new double[size_t(std::max(n, 1))]();
  // The segments' lengths in metres: on the surface engine over a lat-long
  // database the vertices are longitudes and latitudes, measured between
  // their earth-centred points (a ground-relative height decoded first).
  const CGraphicsManager* gm = g_pGraphicsManager;
  const bool geographic = gm && IsLatLongSurfaceWorld();
  auto metres = [&](int i, double* p) {
    std::copy(m_pVertices + 3 * i, m_pVertices + 3 * i + 3, p);
    if (!geographic) return;
    if (p[1] < kGroundRelativeLimit) p[1] += kGroundBase;
    gm->LatLongToMeters(p);
  };
  for (int i = 0; i + 1 < n; ++i) {
    double a[3], b[3];
    metres(i, a);
    metres(i + 1, b);
    m_pLinePattern->lengths[i] = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                           (b[2] - a[2]) * (b[2] - a[2]));
  }
  return 0;
}

// Primitives drawn in 3D hold the world offset in their x and z; primitives
// painted into the terrain hold the database's own coordinates. Between two
// painted modes nothing moves.
int CPrimitive::SetDrawingMode(int mode) {
  if (m_nDrawingMode != kDrawIn3D && mode != kDrawIn3D) {
    m_nDrawingMode = mode;
    return 0;
  }
  if ((m_nDrawingMode == kDrawIn3D) != (mode == kDrawIn3D)) {
    const double sign = mode == kDrawIn3D ? 1.0 : -1.0;
    const double dx = sign * m_dWorldOffset[0], dz = sign * m_dWorldOffset[1];
    m_dPosition[0] += dx;
    m_dPosition[2] += dz;
    if (m_nPivotMode == 0)
      for (int i = 0; i < m_nVertices; ++i) {
        m_pVertices[3 * i] += dx;
        m_pVertices[3 * i + 2] += dz;
      }
  }
  m_bHeightsSet = 0;
  m_nDrawingMode = mode;
  CalcMinMax();
  const CGraphicsManager* gm = g_pGraphicsManager;
  if (mode == 1 || (mode == 2 && gm && !gm->m_PolygonalEngine)) SetFade(m_fMinVisibleDist, m_fMaxVisibleDist);
  return 0;
}

// ---- The frame's colouring ----

double CPrimitive::FadeFactor(const CGraphicsManager* gm) {
  double start = 0, end = 0, factor = 1;
  CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor);
  return m_dDistFromCamera > start ? std::clamp(factor, 0.0, 1.0) : 1.0;
}

namespace {

// A black-and-white object is drawn white, its alpha scaled by the terrain's
// opacity: that of the frame's world, which g_nTerrainOpacity is not once
// two worlds set theirs (it keeps the last one set in any world).
uint32_t BlackAndWhite(const CGraphicsManager* gm, int alpha) {
  const int opacity = gm ? gm->m_Opacity : 100;
  return static_cast<uint32_t>(std::clamp((alpha * opacity) >> 8, 0, 255)) << 24 | 0xFFFFFFu;
}

}  // namespace

int CPrimitive::SetVerticesColorAndZ(CGraphicsManager* gm) {
  C3DObject* o = m_p3DObject;
  if (!m_bVisible || !o || !gm || m_nVertices <= 0) return 0;
  double start = 0, end = 0, factor = 1;
  if (!CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor)) return 0;
  int alpha = m_nAlpha;
  uint32_t colour = o->GetColor(0);
  if (m_nFillMode == kFillWithOutline) {
    colour = m_dwFillColor;
    alpha = static_cast<int>(m_dwFillColor >> 24);
  }
  if (m_dDistFromCamera > start) alpha = static_cast<int>(alpha * std::clamp(factor, 0.0, 1.0));
  alpha = std::clamp(alpha, 0, 255);
  // Screen vertices carry their view depth from the screen-box pass: the
  // depth buffer takes the value the perspective projection would give.
  // Mapped once after each screen-box pass: a second draw in the same frame
  // (another pass, a poster tile) finds them mapped.
  if (!m_bCameraRelative && !m_bScreenDepthsMapped) {
    for (int i = 0; i < m_nVertices; ++i) {
      o->SetRHW(i);
      o->SetZ(i, static_cast<float>(gm->GetZBufferVal(o->GetZ(i))));
    }
    m_bScreenDepthsMapped = true;
  }
  colour = static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFFu);
  if (m_pGeoTexture && m_nFillMode > 0) {
    colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;  // the texture is not tinted
    const int blend = alpha < 255 ? 2 : 1;
    if (m_BlendState != blend && gm->m_pRenderDevice) {
      if (blend == 2) gm->m_pRenderDevice->SetTexBlendModulateAlpha();
      else gm->m_pRenderDevice->SetTexBlendDecal();
      m_BlendState = blend;
    }
  }
  if (IsBlackAndWhiteObject(gm)) colour = BlackAndWhite(gm, alpha);
  o->SetColorAll(m_nVertices, colour);
  return 1;
}

void CPrimitive::SetVerticesColorPhase2(const CGraphicsManager* gm) {
  if (!m_p3DObject) return;
  int alpha = static_cast<int>(m_dwOutlineColor >> 24);
  alpha = std::clamp(static_cast<int>(alpha * FadeFactor(gm)), 0, 255);
  const uint32_t colour = IsBlackAndWhiteObject(gm) ? BlackAndWhite(gm, alpha)
                                                  : static_cast<uint32_t>(alpha) << 24 | (m_dwOutlineColor & 0xFFFFFFu);
  m_p3DObject->SetColorAll(m_nVertices, colour);
}

// ---- Drawing ----

using primdraw::kOutlineDepthBias;
using primdraw::kPatternTexels;
using primdraw::tVec;

namespace {

constexpr const char* kDrawSource = "Engine/Lomix/Primitive";

tVec Cross(tVec a, tVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

namespace primdraw {

bool DrawSucceeded(int code, int line) {
  g_LomixD3DErrorCode = code;
  if (code == 0) return true;
  SetLomixD3DErrorFormat(code, kDrawSource, line, " Could not DrawPrimitive");
  return false;
}

tVec RibbonOffset(tVec up, tVec a, tVec b, float half) {
  const tVec d = {b.x - a.x, b.y - a.y, b.z - a.z};
  const tVec c = Cross(up, d);
  const float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  return len > 0 ? tVec{half * c.x / len, half * c.y / len, half * c.z / len} : tVec{0, 0, 0};
}

bool BindDashPattern(CPrimitive& p, CRenderDevice* device, float* v) {
  if (!p.m_pLinePattern || !p.m_pLinePattern->texture) return false;
  // The texture may hold rows of padding below the pattern's (a minimum
  // texture height): the middle of the drawn rows is sampled, never them.
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0, width = 0, height = 0;
  p.m_pLinePattern->texture->GetUV(0, 0, &u0, &u1, &v0, &v1, &width, &height);
  *v = static_cast<float>((v0 + v1) / 2);
  if (CPrimitive::m_BlendState != 2) {
    device->SetTexBlendModulateAlpha();
    CPrimitive::m_BlendState = 2;
  }
  p.m_pLinePattern->texture->SetTexture(0);
  CPrimitive::m_TextureWasSet = 1;
  return true;
}

double DashTexelsPerMetre(const CGraphicsManager* gm, const CPrimitive& p) {
  const double width = gm->m_ProjectionWidth > 0 ? gm->m_ProjectionWidth : gm->m_ViewportWidth;
  const double distance =
      p.m_pLinePattern && p.m_pLinePattern->distance < 1e19 ? p.m_pLinePattern->distance : p.m_dDistFromCamera;
  return distance > 0 ? width * gm->m_InvField / distance / kPatternTexels : 0;
}

}  // namespace primdraw

using primdraw::DrawSucceeded;

int CPrimitive::DrawPrimitive(const tFrameContext& frame) {
  if (!m_bShow) return 1;
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* device = frame.device;
  C3DObject* o = m_p3DObject;
  const int n = m_nVertices;
  if (!gm || !o || !device || n <= 0 || !m_pVertices) return 1;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  if (GetParam() & kParamConstantSize) {
    const double width = gm->m_ProjectionWidth > 0 ? gm->m_ProjectionWidth : gm->m_ViewportWidth;
    const double s = gm->DistVertex(m_dPosition[0], m_dPosition[1], zSign * m_dPosition[2]) / (width * gm->m_InvField);
    if (s > 0) Scale(s, s, s);
  }
  if (!SetVerticesColorAndZ(gm)) return 1;
  o->SetTLVertexType();
  // A large shape on a globe follows the globe's curve at its height.
  if (const int pieces = CurvePieces(gm); pieces > 1) return DrawOnCurve(frame, pieces);

  const double* first = m_pVertices;
  const double* last = m_pVertices + 3 * (n - 1);
  const bool closed = n > 2 && first[0] == last[0] && first[1] == last[1] && first[2] == last[2];
  const bool outline = m_nFillMode == kFillOutline || m_nFillMode == kFillWithOutline;
  const bool wide = m_dLineWidth != 0 && outline && n > 1;
  // A wide line's ribbons exist only as 3D vertices: they are built whether
  // or not the screen-box pass projected the outline itself.
  const bool lineVertices = m_bCameraRelative || wide;
  const int ribbonEnd = n + 4 * (n - 1) + (closed ? 2 : 0);  // one past the last ribbon vertex

  if (lineVertices) {
    o->AllocateLVertices(wide ? 5 * n : n);
    o->SetLVertexType();
    // On a globe the vertices already hold absolute metres (placed from the
    // geographic ones): the position is added only on a flat world.
    const bool offset = m_nPivotMode == 1 && !IsLatLongWorld(gm);
    auto relative = [&](int i) {
      const double* v = m_pVertices + 3 * i;
      const double x = v[0] + (offset ? m_dPosition[0] : 0), y = v[1] + (offset ? m_dPosition[1] : 0),
                   z = v[2] + (offset ? m_dPosition[2] : 0);
      return tVec{static_cast<float>(x - gm->m_CamPos[0]), static_cast<float>(y - gm->m_CamPos[1]),
                  static_cast<float>(zSign * z - gm->m_CamPos[2])};
    };
    for (int i = 0; i < n; ++i) {
      const tVec v = relative(i);
      o->SetLVertexCoord(i, v.x, v.y, v.z);
      o->CopyTLtoLVertex(i);
    }
    if (wide) {
      double half = m_dLineWidth * 0.5;
      if (IsLatLongWorld(gm)) half *= kShortMetresPerDegree;
      const float h = static_cast<float>(std::fabs(half));
      tVec up = {0, 1, 0};
      if (IsLatLongWorld(gm))
        up = {static_cast<float>(m_dPosition[0]), static_cast<float>(m_dPosition[1]),
              static_cast<float>(zSign * m_dPosition[2])};
      for (int i = 0; i + 1 < n; ++i) {
        const tVec a = relative(i), b = relative(i + 1);
        const tVec off = primdraw::RibbonOffset(m_dLineWidth < 0 ? a : up, a, b, h);
        const int k = n + 4 * i;
        o->SetLVertexCoord(k, a.x - off.x, a.y - off.y, a.z - off.z);
        o->SetLVertexCoord(k + 1, a.x + off.x, a.y + off.y, a.z + off.z);
        o->SetLVertexCoord(k + 2, b.x - off.x, b.y - off.y, b.z - off.z);
        o->SetLVertexCoord(k + 3, b.x + off.x, b.y + off.y, b.z + off.z);
      }
      if (closed) {
        o->CopyLVertex(o, n, 5 * n - 4);
        o->CopyLVertex(o, n + 1, 5 * n - 3);
      }
    }
  }
  // However the draw ends, a texture record's coordinates that a dash
  // pattern overwrote are given back for the next fill.
  auto finish = [&](int result) {
    if (lineVertices) o->FreeLVertices();
    o->SetTLVertexType();
    RestoreGeoTextureUV();
    return result;
  };
  auto useFillVertices = [&] {
    if (m_bCameraRelative) o->SetLVertexType();
    else o->SetTLVertexType();
  };

  // The fill.
  if (m_nFillMode > 0) {
    const bool bias = (GetParam() & kParamFillDepthBias) != 0;
    if (bias) gm->SetDepthBias(kOutlineDepthBias);
    if (SetGeoTextureOnDevice(gm)) {
      m_TextureWasSet = 1;
    } else if (m_TextureWasSet) {
      device->SetNoTexture();
      m_TextureWasSet = 0;
    }
    useFillVertices();
    int code = 0;
    if (m_nTriangles < 1 || !m_pTriangles) {
      // A closed outline repeats its first vertex: the fan leaves it out. An
      // open one keeps its last vertex, which a fan of n - 1 would drop with
      // the last triangle of the fill.
      const int count = m_nKind == kPrimArc || !closed ? n : n - 1;
      code = o->DrawPrimitive(kTriangleFan, 0, count);
    } else {
      // As for the indexed outline below: an empty draw of the same vertices
      // first selects their projection (the window's for screen vertices),
      // which an indexed draw does not.
      o->DrawPrimitive(kTriangleList, 0, 0);
      code = o->DrawIndexedPrimitive(kTriangleList, 0, n, m_pTriangles, 3 * m_nTriangles, 0, m_nMaxIndex);
    }
    if (bias) gm->RemoveDepthBias(kOutlineDepthBias);
    if (!DrawSucceeded(code, __LINE__)) return finish(0);
  }
  if (m_nFillMode == kFillWithOutline) {
    SetVerticesColorPhase2(gm);
    if (lineVertices)
      for (int i = 0; i < n; ++i) o->CopyTLtoLVertex(i);
  }

  // The outline.
  if (outline) {
    if (lineVertices) o->SetLVertexType();
    if (wide) {
      const uint32_t colour = o->GetColor(0);
      for (int k = n; k < ribbonEnd; ++k) o->SetLVertexColor(k, colour);
    }
    float v = 0;
    if (primdraw::BindDashPattern(*this, device, &v)) {
      FlagGeoTextureUV();
      // One bit of the mask a pixel along the line at the outline's distance
      // this frame: u counts pixels in units of the mask's 32, backwards
      // through the pattern texture (PatternTextureU). A step of 1/32 a
      // vertex would give each whole segment one bit, so a two-point line
      // would show solid or not at all, never dashed.
      const double perMetre = primdraw::DashTexelsPerMetre(gm, *this);
      double along = 0;
      for (int i = 0; i < n; ++i) {
        const float u = PatternTextureU(along * perMetre * primdraw::kPatternTexels);
        if (!wide) {
          if (lineVertices) o->SetLVertexUV(i, u, v);
          else o->SetUV(i, u, v);
        } else {
          if (i > 0) o->SetLVertexUV(n + 4 * (i - 1) + 2, u, v), o->SetLVertexUV(n + 4 * (i - 1) + 3, u, v);
          if (i + 1 < n) o->SetLVertexUV(n + 4 * i, u, v), o->SetLVertexUV(n + 4 * i + 1, u, v);
          if (closed && i == n - 1) o->SetLVertexUV(5 * n - 4, u, v), o->SetLVertexUV(5 * n - 3, u, v);
        }
        if (i + 1 < n) {
          const double* a = m_pVertices + 3 * i;
          along += std::sqrt((a[3] - a[0]) * (a[3] - a[0]) + (a[4] - a[1]) * (a[4] - a[1]) +
                             (a[5] - a[2]) * (a[5] - a[2]));
        }
      }
    } else if (m_TextureWasSet) {
      device->SetNoTexture();
      m_TextureWasSet = 0;
    }
    const bool noDepth = (GetParam() & kParamOutlineNoDepth) != 0;
    if (noDepth) device->DisableZTest();
    gm->SetDepthBias(kOutlineDepthBias);
    int code = 0;
    if (m_pEdges && m_nEdgeIndices > 1) {
      const int pairs = m_nEdgeIndices / 2;
      if (wide) {
        for (int k = 0; k < pairs && code == 0; ++k) {
          const int a = m_pEdges[2 * k], b = m_pEdges[2 * k + 1];
          if (a == b || a >= n - 1) continue;  // no ribbon starts at the last vertex
          const bool nextLive = k + 1 < pairs && m_pEdges[2 * k + 2] != m_pEdges[2 * k + 3];
          const int start = n + 4 * a;
          int count = (k + 1 < pairs ? nextLive : closed) ? 6 : 4;
          count = std::min(count, ribbonEnd - start);
          code = o->DrawPrimitive(kTriangleStrip, start, count);
        }
      } else {
        // An indexed draw keeps the projection in place: an empty draw of
        // the same vertices first selects theirs (the window's for screen
        // vertices), as the strip below does by itself.
        o->DrawPrimitive(kLineList, 0, 0);
        code = o->DrawIndexedPrimitive(kLineList, 0, n, m_pEdges, 2 * pairs, 0, n - 1);
      }
    } else if (wide) {
      code = o->DrawPrimitive(kTriangleStrip, n, ribbonEnd - n);
    } else {
      code = o->DrawPrimitive(kLineStrip, 0, n);
    }
    gm->RemoveDepthBias(kOutlineDepthBias);
    if (noDepth) device->EnableZTest();
    if (!DrawSucceeded(code, __LINE__)) return finish(0);
  } else if (m_nFillMode == kFillCross || m_nFillMode == kFillSinglePoint) {
    if (m_TextureWasSet) {
      device->SetNoTexture();
      m_TextureWasSet = 0;
    }
    if (lineVertices) o->SetLVertexType();
    const int code = o->DrawPrimitive(m_nFillMode == kFillCross ? kLineList : kPointList, 0, n);
    if (!DrawSucceeded(code, __LINE__)) return finish(0);
  }
  return finish(1);
}

// ---- Shadows ----

namespace {

constexpr uint32_t kShadowAlphaAbove = 0x80;

}  // namespace

// The mesh from the primitive's vertices (about its position) and its
// triangles: the analysed list, or the fan a convex outline is filled with.
static void* MakeShadowMesh(CPrimitive& p) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm || p.m_nVertices < 3) return nullptr;
  const bool globe = gm->m_LatLongEngine != 0;
  const double* vertices = globe && p.m_pGeoVertices ? p.m_pGeoVertices : p.m_pVertices;
  double* position = globe && p.m_pGeoPosition ? p.m_pGeoPosition : p.m_dPosition;
  std::vector<uint16_t> fan;
  const uint16_t* triangles = p.m_pTriangles;
  int count = p.m_nTriangles;
  if (count < 1 || !triangles) {
    const double* first = p.m_pVertices;
    const double* last = p.m_pVertices + 3 * (p.m_nVertices - 1);
    const bool closed = first[0] == last[0] && first[1] == last[1] && first[2] == last[2];
    const int n = std::min(closed ? p.m_nVertices - 1 : p.m_nVertices, kMaxIndexedVertices);
    for (int i = 1; i + 1 < n; ++i) fan.insert(fan.end(), {0, uint16_t(i), uint16_t(i + 1)});
    triangles = fan.data();
    count = static_cast<int>(fan.size() / 3);
  }
  if (count < 1) return nullptr;
  return gm->CreateShadowFromBuildingMesh(const_cast<double*>(vertices), p.m_nVertices,
                                          const_cast<uint16_t*>(triangles), count, position);
}

int CPrimitive::AddShadow() {
  if (m_hShadow > kNoShadowMesh) return 0;
  if (m_nKind == kPrimBuildingMesh || m_nKind == kPrimModelMesh) {
    if (void* mesh = MakeShadowMesh(*this)) {
      m_hShadow = reinterpret_cast<uintptr_t>(mesh);
      m_bCastShadow = 1;
    }
  } else if (m_nKind == kPrimVector) {
    m_hShadow = kNoShadowMesh;
    ReApplyShadow();
  }
  return 0;
}

int CPrimitive::ReApplyShadow() {
  if (m_hShadow == 0) return 0;
  CGraphicsManager* gm = g_pGraphicsManager;
  const bool qualifies = m_nPivotMode == 1 && (m_dwFillColor >> 24) > kShadowAlphaAbove && m_nFillMode > 0;
  if (qualifies && m_hShadow == kNoShadowMesh) {
    if (void* mesh = MakeShadowMesh(*this)) {
      m_hShadow = reinterpret_cast<uintptr_t>(mesh);
      m_bCastShadow = 1;
    }
  } else if (!qualifies && m_hShadow > kNoShadowMesh) {
    if (gm) gm->DeleteShadowBuildingMesh(reinterpret_cast<void*>(m_hShadow));
    m_hShadow = kNoShadowMesh;
    m_bCastShadow = 0;
  }
  return 0;
}

int CPrimitive::RemoveShadow() {
  if (m_hShadow > kNoShadowMesh && g_pGraphicsManager)
    g_pGraphicsManager->DeleteShadowBuildingMesh(reinterpret_cast<void*>(m_hShadow));
  m_hShadow = 0;
  m_bCastShadow = 0;
  return 0;
}

int CPrimitive::ShowShadow(int show) {
  if (m_hShadow > kNoShadowMesh && g_pGraphicsManager)
    g_pGraphicsManager->ShowShadowMesh(reinterpret_cast<void*>(m_hShadow), show);
  return 0;
}
