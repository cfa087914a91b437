#include "app/base/bridge/Lomix.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/shared/Messages.h"

namespace {

// The string-table message that shows an engine failure outside page calls:
// the code as an integer, then the detail as a text.
constexpr unsigned kEngineErrorMessage = 20144;
// The engine's video texts, always given as the detail.
constexpr int kVideoFirst = 40201, kVideoLast = 40299;
// The engine's warnings: recorded, never shown.
constexpr int kWarningFirst = 22000, kWarningLast = 22050;

}  // namespace

CString CLomix::TranslateError(int code) {
  const char* text = Lx().GetErrorString(code);
  return CString(text != nullptr ? text : "");
}

int CLomix::TryLomix(int code) {
  m_nLastResult = code;
  if (code == 0 || m_nSilent) return code;
  const bool inPageCall = CComMethodCall::m_nCallInProgress > 0;
  CString detail;
  if (inPageCall || (code >= kVideoFirst && code <= kVideoLast)) detail.Format("\n%s", (const char*)TranslateError(code));
  CString message;
  if (inPageCall) {
    message.Format("Error code: (%d) %s", code, (const char*)detail);
  } else {
    message.Format(kEngineErrorMessage, code, (const char*)detail);
  }
  if (m_nLastResult >= kWarningFirst && m_nLastResult <= kWarningLast) return m_nLastResult;
  OvWarningMessage(message, 32);
  return m_nLastResult;
}
