// The camera: over a table of viewpoints on a flat map and on the globe, the
// axes stay orthonormal, a point built straight ahead the way the objects
// manager builds its points lands at the viewport centre, a point behind
// gets no screen position, and a repeated viewpoint is noticed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "tests/support/render/NullGraphicsManager.h"
#include "engine/core/math/Constants.h"

namespace camera_test {
namespace {

using orvtest::CNullGraphicsManager;


struct tView {
  const char* name;
  bool globe;
  int leftHanded;
  _MPTVIEWPOINT vp;  // x, height, y, pitch, yaw, roll
};

const tView kViews[] = {
    {"flat level", false, 0, {100, 50, 200, 0, 0, 0}},
    {"flat turned", false, 0, {-30, 500, 70, 20, 35, 0}},
    {"flat rolled and turned", false, 0, {5, 5, 5, -30, -120, 40}},
    {"flat looking down", false, 0, {10, 1000, -10, -90, 70, 15}},
    {"flat left-handed", false, 1, {-400, 80, 900, 10, 200, -5}},
    {"flat left-handed down", false, 1, {0, 300, 0, -90, 0, 0}},
    {"globe down at the origin", true, 0, {0, 1000, 0, -90, 0, 0}},
    {"globe down, turned", true, 0, {12.5, 25000, 47, -90, 33, 10}},
    {"globe down, south-west", true, 1, {-120, 3e6, -60, -90, -80, -20}},
    {"globe down, date line", true, 0, {180, 500, 5, -90, 0, 0}},
    {"globe oblique", true, 1, {40, 2000, 10, -30, 60, 5}},
};

void Place(CNullGraphicsManager& gm, const tView& v) {
  gm.m_PolygonalEngine = 1;
  gm.m_LatLongEngine = v.globe;
  gm.m_LeftHanded = v.leftHanded;
  gm.SetView(800, 600, 1.0);
  gm.MoveInWorld(&v.vp, nullptr);
}

void ExpectOrthonormal(const CNullGraphicsManager& gm) {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int c = 0; c < 3; ++c) dot += gm.m_Rot[a][c] * gm.m_Rot[b][c];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12) << "rows " << a << ", " << b;
    }
}

// A point at distance D straight ahead, in the objects manager's form: map
// coordinates (or longitude, height, latitude), turned into world metres.
void AheadPoint(const CNullGraphicsManager& gm, const tView& v, double D, double* out) {
  const _MPTVIEWPOINT& vp = v.vp;
  if (v.globe) {  // only straight down: the point below the camera
    out[0] = vp.x;
    out[1] = vp.height - D;
    out[2] = vp.y;
    gm.LatLongToMeters(out);
  } else {
    const double p = vp.pitch * kDegToRad, y = vp.yaw * kDegToRad;
    const double mapDy = std::cos(p) * std::cos(y) * (v.leftHanded ? 1 : -1);
    out[0] = vp.x - D * std::cos(p) * std::sin(y);
    out[1] = vp.height + D * std::sin(p);
    out[2] = vp.y + D * mapDy;
  }
  if (!v.leftHanded) out[2] = -out[2];
}

TEST(GraphicsCamera, AxesAreOrthonormal) {
  for (const tView& v : kViews) {
    SCOPED_TRACE(v.name);
    CNullGraphicsManager gm;
    Place(gm, v);
    ExpectOrthonormal(gm);
  }
}

// The camera's height, which the sky reads: |position| - R on a globe, the
// position's y on a flat map.
TEST(GraphicsCamera, HeightFollowsThePosition) {
  for (const tView& v : kViews) {
    SCOPED_TRACE(v.name);
    CNullGraphicsManager gm;
    Place(gm, v);
    const double* p = gm.m_CamPos;
    const double want = v.globe ? std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - kEarthRadius : p[1];
    EXPECT_NEAR(gm.m_CameraHeight, want, 1e-6 * (1 + std::fabs(want)));
  }
}

TEST(GraphicsCamera, PointAheadLandsAtTheViewportCentre) {
  for (const tView& v : kViews) {
    if (v.globe && v.vp.pitch != -90) continue;
    SCOPED_TRACE(v.name);
    CNullGraphicsManager gm;
    Place(gm, v);
    const double D = v.globe ? 0.5 * v.vp.height : 250;
    double p[3];
    AheadPoint(gm, v, D, p);
    double sx = 0, sy = 0, depth = 0, scale = 0;
    gm.TransformVertex(p[0], p[1], p[2], &sx, &sy, &depth, &scale);
    EXPECT_NEAR(depth, D, 1e-6 * D);
    EXPECT_NEAR(sx, 400, 1e-6);
    EXPECT_NEAR(sy, 300, 1e-6);
    EXPECT_NEAR(scale, 800 / D, 1e-9);
  }
}

TEST(GraphicsCamera, PointBehindHasNoScreenPosition) {
  for (const tView& v : kViews) {
    if (v.globe && v.vp.pitch != -90) continue;
    SCOPED_TRACE(v.name);
    CNullGraphicsManager gm;
    Place(gm, v);
    double p[3];
    AheadPoint(gm, v, -100, p);
    double sx = 0, sy = 0, depth = 0, scale = -7;
    gm.TransformVertex(p[0], p[1], p[2], &sx, &sy, &depth, &scale);
    EXPECT_LE(depth, 0);
    EXPECT_EQ(scale, -7);
    EXPECT_NEAR(sx, 0, 1e-6);  // the camera-space values: straight behind
    EXPECT_NEAR(sy, 0, 1e-6);
  }
}

// The projection snapshot for runs of points answers exactly as
// TransformVertex, ahead of the camera and behind it, with the viewport moved.
TEST(GraphicsCamera, TheProjectionSnapshotAgreesWithTransformVertex) {
  for (const tView& v : kViews) {
    SCOPED_TRACE(v.name);
    CNullGraphicsManager gm;
    Place(gm, v);
    gm.m_ViewportX = 7, gm.m_ViewportY = -3;
    const tScreenProjector projector = gm.ScreenProjector();
    for (int i = 0; i < 50; ++i) {
      const double p[3] = {gm.m_CamPos[0] + 37.0 * std::sin(i), gm.m_CamPos[1] + 11.0 * std::cos(3 * i),
                           gm.m_CamPos[2] + 53.0 * std::sin(7 * i + 1)};
      double want[4] = {}, got[4] = {};
      gm.TransformVertex(p[0], p[1], p[2], &want[0], &want[1], &want[2], &want[3]);
      projector.Project(p[0], p[1], p[2], &got[0], &got[1], &got[2], &got[3]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], want[k]) << "point " << i << ", value " << k;
    }
  }
}

// An explicit matrix gives the camera its rows; the third looks ahead.
TEST(GraphicsCamera, ExplicitMatrixSetsTheAxes) {
  const double c = std::cos(0.4), s = std::sin(0.4);
  const double m[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  CNullGraphicsManager gm;
  gm.SetView(640, 480, 1.5);
  const _MPTVIEWPOINT vp = {10, 20, 30, 0, 0, 0};
  gm.MoveInWorld(&vp, m);
  EXPECT_EQ(gm.m_UseExplicitMatrix, 1);
  ExpectOrthonormal(gm);
  double sx, sy, depth, scale;
  gm.TransformVertex(10 + 50 * s, 20, -30 + 50 * c, &sx, &sy, &depth, &scale);
  EXPECT_NEAR(depth, 50, 1e-9);
  EXPECT_NEAR(sx, 320, 1e-9);
  EXPECT_NEAR(sy, 240, 1e-9);

  gm.m_LatLongEngine = gm.m_PolygonalEngine = 1;  // globe: columns exchanged, stays a rotation
  gm.MoveInWorld(&vp, m);
  ExpectOrthonormal(gm);
  gm.MoveInWorld(&vp, nullptr);
  EXPECT_EQ(gm.m_UseExplicitMatrix, 0);
}

// On the globe the view looks north at heading 0, turns west with a positive
// yaw and up with a positive pitch, in the local frame of the objects' points
// (LatLongToMeters, depth negated unless left-handed): a point built along
// that direction lands at the centre.
TEST(GraphicsCamera, GlobeViewFollowsTheLocalFrame) {
  const _MPTVIEWPOINT views[] = {{0, 1000, 0, 0, 0, 0},        {30, 1000, 40, 0, 90, 10},
                                 {-100, 5e4, -35, -30, 45, 0}, {170, 300, 70, 20, -120, -15},
                                 {-179, 2e5, -80, -60, 200, 5}};
  for (int leftHanded : {0, 1})
    for (const _MPTVIEWPOINT& vp : views) {
      SCOPED_TRACE(testing::Message() << vp.x << " " << vp.y << " left " << leftHanded);
      CNullGraphicsManager gm;
      gm.m_PolygonalEngine = gm.m_LatLongEngine = 1;
      gm.m_LeftHanded = leftHanded;
      gm.SetView(800, 600, 1.0);
      gm.MoveInWorld(&vp, nullptr);
      auto world = [&](double lon, double h, double lat, double* o) {
        o[0] = lon;
        o[1] = h;
        o[2] = lat;
        gm.LatLongToMeters(o);
        if (!leftHanded) o[2] = -o[2];
      };
      double c[3], n[3], e[3], u[3];
      world(vp.x, vp.height, vp.y, c);
      world(vp.x, vp.height, vp.y + 1e-5, n);
      world(vp.x + 1e-5, vp.height, vp.y, e);
      world(vp.x, vp.height + 1, vp.y, u);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], gm.m_CamPos[k], 1e-6);
      double N[3], E[3], U[3], ln = 0, le = 0, lu = 0;
      for (int k = 0; k < 3; ++k) {
        N[k] = n[k] - c[k];
        E[k] = e[k] - c[k];
        U[k] = u[k] - c[k];
        ln += N[k] * N[k];
        le += E[k] * E[k];
        lu += U[k] * U[k];
      }
      const double p = vp.pitch * kDegToRad, y = vp.yaw * kDegToRad, D = 700;
      double ahead[3];
      for (int k = 0; k < 3; ++k)
        ahead[k] = c[k] + D * (std::cos(p) * (std::cos(y) * N[k] / std::sqrt(ln) -
                                              std::sin(y) * E[k] / std::sqrt(le)) +
                               std::sin(p) * U[k] / std::sqrt(lu));
      double sx, sy, depth, scale;
      gm.TransformVertex(ahead[0], ahead[1], ahead[2], &sx, &sy, &depth, &scale);
      EXPECT_NEAR(depth, D, 1e-3);
      EXPECT_NEAR(sx, 400, 0.05);
      EXPECT_NEAR(sy, 300, 0.05);
    }
}

TEST(GraphicsCamera, SameViewpointTwiceIsNoticed) {
  CNullGraphicsManager gm;
  const _MPTVIEWPOINT a = {1, 2, 3, 4, 5, 6}, b = {1, 2, 3, 4, 5, 7};
  gm.MoveInWorld(&a, nullptr);
  EXPECT_EQ(gm.m_SameViewpoint, 0);
  gm.MoveInWorld(&a, nullptr);
  EXPECT_EQ(gm.m_SameViewpoint, 1);
  gm.MoveInWorld(&b, nullptr);
  EXPECT_EQ(gm.m_SameViewpoint, 0);
}

// The frame time is the time between two frames: the globe's textures fade
// in by it and the labels' exposure grows by it, so a frame time left at 0
// would keep every texture faded out for good. A camera move outside a frame
// (a range query puts the camera back) does not restart it.
TEST(GraphicsCamera, FrameTimeIsTheTimeBetweenTwoFrames) {
  CNullGraphicsManager gm;
  gm.m_FixedFrameSeconds = 0;
  const _MPTVIEWPOINT vp = {1, 2, 3, 4, 5, 6};
  gm.MeasureFrameTime();
  gm.MoveInWorld(&vp, nullptr);
  EXPECT_EQ(gm.m_FrameTime, 0) << "the first frame has no frame before it";
  // Wait on the clock (bounded) until at least 20 ms have passed, the
  // camera moved in between.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) gm.MoveInWorld(&vp, nullptr);
  gm.MeasureFrameTime();
  EXPECT_GE(gm.m_FrameTime, 0.02);
}

// A process given a fixed frame time counts that step for every frame but
// the first, however long a frame takes.
TEST(GraphicsCamera, AFixedFrameTimeCountsItsStepWhateverTheClockSays) {
  CNullGraphicsManager gm;
  gm.m_FixedFrameSeconds = 0.1;
  gm.MeasureFrameTime();
  EXPECT_EQ(gm.m_FrameTime, 0) << "the first frame has no frame before it";
  gm.MeasureFrameTime();
  EXPECT_EQ(gm.m_FrameTime, 0.1);
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150)) {
  }
  gm.MeasureFrameTime();
  EXPECT_EQ(gm.m_FrameTime, 0.1);
}

TEST(GraphicsCamera, ZBufferValueRunsFromNearToFar) {
  CNullGraphicsManager gm;
  gm.m_NearPlane = 8;
  gm.m_FarPlane = 20000;
  EXPECT_DOUBLE_EQ(gm.GetZBufferVal(8), 0);
  EXPECT_DOUBLE_EQ(gm.GetZBufferVal(20000), 1);
  EXPECT_DOUBLE_EQ(gm.GetZBufferVal(100), 92 * 20000 / (100 * 19992.0));
}

}  // namespace
}  // namespace camera_test
