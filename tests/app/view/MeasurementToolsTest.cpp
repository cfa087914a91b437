// The measurement tools in the render window over a flat metric terrain
// with a ramp relief: how clicks end or drop rulers, the horizontal ruler's
// shape, the vertical label, the location texts over the sky, failed picks,
// the once-per-frame rebuild and the length texts with their unit switch.
#include <cmath>
#include <cstring>
#include <string>

#include "app/base/units/Units.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/view/measure/Measurement.h"
#include "tests/app/view/RenderWindowFixture.h"

namespace measurement_tools_test {
namespace {

// The relief: 100 m at x = 0, rising half a metre per metre east.
double Ramp(double x) { return 100 + 0.5 * x; }

class MeasurementTools : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    _MPTGEOCOORD flat{};
    std::strcpy(flat.units, "Meters");
    flat.x1 = flat.y1 = -100000;
    flat.x2 = flat.y2 = 100000;
    GeoDatabaseOpened(&flat);
    render.m_HeightSeam = [](double x, double, int, double* h) {
      *h = Ramp(x);
      return true;
    };
    // Window pixel (x, y) stands for the ground 10 m a pixel from the view's
    // centre, on the ramp; rows above 20 see only sky.
    render.m_PickSeam = [this](int x, int y, int* kind, double* point, unsigned* id) {
      ++picks;
      if (pickFails) return false;
      *id = CArmy2::kNoObject;
      if (override) {
        std::copy(at, at + 3, point);
        *kind = 1;
        return true;
      }
      point[0] = (x - kCx) * 10.0;
      point[2] = (kCy - y) * 10.0;
      point[1] = Ramp(point[0]);
      *kind = y < 20 ? CRenderWnd::kPickSky : 1;
      return true;
    };
    window.SetMeasurementFactory(MeasurementFactory());
    Loaded();
  }
  void TearDown() override {
    CUnits::m_AltitudeUnit = kAltitudeMeters;
    RenderWindowTest::TearDown();
  }
  CMeasurement* Start(unsigned mode) {
    window.SetInputMode(CRenderWnd::kInputObject);
    window.SetMeasurementMode(mode);
    Frame();
    return dynamic_cast<CMeasurement*>(window.GetMeasurement());
  }
  // The message at (x, y) of the cursor, after a frame.
  void Send(CMeasurement* tool, int type, int x, int y) {
    MouseAt(x, y);
    Frame();
    tool->Draw(type);
  }
  // Picks answer the world point p wherever the cursor is.
  void PickAt(double x, double height, double y) {
    override = true;
    at[0] = x;
    at[1] = height;
    at[2] = y;
  }
  std::string LastText() const { return app.messageTexts.empty() ? "" : app.messageTexts.back(); }

  int picks = 0;
  bool pickFails = false;
  bool override = false;
  double at[3] = {0, 0, 0};
};

TEST_F(MeasurementTools, RightClickBeforeAnyPointEndsMeasuringInEveryMode) {
  for (unsigned mode : {33326u, 33327u, 33329u, 33330u}) {
    CMeasurement* tool = Start(mode);
    ASSERT_NE(tool, nullptr) << mode;
    ASSERT_EQ(window.GetInputMode(), CRenderWnd::kInputObject);
    Send(tool, CMeasurement::kMsgRightDown, kCx, kCy);
    EXPECT_EQ(window.GetInputMode(), 0) << mode;
    EXPECT_TRUE(tool->Rulers().empty()) << mode;
  }
}

TEST_F(MeasurementTools, FirstPointOnlyRightClickDropsThatRulerFinishedStay) {
  CMeasurement* tool = Start(33327);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);
  // The first click holds the first point in slot 0.
  ASSERT_TRUE(tool->HasPoints());
  ASSERT_EQ(tool->PointCount(), 2);
  EXPECT_EQ(tool->Points()[0], 0);
  EXPECT_EQ(tool->Points()[1], Ramp(0));
  Send(tool, CMeasurement::kMsgMove, kCx + 30, kCy);
  Send(tool, CMeasurement::kMsgLeftDown, kCx + 30, kCy);
  Send(tool, CMeasurement::kMsgRightDown, kCx + 30, kCy - 10);
  ASSERT_EQ(tool->Rulers().size(), 1u);
  const CMeasurementRuller& finished = *tool->Rulers().front();
  EXPECT_EQ(finished.Spheres().size(), 2u);
  ASSERT_EQ(finished.Labels().size(), 1u);
  // 300 m east and 150 m up.
  const double length = std::hypot(300.0, 150.0);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.1f m", length);
  EXPECT_EQ(std::string(finished.Labels().front()->GetText()), expected);
  char distance[64];
  std::snprintf(distance, sizeof distance, "Aerial Distance:\t\t%.2f Meters", length);
  EXPECT_NE(LastText().find(distance), std::string::npos) << LastText();
  EXPECT_NE(LastText().find("Elevation Difference:\t150.00 Meters"), std::string::npos) << LastText();
  char slope[32];
  std::snprintf(slope, sizeof slope, "Slope:\t\t\t%.2f\xB0", std::atan2(150.0, 300.0) * 180 / M_PI);
  EXPECT_NE(LastText().find(slope), std::string::npos) << LastText();
  // A second ruler with only its first point: a right click drops it.
  Send(tool, CMeasurement::kMsgLeftDown, kCx - 20, kCy);
  EXPECT_EQ(tool->Rulers().size(), 2u);
  Send(tool, CMeasurement::kMsgRightDown, kCx - 20, kCy);
  ASSERT_EQ(tool->Rulers().size(), 1u);
  EXPECT_EQ(tool->Rulers().front().get(), &finished);
  EXPECT_EQ(window.GetInputMode(), CRenderWnd::kInputObject);
}

TEST_F(MeasurementTools, HorizontalRulerOfTwoPointsHasFourVerticesAndOneLabel) {
  CMeasurement* tool = Start(33326);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);  // 100 m high
  // 400 m west and 300 m south, 100 m below sea level.
  Send(tool, CMeasurement::kMsgMove, kCx - 40, kCy + 30);
  Send(tool, CMeasurement::kMsgLeftDown, kCx - 40, kCy + 30);
  Send(tool, CMeasurement::kMsgRightDown, kCx, kCy);
  ASSERT_EQ(tool->Rulers().size(), 1u);
  const CMeasurementRuller& ruler = *tool->Rulers().front();
  ASSERT_EQ(ruler.Spheres().size(), 4u) << "up, across at the level, down";
  ASSERT_EQ(ruler.Labels().size(), 1u);
  EXPECT_EQ(std::string(ruler.Labels().front()->GetText()), "500.0 m");
  // The spheres: the first point, above it at the level (the higher of the
  // two, 100 m), above the last point, the last point; each stands one
  // radius below its point.
  const double expected[4][3] = {{0, 100, 0}, {0, 100, 0}, {-400, 100, -300}, {-400, -100, -300}};
  int i = 0;
  for (const auto& sphere : ruler.Spheres()) {
    EXPECT_DOUBLE_EQ(sphere->m_dX, expected[i][0]) << i;
    EXPECT_DOUBLE_EQ(sphere->m_dY, expected[i][2]) << i;
    EXPECT_NEAR(sphere->m_dAbsHeight + sphere->m_dRadiusX, expected[i][1], 1e-9) << i;
    ++i;
  }
  EXPECT_NE(LastText().find("Horizontal Distance:\t500.00 Meters"), std::string::npos) << LastText();
  EXPECT_NE(LastText().find("Elevation Difference:\t-200.00 Meters"), std::string::npos) << LastText();
}

TEST_F(MeasurementTools, LengthTextsSwitchUnitsAboveTenThousand) {
  const struct {
    AltitudeUnit unit;
    double metres;
    const char* text;
  } rows[] = {
      {kAltitudeMeters, 12345.6, "12.35 km"},
      {kAltitudeMeters, 10000, "10000.00 Meters"},
      {kAltitudeFeet, 3048, "10000.00 Feet"},
      {kAltitudeFeet, 3048.3048, "1.89 mile"},
  };
  for (const auto& row : rows) {
    CUnits::m_AltitudeUnit = row.unit;
    CMeasurement* tool = Start(33327);
    PickAt(0, 0, 0);
    Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);
    PickAt(row.metres, 0, 0);
    Send(tool, CMeasurement::kMsgMove, kCx, kCy);
    EXPECT_NE(LastText().find(row.text), std::string::npos) << LastText();
    EXPECT_NE(LastText().find("Elevation Difference:\t0.00 "), std::string::npos) << LastText();
    window.SetMeasurementMode(static_cast<unsigned>(-1));
  }
}

TEST_F(MeasurementTools, VerticalLabelFollowsTheCursorUpTheLine) {
  CMeasurement* tool = Start(33330);
  // The first point 300 m ahead and 200 m east: 200 m high on the ramp.
  Send(tool, CMeasurement::kMsgLeftDown, kCx + 20, kCy - 30);
  ASSERT_EQ(tool->VerticalLabels().size(), 1u);
  EXPECT_EQ(std::string(tool->VerticalLabels().front()->GetText()), "0 Meters");
  EXPECT_TRUE(tool->IsMeasuring());
  // Up the screen: the point on the vertical line rises.
  Send(tool, CMeasurement::kMsgMove, kCx + 20, kCy - 60);
  const double a = window.m_ScreenToWorldSync.m_ptLast[1];
  EXPECT_GT(a, Ramp(200));
  CTextLabel2& label = *tool->VerticalLabels().back();
  EXPECT_DOUBLE_EQ(label.m_dX, 200);
  EXPECT_DOUBLE_EQ(label.m_dY, 300);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", a - Ramp(200));
  EXPECT_EQ(std::string(label.GetText()), text);
  char message[160];
  std::snprintf(message, sizeof message,
                " First point height:\t\t0.00 m\r\n Second point height:\t%.2f m\r\n Elevation difference:\t%.2f m",
                a - Ramp(200), a - Ramp(200));
  EXPECT_EQ(LastText(), message);
  // A left click ends this measurement; the label stays.
  Send(tool, CMeasurement::kMsgLeftDown, kCx + 20, kCy - 60);
  EXPECT_FALSE(tool->IsMeasuring());
  EXPECT_EQ(tool->VerticalLabels().size(), 1u);
}

TEST_F(MeasurementTools, VerticalDifferenceOverTenThousandInKilometres) {
  // The camera high above: a cursor near the top of the view stands for a
  // point kilometres above the first.
  Place(0, -60000, 20000);
  plane.m_dCameraDeltaPitch = -10;
  plane.SetCameraViewpoint();
  CMeasurement* tool = Start(33330);
  PickAt(0, Ramp(0), 0);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);
  Send(tool, CMeasurement::kMsgMove, kCx, 2);
  const double a = window.m_ScreenToWorldSync.m_ptLast[1];
  ASSERT_GT(a - Ramp(0), 10000) << "the cursor's row must reach above 10 km";
  char message[160];
  std::snprintf(message, sizeof message,
                " First point height:\t\t0.00 km\r\n Second point height:\t%.2f km\r\n Elevation difference:\t%.2f km",
                (a - Ramp(0)) / 1000, (a - Ramp(0)) / 1000);
  EXPECT_EQ(LastText(), message);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f km", (a - Ramp(0)) / 1000);
  EXPECT_EQ(std::string(tool->VerticalLabels().back()->GetText()), text);
}

TEST_F(MeasurementTools, LocationOverSkyShowsNaAndStandingStillSendsNothing) {
  CMeasurement* tool = Start(33325);
  MouseAt(kCx, 5);
  app.messageTexts.clear();
  Frame();
  ASSERT_EQ(app.messageTexts.size(), 1u);
  const std::string text = LastText();
  EXPECT_NE(text.find(": \tNA\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Altitude: \tNA"), std::string::npos) << text;
  Frame();
  Frame();
  EXPECT_EQ(app.messageTexts.size(), 1u) << "nothing new while standing still";
  MouseAt(kCx + 10, kCy);
  Frame();
  ASSERT_EQ(app.messageTexts.size(), 2u);
  EXPECT_NE(LastText().find("Altitude: \t150.00 Meters"), std::string::npos) << LastText();
  (void)tool;
}

TEST_F(MeasurementTools, FailedPickSendsNothingAndKeepsTheRulerHidden) {
  CMeasurement* tool = Start(33327);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);
  Send(tool, CMeasurement::kMsgMove, kCx + 10, kCy);
  const CMeasurementRuller& ruler = *tool->Rulers().back();
  ASSERT_EQ(ruler.Spheres().size(), 2u);
  const std::size_t sent = app.messageTexts.size();
  pickFails = true;
  Send(tool, CMeasurement::kMsgMove, kCx + 20, kCy);
  EXPECT_EQ(app.messageTexts.size(), sent);
  for (const auto& sphere : ruler.Spheres()) EXPECT_EQ(sphere->m_bShown, 0);
  Send(tool, CMeasurement::kMsgMove, kCx + 25, kCy);
  for (const auto& sphere : ruler.Spheres()) EXPECT_EQ(sphere->m_bShown, 0) << "still hidden";
  pickFails = false;
  Send(tool, CMeasurement::kMsgMove, kCx + 30, kCy);
  EXPECT_EQ(app.messageTexts.size(), sent + 1);
  for (const auto& sphere : tool->Rulers().back()->Spheres()) EXPECT_EQ(sphere->m_bShown, 1);
}

TEST_F(MeasurementTools, AtMostOneRebuildPerDrawnFrame) {
  CMeasurement* tool = Start(33327);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);
  Send(tool, CMeasurement::kMsgMove, kCx + 10, kCy);
  const std::size_t sent = app.messageTexts.size();
  MouseAt(kCx + 20, kCy);
  tool->Draw(CMeasurement::kMsgMove);
  tool->Draw(CMeasurement::kMsgMove);
  EXPECT_EQ(app.messageTexts.size(), sent) << "the same frame: no rebuild";
  Frame();
  tool->Draw(CMeasurement::kMsgMove);
  tool->Draw(CMeasurement::kMsgMove);
  EXPECT_EQ(app.messageTexts.size(), sent + 1);
}

TEST_F(MeasurementTools, MouseMovesReachTheToolThroughTheWindow) {
  CMeasurement* tool = Start(33327);
  MouseAt(kCx, kCy);
  Frame();
  window.OnLButtonDown(0, CPoint(kCx, kCy));
  ASSERT_EQ(tool->PointCount(), 2);
  MouseAt(kCx + 10, kCy);
  Frame();
  window.OnMouseMove(0, CPoint(kCx + 10, kCy));
  EXPECT_NE(LastText().find("Aerial Distance"), std::string::npos) << LastText();
}

}  // namespace
}  // namespace measurement_tools_test

namespace measurement_tools_test {
namespace {

// The end-point spheres (nothing in the view places them) and the cursor
// sphere: 0.003 of their distance to the camera, their base one radius
// under the point, above the ground.
TEST_F(MeasurementTools, EndPointAndCursorSpheresBySizeRule) {
  CMeasurement* tool = Start(33327);
  Send(tool, CMeasurement::kMsgMove, kCx + 10, kCy);  // 100 m east, 150 m high
  ASSERT_NE(tool->CursorSphere(), nullptr);
  Send(tool, CMeasurement::kMsgLeftDown, kCx, kCy);  // the first point: 100 m high
  tool->DrawEndPoints(-300, Ramp(-300), 400);
  const struct {
    const CPrimitive2Sphere* sphere;
    double x, height, y;
  } rows[] = {
      {tool->CursorSphere(), 100, Ramp(100), 0},
      {tool->EndPointSphere(0), 0, Ramp(0), 0},
      {tool->EndPointSphere(1), -300, Ramp(-300), 400},
  };
  for (const auto& row : rows) {
    ASSERT_NE(row.sphere, nullptr);
    const double r = 0.003 * std::sqrt(row.x * row.x + (1000 - row.height) * (1000 - row.height) + row.y * row.y);
    EXPECT_NEAR(row.sphere->m_dRadiusX, r, 1e-9) << row.x;
    EXPECT_NEAR(row.sphere->m_dRadiusZ, r, 1e-9) << row.x;
    EXPECT_NEAR(row.sphere->m_dHeight, 2 * r, 1e-9) << row.x;
    EXPECT_DOUBLE_EQ(row.sphere->m_dX, row.x);
    EXPECT_DOUBLE_EQ(row.sphere->m_dY, row.y);
    // Above the terrain: the point's height over its ground, less a radius.
    EXPECT_NEAR(static_cast<const CMoveable2&>(*row.sphere).m_dHeight, -r, 1e-9) << row.x;
  }
}

}  // namespace
}  // namespace measurement_tools_test
