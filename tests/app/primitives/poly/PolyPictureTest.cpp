// Polygons, polylines, best paths and imagery layers drawn through the real
// OpenGL path. Over the cell database (coloured 64 m cells on a ramp) a red
// polygon drawn on the terrain along cell edges covers exactly its cells.
// Over the flat grey database, seen straight down from 400 m: a red filled
// polygon drawn on the terrain covers its outline and leaves the ground
// around it grey; a polyline 50 m up (an absolute height, or a height above
// the terrain) shows where its vertices at that height project, not where
// the ground under them does, and so does one 1,000 m up over the cell
// globe, thin or as a ribbon of 100 m;
// a best path draws green along its points on the terrain; an imagery
// layer drapes the test raster plug-in's smooth pattern over its rectangle,
// one made from a two-colour PNG its two colours, and one made from a plain
// picture no plug-in reads lies north up over its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/poly/BestPath.h"
#include "app/primitives/poly/GeoTexture.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/media/image/WritePng.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/Poll.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using orvtest::Near;
using orvtest::tPixel;
using Points = std::vector<std::pair<double, double>>;

const Rgba kRed{255, 0, 0, 255};

// The distance of p from the outline's edges, positive inside (by the
// crossings of a ray), negative outside.
double SignedDistance(const std::vector<tPixel>& outline, tPixel p) {
  bool inside = false;
  double best = 1e300;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const tPixel a = outline[j], b = outline[i];
    if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
    const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)));
  }
  return inside ? best : -best;
}

// Makes polygon a red filled outline of the corners drawn on the terrain.
void DrapeRed(CPrimitive2Poly& polygon, const Points& corners) {
  polygon.SetRedraw(0);
  polygon.SetHeightType(CMoveable2::kHeightOnTerrain, 0, 0);
  polygon.SetFillOpacity(1.0);
  polygon.SetFillColor(0x0000FF);
  polygon.SetOutlineColor(0x0000FF);
  for (const auto& [x, y] : corners) polygon.AddVertex(x, 0, y, CPrimitive2Poly::kVertexNoDraw);
  polygon.SetRedraw(1);
}

_MPTVIEWPOINT HighNadir() {
  _MPTVIEWPOINT camera = orvtest::GreyNadir();
  camera.height = 400;
  return camera;
}

class PolyPicture : public orvtest::ShapePictureFixture {
 protected:
  void SetUp() override {
    ShapePictureFixture::SetUp();
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &cx, &cy);
  }
  static std::vector<tPixel> Project(const Points& points, double height) {
    std::vector<tPixel> out;
    for (const auto& [x, y] : points) {
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, height, y);
      out.push_back({p.x, p.y});
    }
    return out;
  }
  // Counts the points along the line (projected at height) near which a
  // pixel is of the colour, out of those probed; the line's edges are
  // smoothed, so a pixel counts whose colour channel stands out by far
  // from the other two.
  int ColouredAlong(const Points& line, double height, int channel, int* probed) {
    const SwappedFrame f = session->Frame();
    int hits = 0;
    *probed = 0;
    for (size_t k = 0; k + 1 < line.size(); ++k)
      for (int s = 1; s < 10; ++s) {
        const double t = s / 10.0;
        const double x = line[k].first + t * (line[k + 1].first - line[k].first);
        const double y = line[k].second + t * (line[k + 1].second - line[k].second);
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, height, y);
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
          for (int dx = -1; dx <= 1 && !hit; ++dx) {
            const int px = int(p.x) + dx, py = int(p.y) + dy;
            if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
            const Rgba c = f.At(px, py);
            const int v[3] = {c.r, c.g, c.b};
            hit = v[channel] - std::max(v[(channel + 1) % 3], v[(channel + 2) % 3]) > 100;
          }
        ++*probed;
        hits += hit;
      }
    return hits;
  }
  // An imagery layer of the test raster plug-in over the 200 m by 150 m
  // rectangle about the centre (the plug-in's 512 pixels a side span it),
  // its file the one loader gives, its plug-in argument text init.
  void MakeLayer(CGeoTexture& layer, tGeoTextureImageLoader loader, const char* file, const std::string& init) {
    PMResetForTests();
    PMCheckInit(3, ORV_TEST_RASTERPLUG_DIR);
    engineLoader = GetGeoTextureImageLoader();
    SetGeoTextureImageLoader(loader);
    layer.SetRedraw(0);
    layer.m_TextureFileName = file;
    layer.m_strInit = CString(init.c_str());
    layer.SetGeoTextureLocation(cx - 100, cy + 75, cx + 100, cy - 75);
    layer.UpdateGeoTexture(0, 1);
  }
  void DropLayer(CGeoTexture& layer) {
    layer.SetRedraw(0);
    layer.m_pVectors.reset();
    SetGeoTextureImageLoader(engineLoader);
    PMResetForTests();
  }
  // Outside the layer's rectangle, on all four sides, the ground stays grey.
  void ExpectGreyAroundTheLayer() {
    const SwappedFrame f = session->Frame();
    for (const auto& [x, y] : Points{{cx, cy + 90}, {cx, cy - 90}, {cx - 115, cy}, {cx + 115, cy}}) {
      const orvtest::tScreenPixel out = orvtest::ProjectToPixel(x, 0, y);
      EXPECT_TRUE(Near(f.At(int(out.x), int(out.y)), kGreyRgba, 3)) << x - cx << "," << y - cy;
    }
  }
  double cx = 0, cy = 0;
  tGeoTextureImageLoader engineLoader = nullptr;
};

TEST_F(PolyPicture, ARedPolygonOnTheTerrainCoversItsOutline) {
  // An L of six corners, 160 m by 120 m, its inner corner concave.
  const Points corners = {{cx - 80, cy - 60}, {cx + 80, cy - 60}, {cx + 80, cy - 10},
                          {cx, cy - 10},      {cx, cy + 60},      {cx - 80, cy + 60}};
  CPrimitive2Poly polygon(1, 0);
  DrapeRed(polygon, corners);
  ASSERT_TRUE(polygon.IsValid());
  Draw(HighNadir());
  Save("polygon");
  // Every pixel more than 2 pixels inside the outline is red, every one
  // more than 2 outside grey (the outline has a concave corner, so inside
  // is told by crossings, not by the sides' half-planes).
  const std::vector<tPixel> outline = Project(corners, 0);
  const SwappedFrame f = session->Frame();
  int in = 0, wrongIn = 0, wrongOut = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double by = SignedDistance(outline, tPixel{x + 0.5, y + 0.5});
      if (by > 2) ++in, wrongIn += !Near(f.At(x, y), kRed, 3);
      if (by < -2) wrongOut += !Near(f.At(x, y), kGreyRgba, 3);
    }
  EXPECT_GT(in, 2000);
  EXPECT_EQ(wrongIn, 0) << "of " << in << " pixels inside";
  EXPECT_EQ(wrongOut, 0) << "pixels outside";
  EXPECT_TRUE(shown.empty());
}

// A polyline 50 m up, given as an absolute height or as a height above the
// terrain (the flat database's ground lies at 0, so both mean the same).
class PolylineUpPicture : public PolyPicture, public ::testing::WithParamInterface<int> {};

TEST_P(PolylineUpPicture, APolyline50MetresUpShowsAtItsHeight) {
  // Far enough from the nadir that 50 m of height moves it by many pixels.
  const Points line = {{cx + 60, cy - 80}, {cx + 120, cy + 20}, {cx + 60, cy + 80}};
  CPrimitive2Poly polyline(0, 0);
  polyline.SetRedraw(0);
  polyline.SetHeightType(GetParam(), 0, 0);
  polyline.SetOutlineColor(0x0000FF);
  polyline.SetLineWidth(3);
  for (const auto& [x, y] : line) polyline.AddVertex(x, 50, y, CPrimitive2Poly::kVertexNoDraw);
  polyline.SetRedraw(1);
  ASSERT_TRUE(polyline.IsValid());
  Draw(HighNadir());
  Save(GetParam() == CMoveable2::kHeightAbsolute ? "polyline" : "polyline-above-terrain");
  int probed = 0;
  const int atHeight = ColouredAlong(line, 50, 0, &probed);
  EXPECT_GE(atHeight, probed - 2) << "of " << probed << " points along the line at 50 m";
  const int onGround = ColouredAlong(line, 0, 0, &probed);
  EXPECT_LE(onGround, 2) << "of " << probed << " points where the ground under the line projects";
  EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(HeightTypes, PolylineUpPicture,
                         ::testing::Values(CMoveable2::kHeightAbsolute, CMoveable2::kHeightAboveTerrain),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == CMoveable2::kHeightAbsolute ? "Absolute" : "AboveTerrain";
                         });

TEST_F(PolyPicture, ABestPathDrawsGreenAlongItsPoints) {
  const Points points = {{cx - 35, cy - 20}, {cx - 10, cy - 15}, {cx + 10, cy + 12}, {cx + 35, cy + 15}};
  CString record("10 0 0 255 0 0 0 0 2 (BstP) 0 0 0 0 10 1.5 2 3 30 45 (Bpp) 4 ");
  for (const auto& [x, y] : points) {
    CString point;
    point.Format("%lf 0 %lf ", x, y);
    record += point;
  }
  CBestPath path(0);
  ASSERT_EQ(path.Load(record), 1);
  ASSERT_TRUE(path.IsValid());
  _MPTVIEWPOINT camera = orvtest::GreyNadir();
  camera.height = 100;
  Draw(camera);
  Save("path");
  int probed = 0;
  const int hits = ColouredAlong(points, 0, 1, &probed);
  EXPECT_GE(hits, probed - 2) << "of " << probed;
  // Away from the path the ground stays grey.
  const SwappedFrame f = session->Frame();
  const orvtest::tScreenPixel away = orvtest::ProjectToPixel(cx - 25, 0, cy + 15);
  EXPECT_TRUE(Near(f.At(int(away.x), int(away.y)), kGreyRgba, 3));
  EXPECT_TRUE(shown.empty());
}

// The cell database's ground height at x (its ramp from west to east).
double RampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

class PolyCellPicture : public testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    ResetLomixPrimitiveBatch();
    orvtest::tLomixOptions o;
    o.width = 200;
    o.height = 150;
    session = std::make_unique<orvtest::LomixSession>(o);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session->Error();
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }
  std::unique_ptr<orvtest::LomixSession> session;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::FakeObjectTree tree;
  std::vector<std::string> shown;
};

TEST_F(PolyCellPicture, ARedPolygonOnTheTerrainCoversExactlyItsCells) {
  // An L of eight cells: columns 6 to 9 of row 6, columns 6 and 7 of rows 7
  // and 8 (rows run south, y = -64 * row).
  const Points corners = {{384, -384}, {640, -384}, {640, -448}, {512, -448}, {512, -576}, {384, -576}};
  auto inside = [](int i, int j) { return (j == 6 && i >= 6 && i <= 9) || ((j == 7 || j == 8) && (i == 6 || i == 7)); };
  CPrimitive2Poly polygon(1, 0);
  DrapeRed(polygon, corners);
  ASSERT_TRUE(polygon.IsValid());
  const _MPTVIEWPOINT camera{512, RampHeight(512) + 600, -480, -90, 0, 0};
  for (int k = 0; k < 3; ++k) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  const SwappedFrame f = session->Frame();
  int in = 0, out = 0;
  for (int j = 0; j < viewdbs::kFlatSide / viewdbs::kCell; ++j)
    for (int i = 0; i < viewdbs::kFlatSide / viewdbs::kCell; ++i) {
      const double x = (i + 0.5) * viewdbs::kCell, y = -(j + 0.5) * viewdbs::kCell;
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, RampHeight(x), y);
      if (p.x < 3 || p.y < 3 || p.x >= 197 || p.y >= 147) continue;
      uint8_t cell[3];
      orvtest::CellColour(int(x), int(-y), viewdbs::kCell, cell);
      const Rgba want = inside(i, j) ? kRed : Rgba{cell[0], cell[1], cell[2], 255};
      const Rgba got = f.At(int(p.x), int(p.y));
      (inside(i, j) ? in : out) += 1;
      EXPECT_TRUE(Near(got, want, 3)) << "cell " << i << "," << j << ": " << int(got.r) << " " << int(got.g) << " "
                                      << int(got.b);
    }
  EXPECT_EQ(in, 8);
  EXPECT_GE(out, 12);
  if (HasFailure() || std::getenv("ORV_SAVE_PICTURES"))
    session->Frame().WritePng("PolyCellPicture.ARedPolygonOnTheTerrainCoversExactlyItsCells.png");
  EXPECT_TRUE(shown.empty());
}

// Over the cell globe, seen from 3 km: a red polyline 1,000 m up, given as
// an absolute height or as a height above the terrain, shows where its
// vertices at that height project, thin or as a ribbon 100 m wide (a line
// width is metres in the world, so a few metres wide would be far below a
// pixel from here).
struct tGlobeLine {
  const char* name;
  int heightType;
  double width;
};
void PrintTo(const tGlobeLine& line, std::ostream* out) { *out << line.name; }

class PolyGlobePicture : public PolyCellPicture, public ::testing::WithParamInterface<tGlobeLine> {
 protected:
  void SetUp() override {
    PolyCellPicture::SetUp();
    ASSERT_EQ(session->Load(viewdbs::Folder() + "/" + viewdbs::kGlobeName), 0) << session->Error();
  }
  static double Ground(double x, double y) {
    _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
    double h = 0;
    LomixMPTGetHeight(&at, &h, 0, 0, nullptr, 0, nullptr, nullptr);
    return h;
  }
  // Of the points along the line at up metres above the ground, those with
  // a red pixel next to them; probed counts the points on the screen.
  int RedAlong(const Points& line, double up, int* probed) {
    const SwappedFrame f = session->Frame();
    int hits = 0;
    *probed = 0;
    for (size_t k = 0; k + 1 < line.size(); ++k)
      for (int s = 1; s < 10; ++s) {
        const double t = s / 10.0;
        const double x = line[k].first + t * (line[k + 1].first - line[k].first);
        const double y = line[k].second + t * (line[k + 1].second - line[k].second);
        _Vec4D in{x, Ground(x, y) + up, y, 0}, out{};
        if (LomixWorld2Screen(&in, &out) != 0 || out.z <= 0) continue;
        const int px0 = int(std::lround(out.x)), py0 = int(std::lround(out.y));
        if (px0 < 2 || py0 < 2 || px0 >= 198 || py0 >= 148) continue;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
          for (int dx = -1; dx <= 1 && !hit; ++dx) {
            const Rgba c = f.At(px0 + dx, py0 + dy);
            hit = c.r - std::max(c.g, c.b) > 100;
          }
        ++*probed;
        hits += hit;
      }
    return hits;
  }
};

TEST_P(PolyGlobePicture, APolyline1000MetresUpShowsAtItsHeight) {
  const Points line = {{0.004, -0.012}, {0.012, -0.006}, {0.020, -0.012}};
  const _MPTVIEWPOINT camera{0.012, 3000, -0.040, -30, 0, 0};
  // The terrain is loaded first, for the ground heights under the vertices.
  ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  CPrimitive2Poly polyline(0, 0);
  polyline.SetRedraw(0);
  polyline.SetHeightType(GetParam().heightType, 0, 0);
  polyline.SetOutlineColor(0x0000FF);
  polyline.SetLineWidth(GetParam().width);
  for (const auto& [x, y] : line) {
    const double up = GetParam().heightType == CMoveable2::kHeightAbsolute ? Ground(x, y) + 1000 : 1000;
    polyline.AddVertex(x, up, y, CPrimitive2Poly::kVertexNoDraw);
  }
  polyline.SetRedraw(1);
  ASSERT_TRUE(polyline.IsValid());
  for (int k = 0; k < 3; ++k) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
  int probed = 0;
  const int atHeight = RedAlong(line, 1000, &probed);
  EXPECT_GE(probed, 12);
  EXPECT_GE(atHeight, probed - 2) << "of " << probed << " points along the line at 1,000 m";
  const int onGround = RedAlong(line, 0, &probed);
  EXPECT_LE(onGround, 2) << "of " << probed << " points where the ground under the line projects";
  if (HasFailure() || std::getenv("ORV_SAVE_PICTURES"))
    session->Frame().WritePng(std::string("PolyGlobePicture.") + GetParam().name + ".png");
  EXPECT_TRUE(shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, PolyGlobePicture,
                         ::testing::Values(tGlobeLine{"ThinAbsolute", CMoveable2::kHeightAbsolute, 0},
                                           tGlobeLine{"ThinAboveTerrain", CMoveable2::kHeightAboveTerrain, 0},
                                           tGlobeLine{"WideAboveTerrain", CMoveable2::kHeightAboveTerrain, 100}),
                         [](const ::testing::TestParamInfo<tGlobeLine>& info) { return info.param.name; });

// The layer's raster file as the geo-texture sees it: named, loaded, with
// no texels of its own (the plug-in fills the tiles).
class PatternFile : public IGeoTextureImage {
 public:
  explicit PatternFile(const char* name) : m_name(name) {}
  const char* GetFileName() const override { return m_name; }
  const char* GetFolderName() const override { return "/data/maps"; }
  bool IsReady() const override { return true; }
  ITexelSurfaces* GetTexture() override { return nullptr; }
  void GetSize(int* dw, int* dh, int* fw, int* fh) const override { *dw = *dh = *fw = *fh = 512; }
  void Release() override {}

 private:
  const char* m_name;
};
PatternFile g_pattern("smooth.tst");
IGeoTextureImage* LoadPattern(const char*) { return &g_pattern; }
// The two-colour layer's file: a name of its own, so that no tile kept for
// another layer stands in for its own.
PatternFile g_twoColours("two.tst");
IGeoTextureImage* LoadTwoColours(const char*) { return &g_twoColours; }

TEST_F(PolyPicture, AnImageryLayerDrapesItsRasterOverItsRectangle) {
  const double x1 = cx - 100, y1 = cy + 75, x2 = cx + 100, y2 = cy - 75;
  CGeoTexture layer(CGeoTexture::kLayerImagery, 0);
  MakeLayer(layer, &LoadPattern, "smooth.tst", "testplug.so,w=512;h=512;levels=3;smooth=1");
  ASSERT_TRUE(layer.IsValid());
  ASSERT_EQ(layer.GetNumOfVertices(), 4);
  int probes = 0, wrong = 0, worst = 0;
  const bool shows = orvtest::PollUntil([&] {
    Draw(HighNadir());
    const SwappedFrame f = session->Frame();
    probes = wrong = worst = 0;
    // Probes well inside the rectangle: each shows the pattern's colour
    // at its ground point (red x / 2, green y / 2 of the source pixel).
    for (int i = 1; i < 12; ++i)
      for (int j = 1; j < 9; ++j) {
        const double x = x1 + (x2 - x1) * i / 12, y = y1 + (y2 - y1) * j / 9;
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, 0, y);
        const double u = (x - x1) / (x2 - x1) * 512, w = (y1 - y) / (y1 - y2) * 512;
        const Rgba c = f.At(int(p.x), int(p.y));
        const int d = std::max({std::abs(c.r - (int(u) / 2 & 0xFF)), std::abs(c.g - (int(w) / 2 & 0xFF)),
                                std::abs(c.b - 64)});
        worst = std::max(worst, d);
        ++probes;
        wrong += d > 6;
      }
    return wrong == 0;
  });
  Save("imagery");
  EXPECT_TRUE(shows) << wrong << " of " << probes << " probes wrong, worst by " << worst;
  // Outside the rectangle the ground stays grey.
  const SwappedFrame f = session->Frame();
  const orvtest::tScreenPixel out = orvtest::ProjectToPixel(cx, 0, cy + 90);
  EXPECT_TRUE(Near(f.At(int(out.x), int(out.y)), kGreyRgba, 3));
  DropLayer(layer);
}

// An imagery layer made from a two-colour PNG through the test raster
// plug-in: a 512-pixel square whose north-west and south-east quarters
// are one colour and the other two another, draped over a 200 m by 150 m
// rectangle. Each quarter shows its colour on the ground (the terrain's
// texels hold 5-6-5 bits: within one step), the ground around stays grey.
TEST_F(PolyPicture, AnImageryLayerFromATwoColourPngDrapesItsColours) {
  const uint8_t first[3] = {200, 48, 40}, second[3] = {32, 72, 208};
  std::vector<uint8_t> rgb(512 * 512 * 3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) std::memcpy(&rgb[size_t(y * 512 + x) * 3], (x < 256) == (y < 256) ? first : second, 3);
  const std::string png = dir.file("two.png");
  std::string error;
  ASSERT_TRUE(SavePngRgb(png, 512, 512, rgb.data(), &error)) << error;
  const double x1 = cx - 100, y1 = cy + 75, x2 = cx + 100, y2 = cy - 75;
  CGeoTexture layer(CGeoTexture::kLayerImagery, 0);
  MakeLayer(layer, &LoadTwoColours, "two.tst", "testplug.so,w=512;h=512;levels=3;png=" + png);
  ASSERT_TRUE(layer.IsValid());
  const int step[3] = {8, 4, 8};
  int probes = 0, wrong = 0;
  const bool shows = orvtest::PollUntil([&] {
    Draw(HighNadir());
    const SwappedFrame f = session->Frame();
    probes = wrong = 0;
    // Probes inside each quarter, away from the quarters' borders.
    for (int i = 1; i < 16; ++i)
      for (int j = 1; j < 12; ++j) {
        if (i == 8 || j == 6 || i == 7 || i == 9 || j == 5 || j == 7) continue;
        const double x = x1 + (x2 - x1) * i / 16, y = y1 + (y2 - y1) * j / 12;
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, 0, y);
        const uint8_t* want = (i < 8) == (j < 6) ? first : second;
        const Rgba c = f.At(int(p.x), int(p.y));
        const int got[3] = {c.r, c.g, c.b};
        bool bad = false;
        for (int k = 0; k < 3; ++k) bad = bad || std::abs(got[k] - want[k]) > step[k];
        ++probes;
        wrong += bad;
      }
    return wrong == 0;
  });
  Save("imagery-png");
  EXPECT_TRUE(shows) << wrong << " of " << probes << " probes wrong";
  EXPECT_GT(probes, 80);
  ExpectGreyAroundTheLayer();
  DropLayer(layer);
}

// An imagery layer made from a plain picture that no raster plug-in reads
// (a PNG through the engine's own image loader): the picture lies over the
// rectangle north up and unmirrored, its first row along the north edge
// and its first column along the west edge, so that each of its four
// coloured quarters shows over the same quarter of the rectangle.
TEST_F(PolyPicture, AnImageryLayerFromAPlainPictureLiesNorthUpOverItsRectangle) {
  // [row from the top][column from the west]; full channels of 248, which
  // the terrain's 5-6-5 texels hold.
  const uint8_t quarters[2][2][3] = {{{248, 0, 0}, {0, 248, 0}}, {{0, 0, 248}, {248, 248, 0}}};
  constexpr int n = 64;
  std::vector<uint8_t> rgb(n * n * 3);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) std::memcpy(&rgb[size_t(y * n + x) * 3], quarters[y >= n / 2][x >= n / 2], 3);
  const std::string png = dir.file("quarters.png");
  std::string error;
  ASSERT_TRUE(SavePngRgb(png, n, n, rgb.data(), &error)) << error;
  const double x1 = cx - 100, y1 = cy + 75, x2 = cx + 100, y2 = cy - 75;
  CGeoTexture layer(CGeoTexture::kLayerImagery, 0);
  MakeLayer(layer, GetGeoTextureImageLoader(), png.c_str(), "");
  ASSERT_TRUE(layer.IsValid());
  int probes = 0, wrong = 0;
  std::string first;
  const bool shows = orvtest::PollUntil([&] {
    Draw(HighNadir());
    const SwappedFrame f = session->Frame();
    probes = wrong = 0;
    first.clear();
    // Probes inside each quarter, away from the quarters' borders.
    for (int i = 1; i < 16; ++i)
      for (int j = 1; j < 12; ++j) {
        if (std::abs(i - 8) <= 1 || std::abs(j - 6) <= 1) continue;
        const double x = x1 + (x2 - x1) * i / 16, y = y1 + (y2 - y1) * j / 12;
        const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, 0, y);
        const uint8_t* want = quarters[j >= 6][i >= 8];
        const Rgba c = f.At(int(p.x), int(p.y));
        const int got[3] = {c.r, c.g, c.b};
        bool bad = false;
        for (int k = 0; k < 3; ++k) bad = bad || std::abs(got[k] - want[k]) > 8;
        ++probes;
        wrong += bad;
        if (bad && first.empty())
          first = std::to_string(i) + "," + std::to_string(j) + ": " + std::to_string(c.r) + " " +
                  std::to_string(c.g) + " " + std::to_string(c.b);
      }
    return wrong == 0;
  });
  Save("imagery-plain");
  EXPECT_TRUE(shows) << wrong << " of " << probes << " probes wrong, first at " << first;
  EXPECT_GT(probes, 80);
  ExpectGreyAroundTheLayer();
  DropLayer(layer);
}

}  // namespace
