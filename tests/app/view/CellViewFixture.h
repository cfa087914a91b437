// The application on an offscreen window over one of the cell databases
// (the flat map or the globe), opened with the camera looking down 60
// degrees and a fixed frame time of 1/30 s; frames written where
// ORV_TEST_FRAMES names a folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/window/RenderWnd.h"
#include "tests/app/view/OffscreenApp.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/ViewDbs.h"

namespace orvtest {

class CellViewFixture : public OffscreenAppFixture {
 protected:
  CellViewFixture(const char* resources, int width, int height) : OffscreenAppFixture(resources, width, height) {}
  // Opens the database with the camera at (x, y) and the height, looking
  // down 60 degrees, and draws until the view is complete.
  void Open(const char* database, double x, double y, double height) {
    const std::string path = dir.file("view.ovh");
    std::ofstream(path, std::ios::binary) << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << database
                                          << "\n[START_POSITION]\nX=" << x << "\nY=" << y << "\nHeight=" << height
                                          << "\nYaw=0\nPitch=0\nCameraDeltaPitch=-60\n";
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    ASSERT_TRUE(DrawComplete());
    view = OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW);
    ASSERT_NE(view, nullptr);
    plane = OVGetPlane();
    SetFrameClock(&clock);
    EndFrameTime();
  }
  // Keeps the frame as name.png in ORV_TEST_FRAMES, and beside the output
  // when the test has failed.
  void Save(const char* name) {
    const SwappedFrame frame(window->Port());
    frame.SaveIfTestFailed();
    if (const char* folder = std::getenv("ORV_TEST_FRAMES")) frame.WritePng(std::string(folder) + "/" + name + ".png");
  }

  TempDir dir;
  CFixedFrameClock clock{1.0 / 30};
  CRenderWnd* view = nullptr;
  CPlane* plane = nullptr;
};

}  // namespace orvtest
