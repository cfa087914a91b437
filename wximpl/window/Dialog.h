// Dialogs: no dialog is shown on this platform. CDialog and CFileDialog keep
// nothing and answer 0 to DoModal, so their callers take the path of a
// cancelled dialog; CDataExchange and DDX_Text move no data.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"
#include "wximpl/window/Wnd.h"

// The data exchange of a dialog's controls; carries nothing.
class CDataExchange {};

// Exchanges nothing; the string keeps its value.
inline void DDX_Text(CDataExchange*, int, CString&) {}

class CDialog : public CWnd {
 public:
  CDialog() = default;
  CDialog(UINT, CWnd* = nullptr) {}

  // Shows nothing; 0.
  virtual INT_PTR DoModal() { return 0; }
  virtual BOOL OnInitDialog() { return 0; }
  void OnOK() {}
};

class CFileDialog : public CDialog {
 public:
  explicit CFileDialog(BOOL, const char* = nullptr, const char* = nullptr, DWORD = 0, const char* = nullptr,
                       CWnd* = nullptr) {}

  INT_PTR DoModal() override { return 0; }
  // Empty: no file was chosen.
  CString GetPathName() const { return CString(); }
};
