// The earth model's frame build: the edge cases of its set-up and clip
// distances, stitching across far-apart boxes, and boxes kept across frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "tests/support/terrain/GlbScene.h"
#include "engine/core/math/Constants.h"

namespace orvtest {
namespace earth_model_frame_test {
namespace {


CFakeBlockCache Hills(double size = 16384) {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, size, size);
  c.height = [](double x, double y) { return 100 + 20 * std::sin(x / 700) * std::cos(y / 900); };
  return c;
}

CFakeBlockCache Level(double height) {
  CFakeBlockCache c = CFakeBlockCache::Flat(7, 16384, 16384);
  c.height = [height](double, double) { return height; };
  return c;
}

// The first drawn box of the level (with a block of final value zero or
// not).
GlbBox* DrawnAt(GlbScene& scene, int level, bool final) {
  for (GlbBox* b : scene.Drawn())
    if (b->Level() == level && (b->finalValue != 0) == final) return b;
  return nullptr;
}

// Grid exponents of one box of level 3 (final value 0) and one of level 6
// (the finest: final value 1) at a quality.
std::pair<float, float> ExponentsAt(double quality) {
  GlbScene scene(Level(0), false);
  scene.model->SetQuality(quality);
  scene.Frame(View(8000.5, 60, 1000.5, -3));
  GlbBox* coarse = DrawnAt(scene, 3, false);
  GlbBox* fine = DrawnAt(scene, 6, true);
  EXPECT_TRUE(coarse && fine);
  if (!coarse || !fine) return {0, 0};
  return {coarse->mesh.m_GridExponent, fine->mesh.m_GridExponent};
}

struct EdgeCase {
  const char* name;
  std::function<void()> check;
};

const EdgeCase kEdgeCases[] = {
    {"CameraOneMetreAboveTheTerrainGivesNearAtMostHalfAMetre",
     [] {
       GlbScene scene(Level(100), false);
       scene.Frame(View(8000.5, 101, 3000.5, -10));
       double nearD = 0, farD = 0;
       scene.model->GetFrontBackClip(&nearD, &farD);
       EXPECT_LE(nearD, 0.5);
       EXPECT_GT(nearD, 0);
     }},
    {"GlobeCameraOneMetreAboveTheTerrainGivesNearAtMostHalfAMetreWhateverTheHandedness",
     [] {
       // A plateau of 1000 m west of 90 E; the longitude mirrored through
       // the wrong depth sign (-180 - 30 = 150 E) lies on the plain. The
       // camera is put 1 m above the drawn surface, whose flat triangles
       // lie below the sphere between their vertices.
       for (const int leftHanded : {0, 1}) {
         CFakeBlockCache c = CFakeBlockCache::Globe(6);
         c.height = [](double x, double) { return x < 270 ? 1000.0 : 0.0; };
         GlbScene scene(std::move(c), true);
         scene.gm.m_LeftHanded = leftHanded;
         double ground = 1000;
         for (int frame = 0; frame < 3; ++frame) {
           scene.Frame(View(30, ground + 1, 20, -10));
           ground = scene.model->GetHeight(30, 20);
         }
         ASSERT_NE(ground, CTerrainMesh::kNoHeight);
         scene.Frame(View(30, ground + 1, 20, -10));
         ASSERT_DOUBLE_EQ(scene.model->GetHeight(30, 20), ground);
         double nearD = 0, farD = 0;
         scene.model->GetFrontBackClip(&nearD, &farD);
         EXPECT_LE(nearD, 0.5) << leftHanded;
         EXPECT_GT(nearD, 0) << leftHanded;
       }
     }},
    {"GridExponentChangesAtQuality100And50Only",
     [] {
       const auto base = ExponentsAt(0);
       for (double q : {1.0, 49.0, 51.0, 99.0}) EXPECT_EQ(ExponentsAt(q), base) << q;
       const auto at100 = ExponentsAt(100), at50 = ExponentsAt(50);
       EXPECT_EQ(at100.first, std::min(base.first + 1, 5.0f));
       EXPECT_EQ(at100.second, std::min(base.second + 1, 5.0f));
       EXPECT_EQ(at50.first, base.first);
       EXPECT_EQ(at50.second, std::min(base.second + 1, 5.0f));
     }},
    {"ViewportAbove1400PixelsScalesTheDetailDistance",
     [] {
       double detail[2];
       for (int i = 0; i < 2; ++i) {
         GlbScene scene(Level(0), false, 1400, 1000);
         scene.gm.m_FocalScaleX = 1400;  // the same focal scale for both sizes
         if (i == 1) scene.model->SetViewport(2800, 1000);
         scene.model->SetZoom(1.0f * 1400 / (i == 1 ? 2800 : 1400));
         scene.Frame(View(8000.5, 500, 3000.5, -90));
         // The same level-0 box at both sizes.
         scene.model->GetHeight(8000.5, 3000.5);
         const GlbBox* box = GlbModelState().insideBox;
         while (box && box->Level() > 0) box = box->parent;
         ASSERT_TRUE(box);
         detail[i] = box->detail;
       }
       EXPECT_NEAR(detail[1] - detail[0], 1.0, 1e-9);
     }},
    {"GlobeCameraAtHeightZeroUsesTheArcCosineOf0997",
     [] {
       GlbScene scene(CFakeBlockCache::Globe(6), true);
       scene.Frame(View(10, 0, 20, -10));
       const double a = std::acos(0.997);
       for (int level : {0, 3, 10})
         EXPECT_DOUBLE_EQ(GlbModelState().cosTable[level], std::cos(90 / std::ldexp(1.0, level) * kDegToRad + a));
     }},
};

TEST(EarthModelFrame, EdgeCases) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// The drawn box of the level or the first coarser one at (column, row) of
// the level.
GlbBox* Covering(int level, int column, int row) {
  for (int up = 0; up <= level; ++up)
    if (GlbBox* b = GlbModelState().hash.Find(level - up, column >> up, row >> up)) return b;
  return nullptr;
}

// Every side vertex of a drawn box lies on the drawn surface of the box
// across that side when that box is of the same level or coarser.
int CheckSeams(GlbScene& scene) {
  int checked = 0;
  for (GlbBox* a : scene.Drawn()) {
    const CRectMesh& m = a->mesh;
    const double sa = 64 * std::ldexp(1.0, 6 - a->Level());
    for (int i = 0; i < m.m_VertexCount; ++i) {
      const float* uv = m.VertexUV(i);
      int dx = 0, dy = 0;
      if (uv[0] >= 1) dx = 1;
      else if (uv[1] >= 1) dy = 1;
      else continue;
      if (uv[0] >= 1 && uv[1] >= 1) continue;  // corners: two boxes across
      GlbBox* b = Covering(a->Level(), a->Column() + dx, a->Row() + dy);
      if (!b || b == a) continue;
      const double sb = 64 * std::ldexp(1.0, 6 - b->Level());
      const double gx = (a->Column() + uv[0]) * sa, gy = (a->Row() + uv[1]) * sa;
      const float* q = b->mesh.GetPoint(static_cast<float>((gx - b->Column() * sb) / sb),
                                        static_cast<float>((gy - b->Row() * sb) / sb), 0);
      EXPECT_NE(q, nullptr);
      if (!q) continue;
      const float* p = m.VertexPosition(i);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k] + m.m_Centre[k], q[k] + b->mesh.m_Centre[k], 0.02) << a->Level() << " " << b->Level();
      ++checked;
    }
  }
  return checked;
}

TEST(EarthModelFrame, BoxesSixtyFourColumnsApartFindTheirOwnNeighbours) {
  // A wide, low view straight down: long rows of boxes of one level.
  GlbScene scene(Hills(65536), false, 1280, 160, 4.0);
  scene.gm.m_FocalScaleX = 8000;
  scene.Frame(View(32768.5, 2000, 20000.5, -90, 0));
  std::map<std::tuple<int, int>, std::vector<int>> rows;
  for (GlbBox* b : scene.Drawn()) rows[{b->Level(), b->Row()}].push_back(b->Column());
  bool apart = false;
  for (auto& [key, cols] : rows)
    for (int c : cols)
      for (int d : cols) apart |= d - c == 64;
  ASSERT_TRUE(apart);
  EXPECT_GT(CheckSeams(scene), 2000);
}

TEST(EarthModelFrame, AStillCameraRebuildsNoVertexGridOnTheSecondFrame) {
  GlbScene scene(Hills(), false);
  const _MPTVIEWPOINT vp = View(8000.5, 300, 3000.5, -25);
  scene.Frame(vp);
  const long built = scene.Device()->setDataCalls;
  scene.Frame(vp);
  EXPECT_EQ(scene.Device()->setDataCalls, built);
}

// Marks every drawn box; a box placed again gets a new grid exponent.
void MarkDrawn(GlbScene& scene) {
  for (GlbBox* b : scene.Drawn()) b->mesh.m_GridExponent = 9.0f;
}

TEST(EarthModelFrame, ARefreshedBlockRePlacesItsBoxOnly) {
  GlbScene scene(Hills(), false);
  const _MPTVIEWPOINT vp = View(8000.5, 300, 3000.5, -25);
  scene.Frame(vp);
  GlbBox* target = scene.Drawn()[3];
  MarkDrawn(scene);
  scene.cache.HeightFlags(target->blockIndex) |= 8;
  scene.Frame(vp);
  for (GlbBox* b : scene.Drawn()) EXPECT_EQ(b->mesh.m_GridExponent == 9.0f, b != target);
  EXPECT_EQ(scene.cache.HeightFlags(target->blockIndex) & 8, 0);
}

// The boxes of the three finest non-empty render lists that have a block,
// in the order the random refresh scans them.
std::vector<GlbBox*> RefreshScan() {
  const tGlbModelState& s = GlbModelState();
  int finest = kGlbLevels - 1;
  while (finest >= 0 && !s.renderList[finest]) --finest;
  std::vector<GlbBox*> out;
  for (int level = finest; level >= 0 && level > finest - 3; --level)
    for (GlbBox* b = s.renderList[level]; b; b = b->next)
      if (b->blockIndex >= 0) out.push_back(b);
  return out;
}

// Once the frame times add up to more than 0.05 s, each scanned box draws
// rand() % 100 and the first that draws 0 with colour flags 1 and 2 is made
// stale; a box drawing 0 without both flags is passed over. Frames of 0.03 s
// refresh every second frame.
TEST(EarthModelFrame, TheRandomRefreshMarksTheFirstBoxThatDrawsZero) {
  GlbScene scene(Hills(), false);
  const _MPTVIEWPOINT vp = View(8000.5, 300, 3000.5, -25);
  scene.gm.m_FrameTime = 0;
  scene.Frame(vp);
  const std::vector<GlbBox*> scan = RefreshScan();
  ASSERT_GE(scan.size(), 8u);
  // Every other box lacks colour flag 2.
  for (size_t i = 0; i < scan.size(); ++i) scene.cache.ColourFlags(scan[i]->blockIndex) = i % 2 ? 1 : 3;
  // A seed whose first zero falls on a box without both flags and whose
  // second falls on one with them on the third level scanned, and with a
  // later zero on a box with both flags: the scan stops at the first mark.
  unsigned seed = 0;
  size_t target = 0;
  for (unsigned candidate = 1; candidate < 200000 && seed == 0; ++candidate) {
    std::srand(candidate);
    std::vector<size_t> zeros;
    for (size_t i = 0; i < scan.size(); ++i)
      if (std::rand() % 100 == 0) zeros.push_back(i);
    const auto withFlags = [](size_t i) { return i % 2 == 0; };
    if (zeros.size() >= 3 && !withFlags(zeros[0]) && withFlags(zeros[1]) &&
        scan[zeros[1]]->Level() == scan[0]->Level() - 2 &&
        std::any_of(zeros.begin() + 2, zeros.end(), withFlags))
      seed = candidate, target = zeros[1];
  }
  ASSERT_NE(seed, 0u);
  scene.gm.m_FrameTime = 0.03;
  std::srand(seed);
  scene.Frame(vp);  // 0.03 s: not yet
  ASSERT_EQ(RefreshScan(), scan);
  for (GlbBox* b : scan) EXPECT_EQ(scene.cache.ColourFlags(b->blockIndex) & 8, 0);
  std::srand(seed);
  scene.Frame(vp);  // 0.06 s
  ASSERT_EQ(RefreshScan(), scan);
  for (size_t i = 0; i < scan.size(); ++i)
    EXPECT_EQ(scene.cache.ColourFlags(scan[i]->blockIndex) & 8, i == target ? 8 : 0) << i;
}

TEST(EarthModelFrame, AQualityChangeRePlacesEveryBox) {
  GlbScene scene(Hills(), false);
  const _MPTVIEWPOINT vp = View(8000.5, 300, 3000.5, -25);
  scene.Frame(vp);
  std::map<std::tuple<int, int, int>, float> before;
  for (GlbBox* b : scene.Drawn()) before[{b->Level(), b->Column(), b->Row()}] = b->mesh.m_GridExponent;
  MarkDrawn(scene);
  scene.model->SetQuality(100);
  // The boxes were deleted and built again at once from the last viewpoint.
  const std::vector<GlbBox*> drawn = scene.Drawn();
  EXPECT_EQ(drawn.size(), before.size());
  for (GlbBox* b : drawn)
    EXPECT_EQ(b->mesh.m_GridExponent, std::min(5.0f, before[{b->Level(), b->Column(), b->Row()}] + 1));
  MarkDrawn(scene);
  scene.model->SetQuality(100);  // unchanged: nothing is placed again
  scene.Frame(vp);
  for (GlbBox* b : scene.Drawn()) EXPECT_EQ(b->mesh.m_GridExponent, 9.0f);
}

TEST(EarthModelFrame, RemoveGlbBoxClearsTheBoxOfARecordHandedOn) {
  GlbScene scene(Hills(), false);
  scene.Frame(View(8000.5, 300, 3000.5, -25));
  GlbBox* box = scene.Drawn()[0];
  const int index = box->blockIndex;
  scene.cache.Evict(index);
  EXPECT_EQ(box->blockIndex, -1);
  EXPECT_EQ(scene.cache.Box(index), box);  // the box stays with the record
}

}  // namespace
}  // namespace earth_model_frame_test
}  // namespace orvtest
