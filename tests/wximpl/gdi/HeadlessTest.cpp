// The layer without a display: the toolkit's base library starts, fonts are
// still made and compared, and nothing aborts.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <cstdlib>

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
  WxImplUninitialize();
  EXPECT_EQ(FontCacheCount(), 0);
}

}  // namespace
