#include "wximpl/dialogs/MessageBox.h"

#include <wx/defs.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <cstring>

#include "platform/dialogs/MessageBoxPresenter.h"
#include "platform/log/Log.h"
#include "wximpl/gdi/Toolkit.h"
#include "wximpl/string/String.h"

namespace {

struct tStyleRow {
  UINT bit;
  long toolkit;
};

constexpr tStyleRow kStyleMap[] = {
    {MB_OK, wxOK},
    {MB_YESNO, wxYES_NO},
    {MB_ICONERROR, wxICON_ERROR},
    {MB_ICONSTOP, wxICON_ERROR},
    {MB_ICONWARNING, wxICON_WARNING},
    {MB_ICONQUESTION, wxICON_QUESTION},
};

constexpr const char* kAfxCaption = "AfxMessageBox";

// The generic dialog, not the native one: the native GTK dialog runs a
// loop of its own that the toolkit (and so a host's timer) cannot end.
int ShowToolkitDialog(const char* text, const char* caption, long style) {
  wxGenericMessageDialog dialog(nullptr, ToolkitText(text), ToolkitText(caption), style);
  return dialog.ShowModal();
}

// why: "without display", or "unattended" for a box nobody would see.
int AnswerHeadless(const char* text, const char* caption, long style, const char* why) {
  const bool yesNo = (style & wxYES_NO) == wxYES_NO;
  OrvLog("message box %s: %s: %s (answered %s)", why, caption, text, yesNo ? "No" : "OK");
  return yesNo ? wxID_NO : wxID_OK;
}

// A program that runs the plug-in with nobody at the screen (the host's
// offscreen pages) sets ORVANDEL_UNATTENDED: a dialog on the display would
// wait for a click that never comes, so the box is answered by itself.
bool Unattended() {
  const char* value = std::getenv("ORVANDEL_UNATTENDED");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

int Present(const char* text, const char* caption, long style) {
  if (const MessageBoxPresenter& presenter = GetMessageBoxPresenter()) {
    return presenter(text, caption, style);
  }
  if (!ToolkitGuiUp()) return AnswerHeadless(text, caption, style, "without display");
  if (Unattended()) return AnswerHeadless(text, caption, style, "unattended");
  return ShowToolkitDialog(text, caption, style);
}

}  // namespace

long MessageBoxToolkitStyle(UINT style) {
  long toolkit = 0;
  for (const tStyleRow& row : kStyleMap) {
    if (style & row.bit) toolkit |= row.toolkit;
  }
  return toolkit;
}

int MessageBoxResult(int button) {
  switch (button) {
    case wxID_OK:
      return IDOK;
    case wxID_CANCEL:
      return IDCANCEL;
    case wxID_YES:
      return IDYES;
    case wxID_NO:
      return IDNO;
    default:
      return 0;
  }
}

int MessageBox(void*, const char* text, const char* caption, UINT style) {
  return MessageBoxResult(
      Present(text != nullptr ? text : "", caption != nullptr ? caption : "",
              MessageBoxToolkitStyle(style)));
}

int AfxMessageBox(const char* text, UINT style, UINT) {
  return MessageBox(nullptr, text, kAfxCaption, style);
}

int AfxMessageBox(UINT id, UINT style, UINT) {
  CString text;
  text.LoadString(id);
  return MessageBox(nullptr, text, kAfxCaption, style);
}
