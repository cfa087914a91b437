// The earth model's level of detail without drawing: which boxes a camera
// gets on a flat map of 1 m pixels and on a globe.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/terrain/GlbScene.h"
#include "engine/core/math/Constants.h"

namespace orvtest {
namespace earth_model_lod_test {
namespace {


// 7 cache levels: level-0 boxes of 4096 m, the finest of 64 m; 4 x 4 level-0
// boxes.
CFakeBlockCache FlatMap(double size = 16384) {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, size, size);
  c.height = [](double x, double y) { return 20 * std::sin(x / 700) * std::cos(y / 900); };
  return c;
}

// The map extent of a flat box: x0, x1, z0, z1.
void FlatExtent(const GlbBox* b, double* e) {
  e[0] = std::min(b->corners[0].x, b->corners[2].x);
  e[1] = std::max(b->corners[0].x, b->corners[2].x);
  e[2] = std::min(b->corners[0].z, b->corners[2].z);
  e[3] = std::max(b->corners[0].z, b->corners[2].z);
}

int CoveringCount(const std::vector<GlbBox*>& drawn, double x, double z, const GlbBox** which) {
  int n = 0;
  for (const GlbBox* b : drawn) {
    double e[4];
    FlatExtent(b, e);
    if (x >= e[0] && x < e[1] && z >= e[2] && z < e[3]) {
      ++n;
      *which = b;
    }
  }
  return n;
}

// On a map whose y runs north (left-handed) and on one whose y runs south
// (right-handed), with the graphics manager's frame following the database:
// the world's z is the map's y or minus it.
TEST(EarthModelLod, EveryGroundPointInViewLiesInExactlyOneDrawnBox) {
  for (const bool southward : {false, true}) {
    SCOPED_TRACE(southward ? "y runs south" : "y runs north");
    CFakeBlockCache map = FlatMap();
    map.southward = southward;
    GlbScene scene(std::move(map), false);
    scene.Frame(View(8000.5, 400, 3000.5, -25, 10));
    const std::vector<GlbBox*> drawn = scene.Drawn();
    ASSERT_GT(drawn.size(), 10u);
    int inView = 0;
    for (double x = 13.7; x < 16384; x += 97.3) {
      for (double y = 11.3; y < 16384; y += 101.9) {
        const double z = southward ? -y : y;
        double sx = 0, sy = 0, depth = 0;
        scene.gm.TransformVertex(x, 0, z, &sx, &sy, &depth, nullptr);
        if (depth <= 1 || sx < 0 || sx >= 640 || sy < 0 || sy >= 480) continue;
        ++inView;
        const GlbBox* which = nullptr;
        EXPECT_EQ(CoveringCount(drawn, x, z, &which), 1) << x << ", " << y;
      }
    }
    EXPECT_GT(inView, 100);
  }
}

TEST(EarthModelLod, DrawnLevelCoarsensWithDistanceAlongATiltedView) {
  GlbScene scene(FlatMap(), false);
  scene.Frame(View(8000.5, 300, 1000.5, -20, 0));
  const std::vector<GlbBox*> drawn = scene.Drawn();
  int last = 99, first = -1, finest = -1;
  // Along the view's ground track, north of the camera.
  for (double z = 1200.5; z < 16000; z += 150) {
    const GlbBox* which = nullptr;
    if (CoveringCount(drawn, 8000.5, z, &which) != 1) continue;
    if (first < 0) first = which->Level();
    EXPECT_LE(which->Level(), last) << "at " << z;
    last = which->Level();
    finest = std::max(finest, which->Level());
  }
  EXPECT_GT(first, last);
  EXPECT_EQ(finest, 6);
}

// The drawn globe boxes that hold a longitude and latitude (degrees), by
// the box grid: a box of level L spans 90 / 2^L degrees from 180 W and from
// the north pole.
int GlobeCoveringCount(const std::vector<GlbBox*>& drawn, double lon, double lat, const GlbBox** which) {
  const double X = lon + 180, Y = 90 - lat;
  int n = 0;
  for (const GlbBox* b : drawn) {
    const double side = 90 / std::ldexp(1.0, b->Level());
    if (X >= b->Column() * side && X < (b->Column() + 1) * side && Y >= b->Row() * side &&
        Y < (b->Row() + 1) * side) {
      ++n;
      *which = b;
    }
  }
  return n;
}

// The pixel of a ground point of the globe; false when it is behind the
// camera, outside the view or beyond the horizon.
bool GlobePixel(GlbScene& scene, double lon, double lat, double* sx, double* sy) {
  double p[3] = {lon, 0, lat};
  scene.gm.LatLongToMeters(p);
  if (!scene.gm.m_LeftHanded) p[2] = -p[2];
  const double* c = scene.gm.m_CamPos;
  if ((c[0] - p[0]) * p[0] + (c[1] - p[1]) * p[1] + (c[2] - p[2]) * p[2] <= 0) return false;
  double depth = 0;
  scene.gm.TransformVertex(p[0], p[1], p[2], sx, sy, &depth, nullptr);
  return depth > 1 && *sx >= 0 && *sx < 640 && *sy >= 0 && *sy < 480;
}

TEST(EarthModelLod, EveryGroundPointInViewOfTheGlobeLiesInExactlyOneDrawnBox) {
  GlbScene scene(CFakeBlockCache::Globe(10), true);
  scene.Frame(View(12.25, 200000, 41.5, -30, 30));
  const std::vector<GlbBox*> drawn = scene.Drawn();
  ASSERT_GT(drawn.size(), 10u);
  int inView = 0;
  for (double lon = -40.1; lon < 60; lon += 0.73) {
    for (double lat = 10.3; lat < 85; lat += 0.61) {
      double sx = 0, sy = 0;
      if (!GlobePixel(scene, lon, lat, &sx, &sy)) continue;
      ++inView;
      const GlbBox* which = nullptr;
      EXPECT_EQ(GlobeCoveringCount(drawn, lon, lat, &which), 1) << lon << ", " << lat;
    }
  }
  EXPECT_GT(inView, 100);
}

TEST(EarthModelLod, DrawnGlobeLevelCoarsensWithDistanceAlongATiltedView) {
  GlbScene scene(CFakeBlockCache::Globe(12), true);
  // Heading 0 looks north.
  scene.Frame(View(10.05, 20000, 20.05, -20, 0));
  const std::vector<GlbBox*> drawn = scene.Drawn();
  int last = 99, first = -1, seen = 0;
  for (double lat = 20.1; lat < 30; lat += 0.01) {
    double sx = 0, sy = 0;
    if (!GlobePixel(scene, 10.05, lat, &sx, &sy)) continue;
    const GlbBox* which = nullptr;
    if (GlobeCoveringCount(drawn, 10.05, lat, &which) != 1) continue;
    ++seen;
    if (first < 0) first = which->Level();
    EXPECT_LE(which->Level(), last) << "at " << lat;
    last = which->Level();
  }
  EXPECT_GT(seen, 50);
  EXPECT_GT(first, last + 2);
}

TEST(EarthModelLod, FarBoxesAreNotDrawn) {
  GlbScene scene(FlatMap(65536), false);
  const _MPTVIEWPOINT vp = View(32768.5, 300, 2000.5, -10, 0);
  scene.Frame(vp);
  const size_t all = scene.Drawn().size();
  scene.gm.m_FogEndDistance = 3000;
  scene.Frame(vp);
  const std::vector<GlbBox*> drawn = scene.Drawn();
  EXPECT_LT(drawn.size(), all);
  for (const GlbBox* b : drawn) {
    const double* c = b->mesh.m_Centre;
    const double d = std::hypot(c[0] - vp.x, c[2] - vp.y);
    const double side = 64 * std::ldexp(1.0, 6 - b->Level());
    EXPECT_LE(d - 4 * side, 3000 + 1) << b->Level();
  }
}

TEST(EarthModelLod, GlobeBoxesBeyondTheHorizonAreNotDrawn) {
  GlbScene scene(CFakeBlockCache::Globe(8), true);
  scene.Frame(View(10, 800000, 20, -60, 30));
  const std::vector<GlbBox*> drawn = scene.Drawn();
  ASSERT_GT(drawn.size(), 4u);
  const double* p = scene.gm.m_CamPos;
  const double plen = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double horizon = std::acos(kEarthRadius / plen);
  for (const GlbBox* b : drawn) {
    // The box's nearest corner or centre is within the horizon, widened by
    // the box's own angular size.
    double best = -1;
    for (const auto& c : b->corners) {
      const double len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
      best = std::max(best, (c.x * p[0] + c.y * p[1] + c.z * p[2]) / (len * plen));
    }
    const double angle = std::acos(std::min(1.0, best));
    EXPECT_LE(angle, horizon + 90.0 / std::ldexp(1.0, b->Level()) * kDegToRad) << b->Level();
  }
  // The far side of the globe holds no drawn box.
  for (const GlbBox* b : drawn) {
    const double* c = b->mesh.m_Centre;
    const double dot = (c[0] * p[0] + c[1] * p[1] + c[2] * p[2]) / (b->centreDistance * plen);
    EXPECT_GT(dot, -0.1);
  }
}

// Walks the tree below the base boxes.
template <typename F>
void Walk(GlbBox* box, F&& f) {
  if (!box) return;
  f(box);
  if (box->Level() >= 0 && box->drawMark) return;
  for (GlbBox* son : box->sons) Walk(son, f);
}

TEST(EarthModelLod, ABoxWithFourCoveredQuadrantsIsNotDrawnAndHasFadeOne) {
  for (const bool globe : {false, true}) {
    GlbScene scene(globe ? CFakeBlockCache::Globe(8) : FlatMap(), globe);
    scene.Frame(globe ? View(10, 300000, 20, -50, 0) : View(8000.5, 300, 3000.5, -25));
    int covered = 0;
    const tGlbModelState& s = GlbModelState();
    for (int i = 0; i < s.baseX * s.baseY; ++i) {
      Walk(&s.baseBoxes[i], [&](GlbBox* b) {
        if (b->Level() < 0 || b->sonsMask != 15) return;
        ++covered;
        EXPECT_EQ(b->drawMark, 0u);
        EXPECT_EQ(b->mesh.m_Fade, 1.0f);
      });
    }
    EXPECT_GT(covered, 2) << globe;
    for (const GlbBox* b : scene.Drawn()) EXPECT_NE(b->sonsMask, 15u);
  }
}

}  // namespace
}  // namespace earth_model_lod_test
}  // namespace orvtest
