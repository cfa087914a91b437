#include "app/base/shared/Messages.h"

#include <utility>

#include "app/base/services/AppServices.h"
#include "app/base/shared/ComMethodCall.h"
#include "wximpl/dialogs/MessageBox.h"
#include "wximpl/inert/System.h"
#include "wximpl/string/String.h"
#include "wximpl/sync/LastError.h"

int CSuppressMessages::m_bSuppressMessages = 0;

namespace {

OvMessageBoxCall& BoxCall() {
  static OvMessageBoxCall call;
  return call;
}

int Show(void* owner, const char* text, const char* caption, UINT style) {
  if (const OvMessageBoxCall& call = BoxCall()) return call(owner, text, caption, style);
  return MessageBox(owner, text, caption, style);
}

// During a page call the text becomes the call's last error; true when the
// box must not be shown because the page did not ask for error messages.
bool SilencedByPageCall(const char* text) {
  if (CComMethodCall::m_nCallInProgress <= 0) return false;
  CComMethodCall::m_LastError = text;
  return CComMethodCall::m_bDisplayError == 0;
}

// The string table's text of id. Without it (no string table beside the
// plug-in, or an id it lacks) the message still reaches the user, by its
// number, and is silenced like any other: a missing text never ends the
// process.
CString TableText(UINT id) {
  CString text;
  if (text.LoadString(id)) return text;
  text.Format("Message %u (its text is missing from the string table)", id);
  return text;
}

}  // namespace

void SetOvMessageBoxCall(OvMessageBoxCall call) { BoxCall() = std::move(call); }

int OvMessageBox(const char* text, const char* caption, UINT style) {
  if (CSuppressMessages::m_bSuppressMessages) return kOvMessageSilenced;
  if (SilencedByPageCall(text)) return kOvMessageSilenced;
  void* owner = AppServices().GetMainWindow();
  if (owner == nullptr) style |= kOvStyleDesktopOwner;
  return Show(owner, text, caption, style);
}

int OvMessageBox(UINT textId, UINT captionId, UINT style) {
  if (CSuppressMessages::m_bSuppressMessages) return kOvMessageSilenced;
  const CString text = TableText(textId);
  CString caption;
  if (!caption.LoadString(captionId)) caption = kOvWarningCaption;
  return OvMessageBox(text, caption, style);
}

void OvWarningMessage(const char* text, UINT style) {
  if (CSuppressMessages::m_bSuppressMessages) return;
  if (SilencedByPageCall(text)) return;
  void* owner = AppServices().GetMainWindow();
  style |= kOvStyleWarning;
  if (owner == nullptr) style |= kOvStyleDesktopOwner;
  Show(owner, text, kOvWarningCaption, style);
}

void OvWarningMessage(UINT id) {
  if (CSuppressMessages::m_bSuppressMessages) return;
  OvWarningMessage(TableText(id), MB_ICONSTOP);
}

void OvDisplayLastError() {
  char* text = nullptr;
  FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0,
                nullptr);
  OvWarningMessage(text != nullptr ? text : "", MB_ICONSTOP);
  LocalFree(text);
}
