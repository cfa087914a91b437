// The view-volume tests against brute force: random boxes and spheres around
// random cameras (flat and globe, both handedness flags, fields 0.5 to 2,
// viewports 4:3 and 1:2) are sampled (corners, edge points, an inner
// lattice) and every sample is projected with TransformVertex. A test that
// answers 0 must not hide a sample that lands inside the viewport in front
// of the camera; a box whose samples all land inside must get 1; a box
// wholly beyond one side or behind the camera must get 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "engine/core/math/Constants.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace view_volume_test {
namespace {

using orvtest::CNullGraphicsManager;

constexpr double kMargin = 0.05;  // pixels kept clear of the viewport's edges

struct tSetup {
  bool globe;
  int leftHanded;
  double field;
  int width, height;
};

struct tHex {
  double p[8][3];  // world corners, bit 0: x side, bit 1: top, bit 2: z side
};

class ViewVolume : public testing::Test {
 protected:
  void Place(const tSetup& s) {
    setup = s;
    std::uniform_real_distribution<double> u(0, 1);
    gm.m_PolygonalEngine = 1;
    gm.m_LatLongEngine = s.globe;
    gm.m_LeftHanded = s.leftHanded;
    gm.m_FarPlane = 50000;
    gm.m_TileBottom = 0;
    _MPTVIEWPOINT vp;
    if (s.globe)
      vp = {u(rng) * 360 - 180, 100 + u(rng) * 3e5, u(rng) * 160 - 80, -90 + u(rng) * 90,
            u(rng) * 360, u(rng) * 60 - 30};
    else
      vp = {u(rng) * 2000 - 1000, 10 + u(rng) * 2000, u(rng) * 2000 - 1000,
            -90 + u(rng) * 120, u(rng) * 360, u(rng) * 60 - 30};
    gm.SetView(s.width, s.height, s.field);
    gm.MoveInWorld(&vp, nullptr);
    gm.MoveFrustum();
    far = -gm.m_ViewPlanes[kPlaneFar][3];
  }

  // The world point at screen (sx, sy) and view depth z.
  void Unproject(double sx, double sy, double z, double* out) const {
    const double focal = setup.width / setup.field;
    const double cx = (sx - setup.width / 2) * z / focal;
    const double cy = -(sy - setup.height / 2) * z / focal;
    for (int k = 0; k < 3; ++k)
      out[k] = gm.m_CamPos[k] + cx * gm.m_Rot[0][k] + cy * gm.m_Rot[1][k] + z * gm.m_Rot[2][k];
  }

  // A random world box (axis-aligned) around a point of a random screen
  // position and depth, some in view, some beside it, some behind.
  tHex RandomBox() {
    std::uniform_real_distribution<double> u(0, 1);
    double c[3];
    const double z = (u(rng) * 1.3 - 0.15) * far;
    Unproject((u(rng) * 2 - 0.5) * setup.width, (u(rng) * 2 - 0.5) * setup.height, z, c);
    const double size = std::fabs(z) * 0.3 * u(rng) + 1;
    const double half[3] = {size * u(rng), size * u(rng), size * u(rng)};
    tHex h;
    for (int i = 0; i < 8; ++i) {
      h.p[i][0] = c[0] + ((i & 1) ? half[0] : -half[0]);
      h.p[i][1] = c[1] + ((i & 2) ? half[1] : -half[1]);
      h.p[i][2] = c[2] + ((i & 4) ? half[2] : -half[2]);
    }
    return h;
  }

  // The box of a random point well inside the view, and its mirror behind
  // the camera.
  tHex InsideBox(bool behind) {
    std::uniform_real_distribution<double> u(0, 1);
    const double z = (0.2 + 0.6 * u(rng)) * far;
    double c[3];
    Unproject((0.3 + 0.4 * u(rng)) * setup.width, (0.3 + 0.4 * u(rng)) * setup.height, z, c);
    const double half = z * 0.01 * setup.field;
    tHex h;
    for (int i = 0; i < 8; ++i) {
      const double corner[3] = {c[0] + ((i & 1) ? half : -half), c[1] + ((i & 2) ? half : -half),
                                c[2] + ((i & 4) ? half : -half)};
      for (int k = 0; k < 3; ++k)
        h.p[i][k] = behind ? 2 * gm.m_CamPos[k] - corner[k] : corner[k];
    }
    return h;
  }

  // Screen position and depth of a world point; true when it lands inside
  // the viewport in front of the camera (within depth limit maxDepth).
  bool Inside(const double* p, double maxDepth, double* depth = nullptr) {
    double sx, sy, z, scale;
    gm.TransformVertex(p[0], p[1], p[2], &sx, &sy, &z, &scale);
    if (depth) *depth = z;
    return z > 0 && z < maxDepth && sx > kMargin && sx < setup.width - kMargin && sy > kMargin &&
           sy < setup.height - kMargin;
  }

  // Samples: corners, edge points and an inner lattice (trilinear).
  void ForSamples(const tHex& h, const std::function<void(const double*)>& f) {
    constexpr int n = 4;
    for (int a = 0; a <= n; ++a)
      for (int b = 0; b <= n; ++b)
        for (int c = 0; c <= n; ++c) {
          const double t[3] = {double(a) / n, double(b) / n, double(c) / n};
          double p[3] = {0, 0, 0};
          for (int i = 0; i < 8; ++i) {
            const double w = ((i & 1) ? t[0] : 1 - t[0]) * ((i & 2) ? t[1] : 1 - t[1]) *
                             ((i & 4) ? t[2] : 1 - t[2]);
            for (int k = 0; k < 3; ++k) p[k] += w * h.p[i][k];
          }
          f(p);
        }
  }

  int CountInside(const tHex& h, double maxDepth) {
    int inside = 0;
    ForSamples(h, [&](const double* p) { inside += Inside(p, maxDepth); });
    return inside;
  }

  bool AllInside(const tHex& h, double maxDepth) { return CountInside(h, maxDepth) == 125; }

  // All eight corners beyond one side of the viewport, in front of the camera.
  bool BeyondOneSide(const tHex& h) {
    int side[4] = {0, 0, 0, 0};
    for (const auto& p : h.p) {
      double sx, sy, z, scale;
      gm.TransformVertex(p[0], p[1], p[2], &sx, &sy, &z, &scale);
      if (z <= 0) return false;
      side[0] += sx < -kMargin;
      side[1] += sx > setup.width + kMargin;
      side[2] += sy < -kMargin;
      side[3] += sy > setup.height + kMargin;
    }
    return std::find(side, side + 4, 8) != side + 4;
  }

  // The tests, each given the world box.
  int TileTest(const tHex& h) {
    tTile tile{};
    for (int i = 0; i < 8; ++i) {
      const double* p = h.p[i];
      if (setup.globe) {  // globe corners: the first coordinate mirrored
        tile.corner[i][0] = -p[0];
        tile.corner[i][1] = p[1];
        tile.corner[i][2] = p[2];
      } else {  // map coordinates: depth negated unless left-handed
        tile.corner[i][0] = p[0];
        tile.corner[i][1] = p[1];
        tile.corner[i][2] = setup.leftHanded ? p[2] : -p[2];
      }
    }
    return gm.ComputeTileVisibility(&tile);
  }
  // The min-max form takes boxes in the objects' storage form: depth negated
  // unless left-handed on a flat map; on a globe first coordinate and depth
  // both mirrored, relative to the mirrored camera.
  int MinMaxTest(const tHex& h) {
    double mn[3], mx[3], ref[3] = {gm.m_CamPos[0], gm.m_CamPos[1], gm.m_CamPos[2]};
    const double sx = setup.globe ? -1 : 1;
    const double sz = (setup.globe || !setup.leftHanded) ? -1 : 1;
    if (setup.globe) ref[0] = -ref[0];
    const double s[3] = {sx, 1, sz};
    for (int k = 0; k < 3; ++k) {
      mn[k] = std::min(s[k] * h.p[0][k], s[k] * h.p[7][k]);
      mx[k] = std::max(s[k] * h.p[0][k], s[k] * h.p[7][k]);
    }
    return gm.ComputeBoxVisibility(mn, mx, ref[0], ref[1], ref[2]);
  }
  int CornerTest(const tHex& h, double* nearOut, double* farOut) {
    return gm.ComputeBoxVisibility(h.p, nearOut, farOut);
  }
  int GlbTest(const tHex& h) {
    GlbBox box;
    for (int k = 0; k < 4; ++k) {  // corners 0, 1, 3, 2 of the bottom face, height 1
      static const int order[4] = {0, 1, 5, 4};
      const double* p = h.p[order[k]];
      box.corners[k].x = p[0];
      box.corners[k].y = 1;
      box.corners[k].z = p[2];
    }
    box.min = h.p[0][1];
    box.max = h.p[2][1];
    box.minFactor = box.maxFactor = 1;
    return gm.ComputeGlbBoxVisibility(&box, -1);
  }

  std::mt19937 rng{20261214};
  tSetup setup{};
  double far = 0;
  CNullGraphicsManager gm;
};

std::vector<tSetup> Setups() {
  std::vector<tSetup> list;
  for (bool globe : {false, true})
    for (int left : {0, 1})
      for (double field : {0.5, 1.0, 2.0})
        for (int tall : {0, 1}) list.push_back({globe, left, field, tall ? 400 : 800, tall ? 800 : 600});
  return list;
}

std::string Name(const tSetup& s) {
  return std::string(s.globe ? "globe" : "flat") + (s.leftHanded ? " left" : " right") +
         " field " + std::to_string(s.field) + " " + std::to_string(s.width) + "x" +
         std::to_string(s.height);
}

TEST_F(ViewVolume, BoxTestsNeverHideWhatIsSeen) {
  for (const tSetup& s : Setups()) {
    SCOPED_TRACE(Name(s));
    for (int camera = 0; camera < 4; ++camera) {
      Place(s);
      for (int n = 0; n < 150; ++n) {
        const tHex h = RandomBox();
        const int seen = CountInside(h, far * (1 - 1e-5));
        const int seenNoFar = CountInside(h, HUGE_VAL);
        double nearD, farD;
        if (seen) {
          EXPECT_NE(TileTest(h), 0);
          EXPECT_NE(MinMaxTest(h), 0);
        }
        if (seenNoFar) {
          EXPECT_NE(CornerTest(h, &nearD, &farD), 0);
          EXPECT_NE(GlbTest(h), 0);
        }
        if (seen == 125) {
          EXPECT_EQ(TileTest(h), 1);
          EXPECT_EQ(MinMaxTest(h), 1);
        }
        if (seenNoFar == 125) {
          EXPECT_EQ(CornerTest(h, &nearD, &farD), 1);
          EXPECT_EQ(GlbTest(h), 1);
        }
        if (BeyondOneSide(h)) {
          EXPECT_EQ(TileTest(h), 0);
          EXPECT_EQ(MinMaxTest(h), 0);
          EXPECT_EQ(CornerTest(h, &nearD, &farD), 0);
          EXPECT_EQ(GlbTest(h), 0);
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_F(ViewVolume, BoxesInViewAndBehind) {
  for (const tSetup& s : Setups()) {
    SCOPED_TRACE(Name(s));
    Place(s);
    for (int n = 0; n < 50; ++n) {
      const tHex in = InsideBox(false);
      ASSERT_TRUE(AllInside(in, far));
      EXPECT_EQ(TileTest(in), 1);
      EXPECT_EQ(MinMaxTest(in), 1);
      EXPECT_EQ(GlbTest(in), 1);
      double nearD, farD, lo = HUGE_VAL, hi = 0;
      for (const auto& p : in.p) {
        double z;
        Inside(p, HUGE_VAL, &z);
        lo = std::min(lo, z);
        hi = std::max(hi, z);
      }
      EXPECT_EQ(CornerTest(in, &nearD, &farD), 1);
      EXPECT_NEAR(nearD, std::min(lo, gm.m_FarPlane), 1e-6 * hi);  // near starts at the far plane
      EXPECT_NEAR(farD, hi, 1e-6 * hi);

      const tHex behind = InsideBox(true);
      EXPECT_EQ(TileTest(behind), 0);
      EXPECT_EQ(MinMaxTest(behind), 0);
      EXPECT_EQ(GlbTest(behind), 0);
      EXPECT_EQ(CornerTest(behind, &nearD, &farD), 0);
      EXPECT_EQ(nearD, gm.m_FarPlane);
      EXPECT_EQ(farD, 0);
    }
  }
}

TEST_F(ViewVolume, SphereTestNeverHidesWhatIsSeen) {
  for (const tSetup& s : Setups()) {
    SCOPED_TRACE(Name(s));
    Place(s);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n = 0; n < 300; ++n) {
      const tHex h = RandomBox();
      double c[3];
      for (int k = 0; k < 3; ++k) c[k] = (h.p[0][k] + h.p[7][k]) / 2;
      const double r = (h.p[7][0] - h.p[0][0]) / 2 + 0.1;
      const int result = gm.ClipSphere(r, c);
      bool seen = false;
      for (int a = -4; a <= 4 && !seen; ++a)  // a lattice inside the sphere
        for (int b = -4; b <= 4 && !seen; ++b)
          for (int d = -4; d <= 4 && !seen; ++d) {
            if (a * a + b * b + d * d > 16) continue;
            const double p[3] = {c[0] + r * a / 4, c[1] + r * b / 4, c[2] + r * d / 4};
            seen = Inside(p, HUGE_VAL);
          }
      if (seen) {
        EXPECT_NE(result, 0) << "sphere " << n;
      }
    }
    const tHex in = InsideBox(false);
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = (in.p[0][k] + in.p[7][k]) / 2;
    EXPECT_EQ(gm.ClipSphere(0.001, c), 1);
    EXPECT_EQ(gm.ClipSphere(1e12, c), 2);  // the camera inside
  }
}

// Globe camera below the tile bottom sphere: the far plane keeps its distance.
TEST_F(ViewVolume, FarPlaneBelowTheTileBottomStaysFinite) {
  gm.m_PolygonalEngine = gm.m_LatLongEngine = 1;
  gm.m_TileBottom = 500;
  gm.m_FarPlane = 20000;
  const _MPTVIEWPOINT vp = {10, 100, 20, 0, 0, 0};
  gm.MoveInWorld(&vp, nullptr);
  gm.MoveFrustum();
  EXPECT_EQ(gm.m_ViewPlanes[kPlaneFar][3], -20000.0f);
  for (const auto& plane : gm.m_WorldPlanes)
    for (float v : plane) EXPECT_FALSE(std::isnan(v));
  gm.m_TileBottom = 0;
  gm.MoveFrustum();
  EXPECT_NEAR(-gm.m_ViewPlanes[kPlaneFar][3], std::sqrt((kEarthRadius + 100) * (kEarthRadius + 100) - kEarthRadius * kEarthRadius),
              1);
}

}  // namespace
}  // namespace view_volume_test
