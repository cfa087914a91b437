// The earth model's queries on the drawn terrain of the last build: the
// height under a map position, the world point under a pixel, and the video
// object projected there.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/core/math/Constants.h"
#include "engine/core/math/Vec3.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/globe/GlbVideoObject.h"
#include "engine/render/terrain/mesh/RayIntersect.h"
#include "wximpl/sync/LomixList.h"

namespace {

constexpr double kNoHit = FLT_MAX;

}  // namespace

// Side of a box of the level in the units of the map positions: 90 / 2^L
// degrees on a globe, 64 x 2^(M - L) pixels of the map on a flat map.
double CGlbEarthModel::BoxSide(int level) const {
  const tGlbModelState& s = GlbModelState();
  if (s.sphere) return std::ldexp(90.0, -level);
  return 64 * std::ldexp(1.0, s.maxLevels - level) * s.mpp;
}

// The answer is cached for repeated questions about one point, keyed to the
// build counter: every CreateModel makes the cached answer stale, since new
// blocks or a new level of detail change the surface.
double CGlbEarthModel::GetHeight(double x, double z) {
  tGlbModelState& s = GlbModelState();
  double X = 0, Y = 0;
  if (s.sphere) {
    X = std::fmod(x + 540, 360);
    Y = 90 - z;
  } else {
    X = x * s.flipX + s.worldBaseX;
    Y = z * s.flipY + s.worldBaseY;
  }
  if (s.hFrame == s.buildCounter && x == s.hX && z == s.hZ) return s.hHeight;
  GlbBox* found = nullptr;
  for (int i = 0; i < s.baseX * s.baseY; ++i) CheckHeight(&s.baseBoxes[i], X, Y, &found);
  s.insideBox = found;
  double height = kNoHeight;
  if (found) {
    const double side = BoxSide(found->Level());
    const float u = static_cast<float>((X - found->Column() * side) / side);
    const float v = static_cast<float>((Y - found->Row() * side) / side);
    // A point in no triangle of the mesh (a degenerate mesh) has no height.
    if (const float* p = found->mesh.GetPoint(u, v, 0)) {
      const double* c = found->mesh.m_Centre;
      const double q[3] = {p[0] + c[0], p[1] + c[1], p[2] + c[2]};
      height = s.sphere ? vec3::Length(q) - kEarthRadius : q[1];
    }
  }
  s.hX = x;
  s.hZ = z;
  s.hFrame = s.buildCounter;
  s.hHeight = height;
  return height;
}

// The drawn box under (x, y) in box's subtree, null when none; every box
// containing the point is recorded in found.
GlbBox* CGlbEarthModel::CheckHeight(GlbBox* box, double x, double y, GlbBox** found) {
  if (!box) return nullptr;
  if (box->Level() >= 0) {
    const double side = BoxSide(box->Level());
    const double x0 = box->Column() * side, y0 = box->Row() * side;
    if (x < x0 || x > x0 + side || y < y0 || y > y0 + side) return nullptr;
    *found = box;
    if (box->drawMark) return box;
  }
  for (GlbBox* son : box->sons)
    if (GlbBox* hit = CheckHeight(son, x, y, found)) return hit;
  return nullptr;
}

int CGlbEarthModel::ScreenToWorld(double* pixel, double* out) {
  tGlbModelState& s = GlbModelState();
  out[0] = out[1] = out[2] = 0;
  const double e = -(pixel[0] - m_Width / 2) / m_ZoomScale;
  const double f = (pixel[1] - m_Height / 2) / m_ZoomScale;
  float w[3];
  m_ViewRotation.Vec2View(static_cast<float>(e), static_cast<float>(f), 1.0f, w[0], w[1], w[2]);
  double dir[3] = {-w[0], -w[1], -w[2]};
  if (!s.sphere) {
    dir[1] = -w[2];
    dir[2] = -w[1];
  }
  const double len = vec3::Length(dir);
  for (double& c : dir) c /= len;
  const double origin[3] = {-m_Camera[0], -m_Camera[1], -m_Camera[2]};
  m_HitVideoMask = 0;
  double best = kNoHit, hit[3] = {0, 0, 0};
  for (int i = 0; i < s.baseX * s.baseY; ++i)
    GlbFindClosestTriangle(&s.baseBoxes[i], dir, origin, hit, &best, &m_HitVideoMask);
  if (best == kNoHit && m_pManager->m_SeeThrough == 1) FallbackHit(origin, dir, hit, &best);
  if (!s.sphere && best != kNoHit && best / std::sqrt(e * e + f * f + 1) > m_pManager->m_FogEndDistance)
    best = kNoHit;
  if (best == kNoHit) return kGlbNoHit;
  for (int i = 0; i < 3; ++i) m_LastHit[i] = -hit[i];
  if (s.sphere) {
    const double r = vec3::Length(hit);
    out[0] = std::atan2(-hit[0], -hit[2]) / kDegToRad;
    out[1] = r - m_Radius;
    out[2] = std::asin(std::clamp(hit[1] / r, -1.0, 1.0)) / kDegToRad;
  } else {
    out[0] = hit[0];
    out[1] = hit[1];
    out[2] = FlatZSign() * hit[2];
  }
  return 0;
}

// The nearest triangle of the drawn boxes in box's subtree that the ray from
// origin along dir (unit length) meets in front of the camera. A hit point
// is origin - t dir for the parameter t of the triangle test, so a hit in
// front has t < 0.
void CGlbEarthModel::GlbFindClosestTriangle(GlbBox* box, const double* dir, const double* origin, double* hit,
                                            double* best, uint32_t* mask) {
  const tGlbModelState& s = GlbModelState();
  if (!box) return;
  const double* c = box->mesh.m_Centre;
  const double rel[3] = {origin[0] - c[0], origin[1] - c[1], origin[2] - c[2]};
  if (box->Level() >= 0 && box->drawMark) {
    const CRectMesh& mesh = box->mesh;
    const int triangles = mesh.m_InnerTriangles + mesh.m_SideTriangleCount;
    const unsigned short* index = mesh.Indices();
    for (int i = 0; i < triangles; ++i) {
      double p[3][3];
      for (int k = 0; k < 3; ++k) {
        const float* v = mesh.VertexPosition(index[3 * i + k]);
        for (int a = 0; a < 3; ++a) p[k][a] = v[a];
      }
      double t = 0, u = 0, v = 0;
      if (!RayTriangleIntersect(rel, dir, p[0], p[1], p[2], &t, &u, &v) || -t <= 0 || -t >= *best) continue;
      *best = -t;
      for (int a = 0; a < 3; ++a) hit[a] = origin[a] - t * dir[a];
      *mask = box->videoMask;
    }
    return;
  }
  if (box->Level() >= 0) {
    const int M = s.maxLevels, level = box->Level();
    const double radius = s.sphere ? std::max(box->maxFactor - box->minFactor, (kPi / 2) / std::ldexp(1.0, level)) *
                                         1.733 * kEarthRadius * 0.5
                                   : std::max(box->max - box->min, 64 * s.mpp * std::ldexp(1.0, M - level)) * 1.733 * 0.5;
    const double along = -vec3::Dot(rel, dir);
    const double off[3] = {-rel[0] - along * dir[0], -rel[1] - along * dir[1], -rel[2] - along * dir[2]};
    if (vec3::Dot(off, off) >= radius * radius) return;
  }
  for (GlbBox* son : box->sons) GlbFindClosestTriangle(son, dir, origin, hit, best, mask);
}

// Translucent terrain: the ray meets the sphere (globe) or the plane (flat
// map) of the underground surface.
bool CGlbEarthModel::FallbackHit(const double* origin, const double* dir, double* hit, double* best) {
  const double under = m_pManager->m_UndergroundDepth;
  if (GlbModelState().sphere) {
    double t = 0;
    if (!RaySphereIntersect(origin, dir, kEarthRadius + under, hit, &t) || t <= 0) return false;
    *best = t;
    return true;
  }
  const double a[3] = {0, under, 0}, b[3] = {1, under, 0}, c[3] = {0, under, 1};
  double t = 0;
  if (!RayTriangleIntersectMin(origin, dir, a, b, c, &t) || -t <= 0) return false;
  *best = -t;
  hit[0] = origin[0] - t * dir[0];
  hit[1] = under;
  hit[2] = origin[2] - t * dir[2];
  return true;
}

// Of the video objects marked on the last hit's box whose frame holds the
// hit, the one of the highest identifier; out is null when none.
int CGlbEarthModel::GetVideoIntersect(double*, void** out) {
  *out = nullptr;
  if (!m_HitVideoMask || !m_VideoList) return 0;
  const double point[3] = {-m_LastHit[0], -m_LastHit[1], -m_LastHit[2]};
  int highest = -1;
  void* cursor = nullptr;
  for (void* e = m_VideoList->GetFirstElement(&cursor); e; e = m_VideoList->GetNextElement(&cursor)) {
    IGlbVideoObject* video = static_cast<IGlbVideoObject*>(e);
    const int id = video->GetID();
    if (id < 0 || id > 31 || !(m_HitVideoMask & (1u << id)) || id <= highest) continue;
    double u = 0, v = 0;
    video->ProjectHit(point, &u, &v);
    if (u < -0.5 || u > 0.5 || v < -0.5 || v > 0.5) continue;
    highest = id;
    *out = video;
  }
  return 0;
}
