// The class-wide values of the page-call guard. A page call counts itself in
// m_nCallInProgress for its length, clears m_LastError and sets
// m_bDisplayError from the page's "DisplayErrorMessages" property; while a
// call is in progress the message functions (Messages.h) put their text into
// m_LastError and show nothing unless m_bDisplayError is set. An object of
// the class is the scope of one page call: its constructor opens the call,
// its destructor closes it; both are defined with the page interface
// (app/core/api/ComMethodCall.cpp), which alone opens calls.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CComMethodCall {
 public:
  // Opens a call: the application is driven by the page from now on, the
  // display-errors value is the call's, one more call is in progress, the
  // last error is emptied, and the unit conversion and the source
  // coordinate system are the call's (the previous ones kept).
  CComMethodCall(int displayErrors, int unitConversion, long sourceCS);
  // Closes the call and puts the two unit settings back. A count that goes
  // below zero is an internal error that ends the process.
  ~CComMethodCall();
  CComMethodCall(const CComMethodCall&) = delete;
  CComMethodCall& operator=(const CComMethodCall&) = delete;

  // 0 when the call raised no message so far, -1 when it did.
  static int CallResult() { return m_LastError.IsEmpty() ? 0 : -1; }

  // Marks the application as driven by the page (every call does).
  static void CheckXMode() { m_bXMode = 1; }
  // A busy mark of the page interface; nothing sets it.
  static int m_bBusy;
  // 1 once any page call was made: the application is driven by the page.
  static int m_bXMode;
  // The number of page calls in progress (0 outside calls).
  static int m_nCallInProgress;
  // The display-errors value of the call in progress.
  static int m_bDisplayError;
  // The text of the last message raised during the call in progress.
  static CString m_LastError;

  // Puts every value back to its start (0, 0, 0, 0, empty). For tests.
  static void ResetForTests();

 private:
  int m_nPreviousConversion;
  long m_nPreviousSourceCS;
};
