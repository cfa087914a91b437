#include "app/core/OrvandelXModule.h"

#include "app/base/services/AppServices.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"

COrvandelXModule _Module;

namespace {

// Calls the page and drops whatever it throws: an event never breaks the
// frame or the input handler that sent it.
template <typename Call> void Safely(Call&& call) {
  try {
    call();
  } catch (...) {
  }
}

}  // namespace

template <typename Call> void COrvandelXModule::Deliver(Delivery event, Call&& call) {
  // The page's handler may raise the same event again (a click from inside
  // its click handler, an idle from inside its frame handler): sent again,
  // each handler would start the next one, until the stack ran out.
  if (m_delivering & event) return;
  m_delivering |= event;
  Safely(call);
  m_delivering &= ~static_cast<unsigned>(event);
}

bool COrvandelXModule::MayTell(int event) const {
  if (!m_pSink) return false;
  return m_bEventsEnabled || event == ORVANDEL_EVENT_ALWAYS;
}

bool COrvandelXModule::Closing() {
  CMain* main = OVGetMain();
  return main && (main->m_bAppClosing || main->m_bClosing);
}

bool COrvandelXModule::SafeEventCall() const {
  // Every window with a handle counts as visible on this platform.
  IViewServices& view = ViewServices();
  return view.HasRenderWindow() && view.IsNativeWindowValid();
}

void COrvandelXModule::NotifyOrvandelEvent(int event) {
  if (!MayTell(event)) return;
  nsIBVOrvandelEvents* sink = m_pSink;
  if (event == ORVANDEL_EVENT_LOAD_FINISHED) {
    Deliver(kDeliverLoadFinished, [&] { sink->OnloadFinished(); });
  } else if (event == ORVANDEL_EVENT_FRAME) {
    if (SafeEventCall() && !Closing()) Deliver(kDeliverFrame, [&] { sink->OnFrame(); });
  }
}

void COrvandelXModule::NotifyOrvandelEventRenderQuality(int quality) {
  if (!MayTell(-1) || !SafeEventCall()) return;
  nsIBVOrvandelEvents* sink = m_pSink;
  Deliver(kDeliverQuality, [&] { sink->OnRenderQualityChanged(quality); });
}

int COrvandelXModule::NotifyOrvandelEventMessageCenter(const char* text, const char* source) {
  if (!MayTell(-1) || Closing()) return 0;
  nsIBVOrvandelEvents* sink = m_pSink;
  Deliver(kDeliverMessage, [&] { sink->OnOrvandelMessage(text ? text : "", source ? source : ""); });
  return 0;
}

int COrvandelXModule::NotifyOrvandelEventMouse(int kind, unsigned flags, int x, int y, int /*wheel*/) {
  if (!MayTell(-1)) return 0;
  nsIBVOrvandelEvents* sink = m_pSink;
  switch (kind) {
    case ORVANDEL_MOUSE_LDBLCLK: Deliver(kDeliverLDblClk, [&] { sink->OnLButtonDblClk(flags, x, y); }); break;
    case ORVANDEL_MOUSE_LDOWN: Deliver(kDeliverLDown, [&] { sink->OnLButtonDown(flags, x, y); }); break;
    case ORVANDEL_MOUSE_RDOWN: Deliver(kDeliverRDown, [&] { sink->OnRButtonDown(flags, x, y); }); break;
    default: break;
  }
  return 0;
}
