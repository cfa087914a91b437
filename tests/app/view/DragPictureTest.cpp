// Dragging and rotating the view over the flat cell database, drawn by the
// real engine on an offscreen window: the grabbed ground stays under the
// cursor in every frame of a drag, and a rotation keeps its pivot at the
// view centre. With ORV_TEST_FRAMES set the frames are written there.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "app/view/route/RouteData.h"
#include "app/view/route/RoutePoint.h"
#include "app/view/window/RenderWnd.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/carbon/CarbonState.h"
#include "tests/app/core/CellPicture.h"
#include "tests/app/view/CellViewFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace drag_picture_test {
namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr double kRad = 0.017453292519943295;

class DragPicture : public orvtest::CellViewFixture {
 protected:
  DragPicture() : CellViewFixture(ORV_RESOURCES_DIR, kWidth, kHeight) {}
  void SetUp() override {
    OffscreenAppFixture::SetUp();
    LomixMPTGetDataFromDisk(1);
  }
  void OpenFlat() { Open(viewdbs::kFlatName, 512, -300, orvtest::RampHeight(512) + 400); }
  void MouseAt(CPoint p) {
    QDPoint q;
    q.h = static_cast<int16_t>(p.x);
    q.v = static_cast<int16_t>(p.y);
    SetGlobalMouse(q);
  }
  // The left button as the host plays it: the button state every part of
  // the view reads (a held key 0) changes before the view hears of it.
  void PressLeft(CPoint p) {
    MouseAt(p);
    SetMouseButton(true);
    view->OnLButtonDown(0x100, p);
  }
  void ReleaseLeft(CPoint p) {
    MouseAt(p);
    SetMouseButton(false);
    view->OnLButtonUp(0x100, p);
  }
  // The mouse moves with the button held and one frame is drawn.
  void MoveHeld(UINT flags, CPoint p) {
    MouseAt(p);
    view->OnMouseMove(flags, p);
    app.OnIdle();
  }
  bool GroundAt(CPoint p, double* g) {
    int kind = 0;
    unsigned id = CRenderWnd::kNone;
    return OVGetRender()->Screen2World(p.x, p.y, &g[0], &g[2], &g[1], &kind, id, nullptr) && kind != 32;
  }
  // The ground size of one pixel at the point.
  double PixelGround(const double* g) const {
    const double range = Distance3(plane->m_dX, plane->m_dHeight, plane->m_dY, g[0], g[1], g[2], 1);
    const double sine = (plane->m_dHeight - g[1]) / range;
    return range * 2 * std::tan(26.5 * kRad) / kWidth / sine;
  }

  // A drag from (150, 170) up and to the right, checked at every step.
  // Answers how many steps had their colour checked.
  int Drag(const char* name, bool globe, double pixels);
};

// The image pixel of a ground point: metres on the flat map (y counted
// down from 0), degrees on the globe.
void ImagePixel(bool globe, const double* g, double* ix, double* iy) {
  if (globe) {
    *ix = (g[0] + 180) / 360 * viewdbs::kGlobeWidth;
    *iy = (90 - g[2]) / 180 * viewdbs::kGlobeHeight;
  } else {
    *ix = g[0];
    *iy = -g[2];
  }
}

TEST_F(DragPicture, TheGrabbedGroundStaysUnderTheHand) {
  // The flat map below 20,000 m drags in the grab plane; the globe seen
  // from 50,000 m picks the ground at every step.
  const struct {
    const char* name;
    bool globe;
    double x, y;    // the camera's place
    double pixels;  // the tolerance in pixels of ground
    bool colour;    // the grabbed ground lies inside its cell: its colour is checked
  } rows[] = {{"drag-flat", false, 512, -300, 1, true},
              {"drag-globe", true, 9, 4, 3, true},
              // A cell's corner in view, for the eye; the texture blends
              // the colours near the edges.
              {"drag-globe-corner", true, 11.1, 11.0, 3, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.globe)
      Open(viewdbs::kGlobeName, row.x, row.y, 50000);
    else
      Open(viewdbs::kFlatName, row.x, row.y, orvtest::RampHeight(row.x) + 400);
    const int checked = Drag(row.name, row.globe, row.pixels);
    if (row.colour) {
      EXPECT_GT(checked, 0);
    }
  }
}

int DragPicture::Drag(const char* name, bool globe, double pixels) {
  int checked = 0;
  const CPoint a(150, 170);
  MouseAt(a);
  view->OnLButtonDown(0x100, a);
  app.OnIdle();
  EXPECT_TRUE(view->m_DragInfo.bActive);
  if (!view->m_DragInfo.bActive) return 0;
  const double grab[3] = {view->m_DragInfo.ptGrab[0], view->m_DragInfo.ptGrab[1], view->m_DragInfo.ptGrab[2]};
  const double height = plane->m_dHeight;
  Save((std::string(name) + "-0").c_str());
  const CPoint path[] = {{160, 160}, {175, 150}, {190, 135}, {200, 120}, {205, 100}};
  // The drag velocity as the steps give it: the camera moves by the
  // opposite of each step's drag, in earth-centred metres on the globe.
  const auto metric = [globe](double x, double h, double y, double* m) {
    if (globe) {
      LomixGeoLatLong2Metric(x, h, y, &m[0], &m[1], &m[2]);
    } else {
      m[0] = x, m[1] = h, m[2] = y;
    }
  };
  double velocity[3] = {0, 0, 0};
  int step = 0;
  for (const CPoint& p : path) {
    double before[3], after[3];
    metric(plane->m_dX, plane->m_dHeight, plane->m_dY, before);
    MoveHeld(0x100, p);
    metric(plane->m_dX, plane->m_dHeight, plane->m_dY, after);
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = before[i] - after[i];
    const bool small = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1;
    for (int i = 0; i < 3; ++i) velocity[i] = small ? d[i] : 0.7 * velocity[i] + 0.3 * d[i];
    ++step;
    double under[3] = {0, 0, 0};
    EXPECT_TRUE(GroundAt(p, under)) << "step " << step;
    EXPECT_LT(Distance3(under[0], grab[1], under[2], grab[0], grab[1], grab[2], 0), pixels * PixelGround(grab))
        << "step " << step;
    EXPECT_NEAR(plane->m_dHeight, height, 1e-6) << "step " << step;
    // The pixel under the hand shows the grabbed ground's cell, away from
    // the cells' edges.
    double ix = 0, iy = 0;
    ImagePixel(globe, grab, &ix, &iy);
    const double metresPerPixel = globe ? 6378137.0 * 2 * M_PI / viewdbs::kGlobeWidth : 1;
    // The texture blends neighbouring image pixels: on the globe a cell's
    // colour holds from one and a half image pixels inside its edge.
    const double margin = std::max(2 * PixelGround(grab) / metresPerPixel, globe ? 1.5 : 0.0);
    const double inCellX = std::fmod(ix, viewdbs::kCell), inCellY = std::fmod(iy, viewdbs::kCell);
    if (inCellX > margin && inCellX < viewdbs::kCell - margin && inCellY > margin &&
        inCellY < viewdbs::kCell - margin) {
      ++checked;
      const SwappedFrame frame(window->Port());
      uint8_t want[3];
      orvtest::CellColour(int(ix), int(iy), viewdbs::kCell, want);
      EXPECT_TRUE(frame.PixelNear(p.x, p.y, Rgba{want[0], want[1], want[2], frame.At(p.x, p.y).a}, 2))
          << "step " << step;
    }
  }
  Save((std::string(name) + "-1").c_str());
  plane->m_Moves.clear();
  view->OnLButtonUp(0x100, path[4]);
  // The release while moving drifts from the grabbed point moved by the
  // velocity towards the grabbed point, at a third of that length a frame.
  const CPlane::tMoveCall* drift = nullptr;
  for (const auto& move : plane->m_Moves)
    if (move.name == "Drift") drift = &move;
  EXPECT_NE(drift, nullptr);
  if (drift) {
    double g[3], m[3], moved[3];
    metric(grab[0], grab[1], grab[2], g);
    for (int i = 0; i < 3; ++i) m[i] = g[i] + velocity[i];
    if (globe) {
      LomixGeoMetric2LatLong(m[0], m[1], m[2], &moved[0], &moved[1], &moved[2]);
    } else {
      std::copy(m, m + 3, moved);
    }
    double length = 0;
    if (globe) {
      const GeographicLib::Geodesic sphere(6378137.0, 0);
      sphere.Inverse(moved[2], moved[0], grab[2], grab[0], length);
    } else {
      length = std::hypot(moved[0] - grab[0], moved[2] - grab[2]);
    }
    const double speed = length / g_nCycleCount / 3;
    EXPECT_NEAR(drift->args[1], speed, speed * 0.005);
    double pitch = 0, heading = 0;
    OvLomixGeoAim(moved[0], moved[1], moved[2], grab[0], grab[1], grab[2], &pitch, &heading, nullptr);
    EXPECT_NEAR(drift->args[0], heading, 0.1);
  }
  EXPECT_FALSE(view->m_DragInfo.bActive);
  EXPECT_TRUE(shown.empty()) << shown.front();
  return checked;
}

TEST_F(DragPicture, TheRotationTurnsAboutTheCentre) {
  OpenFlat();
  const CPoint press(kWidth / 2, kHeight / 2 + 40);
  MouseAt(press);
  view->OnMButtonDown(0x200, press);
  app.OnIdle();
  ASSERT_TRUE(view->m_DragRotateInfo.bActive);
  const double* pivot = view->m_DragRotateInfo.ptPivot;
  const double distance = view->m_DragRotateInfo.dDistance;
  Save("rotate-0");
  int step = 0;
  for (int dx = 10; dx <= 80; dx += 10) {
    MoveHeld(0x200, CPoint(press.x - dx, press.y));
    ++step;
    _Vec4D in{pivot[0], pivot[1], pivot[2], 1}, out{0, 0, 0, 0};
    ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
    EXPECT_NEAR(out.x, kWidth / 2.0, 1) << "step " << step;
    EXPECT_NEAR(out.y, kHeight / 2.0, 1) << "step " << step;
    const double straight = Distance3(plane->m_dX, plane->m_dHeight, plane->m_dY, pivot[0], pivot[1], pivot[2], 1);
    EXPECT_NEAR(straight, distance, distance * 0.001) << "step " << step;
  }
  Save("rotate-1");
  view->OnMButtonUp(0x200, CPoint(press.x - 80, press.y));
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(DragPicture, ThePatternCommandAndAClickCircleTheClickedGround) {
  OpenFlat();
  CRoute* route = OVGetRoute();
  ASSERT_NE(route, nullptr);
  // The object tree's circle command lets the user mark the reference.
  route->CommandID(34026, 0, CString());
  ASSERT_EQ(view->m_nInputMode, 1);
  const CPoint click(180, 150);
  double ground[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(click, ground));
  MouseAt(click);
  view->OnLButtonDown(0x100, click);
  view->OnLButtonUp(0x100, click);
  EXPECT_EQ(view->m_nInputMode, 0);
  ASSERT_EQ(plane->m_PlaneMode, CPlane::kModeRoute);
  EXPECT_TRUE(route->IsTemporaryRoute());
  EXPECT_NEAR(route->m_dRefX, ground[0], 1e-6);
  EXPECT_NEAR(route->m_dRefY, ground[2], 1e-6);
  // Round the reference, which the drawn frames keep at the view centre.
  for (int frame = 1; frame <= 60; ++frame) {
    app.OnIdle();
    ASSERT_EQ(plane->m_PlaneMode, CPlane::kModeRoute) << frame;
    if (frame % 15) continue;
    _Vec4D in{route->m_dRefX, route->m_dRefHeight, route->m_dRefY, 1}, out{0, 0, 0, 0};
    ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
    EXPECT_NEAR(out.x, kWidth / 2.0, 1) << frame;
    EXPECT_NEAR(out.y, kHeight / 2.0, 1) << frame;
  }
  Save("circle");
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// The frame's pixels, kept to compare with a later frame.
std::vector<Rgba> Pixels(const SwappedFrame& frame) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) pixels.push_back(frame.At(x, y));
  return pixels;
}

int ColourDistance(const Rgba& a, const Rgba& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(DragPicture, TheRouteLineLiesOnTheTerrain) {
  Open(viewdbs::kFlatName, 512, -300, orvtest::RampHeight(512) + 80);
  CRoute* route = OVGetRoute();
  ASSERT_NE(route, nullptr);
  // Waypoints on the ground under three pixels of the view, seen from low
  // enough that a texel of the terrain covers a few pixels.
  const CPoint marks[] = {{70, 190}, {160, 110}, {250, 175}};
  double ground[3][3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(GroundAt(marks[i], ground[i])) << i;
  const auto add = [&](int count) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->SetRouteDescription("Along the ramp", 0);
    item->SetRouteFileName("INTERNAL", 0);
    item->SetSerialNumber();
    for (int i = 0; i < count; ++i) {
      CRoutePoint p;
      p.m_dX = ground[i][0], p.m_dY = ground[i][2], p.m_dHeight = ground[i][1] + 50, p.m_dSpeed = 100;
      AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
    }
    route->AppendRoute(item);
  };
  add(3);
  add(1);
  const Rgba purple{255, 0, 128, 255};  // 0x8000FF: red 255, blue 128
  // The route line is painted one texel wide into the terrain's texture
  // and drawn filtered: between texel centres its colour blends with the
  // ground's, and a texel here covers up to about eight pixels. The
  // terrain's texels are 16-bit (5-6-5), which hold the route's blue 128 as
  // 132, so not even a texel centre shows the colour within 2. A pixel
  // shows the line where it moved at least a third of the way from the bare
  // ground's colour towards the route's.
  // The bare ground once its blocks have faded in (the fade grows with real
  // time, so a slower build shows it later in frames).
  orvtest::RunFor([&] { app.OnIdle(); });
  const std::vector<Rgba> bare = Pixels(SwappedFrame(window->Port()));
  const auto onLine = [&](const SwappedFrame& frame, int x, int y) {
    const Rgba before = bare[static_cast<std::size_t>(y * kWidth + x)];
    const int was = ColourDistance(before, purple);
    return was > 40 && ColourDistance(frame.At(x, y), purple) * 3 <= was * 2;
  };
  const auto changed = [&](const SwappedFrame& frame, int x, int y) {
    return ColourDistance(frame.At(x, y), bare[static_cast<std::size_t>(y * kWidth + x)]) > 8;
  };
  const auto lineNear = [&](const SwappedFrame& frame, double x, double y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
        if (px >= 0 && py >= 0 && px < kWidth && py < kHeight && onLine(frame, px, py)) return true;
      }
    return false;
  };
  const auto countChanged = [&](const SwappedFrame& frame) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += changed(frame, x, y) ? 1 : 0;
    return n;
  };
  route->SetSelectedRoute(0);
  route->ViewOnTerrain(1);
  EXPECT_EQ(route->m_bViewOnTerrain, 1);
  app.OnIdle();
  {
    const SwappedFrame frame(window->Port());
    // Every place along the projected polyline shows the route's colour
    // within about a texel of the line: the line runs unbroken through the
    // waypoints.
    int missed = 0, sampled = 0;
    for (int i = 0; i + 1 < 3; ++i) {
      _Vec4D a{ground[i][0], ground[i][1], ground[i][2], 1}, b{ground[i + 1][0], ground[i + 1][1], ground[i + 1][2], 1};
      _Vec4D sa{0, 0, 0, 0}, sb{0, 0, 0, 0};
      ASSERT_EQ(LomixWorld2Screen(&a, &sa), 0);
      ASSERT_EQ(LomixWorld2Screen(&b, &sb), 0);
      EXPECT_NEAR(sa.x, marks[i].x, 1) << i;
      EXPECT_NEAR(sa.y, marks[i].y, 1) << i;
      const int steps = static_cast<int>(std::hypot(sb.x - sa.x, sb.y - sa.y));
      for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        // The ground point under this place of the segment, projected: the
        // line is draped on the terrain, so it follows the ground.
        _Vec4D w{a.x + t * (b.x - a.x), 0, a.z + t * (b.z - a.z), 1}, sw{0, 0, 0, 0};
        w.y = orvtest::RampHeight(w.x);
        ASSERT_EQ(LomixWorld2Screen(&w, &sw), 0);
        ++sampled;
        if (!lineNear(frame, sw.x, sw.y, 6)) ++missed;
      }
    }
    EXPECT_GT(sampled, 100);
    EXPECT_EQ(missed, 0) << "of " << sampled;
    // No spikes: nothing changed farther than two texels from the
    // line.
    int far = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (!changed(frame, x, y)) continue;
        double best = 1e9;
        for (int i = 0; i + 1 < 3; ++i) {
          const double ax = marks[i].x, ay = marks[i].y, bx = marks[i + 1].x, by = marks[i + 1].y;
          const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
          const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2, 0.0, 1.0);
          best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
        }
        if (best > 16) ++far;
      }
    EXPECT_EQ(far, 0);
    Save("route-line");
  }
  // A route of one waypoint draws nothing.
  route->SetSelectedRoute(1);
  route->ViewOnTerrain(1);
  orvtest::RunFor([&] { app.OnIdle(); });
  EXPECT_EQ(countChanged(SwappedFrame(window->Port())), 0);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(DragPicture, ChangingTheImagineDepthKeepsTheViewDrawing) {
  // A new imagine depth rebuilds the terrain's block cache while the view
  // runs: the blocks the route line's painting filed and the ground queries
  // of the next frames must not reach into the old cache.
  Open(viewdbs::kFlatName, 512, -300, orvtest::RampHeight(512) + 80);
  CRoute* route = OVGetRoute();
  ASSERT_NE(route, nullptr);
  const CPoint marks[] = {{70, 190}, {160, 110}};
  auto* item = new CRouteData(1);
  item->SetType(CRouteData::kTypeWaypoints);
  item->SetSerialNumber();
  for (const CPoint& m : marks) {
    double g[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(m, g));
    CRoutePoint p;
    p.m_dX = g[0], p.m_dY = g[2], p.m_dHeight = g[1] + 50, p.m_dSpeed = 100;
    AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
  }
  route->AppendRoute(item);
  route->SetSelectedRoute(0);
  route->ViewOnTerrain(1);
  orvtest::RunFor([&] { app.OnIdle(); });
  double before = 0, levels = 0, after = 0;
  ASSERT_EQ(LomixGetParam(8, &before), 0);
  for (const double depth : {2.0, 4.0, 0.0}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(OVGetRender()->ImagineDepth(depth), 0);
    ASSERT_EQ(LomixGetParam(7, &after), 0);
    EXPECT_EQ(after, depth);
    ASSERT_EQ(LomixGetParam(8, &levels), 0);
    EXPECT_EQ(levels, before + depth) << "the cache's levels below the finest";
    for (int frame = 0; frame < 20; ++frame) app.OnIdle();
    double g[3] = {0, 0, 0};
    EXPECT_TRUE(GroundAt(CPoint(kWidth / 2, kHeight / 2), g));
    EXPECT_NEAR(g[1], orvtest::RampHeight(g[0]), 1);
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(DragPicture, ThePointOfInterestStaysAtTheViewCentre) {
  OpenFlat();
  view->m_nNavMode = CRenderWnd::kNavPoi;
  const CPoint click(200, 150);
  double ground[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(click, ground));
  PressLeft(click);
  app.OnIdle();
  ASSERT_TRUE(view->m_bPoiActive);
  // The camera turns towards the point (its turn angles step each frame),
  // then orbits it while the button stays held with the cursor off the
  // view centre: every drawn frame of the orbit shows the point at the
  // view centre while the camera goes round it.
  EXPECT_NEAR(view->m_ptPoiPoint[0], ground[0], 1e-6);
  EXPECT_NEAR(view->m_ptPoiPoint[1], ground[2], 1e-6);
  const double* poi = view->m_ptPoiPoint;
  const auto bearing = [&] { return std::atan2(plane->m_dX - poi[0], plane->m_dY - poi[1]) / kRad; };
  int frames = 0, orbiting = 0;
  double yaw = view->m_dPoiYaw, pitch = view->m_dPoiPitch;
  double start = 0, turned = 0, last = 0;
  for (; frames < 200 && orbiting < 30; ++frames) {
    MoveHeld(0x100, click);
    ASSERT_TRUE(view->m_Cursor.m_bLeftSteering) << "frame " << frames;
    const bool turning = view->m_dPoiYaw != yaw || view->m_dPoiPitch != pitch;
    yaw = view->m_dPoiYaw, pitch = view->m_dPoiPitch;
    if (turning) continue;
    if (orbiting == 0) {
      start = last = bearing();
      Save("poi-orbit-0");
    }
    ++orbiting;
    const double now = bearing();
    turned += std::remainder(now - last, 360.0);
    last = now;
    _Vec4D in{poi[0], poi[2], poi[1], 1}, out{0, 0, 0, 0};
    ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
    EXPECT_NEAR(out.x, kWidth / 2.0, 1) << "frame " << frames;
    EXPECT_NEAR(out.y, kHeight / 2.0, 1) << "frame " << frames;
  }
  EXPECT_EQ(orbiting, 30);
  // The cursor right of the centre carries the camera round the point.
  EXPECT_GT(std::abs(turned), 5) << "from a bearing of " << start;
  Save("poi-orbit-1");
  ReleaseLeft(click);
  EXPECT_FALSE(view->m_bPoiActive);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// Also with the view turned from the camera's heading by a camera delta
// yaw (as a played route turns it): the point's depth is measured along
// the view, not along the camera's heading.
TEST_F(DragPicture, TheSynchroniserGivesBackTheCursorRow) {
  OpenFlat();
  for (double deltaYaw : {0.0, 40.0}) {
    SCOPED_TRACE(deltaYaw);
    plane->m_dCameraDeltaYaw = deltaYaw;
    plane->SetCameraViewpoint();
    app.OnIdle();
    double ground[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(CPoint(kWidth / 2, kHeight / 2 + 30), ground));
    auto& sync = view->m_ScreenToWorldSync;
    EXPECT_EQ(sync.Init(1, ground[0], ground[1], ground[2], 0, kWidth / 2, kHeight / 2 + 30, nullptr), 0);
    // The point slides along its vertical to the cursor's row: the drawn
    // frame shows it there.
    for (int row : {kHeight / 2 + 30, kHeight / 2, kHeight / 2 - 40, 20}) {
      double x = kWidth / 2, y = row;
      sync.Update(&x, &y);
      _Vec4D in{sync.m_ptLast[0], sync.m_ptLast[1], sync.m_ptLast[2], 1}, out{0, 0, 0, 0};
      ASSERT_EQ(LomixWorld2Screen(&in, &out), 0) << row;
      EXPECT_NEAR(out.y, row, 1) << row;
      EXPECT_NEAR(y, row, 1) << "the window point given back, row " << row;
      EXPECT_NEAR(sync.m_ptLast[0], ground[0], 1e-6) << row;
      EXPECT_NEAR(sync.m_ptLast[2], ground[2], 1e-6) << row;
    }
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(DragPicture, ADragLeavingTheViewGoesOnFromTheBestViewPoint) {
  // Seen from above 20,000 m the drag picks the ground at every step;
  // outside the view nothing is there to pick, so the ground at the best
  // view point (the view centre, looking down 60 degrees) is moved by the
  // cursor's step. The camera stays below its ceiling (ground + the highest
  // altitude): there any change of the ground under it stops the camera,
  // and the drag with it. At (9, 4) the globe database's coarse mesh lies
  // about 13 km under the ellipsoid, where the centre pixel's ground and
  // its projected place disagree by some 55 pixels.
  Open(viewdbs::kGlobeName, 9, 4, 25000);
  const CPoint a(150, 170);
  MouseAt(a);
  view->OnLButtonDown(0x100, a);
  app.OnIdle();
  ASSERT_TRUE(view->m_DragInfo.bActive);
  MoveHeld(0x100, CPoint(200, 170));
  const double height = plane->m_dHeight;
  CPoint last(200, 170);
  const CPoint outside[] = {{kWidth + 20, 170}, {kWidth + 40, 160}, {kWidth + 55, 150}};
  for (const CPoint& p : outside) {
    SCOPED_TRACE(p.x);
    const double before[2] = {plane->m_dX, plane->m_dY};
    MoveHeld(0x100, p);
    EXPECT_FALSE(view->m_DragInfo.bOnTerrain);
    EXPECT_GT(std::hypot(plane->m_dX - before[0], plane->m_dY - before[1]), 0) << "the drag goes on";
    EXPECT_NEAR(plane->m_dHeight, height, 1e-6);
    // The best view point's ground now lies under its pixel moved by the step.
    const double* grab = view->m_DragInfo.ptGrab;
    const CPoint moved(kWidth / 2 + p.x - last.x, kHeight / 2 + p.y - last.y);
    double under[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(moved, under));
    EXPECT_LT(Distance3(under[0], grab[1], under[2], grab[0], grab[1], grab[2], 0), 3 * PixelGround(grab));
    last = p;
  }
  // Back in the view the ground under the cursor is grabbed again.
  MoveHeld(0x100, CPoint(250, 150));
  EXPECT_TRUE(view->m_DragInfo.bOnTerrain);
  view->OnLButtonUp(0x100, CPoint(250, 150));
  EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
}  // namespace drag_picture_test
