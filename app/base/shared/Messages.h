// The application's message boxes and warnings. Every Part raises its
// messages through these functions: while messages are suppressed nothing is
// shown; during a page call (CComMethodCall) the text becomes the call's last
// error, shown only when the page asked for error messages; otherwise the box
// is shown, owned by the main window (IAppServices) or, without one, by the
// desktop window. Boxes are shown through the platform's MessageBox, and so
// through its presenter (platform/dialogs/MessageBoxPresenter.h).
// Threads: the browser's thread only.
#pragma once

#include <functional>

#include "wximpl/base/Assert.h"
#include "wximpl/base/Win32Types.h"

// The platform's answer for OK: what a suppressed or silenced box returns.
inline constexpr int kOvMessageSilenced = 2;
// The style bit added when no main window owns a box.
inline constexpr UINT kOvStyleDesktopOwner = 0x40u;
// The style bit added to every warning.
inline constexpr UINT kOvStyleWarning = 0x80u;
// The caption of warnings.
inline constexpr const char* kOvWarningCaption = "Orvandel Error";

class CSuppressMessages {
 public:
  // While set, no message box or warning is shown. 0 from start.
  static int m_bSuppressMessages;
};

// Shows text with caption; 2 while suppressed, or during a page call that
// does not display errors (the text then only becomes the call's last
// error); otherwise the box's result. A box without a main window gets the
// style bit 0x40.
int OvMessageBox(const char* text, const char* caption, UINT style);
// The same with both texts from the string table; a text missing from it is
// named by its number, a missing caption is "Orvandel Error".
int OvMessageBox(UINT textId, UINT captionId, UINT style);
// A warning captioned "Orvandel Error", with the style bit 0x80 (0xC0 when no
// main window owns it); silenced like OvMessageBox.
void OvWarningMessage(const char* text, UINT style);
// The warning of a string-table id with the style 32. An id missing from the
// table (or a missing table) gives a warning that names the id's number,
// silenced like any other.
void OvWarningMessage(UINT id);
// The system's text of its last error, shown as a warning with the style 32.
void OvDisplayLastError();

// The call that shows a box once these functions decided to: the owner (null
// for the desktop window) and the final style. The default is the
// platform's MessageBox; tests install one to see the owner and style bits,
// and an empty one restores the default.
using OvMessageBoxCall = std::function<int(void* owner, const char* text, const char* caption, UINT style)>;
void SetOvMessageBoxCall(OvMessageBoxCall call);
