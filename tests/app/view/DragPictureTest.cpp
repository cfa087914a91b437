// Dragging and rotating the view over the flat cell database, drawn by the
// real engine on an offscreen window: the grabbed ground stays under the
// cursor in every frame of a drag, and a rotation keeps its pivot at the
// view centre. With ORV_TEST_FRAMES set the frames are written there.
#include <gtest/gtest.h>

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
#include "app/view/window/RenderWnd.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/carbon/CarbonState.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kIdleBound = 600;
constexpr double kRad = 0.017453292519943295;

class DragPicture : public orvtest::AppPictureFixture {
 protected:
  DragPicture() : AppPictureFixture(ORV_RESOURCES_DIR) {}
  void SetUp() override {
    AppPictureFixture::SetUp();
    window = std::make_unique<OffscreenWindow>(kWidth, kHeight);
    _Module.SetSite(&sink);
    ASSERT_EQ(app.InitInstance(window->Info(), nullptr), 1);
    LomixMPTGetDataFromDisk(1);
    const std::string path = dir.file("cells.ovh");
    std::ofstream(path, std::ios::binary) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
                                          << "\n[START_POSITION]\nX=512\nY=-300\nHeight="
                                          << orvtest::RampHeight(512) + 400
                                          << "\nYaw=0\nPitch=0\nCameraDeltaPitch=-60\n";
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    ASSERT_TRUE(DrawComplete());
    view = OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW);
    ASSERT_NE(view, nullptr);
    plane = OVGetPlane();
    SetFrameClock(&clock);
    EndFrameTime();
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    app.ExitInstance();
    _Module.SetSite(nullptr);
    AppPictureFixture::TearDown();
  }
  bool DrawComplete() {
    sink.last = -1;
    for (int idles = 0; idles < kIdleBound && sink.last != 100; ++idles) app.OnIdle();
    return sink.last == 100;
  }
  void MouseAt(CPoint p) {
    QDPoint q;
    q.h = static_cast<int16_t>(p.x);
    q.v = static_cast<int16_t>(p.y);
    SetGlobalMouse(q);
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
  void Save(const char* name) {
    const SwappedFrame frame(window->Port());
    frame.SaveIfTestFailed();
    if (const char* folder = std::getenv("ORV_TEST_FRAMES")) frame.WritePng(std::string(folder) + "/" + name + ".png");
  }

  orvtest::TempDir dir;
  CFixedFrameClock clock{1.0 / 30};
  std::unique_ptr<OffscreenWindow> window;
  orvtest::QualitySink sink;
  COrvandelXApp app;
  CRenderWnd* view = nullptr;
  CPlane* plane = nullptr;
};

TEST_F(DragPicture, TheGrabbedGroundStaysUnderTheHand) {
  const CPoint a(150, 170);
  MouseAt(a);
  view->OnLButtonDown(0x100, a);
  app.OnIdle();
  ASSERT_TRUE(view->m_DragInfo.bActive);
  const double grab[3] = {view->m_DragInfo.ptGrab[0], view->m_DragInfo.ptGrab[1], view->m_DragInfo.ptGrab[2]};
  const double height = plane->m_dHeight;
  Save("drag-0");
  const CPoint path[] = {{160, 160}, {175, 150}, {190, 135}, {200, 120}, {205, 100}};
  int step = 0;
  for (const CPoint& p : path) {
    MoveHeld(0x100, p);
    ++step;
    double under[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(p, under)) << "step " << step;
    EXPECT_LT(std::hypot(under[0] - grab[0], under[2] - grab[2]), PixelGround(grab)) << "step " << step;
    EXPECT_NEAR(plane->m_dHeight, height, 1e-6) << "step " << step;
    // The pixel under the hand shows the grabbed ground's cell, away from
    // the cells' edges.
    const double ix = grab[0], iy = -grab[2];
    const double margin = 2 * PixelGround(grab);
    const double inCellX = std::fmod(ix, viewdbs::kCell), inCellY = std::fmod(iy, viewdbs::kCell);
    if (inCellX > margin && inCellX < viewdbs::kCell - margin && inCellY > margin &&
        inCellY < viewdbs::kCell - margin) {
      const SwappedFrame frame(window->Port());
      uint8_t want[3];
      orvtest::CellColour(int(ix), int(iy), viewdbs::kCell, want);
      EXPECT_TRUE(frame.PixelNear(p.x, p.y, Rgba{want[0], want[1], want[2], frame.At(p.x, p.y).a}, 2))
          << "step " << step;
    }
  }
  Save("drag-1");
  view->OnLButtonUp(0x100, path[4]);
  EXPECT_FALSE(view->m_DragInfo.bActive);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(DragPicture, TheRotationTurnsAboutTheCentre) {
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

}  // namespace
