// Win32-style message boxes over the GUI toolkit. The style bits and result
// codes are this layer's own values (below), not the Win32 ones; every
// caller passes and tests these. Showing goes through the presenter of
// platform/dialogs/MessageBoxPresenter.h; without one, the toolkit's
// generic message dialog is shown with the GUI up, and without a display
// one line goes to standard error and the box answers No for a yes/no box,
// OK otherwise. Threads: the browser's thread only; a call returns when the
// dialog is closed.
#pragma once

#include "wximpl/base/Win32Types.h"

// Style bits.
#define MB_YESNO 0x01u
#define MB_ICONERROR 0x02u
#define MB_ICONWARNING 0x04u
#define MB_ICONQUESTION 0x10u
#define MB_ICONSTOP 0x20u
#define MB_OK 0x80u

// Result codes.
#define IDCANCEL 1
#define IDOK 2
#define IDNO 5
#define IDYES 6

// The owner is ignored: the dialog has no parent.
int MessageBox(void* owner, const char* text, const char* caption, UINT style);
// MessageBox with the caption "AfxMessageBox"; the help id is ignored.
int AfxMessageBox(const char* text, UINT style = 0, UINT helpId = 0);
// The same with the string-table text of id (empty when absent).
int AfxMessageBox(UINT id, UINT style = 0, UINT helpId = 0);

// The toolkit's dialog style for a style (the union of each bit's part).
long MessageBoxToolkitStyle(UINT style);
// The result code for the toolkit's id of the button pressed; 0 for others.
int MessageBoxResult(int button);
