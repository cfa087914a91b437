// The default presenter with the GUI up: the toolkit's generic dialog is
// shown and a toolkit timer presses a button in it, as a user would.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/util/LayerInit.h"

namespace {

// Polls for the modal dialog and ends it with a button; gives up after a
// bounded number of ticks (the dialog then stays, and ctest's limit ends it).
class PressButton : public wxTimer {
 public:
  explicit PressButton(int button) : m_button(button) {}
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      wxDialog* dialog = wxDynamicCast(window, wxDialog);
      if (dialog != nullptr && dialog->IsModal()) {
        caption = dialog->GetTitle().ToStdString();
        dialog->EndModal(m_button);
        Stop();
        return;
      }
    }
    if (++m_ticks > kMaxTicks) Stop();
  }
  std::string caption;

 private:
  static constexpr int kMaxTicks = 2000;
  int m_button;
  int m_ticks = 0;
};

class MessageBoxDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override { WxImplUninitialize(); }
};

TEST_F(MessageBoxDialog, TimerPressesYesThenNo) {
  const struct {
    int button;
    int result;
  } rows[] = {{wxID_YES, IDYES}, {wxID_NO, IDNO}};
  for (const auto& row : rows) {
    PressButton press(row.button);
    press.Start(20);
    EXPECT_EQ(AfxMessageBox("Caf\xe9 closes?", MB_YESNO | MB_ICONQUESTION), row.result);
    EXPECT_EQ(press.caption, "AfxMessageBox");
  }
}

}  // namespace
