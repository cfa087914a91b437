// The plug-in's toolkit application object across the layer's start-up and
// shut-down, and load-unload-load cycles in one process.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/objects/mooapp/MooApp.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

// Draws black text on a white label and tells whether any pixel changed.
bool DrawnPixels(HFONT font) {
  CLomixBitmap bitmap(64, 32, 24);
  if (bitmap.CreateSurface() == 0) return false;
  // The rectangle starts at -1 and overshoots the 64 x 32 bitmap on every side, so a leftover dark
  // edge cannot pass for text.
  SysLomixFillRect(&bitmap, -1, -1, 66, 34, 0xFFFFFF);
  SysLomixSelectFont(&bitmap, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font)));
  char text[] = "Text";
  SysLomixTextOut(&bitmap, 2, 2, text, 4);
  SysLomixBmpDownload(&bitmap);
  for (int i = 0; i < bitmap.m_dataSize; ++i) {
    // The remainder is the byte's offset within its row. Only the first 3 * 64 = 192 bytes of a
    // row are pixels, and padding up to the pitch must not count as drawing.
    if (bitmap.m_data[i] != 255 && i % bitmap.m_pitch < 3 * bitmap.m_width) return true;
  }
  return false;
}

class MooApp : public ::testing::Test {
 protected:
  // The pool's free count outlives a test, so each test starts from a reset pool before it expects
  // a count of 1.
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
  // The second shut-down must change nothing: the free count checked next stays at 1.
  WxImplUninitialize();
  EXPECT_EQ(GlobalPoolFreeCount(), 1);
  EXPECT_EQ(wxGetApp(), nullptr);
  EXPECT_EQ(GlobalPoolFree(), 0);  // already released
}

TEST_F(MooApp, LoadUnloadCyclesDrawTextEachTime) {
  for (int cycle = 0; cycle < 3; ++cycle) {
    // SetUp runs once for the whole loop, so the pool is reset here to make the expected count 1
    // in every cycle.
    GlobalPoolReset();
    ASSERT_EQ(WxImplInitialize(), 1) << cycle;
    ASSERT_TRUE(WxImplHasGui()) << cycle;
    ASSERT_NE(dynamic_cast<wxMooApp*>(wxGetApp()), nullptr) << cycle;
    // The font is made anew in each cycle because shut-down empties the font cache, which leaves
    // an earlier handle unusable.
    HFONT font = CreateFont(-24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    EXPECT_EQ(DrawnPixels(font), true) << cycle;
    WxImplUninitialize();
    EXPECT_EQ(GlobalPoolFreeCount(), 1) << cycle;
    EXPECT_EQ(wxGetApp(), nullptr) << cycle;
  }
}

}  // namespace
