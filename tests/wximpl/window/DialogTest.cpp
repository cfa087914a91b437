// Dialogs show nothing and keep nothing.
#include <gtest/gtest.h>

#include "wximpl/window/Dialog.h"

namespace {

TEST(Dialog, ShowsNothing) {
  CDialog plain;
  CDialog withId(100, nullptr);
  EXPECT_EQ(plain.DoModal(), 0);
  EXPECT_EQ(withId.OnInitDialog(), 0);
  withId.OnOK();

  CFileDialog files(TRUE, "txt", "a.txt", 0, "Text|*.txt||", nullptr);
  // The call goes through the base type, as code that knows only CDialog would make it.
  CDialog& asDialog = files;
  EXPECT_EQ(asDialog.DoModal(), 0);
  EXPECT_TRUE(files.GetPathName().IsEmpty());
}

TEST(Dialog, DataExchangeMovesNothing) {
  CDataExchange dx;
  CString text("kept");
  // The text has content beforehand, so an exchange that cleared or replaced it would show.
  DDX_Text(&dx, 1, text);
  EXPECT_EQ(text, "kept");
}

}  // namespace
