// The scope of one page call: the constructor and destructor of
// CComMethodCall, whose class-wide values live in app/base/shared.
#include "app/base/shared/ComMethodCall.h"

#include "app/base/units/Units.h"
#include "wximpl/base/Assert.h"

namespace {
// The place an unbalanced guard reports.
constexpr const char* kGuardFile = "COMMethodCall";
constexpr unsigned kGuardLine = 53;
}  // namespace

CComMethodCall::CComMethodCall(int displayErrors, int unitConversion, long sourceCS) {
  CheckXMode();
  m_bDisplayError = displayErrors;
  ++m_nCallInProgress;
  m_LastError.Empty();
  m_nPreviousConversion = CUnits::SetUseConversion(unitConversion);
  m_nPreviousSourceCS = CUnits::SetUseSourceCS(sourceCS);
}

CComMethodCall::~CComMethodCall() {
  if (--m_nCallInProgress < 0) OvAssertFail(kGuardFile, kGuardLine);
  // Put back in the reverse order of the constructor.
  CUnits::SetUseSourceCS(m_nPreviousSourceCS);
  CUnits::SetUseConversion(m_nPreviousConversion);
}
