// The area tool in the render window on the engine's globe: the area and
// perimeter texts against an independent geodesic library, the bow-tie,
// the two results on closing, a new area after a finished one, the height
// that follows the camera and, with height type 1, the terrain.
#include <GeographicLib/PolygonArea.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/view/measure/MeasureArea.h"
#include "app/view/measure/Measurement.h"
#include "tests/app/view/EngineGlobe.h"
#include "tests/app/view/RenderWindowFixture.h"

namespace measure_area_test {
namespace {

const GeographicLib::Geodesic kSphere(6378137, 0);

struct tLonLat {
  double lon, lat;
};

// n vertices on a star round (lon, lat): radius r (m) times 1 + 0.3
// sin(7 a), counter-clockwise; simple for every n.
std::vector<tLonLat> Star(double lon, double lat, double r, int n) {
  std::vector<tLonLat> out;
  for (int i = 0; i < n; ++i) {
    const double a = 360.0 * i / n;
    double la = 0, lo = 0;
    kSphere.Direct(lat, lon, 90 - a, r * (1 + 0.3 * std::sin(7 * a * M_PI / 180)), la, lo);
    out.push_back({lo, la});
  }
  return out;
}

// A square of side s (m) with its south-west corner at (lon, lat).
std::vector<tLonLat> Square(double lon, double lat, double s) {
  std::vector<tLonLat> out{{lon, lat}};
  double la = lat, lo = lon, az = 0;
  for (double azimuth : {90.0, 0.0, 270.0}) {
    kSphere.Direct(la, lo, azimuth, s, la, lo, az);
    out.push_back({lo, la});
  }
  return out;
}

// Square metres of an area text "<value> sq <unit>".
double SquareMetres(const std::string& text) {
  double value = 0;
  char unit[16] = {};
  if (std::sscanf(text.c_str(), "%lf sq %15s", &value, unit) != 2) return -1;
  const std::string u = unit;
  if (u == "Meter") return value;
  if (u == "KM") return value * 1e6;
  if (u == "Foot") return value * 0.3048 * 0.3048;
  if (u == "Mile") return value * 1609.344 * 1609.344;
  return -1;
}

class MeasureAreaTest : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    const _MPTGEOCOORD globe = orvtest::OpenEngineGlobe();
    render.m_Extent = globe;
    render.m_bGlobe = 1;
    render.m_bGeographic = 1;
    view.geographic = true;
    view.extent = globe;
    render.m_HeightSeam = [this](double x, double y, int, double* h) {
      *h = relief ? relief(x, y) : 0;
      return true;
    };
    render.m_PickSeam = [this](int, int, int* kind, double* point, unsigned* id) {
      *id = CArmy2::kNoObject;
      *kind = 1;
      point[0] = at.lon;
      point[2] = at.lat;
      point[1] = relief ? relief(at.lon, at.lat) : 0;
      return true;
    };
    window.SetMeasurementFactory(MeasurementFactory());
    Loaded();
  }
  void TearDown() override {
    // The store gives its objects back only when a project unloads: the
    // window removes the area first, as it does when measuring ends.
    window.SetMeasurementMode(static_cast<unsigned>(-1));
    RenderWindowTest::TearDown();
  }
  CMeasureArea* Start(double cameraHeight = 1000) {
    Place(10, 45, cameraHeight);
    window.SetInputMode(CRenderWnd::kInputObject);
    window.SetMeasurementMode(33350);
    Frame();
    return dynamic_cast<CMeasureArea*>(army.GetObject(window.m_nAreaMeasureObject));
  }
  // A message to the area with the cursor over the point.
  int Send(CMeasureArea* area, unsigned type, tLonLat point) {
    at = point;
    return area->OnMessage(type, 0, (kCy << 16) | kCx);
  }
  // Clicks every vertex with a move before each, then closes.
  void Draw(CMeasureArea* area, const std::vector<tLonLat>& vertices) {
    for (const tLonLat& v : vertices) {
      Send(area, 8, v);
      Send(area, 6, v);
    }
    Send(area, 12, vertices.back());
  }
  // Puts the vertices in place as if clicked, the open vertex on the last,
  // then closes: for outlines too long to click one by one.
  void Fill(CMeasureArea* area, const std::vector<tLonLat>& vertices) {
    Send(area, 6, vertices.front());
    const double h = area->m_dHeight;
    auto* array = new double[3 * (vertices.size() + 1)];
    for (std::size_t i = 0; i <= vertices.size(); ++i) {
      const tLonLat& v = vertices[std::min(i, vertices.size() - 1)];
      array[3 * i] = v.lon;
      array[3 * i + 1] = h;
      array[3 * i + 2] = v.lat;
    }
    area->SetVertices(static_cast<int>(vertices.size() + 1), array);
    area->m_nCreatePoints = area->m_nCurrentVertex = static_cast<int>(vertices.size());
    Send(area, 12, vertices.back());
  }
  std::string LastText() const { return app.messageTexts.empty() ? "" : app.messageTexts.back(); }

  tLonLat at{10, 45};
  std::function<double(double, double)> relief;
};

TEST_F(MeasureAreaTest, AreaAndPerimeterMatchTheSphere) {
  struct Row {
    const char* name;
    std::vector<tLonLat> (*make)(double lat);
  } rows[] = {
      {"1 km square", [](double lat) { return Square(10, lat, 1000); }},
      {"10 km 64-gon", [](double lat) { return Star(10, lat, 10000, 64); }},
      {"10,000 vertices", [](double lat) { return Star(10, lat, 10000, 10000); }},
  };
  for (const Row& row : rows) {
    for (double lat : {0.0, 45.0, 70.0}) {
      CMeasureArea* area = Start();
      ASSERT_NE(area, nullptr);
      const std::vector<tLonLat> vertices = row.make(lat);
      app.messageTexts.clear();
      if (vertices.size() > 100)
        Fill(area, vertices);
      else
        Draw(area, vertices);
      // The outline runs at the vertices' height: its length is measured
      // there, its area on the ground.
      double x = 0, h = 0, y = 0;
      ASSERT_EQ(area->GetVertex(0, x, h, y), 1);
      const GeographicLib::Geodesic raised(6378137 + h, 0);
      GeographicLib::PolygonArea outline(raised);
      for (const tLonLat& v : vertices) outline.AddPoint(v.lat, v.lon);
      double unusedArea = 0, expectedPerimeter = 0;
      outline.Compute(false, true, expectedPerimeter, unusedArea);
      GeographicLib::PolygonArea polygon(kSphere);
      for (const tLonLat& v : vertices) polygon.AddPoint(v.lat, v.lon);
      double expectedArea = 0, groundPerimeter = 0;
      polygon.Compute(false, true, groundPerimeter, expectedArea);
      const std::string text = LastText();
      ASSERT_EQ(text.rfind("Area: ", 0), 0u) << text;
      const double areaM2 = SquareMetres(text.substr(6));
      EXPECT_NEAR(areaM2 / std::fabs(expectedArea), 1, 1e-4) << row.name << " at " << lat << ": " << text;
      double perimeter = 0;
      const std::size_t p = text.find("Perimeter: ");
      ASSERT_NE(p, std::string::npos) << text;
      ASSERT_EQ(std::sscanf(text.c_str() + p, "Perimeter: %lf", &perimeter), 1);
      EXPECT_NEAR(perimeter, expectedPerimeter, std::max(1e-6 * expectedPerimeter, 0.005))
          << row.name << " at " << lat;
      window.SetMeasurementMode(static_cast<unsigned>(-1));
    }
  }
}

// The tool's texts for outlines across the date line, round a pole and
// near one, as for any other.
TEST_F(MeasureAreaTest, AreaAndPerimeterMatchTheSphereAcrossTheDateLineAndRoundAPole) {
  const struct {
    const char* name;
    std::vector<tLonLat> vertices;
  } rows[] = {
      {"50 km star on the date line", Star(180, 0, 50000, 64)},
      {"1 km square over 180 E at 60 S", Square(179.995, -60, 1000)},
      {"300 km star round the North Pole", Star(0, 90, 300000, 72)},
      {"300 km star round the South Pole", Star(60, -90, 300000, 72)},
      {"100 km star at 89 N over 180 E", Star(180, 89, 100000, 64)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CMeasureArea* area = Start();
    ASSERT_NE(area, nullptr);
    app.messageTexts.clear();
    Draw(area, row.vertices);
    double x = 0, h = 0, y = 0;
    ASSERT_EQ(area->GetVertex(0, x, h, y), 1);
    GeographicLib::PolygonArea outline(GeographicLib::Geodesic(6378137 + h, 0));
    GeographicLib::PolygonArea polygon(kSphere);
    for (const tLonLat& v : row.vertices) {
      outline.AddPoint(v.lat, v.lon);
      polygon.AddPoint(v.lat, v.lon);
    }
    double expectedPerimeter = 0, unused = 0, expectedArea = 0;
    outline.Compute(false, true, expectedPerimeter, unused);
    polygon.Compute(false, true, unused, expectedArea);
    const std::string text = LastText();
    ASSERT_EQ(text.rfind("Area: ", 0), 0u) << text;
    EXPECT_NEAR(SquareMetres(text.substr(6)) / std::fabs(expectedArea), 1, 1e-4) << text;
    double perimeter = 0;
    const std::size_t p = text.find("Perimeter: ");
    ASSERT_NE(p, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + p, "Perimeter: %lf", &perimeter), 1);
    EXPECT_NEAR(perimeter, expectedPerimeter, std::max(1e-6 * expectedPerimeter, 0.005)) << text;
    EXPECT_EQ(area->m_LineColor, CMeasureArea::kLineWhite);
    window.SetMeasurementMode(static_cast<unsigned>(-1));
  }
}

TEST_F(MeasureAreaTest, BowTieCannotBeCalculatedAndShowsRed) {
  CMeasureArea* area = Start();
  const std::vector<tLonLat> bowTie = {{10, 45}, {10.01, 45.01}, {10.01, 45}, {10, 45.01}};
  for (const tLonLat& v : bowTie) {
    Send(area, 8, v);
    Send(area, 6, v);
  }
  Send(area, 8, {10.005, 45.02});
  EXPECT_EQ(LastText().rfind("Area: Can not calculate area\r\nPerimeter: ", 0), 0u) << LastText();
  EXPECT_EQ(area->m_LineColor, CMeasureArea::kLineRed);
}

// Only a true crossing stops the area: with the open vertex still on the
// last clicked one, its zero-length edge touches the first edge, which the
// crossing test reports as a degenerate crossing; the outline stays white
// and the area text is the polygon's own.
TEST_F(MeasureAreaTest, ADegenerateCrossingIsNoSelfCrossing) {
  CMeasureArea* area = Start();
  const std::vector<tLonLat> clicks = {{10, 45}, {10.02, 45}, {10.01, 45}};
  for (const tLonLat& v : clicks) {
    Send(area, 8, v);
    Send(area, 6, v);
  }
  ASSERT_EQ(area->GetNumOfVertices(), 4);
  int degenerate = 0;
  ASSERT_EQ(area->CheckIntersection(degenerate, -1, nullptr), 1);
  ASSERT_EQ(degenerate, 1) << "the case this test is about";
  Send(area, 8, clicks.back());
  EXPECT_EQ(LastText().find("Can not calculate area"), std::string::npos) << LastText();
  EXPECT_EQ(LastText().rfind("Area: " + std::string(area->GetAreaString()) + "\r\nPerimeter: ", 0), 0u) << LastText();
  EXPECT_EQ(area->m_LineColor, CMeasureArea::kLineWhite);
}

// Every message but the frame's shows the area cursor (15).
TEST_F(MeasureAreaTest, EveryMessageButTheFrameShowsTheAreaCursor) {
  CMeasureArea* area = Start();
  for (unsigned type : {6u, 8u, 12u}) {
    window.m_Cursor.SetCursor(CURSOR_ARROW);
    Send(area, type, {10, 45});
    EXPECT_EQ(window.m_Cursor.m_nShownKind, 15) << type;
  }
  window.m_Cursor.SetCursor(CURSOR_ARROW);
  area->OnMessage(24, 0, (kCy << 16) | kCx);
  EXPECT_EQ(window.m_Cursor.m_nShownKind, CURSOR_ARROW) << "the frame leaves the cursor";
}

TEST_F(MeasureAreaTest, ClosingSendsTwiceAndALeftClickStartsAnew) {
  CMeasureArea* area = Start();
  const unsigned id = area->GetObjectID();
  EXPECT_TRUE(area->GetStringToSave().IsEmpty()) << "never written into a project";
  const std::vector<tLonLat> square = Square(10, 45, 1000);
  for (const tLonLat& v : square) {
    Send(area, 8, v);
    Send(area, 6, v);
  }
  const std::size_t before = app.messageTexts.size();
  Send(area, 12, square.back());
  ASSERT_EQ(app.messageTexts.size(), before + 2);
  EXPECT_EQ(app.messageTexts[before], app.messageTexts[before + 1]);
  EXPECT_NE(app.messageTexts[before].find(" sq "), std::string::npos) << app.messageTexts[before];
  EXPECT_EQ(area->GetCreateState(), CMeasureArea::kFinished);
  EXPECT_EQ(area->m_LineColor, CMeasureArea::kLineWhite);
  EXPECT_EQ(area->m_FillColor, 0x007D78u);
  // A new area: the same object, its vertices begun again.
  Send(area, 6, {11, 46});
  EXPECT_EQ(area->GetCreateState(), CMeasureArea::kDrawing);
  EXPECT_EQ(area->GetObjectID(), id);
  double x = 0, h = 0, y = 0;
  ASSERT_EQ(area->GetVertex(0, x, h, y), 1);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 46);
  EXPECT_LE(area->GetNumOfVertices(), 2);
}

TEST_F(MeasureAreaTest, HeightFollowsTheCamera) {
  const struct {
    double camera, height;
  } rows[] = {{200, 5}, {2000, 20}, {100000, 1000}};
  for (const auto& row : rows) {
    CMeasureArea* area = Start(row.camera);
    EXPECT_DOUBLE_EQ(area->m_dHeight, row.height) << row.camera;
    window.SetMeasurementMode(static_cast<unsigned>(-1));
  }
}

TEST_F(MeasureAreaTest, HeightTypeOneClearsTheTerrainUnderVerticesAndCursor) {
  // Ground rising 1 m per 10 m northwards from 45 degrees.
  relief = [](double, double lat) { return (lat - 45) * 6378137 * M_PI / 180 / 10; };
  CMeasureArea* area = Start();
  area->m_nHeightType = CMoveable2::kHeightFlat;
  const std::vector<tLonLat> path = {{10, 45.001}, {10.002, 45}, {10.002, 45.002}};
  for (const tLonLat& v : path) {
    Send(area, 8, v);
    Send(area, 6, v);
  }
  Send(area, 8, {10.001, 45.003});
  const double base = relief(area->m_dX, area->m_dY);
  double top = relief(10.001, 45.003);
  for (int i = 0; i < area->GetNumOfVertices(); ++i) {
    double x = 0, h = 0, y = 0;
    area->RelativeToAbsolute(i, x, h, y);
    // Offsets round the pivot come back within a tenth of a millimetre.
    EXPECT_GE(area->m_dHeight + base + 1e-4, relief(x, y)) << i;
    top = std::max(top, relief(x, y));
  }
  EXPECT_GE(area->m_dHeight + base + 1e-4, relief(10.001, 45.003)) << "over the cursor";
  EXPECT_NEAR(area->m_dHeight + base, top, 1e-4) << "no higher than the highest ground";
}

}  // namespace
}  // namespace measure_area_test
