// CPrimitive in 3D on a globe along the globe's curve: a shape whose edges
// span so much of the globe that their chords would sag below its height
// (CurvedShape.h) is drawn with every edge cut into pieces on the curve and
// every face into a grid of pieces, each point at the height blended from
// its corners. The fill, the thin or wide outline and its dashes are drawn
// as DrawPrimitive draws them through the shape's own vertices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/CurvedShape.h"
#include "engine/objects/primitive/LinePatternTypes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/PrimitiveDevice.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/visual/FrameContext.h"

namespace {

using primdraw::tVec;

// A point of the drawing frame (z taken as the projection takes it),
// centred on the globe's centre.
struct tPoint {
  double v[3];
};

// The fill's triangles as vertex index triples: the analysed list, or the
// fan a convex outline is filled with (without a closing repeat).
std::vector<int> FillTriangles(const CPrimitive& p, bool closed) {
  std::vector<int> t;
  if (p.m_nTriangles >= 1 && p.m_pTriangles != nullptr) {
    for (int k = 0; k < p.m_nTriangles; ++k) {
      const uint16_t* c = p.m_pTriangles + 3 * k;
      if (c[0] < p.m_nVertices && c[1] < p.m_nVertices && c[2] < p.m_nVertices) t.insert(t.end(), {c[0], c[1], c[2]});
    }
  } else {
    const int count = p.m_nKind == kPrimArc || !closed ? p.m_nVertices : p.m_nVertices - 1;
    for (int i = 1; i + 1 < count; ++i) t.insert(t.end(), {0, i, i + 1});
  }
  return t;
}

// The outline's edges as index pairs: the edge list's live pairs, or each
// vertex to the next.
std::vector<int> OutlineEdges(const CPrimitive& p) {
  std::vector<int> e;
  if (p.m_pEdges != nullptr && p.m_nEdgeIndices > 1) {
    for (int k = 0; 2 * k + 1 < p.m_nEdgeIndices; ++k) {
      const int a = p.m_pEdges[2 * k], b = p.m_pEdges[2 * k + 1];
      if (a != b && a < p.m_nVertices && b < p.m_nVertices) e.insert(e.end(), {a, b});
    }
  } else {
    for (int i = 0; i + 1 < p.m_nVertices; ++i) e.insert(e.end(), {i, i + 1});
  }
  return e;
}

}  // namespace

int CPrimitive::CurvePieces(const CGraphicsManager* gm) const {
  // Only a plain shape of its own vertices on a globe: no texture to map,
  // no pivot to turn about, no point or cross.
  if (!gm || !IsLatLongWorld(gm) || m_nDrawingMode != kDrawIn3D || m_nKind != kPrimVector || m_nPivotMode != 0 ||
      m_pGeoTexture != nullptr || m_nFillMode < kFillOutline || m_nVertices < 2 || m_pVertices == nullptr)
    return 1;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  auto at = [&](int i) {
    const double* v = m_pVertices + 3 * i;
    return tPoint{{v[0], v[1], zSign * v[2]}};
  };
  int pieces = 1;
  auto take = [&](int a, int b) {
    const tPoint p = at(a), q = at(b);
    pieces = std::max(pieces, curvedshape::ArcPieces(p.v, q.v, curvedshape::kSagTolerance));
  };
  for (int i = 0; i + 1 < m_nVertices; ++i) take(i, i + 1);
  if (m_nFillMode > kFillOutline) {
    // A fan's or a list's inner edges span more than the outline's.
    if (m_nTriangles >= 1 && m_pTriangles != nullptr) {
      for (int t = 0; t < m_nTriangles; ++t)
        for (int c = 0; c < 3; ++c) {
          const int a = m_pTriangles[3 * t + c], b = m_pTriangles[3 * t + (c + 1) % 3];
          if (a < m_nVertices && b < m_nVertices) take(a, b);
        }
    } else {
      for (int i = 2; i < m_nVertices; ++i) take(0, i);
    }
  }
  return pieces;
}

int CPrimitive::DrawOnCurve(const tFrameContext& frame, int k) {
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* device = frame.device;
  C3DObject* o = m_p3DObject;
  const int n = m_nVertices;
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  std::vector<tPoint> corners(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double* v = m_pVertices + 3 * i;
    corners[size_t(i)] = tPoint{{v[0], v[1], zSign * v[2]}};
  }
  const double* first = m_pVertices;
  const double* last = m_pVertices + 3 * (n - 1);
  const bool closed = n > 2 && first[0] == last[0] && first[1] == last[1] && first[2] == last[2];
  auto relative = [&](const tPoint& p) {
    return tVec{static_cast<float>(p.v[0] - gm->m_CamPos[0]), static_cast<float>(p.v[1] - gm->m_CamPos[1]),
                static_cast<float>(p.v[2] - gm->m_CamPos[2])};
  };
  // A point at integer weights of up to three corners, summed in the
  // corners' index order so that faces sharing an edge share its points.
  auto blend = [&](int a, int ma, int b, int mb, int c, int mc) {
    int i[3] = {a, b, c}, m[3] = {ma, mb, mc};
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y + 1 < 3 - x; ++y)
        if (i[y] > i[y + 1]) std::swap(i[y], i[y + 1]), std::swap(m[y], m[y + 1]);
    tPoint p{};
    curvedshape::ArcBlend(corners[size_t(i[0])].v, m[0], corners[size_t(i[1])].v, m[1], corners[size_t(i[2])].v, m[2],
                          k, p.v);
    return p;
  };
  auto finish = [&](int result) {
    o->FreeLVertices();
    o->SetTLVertexType();
    return result;
  };
  if (m_TextureWasSet) {
    device->SetNoTexture();
    m_TextureWasSet = 0;
  }

  // The fill: each triangle as a grid of k x k pieces.
  if (m_nFillMode > kFillOutline) {
    const std::vector<int> triangles = FillTriangles(*this, closed);
    const size_t count = triangles.size() / 3 * size_t(k) * size_t(k) * 3;
    if (count > 0) {
      const uint32_t colour = o->GetColor(0);
      o->AllocateLVertices(static_cast<int>(count));
      o->SetLVertexType();
      int w = 0;
      auto put = [&](const tPoint& p) {
        const tVec r = relative(p);
        o->SetLVertexCoord(w, r.x, r.y, r.z);
        o->SetLVertexColor(w++, colour);
      };
      for (size_t t = 0; t < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Row i, column j: weights (k - i - j, i, j) of a, b, c.
        auto at = [&](int i, int j) { return blend(a, k - i - j, b, i, c, j); };
        for (int i = 0; i < k; ++i)
          for (int j = 0; i + j < k; ++j) {
            put(at(i, j)), put(at(i + 1, j)), put(at(i, j + 1));
            if (i + j + 1 < k) put(at(i + 1, j)), put(at(i + 1, j + 1)), put(at(i, j + 1));
          }
      }
      const bool bias = (GetParam() & kParamFillDepthBias) != 0;
      if (bias) gm->SetDepthBias(primdraw::kOutlineDepthBias);
      const int code = o->DrawPrimitive(kTriangleList, 0, w);
      if (bias) gm->RemoveDepthBias(primdraw::kOutlineDepthBias);
      o->FreeLVertices();
      if (!primdraw::DrawSucceeded(code, __LINE__)) return finish(0);
    }
  }
  if (m_nFillMode == kFillWithOutline) SetVerticesColorPhase2(gm);
  if (m_nFillMode != kFillOutline && m_nFillMode != kFillWithOutline) return finish(1);

  // The outline: each edge as k pieces along the curve, a line strip through
  // them or, with a width, a ribbon strip along them; dashes by the length
  // run along the line.
  const std::vector<int> edges = OutlineEdges(*this);
  if (edges.empty()) return finish(1);
  const bool wide = m_dLineWidth != 0;
  const uint32_t colour = o->GetColor(0);
  const size_t perEdge = size_t(k) + 1;
  const size_t count = edges.size() / 2 * perEdge * (wide ? 2 : 1);
  o->AllocateLVertices(static_cast<int>(count));
  o->SetLVertexType();
  float patternV = 0;
  const bool pattern = primdraw::BindDashPattern(*this, device, &patternV);
  const double perMetre = pattern ? primdraw::DashTexelsPerMetre(gm, *this) : 0;
  const float half = static_cast<float>(std::fabs(m_dLineWidth * 0.5 * (IsLatLongWorld(gm) ? kShortMetresPerDegree : 1)));
  double along = 0;
  int w = 0;
  for (size_t e = 0; e < edges.size(); e += 2) {
    const int a = edges[e], b = edges[e + 1];
    std::vector<tPoint> points(perEdge);
    for (int s = 0; s <= k; ++s) points[size_t(s)] = blend(a, k - s, b, s, a == 0 ? b : a, 0);
    for (int s = 0; s <= k; ++s) {
      if (s > 0) {
        const double* p = points[size_t(s - 1)].v;
        const double* q = points[size_t(s)].v;
        along += std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
      }
      const float u = pattern ? PatternTextureU(along * perMetre * primdraw::kPatternTexels) : 0.0f;
      const tVec here = relative(points[size_t(s)]);
      if (!wide) {
        o->SetLVertexCoord(w, here.x, here.y, here.z);
        o->SetLVertexColor(w, colour);
        o->SetLVertexUV(w++, u, patternV);
        continue;
      }
      // Across the piece that starts here (the last point: the one that
      // ends here), square to the line and to the globe's up there, or to
      // the line of sight for a negative width.
      const tVec from = relative(points[size_t(s < k ? s : s - 1)]), to = relative(points[size_t(s < k ? s + 1 : s)]);
      const double* up = points[size_t(s)].v;
      const tVec upward = m_dLineWidth < 0 ? from
                                           : tVec{static_cast<float>(up[0]), static_cast<float>(up[1]),
                                                  static_cast<float>(up[2])};
      const tVec off = primdraw::RibbonOffset(upward, from, to, half);
      o->SetLVertexCoord(w, here.x - off.x, here.y - off.y, here.z - off.z);
      o->SetLVertexColor(w, colour);
      o->SetLVertexUV(w++, u, patternV);
      o->SetLVertexCoord(w, here.x + off.x, here.y + off.y, here.z + off.z);
      o->SetLVertexColor(w, colour);
      o->SetLVertexUV(w++, u, patternV);
    }
  }
  const bool noDepth = (GetParam() & kParamOutlineNoDepth) != 0;
  if (noDepth) device->DisableZTest();
  gm->SetDepthBias(primdraw::kOutlineDepthBias);
  int code = 0;
  // Each edge its own strip: edges of an edge list need not join.
  const int stride = static_cast<int>(perEdge) * (wide ? 2 : 1);
  const bool joined = m_pEdges == nullptr;
  if (joined) {
    // Consecutive edges of the outline meet: one strip through them all.
    code = o->DrawPrimitive(wide ? kTriangleStrip : kLineStrip, 0, w);
  } else {
    for (int start = 0; start < w && code == 0; start += stride)
      code = o->DrawPrimitive(wide ? kTriangleStrip : kLineStrip, start, stride);
  }
  gm->RemoveDepthBias(primdraw::kOutlineDepthBias);
  if (noDepth) device->EnableZTest();
  if (!primdraw::DrawSucceeded(code, __LINE__)) return finish(0);
  return finish(1);
}
