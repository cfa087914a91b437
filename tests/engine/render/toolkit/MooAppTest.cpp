// The plug-in's toolkit application object across the layer's start-up and
// shut-down, and load-unload-load cycles in one process.
#include <gtest/gtest.h>

#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/render/toolkit/MooApp.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

class MooApp : public ::testing::Test {
 protected:
  // The pool's free count is shared by the whole process, so each test starts it afresh.
  void SetUp() override { GlobalPoolReset(); }
};

TEST_F(MooApp, StartUpMakesTheApplicationObject) {
  ASSERT_EQ(WxImplInitialize(), 1);
  ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  wxMooApp* app = dynamic_cast<wxMooApp*>(wxGetApp());
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->OnInit());
  WxImplUninitialize();
}

TEST_F(MooApp, ShutDownRunsTheExitHookOnce) {
  ASSERT_EQ(WxImplInitialize(), 1);
  ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  WxImplUninitialize();
  // The second shut-down must find nothing left to do: the free count below stays at 1 instead of
  // reaching 2.
  WxImplUninitialize();
  EXPECT_EQ(GlobalPoolFreeCount(), 1);
  EXPECT_EQ(wxGetApp(), nullptr);
  EXPECT_EQ(GlobalPoolFree(), 0);  // already released
}

TEST_F(MooApp, LoadUnloadCyclesStartTheToolkitEachTime) {
  for (int cycle = 0; cycle < 3; ++cycle) {
    // Without this reset the count would carry over from the previous cycle, and the check for
    // exactly 1 would fail from the second cycle on.
    GlobalPoolReset();
    ASSERT_EQ(WxImplInitialize(), 1) << cycle;
    ASSERT_TRUE(WxImplHasGui()) << cycle;
    ASSERT_NE(dynamic_cast<wxMooApp*>(wxGetApp()), nullptr) << cycle;
    // Making a font in each cycle shows that fonts can be had again after a shut-down, beyond the
    // application object merely existing.
    EXPECT_NE(CreateFont(-24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Sans"), nullptr);
    WxImplUninitialize();
    EXPECT_EQ(GlobalPoolFreeCount(), 1) << cycle;
    EXPECT_EQ(wxGetApp(), nullptr) << cycle;
  }
}

}  // namespace
