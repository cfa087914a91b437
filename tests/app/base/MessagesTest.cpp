// The application's message boxes and warnings: whether a box is shown
// (counted by the presenter), its owner, caption and style bits, the result
// and the page call's last error, over suppression, page calls, the page's
// display-errors choice and the presence of a main window.
#include "app/base/shared/Messages.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <string>

#include "app/base/shared/ComMethodCall.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/resource/Resource.h"
#include "wximpl/string/StringTable.h"

namespace {

struct tShown {
  int count = 0;
  void* owner = nullptr;
  std::string caption;
  UINT style = 0;
};

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CComMethodCall::ResetForTests();
    CSuppressMessages::m_bSuppressMessages = 0;
    // The presenter answers Yes: a result the silenced path (2) never gives.
    SetMessageBoxPresenter([this](const char*, const char*, long) {
      ++presented_;
      return wxID_YES;
    });
    SetOvMessageBoxCall([this](void* owner, const char* text, const char* caption, UINT style) {
      ++shown_.count;
      shown_.owner = owner;
      shown_.caption = caption;
      shown_.style = style;
      return MessageBox(owner, text, caption, style);
    });
  }
  void TearDown() override {
    SetOvMessageBoxCall(nullptr);
    SetMessageBoxPresenter(nullptr);
    CSuppressMessages::m_bSuppressMessages = 0;
    CComMethodCall::ResetForTests();
  }

  orvtest::FakeAppServices app_;
  tShown shown_;
  int presented_ = 0;
};

int g_window = 0;

struct tMessageCase {
  const char* name;
  bool suppressed;
  bool inCall;
  bool displayErrors;
  bool mainWindow;
  // Expected for OvMessageBox(text, "Caption", MB_ICONQUESTION).
  bool shown;
  UINT boxStyle;
  int boxResult;
  // Expected for OvWarningMessage(text, MB_ICONSTOP).
  UINT warningStyle;
  // The call's last error afterwards ("before" when untouched).
  const char* lastError;
};

constexpr tMessageCase kMessageCases[] = {
    {"suppressed, no call", true, false, false, true, false, 0, 2, 0, "before"},
    {"suppressed during a displaying call", true, true, true, true, false, 0, 2, 0, "before"},
    {"page call without display", false, true, false, true, false, 0, 2, 0, "the text"},
    {"page call without display, no window", false, true, false, false, false, 0, 2, 0, "the text"},
    {"page call with display", false, true, true, true, true, 0x10, IDYES, 0x20 | 0x80, "the text"},
    {"page call with display, no window", false, true, true, false, true, 0x10 | 0x40, IDYES, 0x20 | 0xC0,
     "the text"},
    {"no call, main window", false, false, false, true, true, 0x10, IDYES, 0x20 | 0x80, "before"},
    {"no call, desktop", false, false, true, false, true, 0x10 | 0x40, IDYES, 0x20 | 0xC0, "before"},
};

TEST_F(MessagesTest, BoxesAndWarningsFollowSuppressionPageCallsAndOwner) {
  for (const tMessageCase& c : kMessageCases) {
    for (bool warning : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (warning ? " (warning)" : " (box)"));
      CSuppressMessages::m_bSuppressMessages = c.suppressed ? 1 : 0;
      CComMethodCall::m_nCallInProgress = c.inCall ? 1 : 0;
      CComMethodCall::m_bDisplayError = c.displayErrors ? 1 : 0;
      CComMethodCall::m_LastError = "before";
      app_.mainWindow = c.mainWindow ? &g_window : nullptr;
      shown_ = tShown{};
      presented_ = 0;

      if (warning) {
        OvWarningMessage("the text", MB_ICONSTOP);
      } else {
        EXPECT_EQ(OvMessageBox("the text", "Caption", MB_ICONQUESTION), c.boxResult);
      }

      EXPECT_EQ(presented_, c.shown ? 1 : 0);
      EXPECT_EQ(shown_.count, c.shown ? 1 : 0);
      if (c.shown) {
        EXPECT_EQ(shown_.owner, c.mainWindow ? &g_window : nullptr);
        EXPECT_EQ(shown_.caption, warning ? "Orvandel Error" : "Caption");
        EXPECT_EQ(shown_.style, warning ? c.warningStyle : c.boxStyle);
      }
      EXPECT_STREQ(CComMethodCall::m_LastError, c.lastError);
    }
  }
}

TEST_F(MessagesTest, BoxOfStringTableIdsShowsBothTexts) {
  std::string text;
  SetMessageBoxPresenter([&](const char* t, const char* caption, long) {
    text = std::string(caption) + ": " + t;
    return wxID_OK;
  });
  EXPECT_EQ(OvMessageBox(57006u, 57007u, MB_OK), IDOK);
  EXPECT_EQ(text, "Meters: Feet");

  CSuppressMessages::m_bSuppressMessages = 1;
  EXPECT_EQ(OvMessageBox(57006u, 57007u, MB_OK), 2);
}

TEST_F(MessagesTest, WarningOfStringTableIdShowsItsText) {
  std::string text;
  SetMessageBoxPresenter([&](const char* t, const char*, long) {
    text = t;
    return wxID_OK;
  });
  OvWarningMessage(57005u);
  EXPECT_EQ(text, "Knots");
  EXPECT_EQ(shown_.style, MB_ICONSTOP | 0xC0u);
}

// A text missing from the string table, or a missing table altogether, is a
// warning that names the message's number; a silent page call stays silent.
TEST_F(MessagesTest, AMissingTextIsAWarningWithItsNumber) {
  std::string text;
  SetMessageBoxPresenter([&](const char* t, const char*, long) {
    text = t;
    return wxID_OK;
  });
  const std::string numbered = "Message 19999 (its text is missing from the string table)";
  OvWarningMessage(19999u);
  EXPECT_EQ(text, numbered);
  EXPECT_EQ(shown_.count, 1);

  CComMethodCall::m_nCallInProgress = 1;
  CComMethodCall::m_bDisplayError = 0;
  shown_ = tShown{};
  OvWarningMessage(19999u);
  EXPECT_EQ(shown_.count, 0);
  EXPECT_STREQ(CComMethodCall::m_LastError, numbered.c_str());
  EXPECT_EQ(OvMessageBox(19999u, 19998u, MB_OK), 2);
  EXPECT_EQ(shown_.count, 0);
  CComMethodCall::m_nCallInProgress = 0;

  // No string table at all (no resource folder is known): the texts every
  // warning uses are missing.
  ResetResources();
  StringTableReset();
  text.clear();
  OvWarningMessage(57005u);
  EXPECT_EQ(text, "Message 57005 (its text is missing from the string table)");
  EXPECT_EQ(OvMessageBox(57006u, 57007u, MB_OK), IDOK);
  EXPECT_EQ(text, "Message 57006 (its text is missing from the string table)");
  InitResource();
  StringTableReset();
}

TEST_F(MessagesTest, LastSystemErrorIsShownAsWarningOrBecomesTheCallsError) {
  OvDisplayLastError();
  EXPECT_EQ(shown_.count, 1);
  EXPECT_EQ(shown_.caption, "Orvandel Error");

  CComMethodCall::m_nCallInProgress = 1;
  CComMethodCall::m_bDisplayError = 0;
  CComMethodCall::m_LastError = "before";
  OvDisplayLastError();
  EXPECT_EQ(shown_.count, 1);
  EXPECT_STRNE(CComMethodCall::m_LastError, "before");
}

}  // namespace
