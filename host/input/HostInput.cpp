/*
 * Turns host mouse and key actions into event records. The calls set the shared mouse, button or
 * modifier state first, and Send then builds the record from that state, so the order within a
 * method matters.
 */
#include "host/input/HostInput.h"

#include "platform/carbon/CarbonState.h"

namespace {

uint16_t ButtonModifiers(EMouseButton button) {
  switch (button) {
    case EMouseButton::kRight:
      return controlKey;
    case EMouseButton::kMiddle:
      return cmdKey;
    default:
      return 0;
  }
}

}  // namespace

int CHostInput::MoveTo(int x, int y) {
  const HostPoint screen = m_window->PluginToScreen({x, y});
  QDPoint where;
  where.h = static_cast<int16_t>(screen.x);
  where.v = static_cast<int16_t>(screen.y);
  // Send reads the event's position from this global, so it must be set before Idle.
  SetGlobalMouse(where);
  m_mouse = {x, y};
  return Idle();
}

int CHostInput::Press(EMouseButton button, uint16_t extraModifiers) {
  // A right press with cmdKey as extra holds controlKey | cmdKey until the release.
  m_heldModifiers = ButtonModifiers(button) | extraModifiers;
  SetMouseButton(true);
  return Send(mouseDown);
}

int CHostInput::Release(EMouseButton button, uint16_t extraModifiers) {
  m_heldModifiers = ButtonModifiers(button) | extraModifiers;
  SetMouseButton(false);
  const int result = Send(mouseUp);
  // Cleared after Send, so the mouse-up still carries the modifiers.
  m_heldModifiers = 0;
  return result;
}

int CHostInput::Drag(const std::vector<HostPoint>& path, EMouseButton button) {
  if (path.empty()) return 0;
  MoveTo(path.front().x, path.front().y);
  Press(button);
  for (size_t i = 1; i < path.size(); ++i) MoveTo(path[i].x, path[i].y);
  return Release(button);
}

int CHostInput::Key(uint32_t code) {
  Send(keyDown, code);
  return Send(keyUp, code);
}

int CHostInput::Idle() {
  const int result = Send(nullEvent);
  // Cleared after the event, so its receiver can still see a key tapped since the last idle.
  ClearKeyLatches();
  return result;
}

void CHostInput::HoldKey(int code) {
  if (code < 0 || code >= kKeyCodeCount) return;
  SetKeyHeld(code, true);
  if (m_testSink.key) m_testSink.key(code, true);
}

void CHostInput::ReleaseKey(int code) {
  if (code < 0 || code >= kKeyCodeCount) return;
  SetKeyHeld(code, false);
  if (m_testSink.key) m_testSink.key(code, false);
}

int CHostInput::Wheel(int delta, unsigned flags) {
  return m_testSink.wheel ? m_testSink.wheel(flags, delta, m_mouse) : 0;
}

int CHostInput::Send(uint16_t what, uint32_t message) {
  EventRecord event;
  event.what = what;
  event.message = message;
  // A running count, not a clock: the first event gets 1.
  event.when = ++m_ticks;
  event.where = GetGlobalMouse();
  event.modifiers = m_heldModifiers;
  return m_sink ? m_sink(event) : 0;
}
