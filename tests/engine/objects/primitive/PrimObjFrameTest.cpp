// The primitive manager's frame: screen boxes and picks through a pinhole
// camera, heights on a sloped polygon, the render passes and their state
// errors, and the re-filing into finer tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"
#include "tests/support/render/TestFrame.h"

namespace {

// A camera at the origin looking along -z of the engine's frame (the
// projection negates z): 2 pixels a metre at 100 m on a 200 x 200 view.
class PrimObjFrame : public testing::Test {
 protected:
  PrimObjFrame() {
    gm.InstallPinholeCamera();
    prims.m_pRenderDevice = &device;
  }
  ~PrimObjFrame() override {
    prims.RemoveAllPrimitives();
    gm.m_pRenderDevice = nullptr;  // a test may hand it the device
    ResetGraphicsManagerGlobals();
  }
  // The brute-force projection of an engine point.
  static void Projected(double x, double y, double z, double* sx, double* sy) {
    const double depth = -z;
    *sx = 100 + 200 / depth * x;
    *sy = 100 - 200 / depth * y;
  }
  CPrimitive* Add(CPrimitive* p) {
    prims.AddPrimitive(p, 1);
    return p;
  }
  // A primitive whose outline spans the ground box (x0, z0) .. (x1, z1) at
  // height 0: the box it is filed and found by.
  static CPrimitive* Outline(double x0, double z0, double x1, double z1) {
    const double v[] = {x0, 0, z0, x1, 0, z1};
    return new CPrimitive(2, v, 0);
  }
  static CPrimitive* Square(double half, double z, int fill) {
    const double v[] = {-half, -half, z, half, -half, z, half, half, z, -half, half, z};
    CPrimitive* p = new CPrimitive(4, v, 1);
    p->m_nFillMode = fill;
    return p;
  }

  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  PrimObj prims{0};
};

TEST_F(PrimObjFrame, ScreenBoxAndPicks) {
  CPrimitive* square = Add(Square(40, -100, 0));
  const double line[] = {-40, 0, -100, 40, 0, -100};
  CPrimitive* ln = Add(new CPrimitive(2, line, 0));
  CPrimitive* filled = Add(Square(30, -120, 1));  // never analysed
  const double at[] = {0, -20, -100};
  CPrimitive* point = Add(new CPrimitive(at, 0));
  prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));
  ASSERT_EQ(square->m_bVisible, 1);
  ASSERT_EQ(ln->m_bVisible, 1);

  _RECT box = {};
  double nearD = 1e300, farD = 0;
  ASSERT_EQ(square->CalculateScreenBox(MakeFrameContext(&gm), &nearD, &farD, &box), 1);
  double x0, y0, x1, y1;
  Projected(-40, 40, -100, &x0, &y0);
  Projected(40, -40, -100, &x1, &y1);
  EXPECT_EQ(box.left, x0);
  EXPECT_EQ(box.top, y0);
  EXPECT_EQ(box.right, x1);
  EXPECT_EQ(box.bottom, y1);
  EXPECT_DOUBLE_EQ(nearD, 100);

  struct tPick {
    const char* what;
    double x, y;
    CPrimitive* expected;
  } picks[] = {
      {"two pixels beside the line", 130, 102, ln},
      {"four pixels beside the line", 130, 104, nullptr},
      {"inside an unanalysed fill", 110, 90, nullptr},
      {"on the point", 100, 140, nullptr},
  };
  // Only the line and the outline square are pickable for now: the square's
  // outline lies far from these points.
  for (const tPick& p : picks) {
    double depth = 0;
    EXPECT_EQ(prims.PointOnPrimitive(p.x, p.y, &depth, 1, nullptr), p.expected) << p.what;
  }
  EXPECT_EQ(prims.PointOnPrimitive2(130, 102, nullptr, 1, 7, nullptr), ln);

  // Analysed, the fill is hit at its depth.
  filled->CheckConvex(0);
  double depth = 0;
  EXPECT_EQ(prims.PointOnPrimitive(110, 90, &depth, 1, nullptr), filled);
  EXPECT_NEAR(depth, 120, 1e-3);
  (void)point;
}

// The screen box's vertices are TransformVertex's, rounded to floats, in the
// primitive's device object: outlines longer than one run of the projection,
// with vertices beyond the visible window and behind the camera (those keep
// the screen coordinates they had).
// The screen box is projected by the frame's graphics manager, not by the
// process's: a frame that names none shows nothing, even while the process
// has one.
// An outline given by an edge list is hit at the depth of its nearest edge's
// nearest point on the screen (line_seg_point_near_3d), whether or not the
// caller asks for the point.
TEST_F(PrimObjFrame, AnEdgeListHitTakesTheNearestPointsDepthWithOrWithoutThePoint) {
  const double v[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t triangle[] = {0, 1, 2};
  const uint16_t edge[] = {0, 1};
  CPrimitive p(3, v, 3, triangle, 2, edge);
  ASSERT_EQ(p.m_nFillMode, 0);
  // The edge from (0, 0) at depth 10 to (10, 0) at depth 20, receding; the
  // pick at (5, 1), a pixel beside its middle: the hit is the middle, not
  // the near end (the pick's own z of 0 is no depth to measure against).
  stVertex points[] = {{0, 0, 10}, {10, 0, 20}, {0, 50, 10}, {5, 1, 0}};
  const double middle = 1 / (0.5 / 10 + 0.5 / 20);
  double depth = 0;
  ASSERT_EQ(p.PointOnPrimitive(points, &depth, 3, 3.0, nullptr), 1);
  EXPECT_NEAR(depth, middle, 1e-4);
  stVertex hit = {0, 0, -1};
  depth = 0;
  ASSERT_EQ(p.PointOnPrimitive(points, &depth, 3, 3.0, &hit), 1);
  EXPECT_NEAR(depth, middle, 1e-4);
  EXPECT_EQ(hit.x, 5.0f);
  EXPECT_EQ(hit.y, 0.0f);
  EXPECT_NEAR(hit.z, middle, 1e-4);

  // The function itself: t clamped to the segment, the depth through the
  // reciprocals, the fourth output left alone.
  float ox = 0, oy = 0, oz = 0, untouched = 7, t = -1;
  line_seg_point_near_3d(0, 0, 10, 10, 0, 20, 5, 1, 15, &ox, &oy, &oz, &untouched, &t);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(ox, 5);
  EXPECT_FLOAT_EQ(oy, 0);
  EXPECT_FLOAT_EQ(oz, 1 / (0.5f / 10 + 0.5f / 20));
  EXPECT_EQ(untouched, 7);
  line_seg_point_near_3d(0, 0, 10, 10, 0, 20, 30, 0, 20, &ox, &oy, &oz, nullptr, &t);
  EXPECT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(ox, 10);
  EXPECT_FLOAT_EQ(oz, 20);
}

// A segment seen nearly end-on, picked just past its far end (within the
// tolerance): the depth is the far end's, never the negative depth the
// reciprocals give past the end, which would put the hit in front of
// everything (and behind the camera).
TEST_F(PrimObjFrame, ALinePickedPastItsEndTakesTheDepthAtTheEnd) {
  const stVertex points[] = {{100, 100, 100}, {101, 100, 200}, {103, 100, 0}, {99, 100, 0}};
  const struct {
    int pick;
    double depth;
  } rows[] = {{2, 200}, {3, 100}};
  for (const auto& row : rows) {
    double depth = 0;
    ASSERT_EQ(CPrimitive::PointOnLine(points, 0, 1, row.pick, &depth, 3.0), 1) << row.pick;
    EXPECT_NEAR(depth, row.depth, 1e-9) << row.pick;
  }
}

// A line's depth at a hit is the reciprocal of the interpolated reciprocals
// of its ends' depths: as they are with the graphics manager's linear depths,
// with depths below 1 counting as 1 otherwise.
TEST_F(PrimObjFrame, ALinesDepthInterpolatesTheReciprocalsOfItsEnds) {
  const struct {
    int linear;
    float a, b;
    double depth;
  } rows[] = {
      {0, 10, 20, 1 / (0.5 / 10 + 0.5 / 20)},
      {1, 10, 20, 1 / (0.5 / 10 + 0.5 / 20)},
      {0, 0.5f, 0.25f, 1},
      {1, 0.5f, 0.25f, 1 / (0.5 / 0.5 + 0.5 / 0.25)},
  };
  for (const auto& row : rows) {
    const stVertex points[] = {{0, 0, row.a}, {10, 0, row.b}, {5, 1, 0}};
    gm.m_LinearDepth = row.linear;
    double depth = 0;
    ASSERT_EQ(CPrimitive::PointOnLine(points, 0, 1, 2, &depth, 3.0), 1);
    EXPECT_NEAR(depth, row.depth, 1e-9) << "linear " << row.linear << ", depths " << row.a << ", " << row.b;
  }
}

// A triangle's depth at a hit is the barycentric mix of its corners' depths
// with the graphics manager's linear depths, else the reciprocal of the mix
// of their reciprocals (depths below 1 counting as 1); the common hit test
// and a filled primitive's pick follow the same flag.
TEST_F(PrimObjFrame, ATrianglesDepthFollowsTheLinearDepthFlag) {
  // The pick at the middle of the edge from corner 0 to corner 1: weights
  // one half, one half, none.
  const struct {
    int linear;
    float a, b;
    double depth;
  } rows[] = {
      {1, 10, 30, 20},
      {0, 10, 30, 1 / (0.5 / 10 + 0.5 / 30)},
      {1, 0.5f, 3, 1.75},
      {0, 0.5f, 3, 1 / (0.5 + 0.5 / 3)},
  };
  const double flat[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  CPrimitive triangle(3, flat, 0);
  triangle.m_nFillMode = kFillSolid;
  triangle.m_nTriangles = 0;  // a fan
  for (const auto& row : rows) {
    stVertex points[] = {{0, 0, row.a}, {10, 0, row.b}, {0, 10, 50}, {5, 0, 0}};
    gm.m_LinearDepth = row.linear;
    double depth = 0;
    ASSERT_EQ(CPrimitive::PointOnTriangle(points, 0, 1, 2, 3, &depth), 1);
    EXPECT_NEAR(depth, row.depth, 1e-9) << "linear " << row.linear << ", depths " << row.a << ", " << row.b;
    double picked = 0;
    ASSERT_EQ(triangle.PointOnPrimitive(points, &picked, 3, 3.0, nullptr), 1);
    EXPECT_EQ(picked, depth);
  }
}

// An outline that covers the view with every vertex beyond the window
// (three screens each way) takes the graphics manager's default distance.
TEST_F(PrimObjFrame, AnOutlineWithNoVertexInTheWindowTakesTheDefaultDistance) {
  CPrimitive* square = Add(Square(400, -100, 0));
  gm.m_DefaultObjectDistance = 4321;
  _RECT box = {};
  double nearD = 1e300, farD = 0;
  ASSERT_EQ(square->CalculateScreenBox(MakeFrameContext(&gm), &nearD, &farD, &box), 1);
  EXPECT_EQ(square->m_dDistFromCamera, 4321);
}

TEST_F(PrimObjFrame, ScreenBoxesProjectWithTheFramesGraphicsManager) {
  CPrimitive* square = Add(Square(40, -100, 0));
  ASSERT_EQ(g_pGraphicsManager, &gm);
  const tFrameContext none = MakeFrameContext(nullptr);
  _RECT box = {};
  double nearD = 1e300, farD = 0;
  EXPECT_EQ(square->CalculateScreenBox(none, &nearD, &farD, &box), 0);
  prims.CalculateScreenBox(none);
  EXPECT_EQ(square->m_bVisible, 0);
  prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));
  EXPECT_EQ(square->m_bVisible, 1);
  // A maximum of -1 is no far limit; a maximum nearer than the square hides it.
  square->SetFade(0, -1);
  prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));
  EXPECT_EQ(square->m_bVisible, 1);
  square->SetFade(0, 1);
  prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));
  EXPECT_EQ(square->m_bVisible, 0);
}

TEST_F(PrimObjFrame, ScreenVerticesAreTransformVertexs) {
  struct tCase {
    const char* what;
    int n;
    double depth, swing;  // vertex i at depth + swing * cos(i)
  } cases[] = {
      {"all ahead, some beyond the window", 67, 100, 0},
      {"crossing the camera's plane", 70, 20, 40},
      {"a triangle", 3, 100, 10},
  };
  gm.m_pRenderDevice = &device;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> v;
    for (int i = 0; i < c.n; ++i) {
      const double r = 60 + 100 * std::fabs(std::sin(3.0 * i)), a = 2 * M_PI * i / c.n;
      v.insert(v.end(), {r * std::cos(a) + 0.37, r * std::sin(a) - 0.21, -(c.depth + c.swing * std::cos(i))});
    }
    CPrimitive* p = Add(new CPrimitive(c.n, v.data(), 1));
    ASSERT_NE(p->m_p3DObject, nullptr);
    // A closed outline may hold its first vertex again at its end.
    const int n = p->m_nVertices;
    ASSERT_GE(n, c.n);
    for (int i = 0; i < n; ++i) p->m_p3DObject->SetCoord(i, -7, -8, -9);
    _RECT box = {};
    double nearD = 1e300, farD = 0;
    p->CalculateScreenBox(MakeFrameContext(&gm), &nearD, &farD, &box);
    double far = 0, sum = 0;
    int inside = 0;
    for (int i = 0; i < n; ++i) {
      const double* at = p->m_pVertices + 3 * i;
      double sx, sy, depth;
      gm.TransformVertex(at[0], at[1], -at[2], &sx, &sy, &depth, nullptr);
      const float want[3] = {static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(depth)};
      const float kept[3] = {-7, -8, -9};
      const float* expected = depth > 0 ? want : kept;
      EXPECT_EQ(p->m_p3DObject->GetX(i), expected[0]) << "vertex " << i;
      EXPECT_EQ(p->m_p3DObject->GetY(i), expected[1]) << "vertex " << i;
      EXPECT_EQ(p->m_p3DObject->GetZ(i), expected[2]) << "vertex " << i;
      if (depth > 0 && want[0] >= -200 && want[0] < 400 && want[1] >= -200 && want[1] < 400) {
        ++inside;
        far = std::max<double>(far, 1.1 * want[2]);
        sum += want[2];
      }
    }
    ASSERT_GT(inside, 0);
    EXPECT_EQ(farD, far);
    EXPECT_EQ(p->m_dDistFromCamera, sum / inside);
  }
}

TEST_F(PrimObjFrame, HeightOnASlopedPolygonIsThePlanes) {
  // The plane y = 0.5 x + 0.25 z + 1, on a world whose z is not flipped.
  gm.m_LeftHanded = 1;
  const double v[] = {0, 1, 0, 4, 3, 0, 0, 2, 4};
  CPrimitive* p = Add(new CPrimitive(3, v, 1));
  p->m_nFillMode = 1;
  p->CheckConvex(0);
  p->SetParam(0x01);
  struct tCase {
    double x, z;
  } cases[] = {{1, 1}, {0.5, 2}, {2.5, 0.25}};
  for (const tCase& c : cases) {
    double height = -1e9;
    void* hit = nullptr;
    prims.GetHeight(c.x, 0, c.z, 0, 0, &height, &hit);
    EXPECT_NEAR(height, 0.5 * c.x + 0.25 * c.z + 1, 1e-9) << c.x << "," << c.z;
    EXPECT_EQ(hit, p);
  }
}

TEST_F(PrimObjFrame, HeightOnASlopedPolygonOnLatLongWorlds) {
  // The plane h = 1 + 5000 (lon - 10) + 2500 (lat - 20) over a triangle of
  // 0.004 degrees; the pick works in millionths of a degree.
  auto plane = [](double lon, double lat) { return 1 + 5000 * (lon - 10) + 2500 * (lat - 20); };
  struct tCase {
    const char* name;
    bool polygonal;   // the globe of the polygonal engine, else the surface engine
    bool byPosition;  // vertices about the position (pivot mode 1)
  } cases[] = {
      {"globe", true, false},
      {"surface world", false, false},
      {"surface world, vertices about the position", false, true},
  };
  for (const tCase& c : cases) {
    gm.m_LatLongEngine = 1;
    gm.m_PolygonalEngine = c.polygonal;
    gm.m_LeftHanded = 1;
    const double lon[] = {10, 10.004, 10}, lat[] = {20, 20, 20.004};
    const double raise = c.byPosition ? 2 : 0;  // the position's height
    std::vector<double> v;
    for (int i = 0; i < 3; ++i) {
      if (c.byPosition) v.insert(v.end(), {lon[i] - 10, plane(lon[i], lat[i]), lat[i] - 20});
      else v.insert(v.end(), {lon[i], plane(lon[i], lat[i]), lat[i]});
    }
    auto p = std::make_unique<CPrimitive>(3, v.data(), 1);
    if (c.byPosition) {
      p->m_nPivotMode = 1;
      p->m_dPosition[0] = 10, p->m_dPosition[1] = raise, p->m_dPosition[2] = 20;
    }
    p->GetBoundingBox();
    p->m_nFillMode = 1;
    p->CheckConvex(0);
    const double pick[][2] = {{10.001, 20.001}, {10.0005, 20.002}, {10.002, 20.0005}};
    for (const auto& q : pick) {
      double height = -1e9;
      void* hit = nullptr;
      p->GetHeight(q[0], q[1], 0, 100, &height, &hit);
      EXPECT_NEAR(height, plane(q[0], q[1]) + raise, 1e-3) << c.name << " at " << q[0] << ", " << q[1];
      EXPECT_EQ(hit, p.get()) << c.name;
    }
    // Beyond the triangle nothing is hit and the height stays.
    double height = -1e9;
    void* hit = nullptr;
    p->GetHeight(10.003, 20.003, 0, 100, &height, &hit);
    EXPECT_EQ(height, -1e9) << c.name;
    EXPECT_EQ(hit, nullptr) << c.name;
  }
}

TEST_F(PrimObjFrame, ABoundingBoxIsVisibleWithACornerAheadInTheWindow) {
  // The window runs from -200 to 400 pixels each way on the 200 x 200 view.
  struct tCase {
    const char* name;
    double min[3], max[3];
    int visible;
  } cases[] = {
      {"ahead in the view", {-10, -10, -110}, {10, 10, -90}, 1},
      {"behind the camera", {-10, -10, 50}, {10, 10, 70}, 0},
      {"ahead, far off to the side", {5000, -10, -110}, {5010, 10, -90}, 0},
      {"ahead, two screens to the side", {-130, -1, -101}, {-120, 1, -100}, 1},
      {"across the camera's plane", {-10, -10, -50}, {10, 10, 50}, 1},
  };
  for (const tCase& c : cases) {
    CPrimitive p;
    std::copy(c.min, c.min + 3, p.m_dBoxMin);
    std::copy(c.max, c.max + 3, p.m_dBoxMax);
    EXPECT_EQ(p.IsBoundingBoxVisible(), c.visible) << c.name;
  }
}

// A primitive whose drawing is recorded.
class CDrawnPrimitive : public CPrimitive {
 public:
  CDrawnPrimitive(std::vector<std::string>* log, const char* name, uint32_t fill) : log_(log), name_(name) {
    m_dwFillColor = fill;
  }
  int DrawPrimitive(const tFrameContext&) override {
    log_->push_back(name_);
    return 1;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// A primitive of a derived kind that answers the frame's questions its own
// way: visible with a set distance, hit at a set depth, a set height.
class COwnAnswers : public CPrimitive {
 public:
  int CalculateScreenBox(const tFrameContext&, double* nearD, double*, _RECT*) override {
    *nearD = 42;
    return 1;
  }
  int PointOnPrimitive(double, double, double* depth, stVertex*) override {
    *depth = 7;
    return 1;
  }
  int GetHeight(double, double, double, double, double* height, void** hit) override {
    *height = 123;
    if (hit) *hit = this;
    return 0;
  }
};

// The manager's screen boxes, picks and heights ask each primitive's own
// form, so that a derived kind (a mesh choosing its faces' levels) answers
// for itself.
TEST_F(PrimObjFrame, ScreenBoxesPicksAndHeightsAskThePrimitivesOwnForm) {
  COwnAnswers* own = new COwnAnswers;
  const double v[] = {-1, 0, -1, 1, 0, 1};
  own->SetVertices(2, v, 0);
  own->SetParam(0x01);  // offers its surface height
  Add(own);
  prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));
  EXPECT_EQ(own->m_bVisible, 1);
  EXPECT_EQ(prims.m_dNearest, 42);
  double depth = 0;
  EXPECT_EQ(prims.PointOnPrimitive(1000, 1000, &depth, 1, nullptr), own);
  EXPECT_EQ(depth, 7);
  double height = -1e9;
  void* hit = nullptr;
  gm.m_LeftHanded = 1;  // the box in the caller's frame holds the point
  prims.GetHeight(0, 0, 0, 0, 0, &height, &hit);
  EXPECT_EQ(height, 123);
  EXPECT_EQ(hit, own);
}

TEST_F(PrimObjFrame, PassesDrawOpaqueThenTheRest) {
  std::vector<std::string> log;
  Add(new CDrawnPrimitive(&log, "opaque", 0xFF00FF00u));
  Add(new CDrawnPrimitive(&log, "glass", 0x8000FF00u));
  CPrimitive* bw = Add(new CDrawnPrimitive(&log, "blackAndWhite", 0xFFFFFFFFu));
  bw->SetParam(kParamBlackAndWhite);
  gm.m_SeeThrough = 1;
  CPrimitive* back = Add(new CDrawnPrimitive(&log, "back", 0x80000000u));
  prims.SendToBack(back, 0);

  struct tPass {
    int pass;
    std::vector<std::string> drawn;
  } passes[] = {{1, {"opaque"}}, {2, {"back", "glass", "blackAndWhite"}}, {0, {"back", "opaque", "glass", "blackAndWhite"}}};
  for (const tPass& p : passes) {
    log.clear();
    device.calls.clear();
    gm.m_RenderPass = tRenderPass(p.pass);
    prims.DrawPrimitives(orvtest::FrameFor(gm, prims));
    EXPECT_EQ(log, p.drawn) << "pass " << p.pass;
    const std::vector<std::string> names = device.Names();
    ASSERT_GE(names.size(), 10u);
    EXPECT_EQ(names[5], p.pass == 2 ? "DisableZWrite" : "EnableZWrite");
    // After the pass: depth writes back on after the objects' layer, then
    // culling, then no texture.
    const std::vector<std::string> end = p.pass == 2
                                             ? std::vector<std::string>{"EnableZWrite", "SetCullModeCCW", "SetNoTexture"}
                                             : std::vector<std::string>{"SetCullModeCCW", "SetNoTexture"};
    ASSERT_GE(names.size(), end.size() + 10);
    EXPECT_EQ(std::vector<std::string>(names.end() - std::ptrdiff_t(end.size()), names.end()), end) << "pass " << p.pass;
  }
}

TEST_F(PrimObjFrame, AFailingStateCallWritesTheErrorAndDrawsNothing) {
  std::vector<std::string> log;
  Add(new CDrawnPrimitive(&log, "opaque", 0xFF00FF00u));
  device.failing = {"EnableColorKey"};
  prims.DrawPrimitives(orvtest::FrameFor(gm, prims));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(GetLomixD3DError(), "File: Engine/Lomix/PrimObj Line: 253 ==>  Could not SetRenderState");
  EXPECT_NE(g_LomixD3DErrorCode.load(), 0);
}

TEST_F(PrimObjFrame, OptimisationRefilesAtMost52AndNothingAtTheThreshold) {
  gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  gm.m_pTileRoot->visible = 1;
  std::vector<CPrimitive*> all;
  for (int i = 0; i < 60; ++i) {
    all.push_back(Add(Outline(10 * i + 1, 5, 10 * i + 2, 6)));
  }
  auto refiled = [&] {
    int n = 0;
    for (CPrimitive* p : all) n += p->m_nTileFiling != 0;
    return n;
  };
  gm.m_VisitedObjects = gm.m_Const150;
  prims.OptimizeObjects();
  EXPECT_EQ(refiled(), 0);
  gm.m_VisitedObjects = gm.m_Const150 + 1;
  prims.OptimizeObjects();
  EXPECT_EQ(refiled(), PrimObj::kMaxRefilings);
  EXPECT_TRUE(prims.CheckLists());
}

// Tile (0, 0) of depth 3 spans 128 units. Forty small boxes inside its first
// quarter and a hundred boxes across its middle (fitting none of its
// quarters) crowd it: the small ones move on to the finer tile once, the
// others stay, and the list, with nothing left to move, is marked settled
// and passed over from then on.
TEST_F(PrimObjFrame, ACrowdedTilesListIsFiledIntoFinerTilesOnceThenSettled) {
  gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  auto boxed = [this](double x0, double z0, double x1, double z1) { return Add(Outline(x0, z0, x1, z1)); };
  std::vector<CPrimitive*> small, across;
  for (int i = 0; i < 40; ++i) small.push_back(boxed(10.25 + i, 10, 10.75 + i, 11));
  for (int i = 0; i < 100; ++i) across.push_back(boxed(60, 60, 70, 70));
  auto depth = [](const CPrimitive* p) { return p->m_pTileList->tile ? p->m_pTileList->tile->depth : -1; };
  auto optimise = [&] {
    for (tTile* t = gm.m_pTileHead; t; t = t->next) t->visible = 1;
    gm.m_VisitedObjects = gm.m_Const150 + 1;
    prims.OptimizeObjects();
  };
  for (int call = 0; call < 8; ++call) optimise();
  ASSERT_TRUE(prims.CheckLists());
  for (const CPrimitive* p : small) {
    EXPECT_EQ(depth(p), 4);
    EXPECT_EQ(p->m_nTileFiling, PrimObj::kFiledByBox);
  }
  const tTileList* crowded = across[0]->m_pTileList;
  EXPECT_EQ(crowded->first, across[0]);
  EXPECT_EQ(depth(across[0]), 3);
  EXPECT_EQ(across[0]->m_nTileFiling, PrimObj::kListSettled);
  for (size_t i = 1; i < across.size(); ++i) {
    EXPECT_EQ(across[i]->m_pTileList, crowded);
    EXPECT_EQ(across[i]->m_nTileFiling, PrimObj::kFiledByBoxStays);
  }
  // A settled list is not walked again: a primitive in it that would move
  // stays where it is.
  across[5]->m_nTileFiling = PrimObj::kFiledByBox;
  optimise();
  EXPECT_EQ(across[5]->m_nTileFiling, PrimObj::kFiledByBox);
  EXPECT_EQ(across[5]->m_pNext, across[6]);
}

TEST_F(PrimObjFrame, ObjectsInATileAreThoseMarkedWhoseBoxesMeetIt) {
  gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  double baseX = 0, baseZ = 0, size = 0;
  gm.GetBase(&baseX, &baseZ, &size);
  // The tile of depth 1 at column 1, row 0.
  tTile tile = {};
  tile.depth = 1, tile.x = 1, tile.y = 0;
  const double span = size / 2, west = baseX + span, north = baseZ;
  auto boxed = [&](double x0, double z0, double x1, double z1, uint32_t param) {
    CPrimitive* p = Outline(x0, z0, x1, z1);
    p->SetParam(param);
    return Add(p);
  };
  CPrimitive* inside = boxed(west + 10, north + 10, west + 20, north + 20, kParamRefresh);
  CPrimitive* touching = boxed(west - 10, north + 10, west, north + 20, kParamRefresh);
  boxed(west + 10, north + 10, west + 20, north + 20, 0);                       // not marked
  boxed(west - 30, north + 10, west - 20, north + 20, kParamRefresh);           // beside the tile
  boxed(west + 10, north + span + 5, west + 20, north + span + 9, kParamRefresh);  // below it

  tWorldObjectArray out;
  EXPECT_EQ(prims.GetObjectsInTile(&tile, nullptr, 0, nullptr, &out), 1);
  ASSERT_EQ(out.GetCount(), 2);
  EXPECT_EQ(out[0], inside);
  EXPECT_EQ(out[1], touching);
  // Nothing twice; a full array takes nothing more.
  EXPECT_EQ(prims.GetObjectsInTile(&tile, nullptr, 0, nullptr, &out), 1);
  EXPECT_EQ(out.GetCount(), 2);
  int limit = 2;
  tWorldObjectArray full;
  full.Add(inside), full.Add(inside);
  prims.GetObjectsInTile(&tile, &limit, 0, &limit, &full);
  EXPECT_EQ(full.GetCount(), 2);
  // The limit counts whatever the other pointer: without one, an array that
  // holds one object takes nothing more under a limit of 1.
  limit = 1;
  tWorldObjectArray one;
  one.Add(inside);
  EXPECT_EQ(prims.GetObjectsInTile(&tile, nullptr, 0, &limit, &one), 1);
  EXPECT_EQ(one.GetCount(), 1);
}

TEST_F(PrimObjFrame, OnTheGlobeObjectsInATileAreFoundByTheirGeographicBoxes) {
  gm.m_LatLongEngine = 1;
  gm.m_LeftHanded = 1;
  gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  // Half a degree square at longitude 10, latitude 20.
  const double v[] = {10, 0, 20, 10.5, 0, 20, 10.5, 0, 20.5, 10, 0, 20.5};
  CPrimitive* p = Add(new CPrimitive(4, v, 1));
  p->SetParam(kParamRefresh);
  struct tCase {
    const char* name;
    int x, y;  // a tile of depth 3: 45 degrees a side, from 180 west and 90 north
    int found;
  } cases[] = {
      {"the tile holding it", 4, 1, 1},
      {"the tile east of it", 5, 1, 0},
      {"the tile south of it", 4, 2, 0},
  };
  for (const tCase& c : cases) {
    tTile tile = {};
    tile.depth = 3, tile.x = c.x, tile.y = c.y;
    tWorldObjectArray out;
    prims.GetObjectsInTile(&tile, nullptr, 0, nullptr, &out);
    EXPECT_EQ(out.GetCount(), c.found) << c.name;
  }
}

TEST_F(PrimObjFrame, TerrainPicksReturnThePrimitivePaintedLast) {
  // Block 0 of level 0: world x and z 0 to 64 are its pixels.
  const tExtraDataMapping mapping;
  tJPEGCacheBlock block = {};
  auto filled = [&](double x0, double x1, float order) {
    const double v[] = {x0, 0, 10, x1, 0, 10, x1, 0, 40, x0, 0, 40};
    CPrimitive* p = Add(Square(0, 0, 1));
    p->SetVertices(4, v, 1);
    p->m_nFillMode = 1;
    p->CheckConvex(0);
    p->m_fOrder = order;
    return p;
  };
  struct tCase {
    const char* what;
    float firstOrder, secondOrder;
    int expected;  // 0 the first filed, 1 the second
  } cases[] = {
      {"order 2 filed first", 2, 1, 0},
      {"order 2 filed second", 1, 2, 1},
      {"equal orders: the last filed, visited first", 1, 1, 1},
  };
  for (const tCase& c : cases) {
    prims.RemoveAllPrimitives();
    CPrimitive* first = filled(10, 40, c.firstOrder);
    CPrimitive* second = filled(20, 50, c.secondOrder);
    double distance = 0;
    EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 30, 20, &distance, nullptr),
              c.expected ? second : first)
        << c.what;
    EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 15, 20, &distance, nullptr), first) << c.what;
    EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 60, 20, &distance, nullptr), nullptr) << c.what;
  }
  // A primitive whose level-table entry skips or only marks the block's
  // level is not picked; a hidden one neither.
  CPrimitive* only = prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 15, 20, nullptr, nullptr);
  ASSERT_NE(only, nullptr);
  only->m_pLevelTable = new uint8_t[1]{8};
  only->m_nLevelTableSize = 1;
  EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 15, 20, nullptr, nullptr), only);
  for (uint8_t entry : {0, 9}) {
    only->m_pLevelTable[0] = entry;
    EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 15, 20, nullptr, nullptr), nullptr) << int(entry);
  }
  only->m_pLevelTable[0] = 8;
  only->Show(0);
  EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, 15, 20, nullptr, nullptr), nullptr);
}

TEST_F(PrimObjFrame, ATerrainPickAcrossTheDateLineShiftsThePolygonToTheBlocksSide) {
  // A lat-long world of 4 levels: a block of level 0 spans 11.25 degrees.
  gm.m_LatLongEngine = 1;
  tExtraDataMapping mapping;
  mapping.levels = 4;
  // A filled quad from longitude 170 across the date line to -170, between
  // latitudes -2 and -8 (its extent in x spans 340 degrees); closed, its
  // first corner repeats at the end.
  const double lon[] = {170, -170, -170, 170, 170}, lat[] = {-2, -2, -8, -8, -2};
  const double flat[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  CPrimitive* p = Add(new CPrimitive(4, flat, 1));
  p->m_nFillMode = 1;
  p->CheckConvex(0);
  delete[] p->m_pGeoVertices;
  ASSERT_EQ(p->m_nVertices, 5);
  p->m_pGeoVertices = new double[15];
  for (int i = 0; i < 5; ++i) {
    p->m_pGeoVertices[3 * i] = lon[i];
    p->m_pGeoVertices[3 * i + 1] = 0;
    p->m_pGeoVertices[3 * i + 2] = lat[i];
  }
  p->m_dExtent[0] = -170, p->m_dExtent[1] = 2, p->m_dExtent[2] = 170, p->m_dExtent[3] = 8;
  struct tCase {
    const char* what;
    unsigned x;      // block column (row 8: latitudes 0 to -11.25)
    double pickLon;  // picked at latitude -5
    bool hit;
  } cases[] = {
      {"east of 168.75, inside", 31, 175, true},
      {"west of -168.75, inside", 0, -175, true},
      {"east block, beyond the quad's edge", 31, 169, false},
      {"west block, beyond the quad's edge", 0, -169, false},
  };
  for (const tCase& c : cases) {
    tJPEGCacheBlock block = {};
    block.x = c.x, block.y = 8, block.level = 0;
    double distance = 0;
    EXPECT_EQ(prims.PointOnPrimitiveOnTerrain(mapping, block, 0, c.pickLon, -5, &distance, nullptr),
              c.hit ? p : nullptr)
        << c.what;
    // The longitudes are back where they were.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p->m_pGeoVertices[3 * i], lon[i]) << c.what << " vertex " << i;
  }
}

}  // namespace
