// A polygon draped with a raster plug-in's colour source, through the real
// OpenGL path: a flat grey database seen straight down by mptview's set-up,
// the test plug-in's smooth pattern (red = x / 2, green = y / 2 of the
// source's pixels) placed over the whole map. Once its tiles are in, every
// probed screen pixel over the polygon shows the pattern at its projected
// ground point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/engine/objects/geotexture/FlatView.h"
#include "tests/engine/objects/geotexture/GeoTextureFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

constexpr int kSide = geotest::kFlatSide;  // the source's size too
constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;
constexpr int kTolerance = 4;

using geotest::FlatDb;

geotest::FakeImage g_image("smooth.tst", "/data/maps");
IGeoTextureImage* LoadImage(const char*) { return &g_image; }

TEST(GeoTexturePicture, DrapedRasterSourceShowsItsPatternAtTheProjectedGround) {
  PMResetForTests();
  PMCheckInit(3, ORV_TEST_RASTERPLUG_DIR);
  mptview::tOptions o = orvtest::ViewOptions(FlatDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                          const mptview::tView&) {
    ran = true;
    // The started world installs its own image loader (through the types
    // registry); the raster source's name is no image, so the test's loader
    // takes over once the world is up.
    SetGeoTextureImageLoader(&LoadImage);
    double xo = 0, xs = 1, zo = 0, zs = 1, hs = 1, ho = 0;
    int levels = 0;
    MPTGetExtraDataParams(&xo, &xs, &zo, &zs, &hs, &ho, &levels);
    auto world = [&](double px, double py, double* x, double* z) {
      *x = (px - xo) / xs;
      *z = (py - zo) / zs;
    };
    tDualTextureFrame frame;
    frame.kx = xs, frame.ox = xo, frame.kz = zs, frame.oz = zo, frame.deepestLevel = levels;

    CMyDualTexture* record = nullptr;
    LomixFaceMaterial m;
    m.texture = const_cast<char*>("smooth.tst");
    std::string plug = "testplug.so,w=512;h=512;levels=3;smooth=1";
    ASSERT_EQ(SetTexture2(&record, &m, nullptr, 1, 3, nullptr, 0, &plug, frame), 0) << GetLomixD3DError();
    ASSERT_NE(record, nullptr);
    double x1, y1, x2, y2;
    world(0, 0, &x1, &y1);
    world(kSide, kSide, &x2, &y2);
    SetTextureGeoInfo(record, x1, y1, x2, y2, frame);

    auto* prims = dynamic_cast<PrimObj*>(objects->CreateVisualObject(kVisualPaintedPrimitives));
    ASSERT_NE(prims, nullptr);
    double v[12];
    const double corners[4][2] = {{100, 100}, {420, 100}, {420, 420}, {100, 420}};
    for (int i = 0; i < 4; ++i) {
      world(corners[i][0], corners[i][1], &v[3 * i], &v[3 * i + 2]);
      v[3 * i + 1] = 0;
    }
    auto* p = new CPrimitive(4, v, 1);
    p->m_dwFillColor = 0xFF000000u;
    p->m_nFillMode = kFillSolid;
    p->m_dwOutlineColor = 0;
    p->SetDrawingMode(1);
    p->m_pGeoTexture = record;
    prims->AddPrimitive(p, 1);
    p->CalcMinMax();
    p->ClipRefresh(kRefreshAfterChange);

    int probes = 0, wrong = 0, worst = 0;
    const double s = kZ / view.camera.height;
    const double margin = 8;
    ASSERT_TRUE(orvtest::PollUntil([&] {
      if (view.redraw() != 0) return false;
      probes = wrong = worst = 0;
      for (int y = 2; y < kH - 2; y += 4)
        for (int x = 2; x < kW - 2; x += 4) {
          const double u = view.camera.x + (x + 0.5 - kW / 2.0) / s, w = -view.camera.y + (y + 0.5 - kH / 2.0) / s;
          if (u < 100 + margin || w < 100 + margin || u > 420 - margin || w > 420 - margin) continue;
          const uint8_t* c = &view.rgb[(size_t(y) * size_t(view.width) + size_t(x)) * 3];
          const int dr = std::abs(c[0] - int(u / 2)), dg = std::abs(c[1] - int(w / 2)), db = std::abs(c[2] - 64);
          worst = std::max({worst, dr, dg, db});
          ++probes;
          if (dr > kTolerance || dg > kTolerance || db > kTolerance) ++wrong;
        }
      return probes > 1000 && wrong == 0;
    })) << probes << " probes, " << wrong << " wrong, worst " << worst;
    orvtest::SaveViewPicture(view, "smooth");
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
  SetGeoTextureImageLoader(nullptr);
  PMResetForTests();
}

}  // namespace
