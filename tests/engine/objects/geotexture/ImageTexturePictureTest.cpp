// An image texture stretched once over a draped square, through the real
// OpenGL path: a flat grey database seen straight down by mptview's set-up,
// the image read from a PNG through a types registry as the world reads it
// (its bitmaps are the GUI toolkit's). Each quadrant of the PNG shows over
// its quarter of the square, right up to the square's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/GeoTextureImage.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/LoadableMakers.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/objects/geotexture/FlatView.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;
constexpr int kTolerance = 4;
// Along the edges the terrain texture's filtering may mix in a little more.
constexpr int kEdgeTolerance = 8;

using geotest::FlatDb;

using ImageTexturePicture = ToolkitFixture;

// The colour of one image pixel.
struct tRgb {
  int r, g, b;
};

// Writes an n x n PNG whose pixel (x, y), rows from the top, is colour(x, y).
template <typename Colour>
void WritePng(const std::string& path, int n, Colour colour) {
  mpt::CRgbImage image;
  image.width = image.height = n;
  image.rgb.resize(size_t(n) * n * 3);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const tRgb c = colour(x, y);
      uint8_t* out = &image.rgb[(size_t(y) * n + size_t(x)) * 3];
      out[0] = uint8_t(c.r), out[1] = uint8_t(c.g), out[2] = uint8_t(c.b);
    }
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(path, image, &error)) << error;
}

// The square the pictures drape, in database pixels: x0 .. x0 + side by
// y0 .. y0 + side.
constexpr double kX0 = 120, kY0 = 100, kSide = 280;

// Drapes the square with the image at png stretched over it: its first row
// along the square's top edge (y0), its first column along the west edge.
void DrapeSquare(CLomixObjectsManager* objects, const std::string& png) {
  double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
  int levels = 0;
  MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &levels);
  const double corners[4][2] = {{kX0 + kSide, kY0}, {kX0, kY0}, {kX0, kY0 + kSide}, {kX0 + kSide, kY0 + kSide}};
  double v[12];
  for (int i = 0; i < 4; ++i) {
    v[3 * i] = (corners[i][0] - xo) / xs;
    v[3 * i + 1] = 0;
    v[3 * i + 2] = (corners[i][1] - zo) / zs;
  }
  auto* prims = dynamic_cast<PrimObj*>(objects->CreateVisualObject(kVisualPaintedPrimitives));
  ASSERT_NE(prims, nullptr);
  auto* p = new CPrimitive(4, v, 1);
  p->m_dwFillColor = 0xFFFFFFFFu;  // the texture's opacity: replace
  p->m_nFillMode = kFillSolid;
  p->m_dwOutlineColor = 0;
  p->SetDrawingMode(1);
  prims->AddPrimitive(p, 1);
  p->CalcMinMax();
  LomixFaceMaterial m;
  m.texture = const_cast<char*>(png.c_str());
  ASSERT_EQ(p->SetTexture(&m), 0) << GetLomixD3DError();
  p->ClipRefresh(kRefreshAfterChange);
}

// The ground point of picture pixel (x, y) relative to the square's corner
// (x0, y0), in database pixels: u east, w down the picture.
void SquarePoint(const mptview::tView& view, int x, int y, double* u, double* w) {
  const double s = kZ / view.camera.height;
  *u = view.camera.x + (x + 0.5 - kW / 2.0) / s - kX0;
  *w = -view.camera.y + (y + 0.5 - kH / 2.0) / s - kY0;
}

// The largest channel difference between picture pixel (x, y) and c.
int Distance(const mptview::tView& view, int x, int y, const tRgb& c) {
  const uint8_t* p = &view.rgb[(size_t(y) * size_t(view.width) + size_t(x)) * 3];
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

// Draws the flat view with a square draped as `drape` makes it, and polls
// `shows` on the redrawn picture until it holds (bounded); `report` tells
// what the last poll found.
template <typename Drape, typename Shows, typename Report>
void DrawSquare(const std::string& tag, Drape drape, Shows shows, Report report) {
  // The image is read through a types registry, as the world reads it; the
  // registry outlives the view's objects, which hold the image.
  CLomixTypesManager registry;
  InstallLoadableMakers(registry);
  InstallGeoTextureImages(&registry);
  mptview::tOptions o = orvtest::ViewOptions(FlatDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(
      o, &view, &error, [&](CGraphicsManager* manager, CLomixObjectsManager* objects, const mptview::tView&) {
        ran = true;
        drape(manager, objects);
        if (::testing::Test::HasFatalFailure()) return;
        const bool shown = orvtest::PollUntil([&] { return view.redraw() == 0 && shows(view); });
        EXPECT_TRUE(shown) << report();
        if (!shown || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, tag);
      });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
  InstallGeoTextureImages(nullptr);
}

TEST_F(ImageTexturePicture, AnImageStretchedOverAPolygonShowsItsQuadrantsInPlace) {
  static const orvtest::TempDir folder;
  const std::string png = folder.file("quadrants.png");
  // [row][column]; full channels of 248, which the texture's 5 bits hold.
  const tRgb quadrants[2][2] = {{{248, 0, 0}, {0, 248, 0}}, {{0, 0, 248}, {248, 248, 0}}};
  constexpr int n = 64;
  WritePng(png, n, [&](int x, int y) { return quadrants[y < n / 2 ? 0 : 1][x < n / 2 ? 0 : 1]; });
  ASSERT_FALSE(HasFatalFailure());

  // Probes at least margin pixels away from the square's edges and from
  // the lines between the quadrants.
  int probes[2][2] = {}, wrong = 0, worst = 0;
  int edgeProbes[4] = {}, edgeWrong = 0, edgeWorst = 0;
  const double margin = 8, side = kSide;
  auto shows = [&](const mptview::tView& view) {
    std::memset(probes, 0, sizeof probes);
    wrong = worst = 0;
    for (int y = 2; y < kH - 2; y += 4)
      for (int x = 2; x < kW - 2; x += 4) {
        double u, w;
        SquarePoint(view, x, y, &u, &w);
        if (u < margin || w < margin || u > side - margin || w > side - margin) continue;
        if (std::abs(u - side / 2) < margin || std::abs(w - side / 2) < margin) continue;
        const int row = w < side / 2 ? 0 : 1, column = u < side / 2 ? 0 : 1;
        const int d = Distance(view, x, y, quadrants[row][column]);
        worst = std::max(worst, d);
        ++probes[row][column];
        if (d > kTolerance) ++wrong;
      }
    // Along each edge, the pixels about one database pixel inside show
    // that edge's own colour: the border texels do not blend with the
    // image's opposite side.
    std::memset(edgeProbes, 0, sizeof edgeProbes);
    edgeWrong = edgeWorst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        double u, w;
        SquarePoint(view, x, y, &u, &w);
        const double distances[4] = {w, side - u, side - w, u};  // top, right, bottom, left
        const int edge = int(std::min_element(distances, distances + 4) - distances);
        if (distances[edge] < 0.75 || distances[edge] > 1.75) continue;
        const double along = edge % 2 == 0 ? u : w;
        if (along < margin || along > side - margin || std::abs(along - side / 2) < margin) continue;
        const int d = Distance(view, x, y, quadrants[w < side / 2 ? 0 : 1][u < side / 2 ? 0 : 1]);
        edgeWorst = std::max(edgeWorst, d);
        ++edgeProbes[edge];
        if (d > kEdgeTolerance) ++edgeWrong;
      }
    return probes[0][0] > 200 && probes[0][1] > 200 && probes[1][0] > 200 && probes[1][1] > 200 && wrong == 0 &&
           std::min({edgeProbes[0], edgeProbes[1], edgeProbes[2], edgeProbes[3]}) >= 100 && edgeWrong == 0;
  };
  DrawSquare(
      "quadrants", [&](CGraphicsManager*, CLomixObjectsManager* objects) { DrapeSquare(objects, png); }, shows,
      [&] {
        std::ostringstream out;
        out << wrong << " wrong, worst " << worst << "; along the edges " << edgeWrong << " wrong of "
            << edgeProbes[0] << " " << edgeProbes[1] << " " << edgeProbes[2] << " " << edgeProbes[3] << ", worst "
            << edgeWorst;
        return out.str();
      });
}

// An image larger than the device's largest texture is cut into surfaces.
// A smooth ramp (red along x, green along y, 8 a texel) stretched so that a
// texel spans several block pixels is interpolated across every seam
// between surfaces as it is inside them: everywhere inside the square the
// picture shows the ramp, with no line where the surfaces meet.
TEST_F(ImageTexturePicture, AnImageCutIntoSurfacesShowsNoSeamWhereTheSurfacesMeet) {
  static const orvtest::TempDir folder;
  const std::string png = folder.file("ramp.png");
  constexpr int n = 32;
  // Blue 40 throughout: a pure black texel would be transparent.
  WritePng(png, n, [](int x, int y) { return tRgb{8 * x, 8 * y, 40}; });
  ASSERT_FALSE(HasFatalFailure());
  // The ramp between texel centres, held at the border texels.
  auto ramp = [](double t) { return 8.0 * std::clamp(t * n / kSide - 0.5, 0.0, n - 1.0); };
  int probes = 0, wrong = 0, worst = 0;
  double worstU = 0, worstW = 0;
  const double margin = 2;
  auto shows = [&](const mptview::tView& view) {
    probes = wrong = worst = 0;
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) {
        double u, w;
        SquarePoint(view, x, y, &u, &w);
        if (u < margin || w < margin || u > kSide - margin || w > kSide - margin) continue;
        const tRgb want{int(std::lround(ramp(u))), int(std::lround(ramp(w))), 40};
        const int d = Distance(view, x, y, want);
        if (d > worst) worst = d, worstU = u, worstW = w;
        ++probes;
        if (d > kEdgeTolerance) ++wrong;
      }
    return probes > 10000 && wrong == 0;
  };
  DrawSquare(
      "ramp",
      [&](CGraphicsManager* manager, CLomixObjectsManager* objects) {
        ASSERT_NE(manager, nullptr);
        // Surfaces of at most 12 texels, each after the first starting on
        // the last texel of the one before: three across and three down.
        // The manager belongs to this view and goes with it, so the limit
        // needs no restoring.
        manager->m_MaxTexWidth = manager->m_MaxTexHeight = 12;
        DrapeSquare(objects, png);
      },
      shows,
      [&] {
        std::ostringstream out;
        out << wrong << " wrong of " << probes << ", worst " << worst << " at (" << worstU << ", " << worstW << ")";
        return out.str();
      });
}

}  // namespace
