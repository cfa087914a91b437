// The earth model's queries on the drawn terrain: heights, the world point
// under a pixel, and video objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/terrain/globe/GlbVideoObject.h"
#include "tests/support/terrain/GlbScene.h"
#include "wximpl/sync/LomixList.h"

namespace orvtest {
namespace earth_model_query_test {
namespace {

// Heights rise 0.01 m a metre east and 0.02 m a metre south (map positions
// from the top-left corner).
CFakeBlockCache Ramp() {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, 16384, 16384);
  c.height = [](double x, double y) { return 0.01 * x + 0.02 * y; };
  return c;
}

TEST(EarthModelQuery, HeightMatchesTheDrawnMeshAtVerticesAndInterpolatesBetween) {
  GlbScene scene(Ramp(), false);
  scene.Frame(View(8000.5, 400, 3000.5, -30, 20));
  int vertices = 0;
  for (GlbBox* b : scene.Drawn()) {
    const CRectMesh& m = b->mesh;
    const unsigned short* index = m.Indices();
    for (int i = 0; i < m.m_InnerTriangles + m.m_SideTriangleCount; ++i) {
      const float* p[3];
      for (int k = 0; k < 3; ++k) p[k] = m.VertexPosition(index[3 * i + k]);
      for (int k = 0; k < 3; ++k) {
        const double x = p[k][0] + m.m_Centre[0], z = p[k][2] + m.m_Centre[2];
        const float* uv = m.VertexUV(index[3 * i + k]);
        if (uv[0] <= 0 || uv[0] >= 1 || uv[1] <= 0 || uv[1] >= 1) continue;  // shared with a neighbour
        EXPECT_DOUBLE_EQ(scene.model->GetHeight(x, z), p[k][1] + m.m_Centre[1]);
        ++vertices;
        // The midpoint of the edge to the next vertex.
        const float* q = p[(k + 1) % 3];
        const double mx = (p[k][0] + q[0]) / 2 + m.m_Centre[0], mz = (p[k][2] + q[2]) / 2 + m.m_Centre[2];
        EXPECT_NEAR(scene.model->GetHeight(mx, mz), (p[k][1] + q[1]) / 2 + m.m_Centre[1], 1e-3);
      }
    }
  }
  EXPECT_GT(vertices, 50);
}

TEST(EarthModelQuery, GlobeLongitudes180AndMinus180MapToTheFirstColumn) {
  GlbScene scene(CFakeBlockCache::Globe(6), true);
  scene.cache.height = [](double x, double) { return 1000 + x; };
  scene.Frame(View(179.5, 2000000, 10, -90));
  double heights[2];
  for (int i = 0; i < 2; ++i) {
    heights[i] = scene.model->GetHeight(i == 0 ? 180.0 : -180.0, 10);
    ASSERT_NE(heights[i], CTerrainMesh::kNoHeight) << i;
    ASSERT_TRUE(GlbModelState().insideBox);
    EXPECT_EQ(GlbModelState().insideBox->Column(), 0) << i;
  }
  EXPECT_EQ(heights[0], heights[1]);
}

TEST(EarthModelQuery, APointOnASharedEdgeIsAnsweredByTheLastBaseBoxContainingIt) {
  GlbScene scene(Ramp(), false);
  scene.Frame(View(8192, 3000, 8000.5, -90));
  // x = 8192 is the edge between base boxes 0 and 1 of a row.
  scene.model->GetHeight(8192, 8000.5);
  const GlbBox* box = GlbModelState().insideBox;
  ASSERT_TRUE(box);
  while (box->parent) box = box->parent;
  EXPECT_EQ(box->Column(), 1);
}

TEST(EarthModelQuery, ARepeatedQueryAfterNewBlocksArrivedGivesTheNewHeight) {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, 16384, 16384);
  c.height = [](double, double) { return 100.0; };
  c.finestServed = 4;  // only coarse blocks so far
  GlbScene scene(std::move(c), false);
  const _MPTVIEWPOINT vp = View(8000.5, 300, 3000.5, -90);
  scene.Frame(vp);
  EXPECT_DOUBLE_EQ(scene.model->GetHeight(8000.5, 3000.5), 100);
  // Within one frame the answer is cached.
  GlbModelState().hHeight = 7;
  EXPECT_DOUBLE_EQ(scene.model->GetHeight(8000.5, 3000.5), 7);
  // The fine blocks arrive with other heights.
  scene.cache.height = [](double, double) { return 140.0; };
  scene.cache.finestServed = 0;
  scene.Frame(vp);
  EXPECT_DOUBLE_EQ(scene.model->GetHeight(8000.5, 3000.5), 140);
}

TEST(EarthModelQuery, ScreenCentreOfAnOverheadCameraIsTheGroundBelow) {
  for (const bool southward : {false, true}) {
    CFakeBlockCache map = Ramp();
    map.southward = southward;
    GlbScene scene(std::move(map), false);
    scene.Frame(View(8000.5, 400, 3000.5, -90));
    double pixel[2] = {320, 240}, out[3];
    ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0) << southward;
    EXPECT_NEAR(out[0], 8000.5, 1e-6) << southward;
    EXPECT_NEAR(out[2], 3000.5, 1e-6) << southward;
    EXPECT_NEAR(out[1], scene.model->GetHeight(8000.5, 3000.5), 1e-3) << southward;
    EXPECT_NEAR(out[1], 0.01 * 8000.5 + 0.02 * scene.cache.FromTop(3000.5), 0.05) << southward;
  }
  {
    GlbScene scene(CFakeBlockCache::Globe(10), true);
    scene.Frame(View(12.25, 10000, 41.5, -90));
    double pixel[2] = {320, 240}, out[3];
    ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0);
    EXPECT_NEAR(out[0], 12.25, 1e-6);
    EXPECT_NEAR(out[2], 41.5, 1e-6);
    EXPECT_NEAR(out[1], scene.model->GetHeight(12.25, 41.5), 1e-3);
  }
}

// A point of the queries, (longitude, height, latitude) on a globe or map
// (x, height, y), in the world's frame: the manager's conversion, whose
// depth is negated unless the world is left-handed.
void WorldPoint(const CGraphicsManager& gm, double* p) {
  if (gm.IsGlobe()) gm.LatLongToMeters(p);
  if (!gm.m_LeftHanded) p[2] = -p[2];
}

// Flat maps whose y runs north and south; globes whose manager is
// left-handed or not.
TEST(EarthModelQuery, APixelTakenToTheWorldProjectsBackToItself) {
  for (const bool globe : {false, true}) {
    for (const bool flag : {false, true}) {
      SCOPED_TRACE(testing::Message() << "globe " << globe << ", flag " << flag);
      CFakeBlockCache c = globe ? CFakeBlockCache::Globe(10) : Ramp();
      c.southward = !globe && flag;
      GlbScene scene(std::move(c), globe);
      if (globe) scene.gm.m_LeftHanded = flag;
      scene.Frame(globe ? View(12.25, 20000, 41.5, -40, 30) : View(8000.5, 400, 3000.5, -35, 20));
      int hits = 0;
      for (double px = 10.5; px < 640; px += 61) {
        for (double py = 150.5; py < 480; py += 47) {
          double pixel[2] = {px, py}, out[3];
          if (scene.model->ScreenToWorld(pixel, out) != 0) continue;
          ++hits;
          WorldPoint(scene.gm, out);
          double sx = 0, sy = 0, depth = 0;
          scene.gm.TransformVertex(out[0], out[1], out[2], &sx, &sy, &depth, nullptr);
          EXPECT_NEAR(sx, px, 0.5);
          EXPECT_NEAR(sy, py, 0.5);
        }
      }
      EXPECT_GT(hits, 40);
    }
  }
}

TEST(EarthModelQuery, TheSkyGivesNoHitUnlessTheTranslucentFallbackIsMet) {
  {
    // A globe without blocks: the ray meets only the fallback sphere.
    CFakeBlockCache c = CFakeBlockCache::Globe(6);
    c.finestServed = 6;
    GlbScene scene(std::move(c), true);
    scene.Frame(View(12.25, 10000, 41.5, -90));
    double pixel[2] = {320, 240}, out[3] = {1, 1, 1};
    EXPECT_EQ(scene.model->ScreenToWorld(pixel, out), kGlbNoHit);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    scene.gm.m_SeeThrough = 1;
    ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0);
    EXPECT_NEAR(out[0], 12.25, 1e-6);
    EXPECT_NEAR(out[2], 41.5, 1e-6);
    EXPECT_NEAR(out[1], 0, 1e-3);
  }
  {
    // A flat camera beside the map looking away from it, downwards.
    GlbScene scene(Ramp(), false);
    scene.gm.m_UndergroundDepth = -50;
    scene.Frame(View(-3000.5, 400, 3000.5, -10, 180));
    double pixel[2] = {320, 300}, out[3];
    EXPECT_EQ(scene.model->ScreenToWorld(pixel, out), kGlbNoHit);
    scene.gm.m_SeeThrough = 1;
    ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0);
    EXPECT_EQ(out[1], -50);
    double up[2] = {320, 10};
    EXPECT_EQ(scene.model->ScreenToWorld(up, out), kGlbNoHit);  // above the horizon
  }
}

// A ray with NaN directions (a NaN pixel, or a zoom scale of 0 before the
// first viewport) meets no triangle and no fallback surface: no hit with
// NaN coordinates.
TEST(EarthModelQuery, ANaNRayIsNoHit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const bool sphere : {false, true}) {
    SCOPED_TRACE(sphere ? "globe" : "flat");
    CFakeBlockCache c = CFakeBlockCache::Globe(6);
    c.finestServed = 6;
    GlbScene scene(sphere ? std::move(c) : Ramp(), sphere);
    scene.gm.m_SeeThrough = 1;
    scene.Frame(sphere ? View(12.25, 10000, 41.5, -90) : View(8000.5, 800, 1000.5, -10));
    double pixel[2] = {320, 260}, out[3];
    ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0);
    for (double& p : pixel) {
      const double kept = p;
      p = nan;
      EXPECT_EQ(scene.model->ScreenToWorld(pixel, out), kGlbNoHit) << out[0] << " " << out[1] << " " << out[2];
      p = kept;
    }
  }
}

TEST(EarthModelQuery, AFlatHitBeyondTheFogEndIsDropped) {
  GlbScene scene(Ramp(), false);
  scene.Frame(View(8000.5, 800, 1000.5, -10));
  double pixel[2] = {320, 260}, out[3];
  ASSERT_EQ(scene.model->ScreenToWorld(pixel, out), 0);
  const double distance = std::hypot(out[0] - 8000.5, out[2] - 1000.5);
  scene.gm.m_FogEndDistance = 0.9 * distance;
  EXPECT_EQ(scene.model->ScreenToWorld(pixel, out), kGlbNoHit);
}

// A video frame centred at (x, z) of the model's frame, half-sizes hx and
// hz, covering every box.
class CTestVideo : public IGlbVideoObject {
 public:
  CTestVideo(int id, double x, double z, double hx, double hz) : m_Id(id), m_X(x), m_Z(z), m_W(2 * hx), m_H(2 * hz) {}
  int GetID() override { return m_Id; }
  int CoversBox(GlbBox*) override { return 1; }
  void ProjectVertex(double x, double, double z, float* u, float* v) override {
    *u = static_cast<float>((x - m_X) / m_W);
    *v = static_cast<float>((z - m_Z) / m_H);
  }
  void ProjectHit(const double* p, double* u, double* v) override {
    *u = (p[0] - m_X) / m_W;
    *v = (p[2] - m_Z) / m_H;
  }
  int IsActive() override { return 1; }

 private:
  int m_Id;
  double m_X, m_Z, m_W, m_H;
};

TEST(EarthModelQuery, VideoIntersectFindsTheHighestIdentifierWhoseFrameHoldsTheHit) {
  CTestVideo small(7, 8000, 3000, 20, 20), large(3, 8000, 3000, 60, 60);
  for (const bool smallFirst : {true, false}) {
    CLomixList list;
    list.AddElement(smallFirst ? static_cast<void*>(&small) : &large);
    list.AddElement(smallFirst ? static_cast<void*>(&large) : &small);
    GlbScene scene(Ramp(), false);
    scene.model->SetVideoObjectList(&list);
    scene.Frame(View(8000.5, 600, 3000.5, -90));  // some 250 m above the ground
    EXPECT_EQ(GlbModelState().videoHash[7], &small);
    auto at = [&](double px, double py) {
      double pixel[2] = {px, py}, out[3];
      void* found = nullptr;
      if (scene.model->ScreenToWorld(pixel, out) != 0) return static_cast<void*>(&scene);
      scene.model->GetVideoIntersect(nullptr, &found);
      return found;
    };
    EXPECT_EQ(at(320, 240), &small) << smallFirst;   // inside both
    EXPECT_EQ(at(420, 240), &large) << smallFirst;   // inside the large one only
    EXPECT_EQ(at(639, 479), nullptr) << smallFirst;  // outside both
  }
}

}  // namespace
}  // namespace earth_model_query_test
}  // namespace orvtest
