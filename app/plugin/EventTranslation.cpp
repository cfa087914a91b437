#include "app/plugin/EventTranslation.h"

#include <cstdint>

#include "platform/carbon/CarbonState.h"

namespace {

// The mouse word of a message: y in the upper half, x's 16 bits in the lower.
LPARAM MouseLParam(int x, int y) {
  const uint32_t word = (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
  return static_cast<LPARAM>(static_cast<int32_t>(word));
}

UINT ButtonFlags(uint16_t modifiers) {
  if (modifiers & cmdKey) return MK_MBUTTON;
  if (modifiers & controlKey) return MK_RBUTTON;
  return MK_LBUTTON;
}

// Offers the message to PreTranslateMessage; true when it was consumed.
bool Consumed(CWnd* render, UINT message, UINT flags, int x, int y) {
  MSG msg{render->GetSafeHwnd(), message, flags, MouseLParam(x, y)};
  return render->PreTranslateMessage(&msg) != 0;
}

void DeliverMove(CWnd* render, UINT flags, QDPoint* lastMouseLoc) {
  QDPoint mouse;
  GetMouse(&mouse);
  if (lastMouseLoc) {
    if (mouse.h == lastMouseLoc->h && mouse.v == lastMouseLoc->v) return;
    *lastMouseLoc = mouse;
  }
  if (Consumed(render, WM_MOUSEMOVE, flags, mouse.h, mouse.v)) return;
  render->OnMouseMove(flags, CPoint(mouse.h, mouse.v));
}

void DeliverButton(CWnd* render, const EventRecord& event, UINT flags) {
  // The plug-in's place on the screen: the window's content bounds minus the
  // port offsets, as the window rectangle has it.
  CRect area;
  render->GetWindowRect(&area);
  const int x = event.where.h - area.left;
  const int y = event.where.v - area.top;
  const bool down = event.what == mouseDown;
  if (Consumed(render, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, flags, x, y)) return;
  const CPoint point(x, y);
  switch (flags) {
    case MK_MBUTTON:
      return down ? render->OnMButtonDown(flags, point) : render->OnMButtonUp(flags, point);
    case MK_RBUTTON:
      return down ? render->OnRButtonDown(flags, point) : render->OnRButtonUp(flags, point);
    default:
      return down ? render->OnLButtonDown(flags, point) : render->OnLButtonUp(flags, point);
  }
}

}  // namespace

int TranslateEvent(CWnd* render, const EventRecord* event, QDPoint* lastMouseLoc) {
  if (!render || !event) return kEventNotHandled;
  switch (event->what) {
    case nullEvent:
      DeliverMove(render, Button() ? ButtonFlags(event->modifiers) : 0, lastMouseLoc);
      return kEventHandled;
    case mouseDown:
    case mouseUp:
      DeliverButton(render, *event, ButtonFlags(event->modifiers));
      return kEventNotHandled;
    default:
      return kEventNotHandled;
  }
}
