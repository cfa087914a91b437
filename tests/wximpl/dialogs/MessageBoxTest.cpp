// Message boxes through a scripted presenter: the style and result maps, the
// captions and texts the presenter receives, and the window's own call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/MessageBoxPresenter.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/window/Wnd.h"

namespace {

// The texts are copied into strings, so a test can check them after the presenter call has
// returned.
struct tShown {
  std::string text;
  std::string caption;
  long style;
};

// Records every box shown and answers with a fixed button.
class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The presenter builds strings straight from its two pointers, so both must be non-null: null
    // texts given to MessageBox have to arrive here as "".
    SetMessageBoxPresenter([this](const char* text, const char* caption, long style) {
      shown.push_back({text, caption, style});
      return answer;
    });
  }
  // The presenter holds a pointer to this fixture, so it is taken out before the fixture is
  // destroyed.
  void TearDown() override { SetMessageBoxPresenter(nullptr); }

  std::vector<tShown> shown;
  // Unless a test sets another button, the calls answer with this one, which comes back as IDOK.
  int answer = 5100;
};

// Style bits map independently and are joined: 0x91 is 0x80, 0x10 and 0x01, giving 0x4 | 0x400 |
// 0xA. Both 0x02 and 0x20 give 0x200, so 0x22 gives it just once.
TEST_F(MessageBoxes, StyleBecomesTheToolkitStyle) {
  const struct {
    UINT style;
    long toolkit;
  } rows[] = {
      {0x22, 0x200},  {0x02, 0x200}, {0x20, 0x200}, {0x80, 0x4},   {0x01, 0xA},
      {0x10, 0x400},  {0x04, 0x100}, {0, 0},        {0x40, 0},     {0x91, 0x4 | 0xA | 0x400},
  };
  for (const auto& row : rows) {
    // Emptied for each row, so that shown[0] is the box of this row.
    shown.clear();
    MessageBox(nullptr, "text", "caption", row.style);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, row.toolkit) << std::hex << row.style;
    EXPECT_EQ(MessageBoxToolkitStyle(row.style), row.toolkit);
  }
}

// Buttons outside the four mapped ones, here 5102, 0 and -1, give 0.
TEST_F(MessageBoxes, ButtonBecomesTheResult) {
  const struct {
    int button;
    int result;
  } rows[] = {{5100, 2}, {5101, 1}, {5103, 6}, {5104, 5}, {5102, 0}, {0, 0}, {-1, 0}};
  for (const auto& row : rows) {
    answer = row.button;
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", 0x01), row.result) << row.button;
  }
}

TEST_F(MessageBoxes, AfxMessageBoxShowsItsCaption) {
  answer = 5103;
  EXPECT_EQ(AfxMessageBox("Delete the layer?", 0x01), IDYES);
  // The box is still shown, with an empty text, when the number finds no string.
  EXPECT_EQ(AfxMessageBox(0xFFFFFFu, 0x80), IDYES);  // no such string-table entry
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Delete the layer?");
  EXPECT_EQ(shown[0].caption, "AfxMessageBox");
  EXPECT_EQ(shown[0].style, 0xA);
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].caption, "AfxMessageBox");
  EXPECT_EQ(shown[1].style, 0x4);
}

TEST_F(MessageBoxes, WindowAndNullTextsShowTheirCaption) {
  CWnd window;
  EXPECT_EQ(window.MessageBox("in window", "Caption", 0x80), IDOK);
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, 0), IDOK);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "in window");
  EXPECT_EQ(shown[0].caption, "Caption");
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].caption, "");
}

}  // namespace
