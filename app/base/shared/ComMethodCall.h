// The class-wide values of the page-call guard. A page call counts itself in
// m_nCallInProgress for its length, clears m_LastError and sets
// m_bDisplayError from the page's "DisplayErrorMessages" property; while a
// call is in progress the message functions (Messages.h) put their text into
// m_LastError and show nothing unless m_bDisplayError is set. The guard's
// scope object that opens and closes a call is built on these values.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CComMethodCall {
 public:
  // 1 once any page call was made: the application is driven by the page.
  static int m_bXMode;
  // The number of page calls in progress (0 outside calls).
  static int m_nCallInProgress;
  // The display-errors value of the call in progress.
  static int m_bDisplayError;
  // The text of the last message raised during the call in progress.
  static CString m_LastError;

  // Puts every value back to its start (0, 0, 0, empty). For tests.
  static void ResetForTests();
};
