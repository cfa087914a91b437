/*
 * Defines the page-call guard's shared static values, all starting at zero or empty, and a
 * function restoring that state.
 */
#include "app/base/shared/ComMethodCall.h"

int CComMethodCall::m_bBusy = 0;
int CComMethodCall::m_bXMode = 0;
int CComMethodCall::m_nCallInProgress = 0;
int CComMethodCall::m_bDisplayError = 0;
CString CComMethodCall::m_LastError;

void CComMethodCall::ResetForTests() {
  m_bBusy = 0;
  m_bXMode = 0;
  m_nCallInProgress = 0;
  m_bDisplayError = 0;
  m_LastError.Empty();
}
