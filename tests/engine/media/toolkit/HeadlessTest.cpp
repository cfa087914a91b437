// The plug-in's toolkit use without a display: the toolkit's base library
// starts, fonts are still made and compared, no toolkit surface is made
// (engine bitmaps keep their pixels alone),
// message boxes answer by themselves, and nothing aborts.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

TEST(Headless, FontsWorkWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_EQ(WxImplInitialize(), 1);
  EXPECT_FALSE(WxImplHasGui());
  HFONT font = CreateFont(-24, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(CreateFont(-24, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, "ARIAL"), font);
  EXPECT_EQ(static_cast<wxFont*>(font)->GetPointSize(), 18);
  EXPECT_EQ(wxCompareFonts(font, font), 1);
  const CSize extent = CDC().GetTextExtent("text");
  EXPECT_EQ(extent.cx, 0);
  EXPECT_EQ(extent.cy, 0);
  CLomixBitmap bitmap(32, 16, 24);
  EXPECT_EQ(SysCreateDIB(&bitmap), 0);
  // The engine bitmap still gets its pixels, without a drawing context.
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  EXPECT_EQ(bitmap.m_dc, nullptr);
  EXPECT_EQ(bitmap.m_pitch, 96);
  ASSERT_NE(bitmap.m_data, nullptr);
  int width = -1;
  int height = -1;
  char text[] = "label";
  EXPECT_EQ(SysLomixGetTextSize(nullptr, text, 5, 0, &width, &height), 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(SysLomixTextOut(&bitmap, 0, 0, text, 5), 1);
  // Message boxes answer by themselves, each with one line on standard error.
  const struct {
    UINT style;
    int result;
  } boxes[] = {{MB_YESNO, IDNO}, {MB_OK, IDOK}, {0, IDOK}};
  for (const auto& box : boxes) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Question", box.style), box.result);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Save?"), std::string::npos) << err;
  }
  WxImplUninitialize();
  EXPECT_EQ(FontCacheCount(), 0);
}

}  // namespace
