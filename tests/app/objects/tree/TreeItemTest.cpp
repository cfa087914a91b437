// A tree node's drawing on a recording drawing context: where the check box
// lies for odd and even item heights, the check mark's strokes and colours,
// the selection frame and the padlock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/objects/tree/TreeData.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/support/gdi/RecordingDC.h"

namespace {

class Shown : public CTreeData {
 public:
  Shown() : CTreeData(1) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  void Show(int visible) override { shows.push_back(visible); }
  void DrawOnTreeIcon(CDC*, const CRect& rect) override { icons.push_back(rect); }
  std::vector<int> shows;
  std::vector<CRect> icons;
};

TEST(TreeItemTest, TheCheckBoxSitsLeftOfTheItemCentred) {
  const struct {
    int top, bottom;
    int boxTop;
  } rows[] = {{10, 26, 12}, {10, 27, 12}, {10, 28, 13}, {0, 12, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bottom - row.top);
    const CRect box = CTreeItem::GetBoxRect(CRect(100, row.top, 200, row.bottom));
    EXPECT_EQ(box.left, 67);
    EXPECT_EQ(box.right, 79);
    EXPECT_EQ(box.top, row.boxTop);
    EXPECT_EQ(box.bottom, row.boxTop + 12);
  }
  CTreeItem item(nullptr);
  EXPECT_TRUE(item.IsPointInCheckBox(CRect(100, 10, 200, 26), CPoint(70, 15)));
  EXPECT_FALSE(item.IsPointInCheckBox(CRect(100, 10, 200, 26), CPoint(90, 15)));
}

TEST(TreeItemTest, TheCheckMarkIsBlackWhenTickedAndGreyWhenPartly) {
  const CRect itemRect(100, 10, 200, 26);  // box 67,12,79,24
  const struct {
    int state;
    const char* color;
  } rows[] = {{1, "000000"}, {2, "C8C8C8"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    CTreeItem item(nullptr);
    item.SetCheckBox(1)->SetChecked(row.state, 0);
    orvtest::RecordingDC dc;
    item.Draw(&dc, itemRect, 0, 0);
    std::vector<std::string> want = {"Fill 67,12,79,24 FFFFFF", "Frame 67,12,79,24 000000"};
    for (int i = 0; i < 3; ++i) {
      want.push_back("Line 76," + std::to_string(14 + i) + "-72," + std::to_string(19 + i) + " " + row.color);
      want.push_back("Line 72," + std::to_string(19 + i) + "-69," + std::to_string(16 + i) + " " + row.color);
    }
    EXPECT_EQ(dc.calls, want);
  }
  // A clear box has no mark; a selected item gets its frame.
  CTreeItem clear(nullptr);
  clear.SetCheckBox(1)->SetChecked(0, 0);
  orvtest::RecordingDC dc;
  clear.Draw(&dc, itemRect, 1, 0);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"Fill 67,12,79,24 FFFFFF", "Frame 67,12,79,24 000000",
                                                 "Frame 100,10,200,26 000000"}));
}

TEST(TreeItemTest, TreeDataDrawsItsIconAndFollowsTheCheckBox) {
  Shown data;
  CTreeItem item(nullptr);
  item.SetTreeData(&data)->SetLocked(1);
  orvtest::RecordingDC dc;
  item.Draw(&dc, CRect(100, 10, 200, 26), 0, 0);
  ASSERT_EQ(data.icons.size(), 1u);
  EXPECT_EQ(data.icons[0].left, 81);
  EXPECT_EQ(data.icons[0].top, 11);
  EXPECT_TRUE(dc.calls.empty());  // no padlock under tree data
  item.SetChecked(1, 1);
  item.SetChecked(2, 1);
  item.SetChecked(0, 0);
  EXPECT_EQ(data.shows, (std::vector<int>{1, 0}));
}

TEST(TreeItemTest, ALockedGroupShowsItsPadlock) {
  CTreeItem item(nullptr);
  item.SetLocked(1);
  orvtest::RecordingDC dc;
  item.Draw(&dc, CRect(100, 10, 200, 26), 0, 0);
  ASSERT_FALSE(dc.calls.empty());
  EXPECT_EQ(dc.calls.front(), "Fill 56,14,65,25 FFFFFF");
  EXPECT_EQ(dc.calls.back(), "Pixel 94,15 00FF00");
}

// The enumeration callbacks keep an enumeration going for every window,
// also a null one and without a main window (window messages are not
// delivered on this platform, so only the answers show).
TEST(TreeItemTest, WindowEnumerationGoesOnForEveryWindow) {
  orvtest::FakeAppServices app;
  int window = 0;
  int main = 0;
  const struct {
    const char* name;
    void* window;
    void* main;
  } rows[] = {
      {"a window without a main window", &window, nullptr},
      {"a window beside a main window", &window, &main},
      {"no window", nullptr, &main},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    app.mainWindow = row.main;
    for (int command : {33101, 33100}) {
      EXPECT_EQ(EnumWindowsProc(row.window, command), 1);
      EXPECT_EQ(EnumChildWindowsProc(row.window, command), 1);
    }
  }
}

}  // namespace
