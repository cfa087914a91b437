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
#include <string>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/GeoTextureImage.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"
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

TEST_F(ImageTexturePicture, AnImageStretchedOverAPolygonShowsItsQuadrantsInPlace) {
  static const orvtest::TempDir folder;
  const std::string png = folder.file("quadrants.png");
  struct tQuadrant {
    int r, g, b;
  };
  // [row][column]; full channels of 248, which the texture's 5 bits hold.
  const tQuadrant quadrants[2][2] = {{{248, 0, 0}, {0, 248, 0}}, {{0, 0, 248}, {248, 248, 0}}};
  {
    constexpr int n = 64;
    mpt::CRgbImage image;
    image.width = image.height = n;
    image.rgb.resize(size_t(n) * n * 3);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const tQuadrant& q = quadrants[y < n / 2 ? 0 : 1][x < n / 2 ? 0 : 1];
        uint8_t* c = &image.rgb[(size_t(y) * n + size_t(x)) * 3];
        c[0] = uint8_t(q.r), c[1] = uint8_t(q.g), c[2] = uint8_t(q.b);
      }
    std::string error;
    ASSERT_TRUE(mpt::SavePngRgb(png, image, &error)) << error;
  }
  // The image is read through a types registry, as the world reads it; the
  // registry outlives the view's objects, which hold the image.
  CLomixTypesManager registry;
  InstallLoadableMakers(registry);
  InstallGeoTextureImages(&registry);
  mptview::tOptions o;
  o.name = FlatDb();
  o.out = "unused.png";
  o.width = kW;
  o.height = kH;
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                          const mptview::tView&) {
    ran = true;
    double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
    int levels = 0;
    MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &levels);
    // The square in database pixels: x0 .. x0 + side by y0 .. y0 + side.
    const double x0 = 120, y0 = 100, side = 280;
    const double corners[4][2] = {{x0 + side, y0}, {x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}};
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
    const int set = p->SetTexture(&m);
    ASSERT_EQ(set, 0) << GetLomixD3DError();
    p->ClipRefresh(kRefreshAfterChange);

    // Probes at least margin pixels away from the square's edges and from
    // the lines between the quadrants.
    int probes[2][2] = {}, wrong = 0, worst = 0;
    int edgeProbes[4] = {}, edgeWrong = 0, edgeWorst = 0;
    const double s = kZ / view.camera.height;
    const double margin = 8;
    const bool shown = orvtest::PollUntil([&] {
      if (view.redraw() != 0) return false;
      std::memset(probes, 0, sizeof probes);
      wrong = worst = 0;
      for (int y = 2; y < kH - 2; y += 4)
        for (int x = 2; x < kW - 2; x += 4) {
          const double u = view.camera.x + (x + 0.5 - kW / 2.0) / s - x0;
          const double w = -view.camera.y + (y + 0.5 - kH / 2.0) / s - y0;
          if (u < margin || w < margin || u > side - margin || w > side - margin) continue;
          if (std::abs(u - side / 2) < margin || std::abs(w - side / 2) < margin) continue;
          const int row = w < side / 2 ? 0 : 1, column = u < side / 2 ? 0 : 1;
          const tQuadrant& q = quadrants[row][column];
          const uint8_t* c = &view.rgb[(size_t(y) * size_t(view.width) + size_t(x)) * 3];
          const int d = std::max({std::abs(c[0] - q.r), std::abs(c[1] - q.g), std::abs(c[2] - q.b)});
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
          const double u = view.camera.x + (x + 0.5 - kW / 2.0) / s - x0;
          const double w = -view.camera.y + (y + 0.5 - kH / 2.0) / s - y0;
          const double distances[4] = {w, side - u, side - w, u};  // top, right, bottom, left
          const int edge = int(std::min_element(distances, distances + 4) - distances);
          if (distances[edge] < 0.75 || distances[edge] > 1.75) continue;
          const double along = edge % 2 == 0 ? u : w;
          if (along < margin || along > side - margin || std::abs(along - side / 2) < margin) continue;
          const tQuadrant& q = quadrants[w < side / 2 ? 0 : 1][u < side / 2 ? 0 : 1];
          const uint8_t* c = &view.rgb[(size_t(y) * size_t(view.width) + size_t(x)) * 3];
          const int d = std::max({std::abs(c[0] - q.r), std::abs(c[1] - q.g), std::abs(c[2] - q.b)});
          edgeWorst = std::max(edgeWorst, d);
          ++edgeProbes[edge];
          if (d > kEdgeTolerance) ++edgeWrong;
        }
      return probes[0][0] > 200 && probes[0][1] > 200 && probes[1][0] > 200 && probes[1][1] > 200 && wrong == 0 &&
             std::min({edgeProbes[0], edgeProbes[1], edgeProbes[2], edgeProbes[3]}) >= 100 && edgeWrong == 0;
    });
    EXPECT_TRUE(shown) << wrong << " wrong, worst " << worst << "; along the edges " << edgeWrong << " wrong of "
                       << edgeProbes[0] << " " << edgeProbes[1] << " " << edgeProbes[2] << " " << edgeProbes[3]
                       << ", worst " << edgeWorst;
    if (!shown || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "quadrants");
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
  InstallGeoTextureImages(nullptr);
}

}  // namespace
