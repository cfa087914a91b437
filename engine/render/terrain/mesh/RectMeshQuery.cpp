// Queries on a built box mesh: the surface point at a texture position and
// the nearest vertex distance. Every read of the drawable buffer uses the
// vertex size and texture offset the mesh was built with, never the current
// device's.
#include <cfloat>
#include <cmath>

#include "engine/render/terrain/mesh/RectMesh.h"

namespace {

float s_Point[3];  // GetPoint's result, shared by every mesh

constexpr int kKindSource = 1;
constexpr int kKindTarget = 2;

}  // namespace

const float* CRectMesh::TriangleUV(int kind, int i) const {
  if (kind == kKindSource) return &m_MorphSource[i].u;
  if (kind == kKindTarget) return &m_MorphTarget[i].u;
  return VertexUV(i);
}

const float* CRectMesh::TrianglePosition(int kind, int i) const {
  if (kind == kKindSource) return &m_MorphSource[i].x;
  if (kind == kKindTarget) return &m_MorphTarget[i].x;
  return VertexPosition(i);
}

float* CRectMesh::FindPoint(float u, float v, int kind, const unsigned short* tri, int count) {
  for (int t = 0; t < count; ++t, tri += 3) {
    const float* a = TriangleUV(kind, tri[0]);
    const float* b = TriangleUV(kind, tri[1]);
    const float* c = TriangleUV(kind, tri[2]);
    float s = 0, w = 0;
    if (!insidetri(u, v, a[0], a[1], b[0], b[1], c[0], c[1], s, w)) continue;
    const float* pa = TrianglePosition(kind, tri[0]);
    const float* pb = TrianglePosition(kind, tri[1]);
    const float* pc = TrianglePosition(kind, tri[2]);
    for (int k = 0; k < 3; ++k) s_Point[k] = pa[k] + (pb[k] - pa[k]) * s + (pc[k] - pa[k]) * w;
    return s_Point;
  }
  return nullptr;
}

float* CRectMesh::GetPoint(float u, float v, int kind) {
  if (kind > kKindTarget || m_VertexCount == 0) return nullptr;
  float* p = FindPoint(u, v, kind, Indices(), m_InnerTriangles);
  if (!p) p = FindPoint(u, v, kind, SideTriangles(), m_SideTriangleCount);
  return p;
}

double CRectMesh::GetFrontClip(double x, double y, double z) {
  double best = 3.4028234663852886e38;
  const double rx = x - m_Centre[0], ry = y - m_Centre[1], rz = z - m_Centre[2];
  for (int i = 0; i < m_VertexCount; ++i) {
    const float* p = VertexPosition(i);
    const double dx = p[0] - rx, dy = p[1] - ry, dz = p[2] - rz;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) best = d2;
  }
  return best == 3.4028234663852886e38 ? best : std::sqrt(best);
}
