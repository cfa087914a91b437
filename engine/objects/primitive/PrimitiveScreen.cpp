// CPrimitive on the screen: the per-frame screen box and visibility, the
// screen-space hit test and the surface height under a ground point.
//
// Points of the engine's frame are projected with the graphics manager's
// TransformVertex, their z negated unless the z-flip flag is set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr double kPickTolerance = 3.0;

bool Project(CGraphicsManager* gm, double x, double y, double z, stVertex* out) {
  double sx = 0, sy = 0, depth = 0;
  gm->TransformVertex(x, y, gm->m_LeftHanded ? z : -z, &sx, &sy, &depth, nullptr);
  out->x = static_cast<float>(sx);
  out->y = static_cast<float>(sy);
  out->z = static_cast<float>(depth);
  return depth > 0;
}

// The visible window: three times the screen rectangle each way.
bool InWindow(const CGraphicsManager* gm, double x, double y) {
  const int l = gm->m_ViewportX, t = gm->m_ViewportY, w = gm->m_ViewportWidth, h = gm->m_ViewportHeight;
  return x >= -w && x < 3 * l + 2 * w && y >= -h && y < 3 * t + 2 * h;
}

// Whether a distance lies beyond the maximum visible distance. A maximum of
// -1 is none (as the fade reads it): compared as a distance it hid every
// primitive given no far limit.
bool BeyondMaximum(double d, float maxDist) { return maxDist != -1.0f && d > maxDist; }

// 1 / d for depths beyond 1, else 1.
double Reciprocal(double d) { return d > 1 ? 1 / d : 1; }

// The graphics manager's linear-depth flag; without a manager, not set.
bool LinearDepth() { return g_pGraphicsManager && g_pGraphicsManager->m_LinearDepth; }

// The depth at weights wa, wb, wc of three corner depths: linear, or
// perspective-correct through the reciprocals.
double Interpolate(bool linear, double wa, double a, double wb, double b, double wc, double c) {
  if (linear) return wa * a + wb * b + wc * c;
  return 1 / (wa * Reciprocal(a) + wb * Reciprocal(b) + wc * Reciprocal(c));
}

int TriangleHit(const stVertex* pts, int a, int b, int c, int pick, double* depth, bool linear);
int LineHit(const stVertex* pts, int a, int b, int pick, double* depth, double tolerance, bool linear);


// Vertices handled at once by the screen box.
constexpr int kScreenRun = 64;

using tPair = double __attribute__((vector_size(16)));
using tPairMask = long long __attribute__((vector_size(16)));
using tFloatPair = float __attribute__((vector_size(8)));
using tQuad = float __attribute__((vector_size(16)));
using tQuadInt = int32_t __attribute__((vector_size(16)));

// Four lanes from an array.
template <class Quad, class T>
Quad Load(const T* from) {
  Quad q;
  std::memcpy(&q, from, sizeof q);
  return q;
}

// A run of projected vertices: interleaved x, y, depth for the device
// object, and each apart (padded to whole quads) for the box and window.
struct tScreenRun {
  float screen[3 * kScreenRun + 3];
  alignas(16) float x[kScreenRun];
  alignas(16) float y[kScreenRun];
  alignas(16) float z[kScreenRun];
  alignas(16) int32_t ahead[kScreenRun];  // -1 ahead, 0 not
};

// Projects count vertices (x, y, z triples, each plus offset and then its z
// times zSign) into screen x, y and depth as floats, and marks those ahead
// of the camera. Two vertices go at once through the arithmetic of
// tScreenProjector::Project, lane by lane the same operations in the same
// order, so a vertex ahead gets exactly Project's (and TransformVertex's)
// values; a vertex not ahead lands on the screen centre.
void ProjectRun(const tScreenProjector& p, const double* v, int count, const double* offset, double zSign,
                tScreenRun* run) {
  float* screen = run->screen;
  const tPair zero = {0, 0}, one = {1, 1};
  for (int k = 0; k < count; k += 2) {
    // An odd last vertex goes twice; the copy lands past the end.
    const double* a = v + 3 * k;
    const double* b = k + 1 < count ? a + 3 : a;
    const tPair x = tPair{a[0], b[0]} + offset[0], y = tPair{a[1], b[1]} + offset[1];
    const tPair z = zSign * (tPair{a[2], b[2]} + offset[2]);
    const tPair d0 = x - p.cam[0], d1 = y - p.cam[1], d2 = z - p.cam[2];
    const tPair cx = p.rot[0][0] * d0 + p.rot[0][1] * d1 + p.rot[0][2] * d2;
    const tPair cy = -(p.rot[1][0] * d0 + p.rot[1][1] * d1 + p.rot[1][2] * d2);
    const tPair cz = p.rot[2][0] * d0 + p.rot[2][1] * d1 + p.rot[2][2] * d2;
    const tPairMask isAhead = cz > zero;
    const tPair s = isAhead ? p.focal / (isAhead ? cz : one) : zero;
    const tFloatPair sx = __builtin_convertvector(p.centreX + s * cx, tFloatPair);
    const tFloatPair sy = __builtin_convertvector(p.centreY + s * cy, tFloatPair);
    const tFloatPair sz = __builtin_convertvector(cz, tFloatPair);
    float* out = screen + 3 * k;
    out[0] = sx[0], out[1] = sy[0], out[2] = sz[0];
    out[3] = sx[1], out[4] = sy[1], out[5] = sz[1];
    run->x[k] = sx[0], run->x[k + 1] = sx[1];
    run->y[k] = sy[0], run->y[k + 1] = sy[1];
    run->z[k] = sz[0], run->z[k + 1] = sz[1];
    run->ahead[k] = isAhead[0] ? -1 : 0, run->ahead[k + 1] = isAhead[1] ? -1 : 0;
  }
  // The lanes past the last vertex count as behind, at the origin.
  for (int k = count; k < kScreenRun && k % 4 != 0; ++k) run->x[k] = run->y[k] = run->z[k] = 0, run->ahead[k] = 0;
}

// The sphere test of a primitive's position: the graphics manager's
// camera lives in the frame the projection works in, where z is negated
// unless the world is left-handed, so the position is taken into that frame
// first (as the projection and the distance do).
int ClipPositionSphere(CGraphicsManager* gm, double radius, const double* position) {
  const double centre[3] = {position[0], position[1], gm->m_LeftHanded ? position[2] : -position[2]};
  return gm->ClipSphere(radius, centre);
}

}  // namespace

int CPrimitive::CalculateScreenBox2(const tFrameContext& frame, double* nearD, double* farD) {
  CGraphicsManager* gm = frame.graphics;
  if (!gm || !SetHeights(gm, 0) || !ClipPositionSphere(gm, m_dBoxDiagonal / 2, m_dPosition)) return 0;
  m_bCameraRelative = 1;
  const double d = gm->DistVertex(m_dPosition[0], m_dPosition[1],
                                  gm->m_LeftHanded ? m_dPosition[2] : -m_dPosition[2]);
  m_dDistFromCamera = d;
  if (d < m_fMinVisibleDist || BeyondMaximum(d, m_fMaxVisibleDist)) return 0;
  // A camera within the sphere has no nearest distance from it: d - diagonal
  // is not positive, and a near plane at or behind the camera leaves the
  // projection no depth range (the whole frame is lost). The vertices tell
  // it then.
  if (d <= m_dBoxDiagonal) return kProjectVertices;
  *nearD = std::min(*nearD, d - m_dBoxDiagonal);
  *farD = std::max(*farD, d + m_dBoxDiagonal);
  if (m_pLinePattern) m_pLinePattern->distance = *nearD;
  m_bChanged = 0;
  return 1;
}

int CPrimitive::CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* box) {
  CGraphicsManager* gm = frame.graphics;
  if (!gm) return 0;
  if (gm->m_PolygonalEngine && m_nPivotMode == 1 && !m_pLinePattern) {
    const int answer = CalculateScreenBox2(frame, nearD, farD);
    if (answer != kProjectVertices) return answer;
  }
  if ((m_bChanged || !m_bHeightsSet) && !SetHeights(gm, 0)) return 0;
  const bool globe = IsLatLongWorld(gm);
  const bool absolute = m_dPositionGroundOffset == kAbsoluteHeight;
  if (m_nPivotMode == 1 && !absolute && globe && !ClipPositionSphere(gm, m_dBoxDiagonal / 2, m_dPosition))
    return 0;

  m_bCameraRelative = 1;
  const bool byDistance = m_nKind == kPrimPoint ||
                          (m_nPivotMode == 1 && m_nGroundVertices < m_nVertices && absolute) ||
                          m_nGroundVertices == 0;
  if (byDistance) {
    const double d = gm->DistVertex(m_dPosition[0], m_dPosition[1],
                                    gm->m_LeftHanded ? m_dPosition[2] : -m_dPosition[2]);
    m_dDistFromCamera = d;
    if (d < m_fMinVisibleDist || BeyondMaximum(d, m_fMaxVisibleDist)) return 0;
    m_bChanged = 0;
    if (d > 2 * m_dBoxDiagonal) {  // a far primitive is judged by its bounding sphere
      *nearD = std::min(*nearD, d - m_dBoxDiagonal);
      *farD = std::max(*farD, d + m_dBoxDiagonal);
      return 1;
    }
  }

  m_dDistFromCamera = 0;
  const int l = gm->m_ViewportX, t = gm->m_ViewportY, w = gm->m_ViewportWidth, h = gm->m_ViewportHeight;
  box->left = l + w, box->right = l - 1, box->top = t + h, box->bottom = t - 1;
  // Every listed vertex passes here every frame: the projection's per-frame
  // terms and the window's edges are worked out once.
  const tScreenProjector projector = gm->ScreenProjector();
  const double zSign = gm->m_LeftHanded ? 1 : -1;
  double px, py, pz;
  if (globe)
    projector.Project(m_dPosition[0] * 0.9998, m_dPosition[1] * 0.9998, zSign * (m_dPosition[2] * 0.9998), &px, &py,
                      &pz, nullptr);
  else
    projector.Project(m_dPosition[0], -1000, zSign * m_dPosition[2], &px, &py, &pz, nullptr);
  const bool posIn = pz > 0 && InWindow(gm, static_cast<float>(px), static_cast<float>(py));
  const bool offset = m_nPivotMode == 1 && !globe;
  int front = 0, inside = 0;
  double sum = 0;
  const double o[3] = {offset ? m_dPosition[0] : 0, offset ? m_dPosition[1] : 0, offset ? m_dPosition[2] : 0};
  // The window's edges are whole pixels: exact as floats.
  const float windowLeft = static_cast<float>(-w), windowRight = static_cast<float>(3 * l + 2 * w);
  const float windowTop = static_cast<float>(-h), windowBottom = static_cast<float>(3 * t + 2 * h);
  LONG boxLeft = box->left, boxRight = box->right, boxTop = box->top, boxBottom = box->bottom;
  double nearDepth = *nearD, farDepth = *farD;
  C3DObject* device = m_p3DObject;
  // Vertices are projected a run at a time into screen vertices on the
  // stack, two at once, then walked for the box and the window, and handed
  // to the device object in one call: the loops call nothing and take no
  // branch per vertex.
  tScreenRun run;
  // The box's edges, four lanes each, folded into one at the end.
  tQuadInt left4 = tQuadInt{} + boxLeft, right4 = tQuadInt{} + boxRight;
  tQuadInt top4 = tQuadInt{} + boxTop, bottom4 = tQuadInt{} + boxBottom;
  for (int first = 0; first < m_nVertices; first += kScreenRun) {
    const int count = std::min(kScreenRun, m_nVertices - first);
    ProjectRun(projector, m_pVertices + 3 * first, count, o, zSign, &run);
    tQuadInt ahead4 = {}, in4 = {};
    // The nearest and farthest depth in the window, four lanes each: the
    // least and greatest float give the same doubles (and 1.1 times the
    // greatest the greatest product) as the depths taken one by one.
    const float infinity = std::numeric_limits<float>::infinity();
    tQuad nearest4 = tQuad{} + infinity, farthest4 = tQuad{} - infinity;
    alignas(16) int32_t inAt[kScreenRun];
    for (int k = 0; k < count; k += 4) {
      const tQuad x = Load<tQuad>(run.x + k), y = Load<tQuad>(run.y + k), z = Load<tQuad>(run.z + k);
      const tQuadInt isAhead = Load<tQuadInt>(run.ahead + k);
      ahead4 -= isAhead;
      // Only a vertex ahead widens the box.
      const tQuadInt ix = __builtin_convertvector(isAhead ? x : tQuad{}, tQuadInt);
      const tQuadInt iy = __builtin_convertvector(isAhead ? y : tQuad{}, tQuadInt);
      left4 = (isAhead & (ix < left4)) ? ix : left4, right4 = (isAhead & (ix > right4)) ? ix : right4;
      top4 = (isAhead & (iy < top4)) ? iy : top4, bottom4 = (isAhead & (iy > bottom4)) ? iy : bottom4;
      const tQuadInt in = isAhead & (x >= windowLeft) & (x < windowRight) & (y >= windowTop) & (y < windowBottom);
      in4 -= in;
      nearest4 = (in & (z < nearest4)) ? z : nearest4;
      farthest4 = (in & (z > farthest4)) ? z : farthest4;
      std::memcpy(inAt + k, &in, sizeof in);
    }
    const int ahead = ahead4[0] + ahead4[1] + ahead4[2] + ahead4[3];
    const int insideRun = in4[0] + in4[1] + in4[2] + in4[3];
    if (insideRun > 0) {
      inside += insideRun;
      const float nearest = std::min(std::min(nearest4[0], nearest4[1]), std::min(nearest4[2], nearest4[3]));
      const float farthest = std::max(std::max(farthest4[0], farthest4[1]), std::max(farthest4[2], farthest4[3]));
      nearDepth = std::min<double>(nearDepth, nearest);
      farDepth = std::max(farDepth, 1.1 * static_cast<double>(farthest));
      // Their sum in order.
      for (int k = 0; k < count; ++k) sum += inAt[k] ? static_cast<double>(run.z[k]) : 0.0;
    }
    front += ahead;
    if (!device) continue;
    if (ahead == count) {
      device->SetCoords(first, count, run.screen);
      continue;
    }
    // Vertices behind the camera keep their screen coordinates.
    for (int k = 0; k < count; ++k)
      if (run.ahead[k]) device->SetCoord(first + k, run.screen[3 * k], run.screen[3 * k + 1], run.screen[3 * k + 2]);
  }
  for (int k = 0; k < 4; ++k) {
    boxLeft = std::min(boxLeft, left4[k]), boxRight = std::max(boxRight, right4[k]);
    boxTop = std::min(boxTop, top4[k]), boxBottom = std::max(boxBottom, bottom4[k]);
  }
  box->left = boxLeft, box->right = boxRight, box->top = boxTop, box->bottom = boxBottom;
  m_bScreenDepthsMapped = false;
  *nearD = nearDepth;
  *farD = farDepth;
  if (front == 0 && !posIn) {
    m_bChanged = 0;
    return 0;
  }
  if ((inside > 0 || posIn) && !m_bChanged) SetHeights(gm, 0);  // heights follow newly loaded terrain
  m_bChanged = 0;
  // Screen vertices serve only when every vertex lies ahead of the camera:
  // an outline crossing the camera's plane is drawn from its 3D vertices,
  // which the projection clips.
  m_bCameraRelative = front < m_nVertices ? 1 : 0;
  box->left = std::max<LONG>(box->left, l);
  box->top = std::max<LONG>(box->top, t);
  box->right = std::min<LONG>(box->right, l + w - 1);
  box->bottom = std::min<LONG>(box->bottom, t + h - 1);
  if (box->left > box->right || box->top > box->bottom) return 0;
  m_dDistFromCamera = inside > 0 ? sum / inside : gm->m_DefaultObjectDistance;
  if ((m_fMinVisibleDist > 0 && m_dDistFromCamera < m_fMinVisibleDist) ||
      BeyondMaximum(m_dDistFromCamera, m_fMaxVisibleDist))
    return 0;
  if (inside == m_nVertices && !m_pLinePattern) return 1;

  // Some of the outline lies off the window: its nearest point sets the near
  // distance and the pattern's scale.
  box->left = l, box->top = t, box->right = l + w, box->bottom = t + h;
  double nearest = 1e300;
  for (int i = 0; i < m_nVertices; ++i) {
    const double* a = m_pVertices + 3 * i;
    const double* b = m_pVertices + 3 * ((i + 1) % m_nVertices);
    const double sz = zSign;
    nearest = std::min(nearest, GetDist(a[0] + o[0], a[1] + o[1], sz * (a[2] + o[2]), b[0] + o[0], b[1] + o[1],
                                        sz * (b[2] + o[2])));
  }
  *nearD = std::min(*nearD, nearest / 2);
  if (m_pLinePattern) m_pLinePattern->distance = nearest;
  return 1;
}

int CPrimitive::IsBoundingBoxVisible() {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm) return 0;
  bool ahead = false, inside = false;
  for (int corner = 0; corner < 8; ++corner) {
    stVertex p;
    if (!Project(gm, (corner & 1) ? m_dBoxMax[0] : m_dBoxMin[0], (corner & 2) ? m_dBoxMax[1] : m_dBoxMin[1],
                 (corner & 4) ? m_dBoxMax[2] : m_dBoxMin[2], &p))
      continue;
    ahead = true;
    inside = inside || InWindow(gm, p.x, p.y);
  }
  return ahead && inside ? 1 : 0;
}

int CPrimitive::PointOnPrimitive(double x, double y, double* depth, stVertex* hit) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm || m_nVertices <= 0) return 0;
  const int n = m_nVertices;
  std::vector<stVertex> points(n + 1);
  const bool offset = m_nPivotMode == 1 && !IsLatLongWorld();
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (int i = 0; i < n; ++i) {
    const double* v = m_pVertices + 3 * i;
    const bool ahead = offset ? Project(gm, v[0] + m_dPosition[0], v[1] + m_dPosition[1], v[2] + m_dPosition[2],
                                        &points[i])
                              : Project(gm, v[0], v[1], v[2], &points[i]);
    if (!ahead) continue;
    left = std::min<double>(left, points[i].x), right = std::max<double>(right, points[i].x);
    top = std::min<double>(top, points[i].y), bottom = std::max<double>(bottom, points[i].y);
  }
  points[n] = {static_cast<float>(x), static_cast<float>(y), 0};
  // The rectangle is widened by the tolerance, so that a pick beside a
  // horizontal or vertical line still reaches the line test.
  const double t = kPickTolerance;
  if (left > right || x < left - t || x > right + t || y < top - t || y > bottom + t) return 0;
  return PointOnPrimitive(points.data(), depth, n, kPickTolerance, hit);
}

int CPrimitive::PointOnPrimitive(stVertex* points, double* depth, int pick, double tolerance, stVertex* hit) {
  return HitTest(points, depth, pick, tolerance, hit, LinearDepth());
}

int CPrimitive::HitTest(stVertex* points, double* depth, int pick, double tolerance, stVertex* hit, bool linear) {
  const int n = m_nVertices;
  const bool wantPoint = hit && hit->z == -1;
  double best = 1e300;
  bool found = false;
  if (!wantPoint && m_nFillMode < 0) return 0;  // points and crosses are never hit
  if (!wantPoint && m_nFillMode >= 1) {
    double d = 0;
    if (m_nTriangles > 0 && m_pTriangles) {
      for (int k = 0; k < m_nTriangles; ++k) {
        const uint16_t* tri = m_pTriangles + 3 * k;
        if (TriangleHit(points, tri[0], tri[1], tri[2], pick, &d, linear) && d < best) best = d, found = true;
      }
    } else if (m_nTriangles == 0) {
      int f = 0;
      while (f < n && points[f].z <= 0) ++f;
      for (int i = 0; f < n && i < n; ++i) {
        const int j = (i + 1) % n;
        if (i == f || j == f) continue;
        if (TriangleHit(points, f, i, j, pick, &d, linear) && d < best) best = d, found = true;
      }
    }
    if (found) *depth = best;
    return found ? 1 : 0;
  }
  int bestA = -1, bestB = -1;
  auto test = [&](int a, int b) {
    double d = 0;
    if (LineHit(points, a, b, pick, &d, tolerance, linear) && d < best) best = d, bestA = a, bestB = b;
  };
  if (m_pEdges && m_nEdgeIndices > 1) {
    for (int k = 0; k < m_nEdgeIndices - 1; k += 2) test(m_pEdges[k], m_pEdges[k + 1]);
  } else {
    for (int i = 0; i < n - 1; ++i) test(i, i + 1);
  }
  if (bestA < 0) return 0;
  *depth = best;
  if (m_pEdges) {
    // The nearest edge's nearest point gives the depth, whether or not the
    // caller asked for the point.
    const stVertex& a = points[bestA];
    const stVertex& b = points[bestB];
    const stVertex& p = points[pick];
    float ox = 0, oy = 0, oz = 0;
    line_seg_point_near_3d(a.x, a.y, a.z, b.x, b.y, b.z, p.x, p.y, p.z, &ox, &oy, &oz, nullptr, nullptr);
    if (hit) *hit = {ox, oy, oz};
    *depth = oz;
  }
  return 1;
}

void line_seg_point_near_3d(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                            double pz, float* ox, float* oy, float* oz, float*, float* t) {
  // x and y are pixels and z a depth: the nearest point is the one nearest
  // on the screen (a pick has no depth of its own; measured with the depth,
  // a click on the middle of a receding edge took its near end).
  (void)pz;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // A segment of no length on the screen: its start is the nearest point.
  const double s = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  *ox = static_cast<float>(ax + s * dx);
  *oy = static_cast<float>(ay + s * dy);
  *oz = static_cast<float>(1 / ((1 - s) * Reciprocal(az) + s * Reciprocal(bz)));
  if (t) *t = static_cast<float>(s);
}

int CPrimitive::PointOnTriangle(const stVertex* pts, int a, int b, int c, int pick, double* depth) {
  return TriangleHit(pts, a, b, c, pick, depth, LinearDepth());
}

int CPrimitive::PointOnLine(const stVertex* pts, int a, int b, int pick, double* depth, double tolerance) {
  return LineHit(pts, a, b, pick, depth, tolerance, LinearDepth());
}

namespace {

int TriangleHit(const stVertex* pts, int a, int b, int c, int pick, double* depth, bool linear) {
  if (pts[a].z <= 0 || pts[b].z <= 0 || pts[c].z <= 0) return 0;
  const int t1 = CPrimitive::TriArea(pts, pick, a, b), t2 = CPrimitive::TriArea(pts, pick, b, c),
            t3 = CPrimitive::TriArea(pts, pick, c, a);
  const bool neg = t1 < 0 || t2 < 0 || t3 < 0, pos = t1 > 0 || t2 > 0 || t3 > 0;
  if ((!neg && !pos) || (neg && pos)) return 0;
  // Barycentric weights in screen space, each over twice the triangle's area
  // whatever the corners' order; a triangle of no area on the screen (below
  // 1e-4) has no weights to take, and its corners count alike.
  const stVertex &A = pts[a], &B = pts[b], &C = pts[c], &P = pts[pick];
  const double den = (B.y - C.y) * (A.x - C.x) + (C.x - B.x) * (A.y - C.y);
  double wa = 1.0 / 3, wb = 1.0 / 3;
  if (std::fabs(den) >= 1e-4) {
    wa = ((B.y - C.y) * (P.x - C.x) + (C.x - B.x) * (P.y - C.y)) / den;
    wb = ((C.y - A.y) * (P.x - C.x) + (A.x - C.x) * (P.y - C.y)) / den;
  }
  const double wc = 1 - wa - wb;
  *depth = Interpolate(linear, wa, A.z, wb, B.z, wc, C.z);
  return 1;
}

int LineHit(const stVertex* pts, int a, int b, int pick, double* depth, double tolerance, bool linear) {
  const stVertex &A = pts[a], &B = pts[b], &P = pts[pick];
  if (A.z <= 0 || B.z <= 0) return 0;
  const double dx = B.x - A.x, dy = B.y - A.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) {
    *depth = A.z;
    return std::hypot(P.x - A.x, P.y - A.y) < tolerance ? 1 : 0;
  }
  const double t = ((P.x - A.x) * dx + (P.y - A.y) * dy) / len2;
  const double qx = A.x + t * dx, qy = A.y + t * dy;
  if (qx < std::min(A.x, B.x) - tolerance || qx > std::max(A.x, B.x) + tolerance ||
      qy < std::min(A.y, B.y) - tolerance || qy > std::max(A.y, B.y) + tolerance)
    return 0;
  if (std::hypot(P.x - qx, P.y - qy) > tolerance) return 0;
  // The depth is taken at the foot held on the segment: a foot beyond an end
  // (within the tolerance) extrapolates the reciprocals past zero for an
  // edge seen nearly end-on, a negative depth that wins every pick.
  const double s = std::clamp(t, 0.0, 1.0);
  // With linear depths the ends' reciprocals are interpolated as they are,
  // else with depths below 1 counting as 1.
  *depth = linear ? 1 / ((1 - s) / A.z + s / B.z) : Interpolate(false, 1 - s, A.z, s, B.z, 0, 1);
  return 1;
}

}  // namespace

int CPrimitive::GetHeight(double x, double z, double, double top, double* height, void** hit) {
  const int n = m_nVertices;
  if (n <= 0 || !m_pVertices) return 0;
  // Looked at from above: each vertex a point (u, v) on the ground with the
  // depth below a level over the top, the ground point the pick point.
  const double base = top + 1000;
  const bool offset = m_nPivotMode == 1;
  std::vector<stVertex> points(n + 1);
  points[n].z = 0;
  if (IsLatLongWorld()) {
    // Degrees as millionths around the ground point, from the absolute
    // geographic pairs when placed by the position.
    if (!m_pGeoVertices) return 0;
    const bool pairs = offset && m_pGeoAbsVertices;
    const double raise = offset && m_pGeoPosition ? m_pGeoPosition[1] : 0;
    for (int i = 0; i < n; ++i) {
      const double* g = m_pGeoVertices + 3 * i;
      const double lon = pairs ? m_pGeoAbsVertices[2 * i] : g[0], lat = pairs ? m_pGeoAbsVertices[2 * i + 1] : g[2];
      points[i].x = static_cast<float>((lon - x) * 1e6);
      points[i].y = static_cast<float>((lat - z) * 1e6);
      points[i].z = static_cast<float>(base - (g[1] + raise));
    }
    points[n].x = points[n].y = 0;
  } else if (IsLatLongSurfaceWorld()) {
    // Millionths of a degree: about the ground point, or about the position
    // for vertices placed by it.
    for (int i = 0; i < n; ++i) {
      const double* v = m_pVertices + 3 * i;
      points[i].x = static_cast<float>(offset ? v[0] * 1e6 : (v[0] - x) * 1e6);
      points[i].y = static_cast<float>(offset ? v[2] * 1e6 : (v[2] - z) * 1e6);
      points[i].z = static_cast<float>(base - (v[1] + (offset ? m_dPosition[1] : 0)));
    }
    points[n].x = static_cast<float>(offset ? (x - m_dPosition[0]) * 1e6 : 0);
    points[n].y = static_cast<float>(offset ? (z - m_dPosition[2]) * 1e6 : 0);
  } else {
    for (int i = 0; i < n; ++i) {
      const double* v = m_pVertices + 3 * i;
      points[i].x = static_cast<float>(v[0]);
      points[i].y = static_cast<float>(v[2]);
      points[i].z = static_cast<float>(base - (v[1] + (offset ? m_dPosition[1] : 0)));
    }
    points[n].x = static_cast<float>(offset ? x - m_dPosition[0] : x);
    points[n].y = static_cast<float>(offset ? z - m_dPosition[2] : z);
  }
  // Seen from straight above, depth runs linearly across the surface,
  // whatever the view's projection: the reciprocals would bend a slope.
  double depth = 0;
  if (!HitTest(points.data(), &depth, n, kPickTolerance, nullptr, true)) return 0;
  const double surface = base - depth;
  if (!(*height > surface)) {
    *height = surface;
    if (hit) *hit = this;
  }
  return 0;
}

