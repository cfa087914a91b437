// The ray routines: one table of cases each, and random rays against a
// long-double reference.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "engine/render/terrain/mesh/RayIntersect.h"

namespace ray_intersect_test {
namespace {

using V = std::array<double, 3>;

// The legs lie on the x and y axes with kA at the origin, so the u and v of a hit are simply its x
// and y.
const V kA = {0, 0, 0}, kB = {1, 0, 0}, kC = {0, 1, 0};

struct TriangleCase {
  const char* name;
  V origin, dir;
  int hit;
  // For the triangle routines the hit point is origin - t * dir, so a plane ahead of the ray has a
  // negative t: from z = 1 along -z, t is -1.
  double t, u, v;  // when hit
};

// The bounds are widened by 1e-6: u = -5e-7 still hits and -2e-6 does not, and u + v = 1.000002 is
// past 1.000001. With this triangle the determinant is -dir.z, so a dir.z of 5e-7 counts as
// parallel.
TEST(RayTriangleIntersect, Cases) {
  const TriangleCase cases[] = {
      {"inside, towards the plane", {0.25, 0.25, 1}, {0, 0, -1}, 1, -1, 0.25, 0.25},
      {"inside, away from the plane: t positive", {0.25, 0.25, 1}, {0, 0, 1}, 1, 1, 0.25, 0.25},
      {"behind the origin", {0.25, 0.25, -2}, {0, 0, -1}, 1, 2, 0.25, 0.25},
      {"on the edge u + v = 1", {0.5, 0.5, 1}, {0, 0, -1}, 1, -1, 0.5, 0.5},
      {"on the edge u = 0 within epsilon", {-5e-7, 0.5, 1}, {0, 0, -1}, 1, -1, -5e-7, 0.5},
      {"on the edge v = 0 within epsilon", {0.5, -5e-7, 1}, {0, 0, -1}, 1, -1, 0.5, -5e-7},
      {"at a corner", {1, 0, 1}, {0, 0, -1}, 1, -1, 1, 0},
      {"just outside u = 0", {-2e-6, 0.5, 1}, {0, 0, -1}, 0, 0, 0, 0},
      {"just outside v = 0", {0.5, -2e-6, 1}, {0, 0, -1}, 0, 0, 0, 0},
      {"just outside u + v = 1", {0.5, 0.500002, 1}, {0, 0, -1}, 0, 0, 0, 0},
      {"outside", {2, 2, 1}, {0, 0, -1}, 0, 0, 0, 0},
      {"parallel", {0.25, 0.25, 1}, {1, 0, 0}, 0, 0, 0, 0},
      {"determinant under 1e-6", {0.25, 0.25, 1}, {1, 0, 5e-7}, 0, 0, 0, 0},
  };
  for (const TriangleCase& c : cases) {
    double t = 99, u = 99, v = 99;
    const int hit = RayTriangleIntersect(c.origin.data(), c.dir.data(), kA.data(), kB.data(), kC.data(), &t, &u, &v);
    EXPECT_EQ(hit, c.hit) << c.name;
    // The outputs are compared only when both the routine and the table say hit; a disagreement
    // has already been reported above.
    if (!hit || !c.hit) continue;
    EXPECT_NEAR(t, c.t, 1e-12) << c.name;
    EXPECT_NEAR(u, c.u, 1e-12) << c.name;
    EXPECT_NEAR(v, c.v, 1e-12) << c.name;
  }
}

// This routine tests no edges, so points far from the triangle still hit, and the u and v columns
// are unused. In the slanted case z is -2 + 2.5 * 0.8 = 0, which gives t = 2.5.
TEST(RayTriangleIntersectMin, ThePlaneOnly) {
  const TriangleCase cases[] = {
      {"inside", {0.25, 0.25, 1}, {0, 0, -1}, 1, -1, 0, 0},
      {"far outside the triangle", {50, -70, 3}, {0, 0, -1}, 1, -3, 0, 0},
      {"slanted, behind", {5, 5, -2}, {0.6, 0, -0.8}, 1, 2.5, 0, 0},
      {"parallel", {0.25, 0.25, 1}, {0, 1, 0}, 0, 0, 0, 0},
      {"determinant under 1e-6", {0.25, 0.25, 1}, {0, 1, 5e-7}, 0, 0, 0, 0},
  };
  for (const TriangleCase& c : cases) {
    double t = 99;
    const int hit = RayTriangleIntersectMin(c.origin.data(), c.dir.data(), kA.data(), kB.data(), kC.data(), &t);
    EXPECT_EQ(hit, c.hit) << c.name;
    if (hit && c.hit) {
      EXPECT_NEAR(t, c.t, 1e-12) << c.name;
    }
  }
}

// Here t runs forwards, unlike in the triangle table: point = origin + t * dir. From z = -3 along
// +z the unit sphere is met at t = 2, z = -1.
struct SphereCase {
  const char* name;
  V origin, dir;
  int hit;
  double t;
  V point;
};

// An origin inside the sphere gets the exit point ahead of it, and a tangent ray counts as a hit.
TEST(RaySphereIntersect, Cases) {
  const SphereCase cases[] = {
      {"origin outside", {0, 0, -3}, {0, 0, 1}, 1, 2, {0, 0, -1}},
      {"origin inside", {0, 0, 0.5}, {0, 0, 1}, 1, 0.5, {0, 0, 1}},
      {"origin inside, looking back", {0, 0, 0.5}, {0, 0, -1}, 1, 1.5, {0, 0, -1}},
      {"tangent", {1, 0, -3}, {0, 0, 1}, 1, 3, {1, 0, 0}},
      {"missing", {2, 0, -3}, {0, 0, 1}, 0, 0, {0, 0, 0}},
      {"sphere behind", {0, 0, 3}, {0, 0, 1}, 0, 0, {0, 0, 0}},
  };
  for (const SphereCase& c : cases) {
    // The outputs start at values that no case expects. They are compared on misses too, so the
    // routine must write zeros to t and the point when it finds nothing.
    double t = 99;
    V p = {9, 9, 9};
    EXPECT_EQ(RaySphereIntersect(c.origin.data(), c.dir.data(), 1.0, p.data(), &t), c.hit) << c.name;
    EXPECT_NEAR(t, c.t, 1e-12) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.point[k], 1e-12) << c.name;
  }
}

// Moller-Trumbore in long double with the same bounds and sign.
int Reference(const V& o, const V& d, const V& a, const V& b, const V& c, long double& t, long double& u,
              long double& v) {
  // e1 and e2 are the edges from a, p is d x e2 and q is s x e1. One operand is cast before each
  // subtraction so that the difference itself is taken in long double.
  long double e1[3], e2[3], p[3], s[3], q[3];
  for (int k = 0; k < 3; ++k) {
    e1[k] = (long double)b[k] - a[k];
    e2[k] = (long double)c[k] - a[k];
    s[k] = (long double)o[k] - a[k];
  }
  p[0] = d[1] * e2[2] - d[2] * e2[1];
  p[1] = d[2] * e2[0] - d[0] * e2[2];
  p[2] = d[0] * e2[1] - d[1] * e2[0];
  const long double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // Returns before u, v and t are written, so the caller's starting zeros remain.
  if (fabsl(det) < 1e-6L) return 0;
  u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
  q[0] = s[1] * e1[2] - s[2] * e1[1];
  q[1] = s[2] * e1[0] - s[0] * e1[2];
  q[2] = s[0] * e1[1] - s[1] * e1[0];
  v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
  // The minus sign gives the routines' convention, hit = o - t * d. The return below does not look
  // at t, so a triangle on either side of the origin counts. t is also set when the point lies
  // outside the edges.
  t = -(e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
  return (u >= -1e-6L && u <= 1.000001L && v >= -1e-6L && u + v <= 1.000001L) ? 1 : 0;
}

TEST(RayIntersect, RandomRaysAgreeWithALongDoubleReference) {
  // The fixed seed repeats the same rays on each run with a given library, so the trial number in
  // a failure message can be reproduced.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> any(-10.0, 10.0);
  auto rnd = [&] { return V{any(rng), any(rng), any(rng)}; };
  int hits = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const V a = rnd(), b = rnd(), c = rnd(), o = rnd();
    V d = rnd();
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Unit directions make t a distance, which the 40-unit step back further down relies on.
    for (double& x : d) x /= len;
    long double rt = 0, ru = 0, rv = 0;
    const int want = Reference(o, d, a, b, c, rt, ru, rv);
    // Rays within 1e-9 of an edge may fall either way.
    if (fabsl(ru + 1e-6L) < 1e-9L || fabsl(ru - 1.000001L) < 1e-9L || fabsl(rv + 1e-6L) < 1e-9L ||
        fabsl(ru + rv - 1.000001L) < 1e-9L)
      continue;
    double t, u, v;
    ASSERT_EQ(RayTriangleIntersect(o.data(), d.data(), a.data(), b.data(), c.data(), &t, &u, &v), want) << trial;
    double tp;
    // The plane has no edges to miss, so a hit is expected even where the triangle is missed. The
    // reference distance is valid there too, which is why this comes before misses are dropped.
    ASSERT_EQ(RayTriangleIntersectMin(o.data(), d.data(), a.data(), b.data(), c.data(), &tp), 1) << trial;
    // The tolerance grows with the distance, since a ray almost parallel to the plane can meet it
    // very far away.
    EXPECT_NEAR(tp, (double)rt, 1e-7 * (1 + fabsl(rt))) << trial;
    if (!want) continue;
    ++hits;
    EXPECT_NEAR(t, (double)rt, 1e-7 * (1 + fabsl(rt))) << trial;
    EXPECT_NEAR(u, (double)ru, 1e-7) << trial;
    EXPECT_NEAR(v, (double)rv, 1e-7) << trial;
    // The hit point is origin - t dir and lies in the triangle's plane.
    const long double px = o[0] - rt * d[0], py = o[1] - rt * d[1], pz = o[2] - rt * d[2];
    const long double qx = a[0] + ru * (b[0] - a[0]) + rv * (c[0] - a[0]);
    const long double qy = a[1] + ru * (b[1] - a[1]) + rv * (c[1] - a[1]);
    const long double qz = a[2] + ru * (b[2] - a[2]) + rv * (c[2] - a[2]);
    EXPECT_NEAR((double)px, (double)qx, 1e-6);
    EXPECT_NEAR((double)py, (double)qy, 1e-6);
    EXPECT_NEAR((double)pz, (double)qz, 1e-6);
    // The sphere through the hit point around the origin of the frame.
    const long double r = sqrtl(px * px + py * py + pz * pz);
    double sp[3], st;
    // The sphere routine looks forwards, so the ray is restarted behind the hit and reversed.
    // Coordinates stay within 10, so the origin and the hit are each at most about 17.4 from the
    // centre and |rt| is under 35; a step of 40 puts the hit ahead of the new origin.
    const V far = {o[0] + 40 * d[0], o[1] + 40 * d[1], o[2] + 40 * d[2]};
    const V back = {-d[0], -d[1], -d[2]};
    if (RaySphereIntersect(far.data(), back.data(), (double)r, sp, &st)) {
      const long double n = sqrtl((long double)sp[0] * sp[0] + (long double)sp[1] * sp[1] + (long double)sp[2] * sp[2]);
      // Only the distance from the centre is compared, because the ray may enter the sphere at
      // another point before it reaches the triangle's hit.
      EXPECT_NEAR((double)n, (double)r, 1e-8 * (1 + r)) << trial;
    }
  }
  // Guards against a run in which nearly all trials miss and the checks on hits are hardly
  // reached.
  EXPECT_GT(hits, 500);
}

// A ray or a shape with a NaN coordinate (a camera not placed yet, a zoom
// scale of 0) meets nothing: no routine answers a hit with a NaN parameter.
TEST(RayIntersect, NaNRaysAndShapesMeetNothing) {
  // Comparisons with NaN are false, so a check that only rejects values outside a range would let
  // NaN through. Infinity leads to the same place, since inf * 0 in a cross product is NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    V origin, dir, a;
    bool ray;  // the ray itself is bad (the sphere test sees it too)
  } cases[] = {
      {"NaN direction", {0.25, 0.25, 1}, {nan, nan, nan}, kA, true},
      {"NaN origin", {nan, nan, nan}, {0, 0, -1}, kA, true},
      {"one NaN origin coordinate", {0.25, nan, 1}, {0, 0, -1}, kA, true},
      {"infinite direction", {0.25, 0.25, 1}, {inf, 0, -inf}, kA, true},
      {"NaN corner", {0.25, 0.25, 1}, {0, 0, -1}, {nan, 0, 0}, false},
  };
  for (const auto& c : cases) {
    double t = 99, u = 99, v = 99;
    EXPECT_EQ(RayTriangleIntersect(c.origin.data(), c.dir.data(), c.a.data(), kB.data(), kC.data(), &t, &u, &v), 0)
        << c.name << ": t " << t;
    double tp = 99;
    const int plane = RayTriangleIntersectMin(c.origin.data(), c.dir.data(), c.a.data(), kB.data(), kC.data(), &tp);
    // The plane routine may still answer a hit, but not with a NaN distance.
    EXPECT_TRUE(plane == 0 || !std::isnan(tp)) << c.name;
    if (!c.ray) continue;
    double ts = 99;
    V p{};
    EXPECT_EQ(RaySphereIntersect(c.origin.data(), c.dir.data(), 1.0, p.data(), &ts), 0) << c.name;
  }
  double ts = 99;
  V p{};
  // This ray hits a sphere of radius 1 in the table above, so only the radius can cause the miss.
  const V o = {0, 0, -3}, d = {0, 0, 1};
  EXPECT_EQ(RaySphereIntersect(o.data(), d.data(), nan, p.data(), &ts), 0) << "NaN radius";
}

// The parallelogram (0,0,0) + u (1,0,0) + v (0,1,0), seen along -z.
TEST(RayParallelogram, HitsTheWholeParallelogramAndMissesJustOutsideEachEdge) {
  // p1 and p2 are the neighbours of corner p0, so the far corner is (1, 1, 0). u and v are each
  // bounded by 1 rather than their sum: (0.9, 0.9) hits although the sum is 1.8.
  const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
  struct Case {
    const char* name;
    float origin[3];
    float dir[3];
    int hit;
    // Positive ahead of the origin, the opposite sign to RayTriangleIntersect. The plane behind
    // the origin is a miss that still writes its t of -1.
    double t;  // when written
  } cases[] = {
      {"inside the parallelogram, outside its first triangle", {0.9f, 0.9f, 1}, {0, 0, -1}, 1, 1},
      {"near the first corner, two units up", {0.1f, 0.1f, 2}, {0, 0, -1}, 1, 2},
      {"just left of the edge u = 0", {-0.001f, 0.5f, 1}, {0, 0, -1}, 0, 0},
      {"just right of the edge u = 1", {1.001f, 0.5f, 1}, {0, 0, -1}, 0, 0},
      {"just below the edge v = 0", {0.5f, -0.001f, 1}, {0, 0, -1}, 0, 0},
      {"just above the edge v = 1", {0.5f, 1.001f, 1}, {0, 0, -1}, 0, 0},
      {"plane behind the origin: t negative", {0.5f, 0.5f, -1}, {0, 0, -1}, 0, -1},
      {"parallel to the plane", {0.5f, 0.5f, 1}, {1, 0, 0}, 0, 0},
      {"determinant under 1e-5", {0.5f, 0.5f, 1}, {1, 0, -5e-6f}, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0, the value the table gives for misses that leave t alone.
    double t = 0;
    EXPECT_EQ(rayIntersects2TriangleUN(c.origin, c.dir, p0, p1, p2, &t), c.hit) << c.name;
    EXPECT_NEAR(t, c.t, 1e-6) << c.name;
    // The edge form answers the same from its precomputed vectors.
    const float s[3] = {c.origin[0], c.origin[1], c.origin[2]};
    double t2 = 0;
    // This form takes the origin relative to p0 and the two edge vectors. With p0 at zero these
    // are the origin, p1 and p2 themselves; another p0 would have to be subtracted first.
    EXPECT_EQ(rayIntersects2Triangles(c.dir, s, p1, p2, &t2), c.hit) << c.name;
    // Exact equality, on misses as well: both forms must compute t identically and agree on when
    // to write it.
    EXPECT_EQ(t2, t) << c.name;
  }
}

}  // namespace
}  // namespace ray_intersect_test
