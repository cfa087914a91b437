// Primitives painted into the terrain, through the real OpenGL path: a flat
// database of one uniform 565-exact grey, seen straight down by mptview's
// set-up. A red polygon in drawing mode 1 shows once the blocks under it are
// decoded again, inside its projected outline and nowhere beyond it; moved,
// it leaves grey behind. A terrain hole shows the frame's clear colour. The
// engine's extra-data callbacks are those the set-up installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "engine/api/extradata/LomixExtraData.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/objects/terrainmod/TerrainHole.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewPicture.h"
#include "tools/mpt/cli/ImageIO.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

using orvtest::tRgb;

constexpr int kSide = 512;                      // image pixels of one metre
constexpr uint8_t kGrey[3] = {132, 130, 132};   // exact in 5-6-5
constexpr int kW = 640, kH = 480;
constexpr double kZ = kW;                       // the projection's field of one over the larger side
constexpr int kCodec = 4;                       // per channel

// A grey map, flat or on the test terrain's ramp (0 m in the west to 400 m
// in the east).
bool BuildGrey(const std::string& path, int rampHigh, std::string* error) {
  mpt::CRgbImage image;
  image.width = image.height = kSide;
  image.rgb.resize(size_t(kSide) * kSide * 3);
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = kGrey[i % 3];
  const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kSide, kSide, 0, rampHigh);
  return orvtest::BuildMetreDatabase(image, &heights, path, error);
}

constexpr int kRampHigh = 400;

const std::string& GreyDb() {
  static const orvtest::TempDir folder;
  static const std::string path = [] {
    const auto make = [](const std::string& dir, std::string* error) {
      return BuildGrey(dir + "/grey.mpt", 0, error) && BuildGrey(dir + "/ramp.mpt", kRampHigh, error);
    };
    std::string error;
    if (!orvtest::BuildOnce("draping-grey-and-ramp", {{"grey.mpt", folder.file("grey.mpt")}, {"ramp.mpt", folder.file("ramp.mpt")}},
                            make, &error))
      ADD_FAILURE() << error;
    return folder.file("grey.mpt");
  }();
  return path;
}

std::string RampDb() {
  const std::string grey = GreyDb();
  return grey.substr(0, grey.size() - std::string("grey.mpt").size()) + "ramp.mpt";
}

// A square of database pixels [x0, x0 + side) by [y0, y0 + side).
struct tSquare {
  double x0, y0, side;
};

bool Near(tRgb a, int r, int g, int b) {
  return std::abs(a.r - r) <= kCodec && std::abs(a.g - g) <= kCodec && std::abs(a.b - b) <= kCodec;
}

// How far the ground point (u, w) lies outside the square (negative inside).
double Outside(const tSquare& q, double u, double w) {
  return std::max({q.x0 - u, u - (q.x0 + q.side), q.y0 - w, w - (q.y0 + q.side)});
}

// Every other screen pixel whose ground lies on the map at least margin
// metres inside the square (it must read the inside colour, red unless
// given) or outside it (grey); "was" counts the grey ones inside a former
// square.
struct tProbe {
  int red = 0, grey = 0, was = 0, wrong = 0;
};

constexpr tRgb kRed{255, 0, 0};

tProbe Probe(const mptview::tView& v, const tSquare* redSquare, double margin, const tSquare* former = nullptr,
             tRgb inside = kRed) {
  tProbe p;
  const double s = kZ / v.camera.height;
  for (int y = 2; y < kH - 2; y += 2)
    for (int x = 2; x < kW - 2; x += 2) {
      const double u = v.camera.x + (x + 0.5 - kW / 2.0) / s, w = -v.camera.y + (y + 0.5 - kH / 2.0) / s;
      if (u < margin || w < margin || u > kSide - margin || w > kSide - margin) continue;
      const double d = redSquare != nullptr ? Outside(*redSquare, u, w) : margin;
      const tRgb c = orvtest::ViewPixel(v, x, y);
      if (d <= -margin) {
        ++p.red;
        if (!Near(c, inside.r, inside.g, inside.b)) ++p.wrong;
      } else if (d >= margin) {
        ++p.grey;
        if (former != nullptr && Outside(*former, u, w) <= -margin) ++p.was;
        if (!Near(c, kGrey[0], kGrey[1], kGrey[2])) ++p.wrong;
      }
    }
  return p;
}

// The square's corners as x, y, z triples on the ground.
void SquareVertices(const tSquare& q, double* v) {
  const double corners[4][2] = {{q.x0, q.y0}, {q.x0 + q.side, q.y0}, {q.x0 + q.side, q.y0 + q.side}, {q.x0, q.y0 + q.side}};
  for (int i = 0; i < 4; ++i) {
    orvtest::DatabasePixelToWorld(corners[i][0], corners[i][1], &v[3 * i], &v[3 * i + 2]);
    v[3 * i + 1] = 0;
  }
}

void SetSquare(CPrimitive* p, const tSquare& q, bool first) {
  double v[12];
  SquareVertices(q, v);
  if (!first) p->ClipRefresh(kRefreshBeforeChange);
  p->SetVertices(4, v, 1);
  p->CalcMinMax();
  p->ClipRefresh(kRefreshAfterChange);
}

TEST(DrapingPicture, ARedPolygonShowsAfterItsBlocksAreDecodedAgainAndMovesCleanly) {
  mptview::tOptions o = orvtest::ViewOptions(GreyDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                          const mptview::tView& first) {
    ran = true;
    // The set-up installed the callbacks, and the decoded blocks were filed.
    EXPECT_EQ(CMPTEngine::CallBacks().addExtraData, &LomixAddExtraDataCB);
    EXPECT_EQ(CMPTEngine::CallBacks().removeExtraData, &LomixRemoveExtraDataCB);
    ASSERT_NE(CBlocksTree::m_Head, nullptr);
    EXPECT_GT(CBlocksTree::m_Head->m_nRealBelow + CBlocksTree::m_Head->m_nReal, 0);
    const tProbe plain = Probe(first, nullptr, 2);
    EXPECT_GT(plain.grey, 10000);
    EXPECT_EQ(plain.wrong, 0);

    auto* prims = dynamic_cast<PrimObj*>(objects->CreateVisualObject(kVisualPaintedPrimitives));
    ASSERT_NE(prims, nullptr);
    const double v0[12] = {};
    auto* p = new CPrimitive(4, v0, 1);
    p->m_dwFillColor = 0xFFFF0000u;
    p->m_nFillMode = kFillSolid;
    p->m_dwOutlineColor = 0;
    p->SetDrawingMode(1);
    prims->AddPrimitive(p, 1);
    const tSquare at{150, 170, 120}, moved{300, 250, 100};
    SetSquare(p, at, true);
    ASSERT_EQ(view.redraw(), 0);
    // Block pixels at the drawing level are at most 2 m here: 2 of them and
    // a screen pixel of margin.
    const double margin = 4 + 1 / (kZ / view.camera.height);
    const tProbe red = Probe(view, &at, margin);
    EXPECT_GT(red.red, 1000);
    EXPECT_GT(red.grey, 1000);
    EXPECT_EQ(red.wrong, 0);
    if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "red");

    SetSquare(p, moved, false);
    ASSERT_EQ(view.redraw(), 0);
    const tProbe now = Probe(view, &moved, margin, &at);
    EXPECT_GT(now.red, 1000);
    EXPECT_GT(now.was, 1000);  // grey again where it was
    EXPECT_EQ(now.wrong, 0);
    if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "moved");
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
}

// A terrain hole in drawing mode 1 cuts its blocks away once they are
// decoded again: inside its projected outline nothing of the terrain is
// drawn and the frame's clear colour shows; around it the grey stays.
TEST(DrapingPicture, AHoleShowsTheClearColourInside) {
  mptview::tOptions o = orvtest::ViewOptions(GreyDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager* gm, CLomixObjectsManager* objects,
                                                          const mptview::tView&) {
    ran = true;
    // The frame clears with the sky object's colour where the terrain has a
    // sky (it darkens into space with the camera's height), else with the
    // graphics manager's: either differs from the grey ground and from red.
    gm->SetSkyColor(0xFF3070B0u);
    const auto* skyObject = dynamic_cast<const CSkyObj*>(objects->GetObject(kVisualSky, 0));
    const uint32_t colour = skyObject != nullptr ? skyObject->ClearColour() : 0xFF3070B0u;
    const tRgb clear{int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
    auto* prims = dynamic_cast<PrimObj*>(objects->CreateVisualObject(kVisualPaintedPrimitives));
    ASSERT_NE(prims, nullptr);
    // Made with its outline: setting vertices anew makes a primitive a
    // plain polygon again.
    const tSquare at{150, 170, 120};
    double v[12];
    SquareVertices(at, v);
    auto* hole = new CTerrainHole(4, v);
    hole->SetDrawingMode(1);
    prims->AddPrimitive(hole, 1);
    hole->CalcMinMax();
    hole->ClipRefresh(kRefreshAfterChange);
    ASSERT_EQ(view.redraw(), 0);
    const double margin = 4 + 1 / (kZ / view.camera.height);
    const tProbe cut = Probe(view, &at, margin, nullptr, clear);
    EXPECT_GT(cut.red, 1000);   // inside the hole
    EXPECT_GT(cut.grey, 1000);  // the ground around it
    EXPECT_EQ(cut.wrong, 0);
    if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "hole");
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
}

// A gradient over the whole ramp, its table running from red at 0 m to blue
// at 400 m without contour lines: across the view from west to east the
// colours follow the table in height order.
TEST(DrapingPicture, AGradientOverTheRampShowsItsTableInHeightOrder) {
  mptview::tOptions o = orvtest::ViewOptions(RampDb(), kW, kH);
  mptview::tView view;
  std::string error;
  bool ran = false;
  const int rc = mptview::DrawView(o, &view, &error, [&](CGraphicsManager*, CLomixObjectsManager* objects,
                                                          const mptview::tView&) {
    ran = true;
    auto* prims = dynamic_cast<PrimObj*>(objects->CreateVisualObject(kVisualPaintedPrimitives));
    ASSERT_NE(prims, nullptr);
    const std::string text =
        "<PseudoColors><Caption>Ramp</Caption><Range><Max>400</Max><Min>0</Min></Range><Data><Num>2</Num>"
        "<Node><Val>400</Val><Color>0000FF</Color></Node><Node><Val>0</Val><Color>FF0000</Color></Node></Data>"
        "</PseudoColors>";
    CPesadu* table = CTerrainGrad::CreatePesadu(text.c_str());
    ASSERT_NE(table, nullptr);
    const double v0[12] = {};
    auto* grad = new CTerrainGrad(4, v0, 1);
    grad->SetPesadu(table);
    CTerrainGrad::ReleasePesadu(table);
    grad->m_bContours = 0;
    grad->m_dwFillColor = 0xFFFFFFFFu;
    grad->m_nFillMode = kFillSolid;
    grad->SetDrawingMode(1);
    prims->AddPrimitive(grad, 1);
    SetSquare(grad, {-10, -10, kSide + 20}, true);
    ASSERT_EQ(view.redraw(), 0);
    if (::testing::Test::HasFailure() || std::getenv("ORV_SAVE_PICTURES")) orvtest::SaveViewPicture(view, "gradient");
    // Along the middle row, over the map: red falls and blue rises eastward.
    const double s = kZ / view.camera.height;
    const int y = kH / 2;
    int lastRed = 256, lastBlue = -1, probes = 0;
    tRgb first{0, 0, 0};
    for (int x = 0; x < kW; x += 8) {
      const double u = view.camera.x + (x + 0.5 - kW / 2.0) / s;
      if (u < 8 || u > kSide - 8) continue;
      const tRgb c = orvtest::ViewPixel(view, x, y);
      if (probes++ == 0) first = c;
      EXPECT_LE(c.r, lastRed + kCodec) << "at " << x;
      EXPECT_GE(c.b, lastBlue - kCodec) << "at " << x;
      EXPECT_LE(c.g, kCodec) << "at " << x;
      lastRed = c.r, lastBlue = c.b;
    }
    EXPECT_GT(probes, 40);
    // The west edge (0 m) is the table's red; eastward the view reaches well
    // into the blue half (the raised ground nearer the camera fills more of
    // the view, so the east edge lies beyond it).
    EXPECT_GT(first.r, 240);
    EXPECT_LT(first.b, 16);
    EXPECT_GT(lastBlue - lastRed, 100);
  });
  EXPECT_EQ(rc, 0) << error;
  EXPECT_TRUE(ran);
}

}  // namespace
