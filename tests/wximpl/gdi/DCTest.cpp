// The drawing contexts, brushes, pens, bitmaps and images that draw nothing:
// every fixed result in one table, and records passed in left untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/GdiObjects.h"

namespace {

// Turns a pointer into a number, so that calls returning pointers fit the same table and a null
// result compares equal to 0.
intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

TEST(InertGdi, EveryCallGivesItsFixedResult) {
  CDC dc;
  // Built without a window; it also serves as the second context for BitBlt and
  // CreateCompatibleDC.
  CPaintDC paint(nullptr);
  CBrush brush;
  CBrush coloured(0xFF);
  CPen pen;
  CBitmap bitmap;
  CImage image;
  RECT rect{1, 2, 3, 4};
  // The closures hold references to the objects above and run only in the loop below, so those
  // objects must live as long as the table. Results of different types are all converted to
  // intptr_t, which lets one comparison with 0 serve for every row.
  const struct {
    const char* call;
    std::function<intptr_t()> result;
  } rows[] = {
      {"SelectStockObject", [&] { return dc.SelectStockObject(1); }},
      {"SetBkColor", [&] { return dc.SetBkColor(0xFF); }},
      {"SetTextColor", [&] { return dc.SetTextColor(0xFF); }},
      {"CPaintDC::SetTextColor", [&] { return paint.SetTextColor(0xFF); }},
      {"ExtTextOut", [&] { return dc.ExtTextOut(1, 2, 0, &rect, "x", nullptr); }},
      {"TextOut", [&] { return dc.TextOut(1, 2, "x"); }},
      {"SelectObject(CBitmap*)", [&] { return P(dc.SelectObject(&bitmap)); }},
      {"SelectObject(void*)", [&] { return P(dc.SelectObject(static_cast<void*>(&rect))); }},
      {"SelectObject(CPen*)", [&] { return P(dc.SelectObject(&pen)); }},
      {"BitBlt", [&] { return dc.BitBlt(0, 0, 5, 5, &paint, 0, 0, 0); }},
      {"GetBkMode", [&] { return dc.GetBkMode(); }},
      {"CreateCompatibleDC", [&] { return dc.CreateCompatibleDC(&paint); }},
      {"SetBkMode", [&] { return dc.SetBkMode(1); }},
      {"SetPixel", [&] { return dc.SetPixel(1, 1, 0xFF); }},
      {"LineTo", [&] { return dc.LineTo(5, 5); }},
      {"MoveTo.x", [&] { return dc.MoveTo(5, 6).x; }},
      {"MoveTo.y", [&] { return dc.MoveTo(5, 6).y; }},
      {"CBrush::CreateSolidBrush", [&] { return brush.CreateSolidBrush(0xFF); }},
      {"CBrush void*", [&] { return P(static_cast<void*>(brush)); }},
      {"CBrush(colour) void*", [&] { return P(static_cast<void*>(coloured)); }},
      {"CPen::CreatePen", [&] { return pen.CreatePen(0, 1, 0xFF); }},
      {"CBitmap::LoadBitmap", [&] { return bitmap.LoadBitmap(101); }},
      {"CImage::GetWidth", [&] { return image.GetWidth(); }},
      {"CImage::GetHeight", [&] { return image.GetHeight(); }},
      {"CImage::ReadFile", [&] { return image.ReadFile("picture.png", 0); }},
  };
  // The name is printed on failure, since the closures all fail at this same line.
  for (const auto& row : rows) EXPECT_EQ(row.result(), 0) << row.call;
  // The calls without a result leave their arguments alone.
  dc.FillRect(&rect, &brush);
  dc.FillSolidRect(&rect, 0xFF);
  dc.FillSolidRect(1, 2, 3, 4, 0xFF);
  dc.FrameRect(&rect, &brush);
  // One sum covers the four fields, 1 + 2 + 3 + 4 = 10; a change to a single field would shift it.
  EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 10);
}

TEST(InertGdi, GetBitmapLeavesTheRecordUntouched) {
  BITMAP record;
  // A pattern other than zero, so that a call which merely clears the record is noticed too.
  std::memset(&record, 0xA5, sizeof record);
  BITMAP before = record;
  CBitmap bitmap;
  // The 0 is the caller's only sign that nothing was filled in; whoever ignores it goes on with
  // whatever the record held before.
  EXPECT_EQ(bitmap.GetBitmap(&record), 0);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

}  // namespace
