#include "app/plugin/PluginInstance.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/core/Accessors.h"
#include "app/core/api/OvAPI.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/objects/control/ControlData.h"
#include "app/plugin/EntryPoints.h"
#include "app/plugin/EventTranslation.h"
#include "app/view/Hud.h"
#include "platform/carbon/CarbonState.h"
#include "platform/carbon/Events.h"
#include "platform/carbon/Regions.h"
#include "platform/log/Log.h"
#include "wximpl/window/Wnd.h"

QDPoint lastMouseLoc;

namespace {

int16_t Clamp16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

nsPluginInstance::nsPluginInstance(NPP npp) : m_npp(npp) {
  m_Window.window = nullptr;
  m_WindowInfo.visibleRegion = &m_VisibleRgn;
}

nsPluginInstance::~nsPluginInstance() {
  // A browser that deallocates without destroying first still gets the
  // application closed.
  shut();
  DropEventSite();
}

void nsPluginInstance::DropEventSite() {
  if (!m_pSink) return;
  nsIBVOrvandelEvents* sink = m_pSink;
  m_pSink = nullptr;
  // An event call in progress may keep the sink a moment longer; no
  // further event reaches it.
  if (_Module.GetSite() == sink) _Module.SetSite(nullptr);
  sink->Release();
}

bool nsPluginInstance::OwnsApplication() const { return m_pApp && m_pApp->IsLive(); }

void nsPluginInstance::RefreshRecord(const QDRect& bounds) {
  m_WindowInfo.x = m_Window.x;
  m_WindowInfo.width = static_cast<int32_t>(m_Window.width);
  m_WindowInfo.height = static_cast<int32_t>(m_Window.height);
  m_WindowInfo.y = (bounds.bottom - bounds.top) - (m_Window.y + static_cast<int32_t>(m_Window.height));
  // The browser's clip rectangle in plug-in coordinates, less the page's.
  const NP_Port* np = m_Window.window;
  const int32_t dx = np ? np->portx : 0, dy = np ? np->porty : 0;
  m_LocalClipRect.top = Clamp16(m_Window.clipRect.top + dy);
  m_LocalClipRect.bottom = Clamp16(m_Window.clipRect.bottom + dy);
  m_LocalClipRect.left = Clamp16(m_Window.clipRect.left + dx);
  m_LocalClipRect.right = Clamp16(m_Window.clipRect.right + dx);
  RectRgn(&m_WindowClipRgn, &m_LocalClipRect);
  DiffRgn(&m_WindowClipRgn, &m_PageClipRgn, &m_VisibleRgn);
}

int nsPluginInstance::init(NPWindow* window) {
  // A window without a drawing port is refused too: the engine's OpenGL
  // device cannot start without one, and later windows only refresh the
  // copy, so the view would stay dead. Refused, the instance is initialised
  // by the next window that has a port (NPP_SetWindow).
  if (!window || !window->window || !window->window->port) return 0;
  // One application per process: while another instance's lives, this
  // embed stays uninitialised and touches nothing the other one uses.
  auto* app = new COrvandelXApp();
  if (!app->IsLive()) {
    OrvLog("%s\n", COrvandelXApp::kRefusalLog);
    delete app;
    return -1;
  }
  m_pWindowHandle = &m_WindowInfo;
  m_WindowInfo.port = window->window->port;
  m_Window = *window;
  // The record takes its place, size and visible region now rather than at
  // the first drawing bracket: the page may ask for the render rectangle
  // (GetRenderRect) before any event arrives, and would be told 0 x 0.
  QDRect bounds;
  if (GetPortBounds(m_WindowInfo.port, &bounds)) RefreshRecord(bounds);
  CWnd::__set_main_ref_widget(&m_Window);
  m_pApp = app;
  m_pApp->InitInstance(m_pWindowHandle, g_NetInterface);
  // The navigation control's ring marker sends the page's command 7008.
  if (CHud* hud = OVGetHud())
    hud->SetCommand([](long command) {
      if (COvAPI* api = OVGetAPI()) api->Invoke(command);
    });
  m_bInitialized = true;
  return 1;
}

int nsPluginInstance::SetWindow(NPWindow* window) {
  if (!window) return -1;
  // A window without its port record keeps the port the record has: there
  // is no port to read from it.
  if (window->window) m_WindowInfo.port = window->window->port;
  m_Window = *window;
  return 0;
}

void nsPluginInstance::shut() {
  if (m_pApp) {
    m_pApp->ExitInstance();
    delete m_pApp;
    m_pApp = nullptr;
  }
  // The platform layer reads the registered window copy for the view's
  // place on the screen; the copy goes with this instance, so it is
  // unregistered rather than left for a later reader to find freed.
  if (CWnd::MainRefWidget() == &m_Window) CWnd::__set_main_ref_widget(nullptr);
  m_pWindowHandle = nullptr;
  m_bInitialized = false;
}

int nsPluginInstance::StartDraw() {
  if (m_Window.clipRect.left >= m_Window.clipRect.right) return 0;
  NP_Port* np = m_Window.window;
  if (!np || !np->port) return 0;
  m_SavedPort = GetPort();
  SetPort(np->port);
  QDRect bounds;
  GetPortBounds(np->port, &bounds);
  m_SavedTop = bounds.top;
  m_SavedLeft = bounds.left;
  SetOrigin(Clamp16(np->portx), Clamp16(np->porty));
  RefreshRecord(bounds);
  m_bDrawing = true;
  return 1;
}

void nsPluginInstance::EndDraw() {
  if (!m_bDrawing) return;
  m_bDrawing = false;
  SetOrigin(m_SavedLeft, m_SavedTop);
  SetPort(m_SavedPort);
}

int16_t nsPluginInstance::HandleEvent(EventRecord* event) {
  if (!event || !m_bInitialized || !OwnsApplication()) return kEventNotHandled;
  CWnd* render = OvGetSafeControl<CWnd*>(CONTROL_RENDER_WINDOW);
  if (!render) return kEventNotHandled;
  switch (event->what) {
    case nullEvent: {
      StartDraw();
      TranslateEvent(render, event, &lastMouseLoc);
      m_pApp->OnIdle();
      EndDraw();
      return kEventHandled;
    }
    case mouseDown:
    case mouseUp:
      StartDraw();
      TranslateEvent(render, event, &lastMouseLoc);
      EndDraw();
      return kEventNotHandled;
    default:
      return kEventNotHandled;
  }
}

int nsPluginInstance::SetClipRect(int left, int top, int right, int bottom) {
  m_PageClipRect.left = Clamp16(left);
  m_PageClipRect.top = Clamp16(top);
  m_PageClipRect.right = Clamp16(right);
  m_PageClipRect.bottom = Clamp16(bottom);
  RectRgn(&m_PageClipRgn, &m_PageClipRect);
  return 0;
}

// One reference is held for the sink the instance keeps: the sink it had
// is released when another takes its place (holding a reference for every
// call would keep each replaced page object alive for good), the same sink
// again takes no second reference, and a null sink only lets go.
int nsPluginInstance::SetEventSite(nsIBVOrvandelEvents* sink) {
  if (sink == m_pSink) return 0;
  if (sink) sink->AddRef();
  nsIBVOrvandelEvents* previous = m_pSink;
  m_pSink = sink;
  // The fan-out takes the new sink before the previous one goes, so no
  // event reaches a released sink.
  HandSinkToApi(sink);
  if (previous) previous->Release();
  return 0;
}
