/*
 * Keeps one process-wide record of the mouse, the button, the keys and the current port, which the
 * setters write and the queries read. Mouse and window positions are held in global coordinates;
 * GetMouse converts through the current port. A key has two flags, held and latched, so a short
 * press outlives its release until ClearKeyLatches runs.
 */
#include "platform/carbon/CarbonState.h"

namespace {

struct CarbonState {
  QDPoint mouse;
  bool button = false;
  CGrafPtr port = nullptr;
  bool held[kKeyCodeCount] = {};
  bool latched[kKeyCodeCount] = {};
};

bool ValidKey(int code) { return code >= 0 && code < kKeyCodeCount; }

// Built on the first call, so it is ready even for code that runs during static initialisation.
CarbonState& State() {
  static CarbonState state;
  return state;
}

}  // namespace

WindowRef GetWindowFromPort(CGrafPtr port) { return port ? port->window : nullptr; }

OSStatus GetWindowBounds(WindowRef window, uint16_t regionCode, QDRect* bounds) {
  if (!window) return errInvalidWindowRef;
  if (regionCode != kWindowContentRgn || !bounds) return paramErr;
  *bounds = window->contentBounds;
  return noErr;
}

CGrafPtr GetPort() { return State().port; }

void SetPort(CGrafPtr port) { State().port = port; }

void SetOrigin(int16_t h, int16_t v) {
  CGrafPtr port = State().port;
  if (!port) return;
  QDRect& b = port->portBounds;
  // The far edges need the old top and left, so they are computed before those are overwritten:
  // top 0, bottom 100 and v = 20 give 20 and 120.
  b.bottom = static_cast<int16_t>(b.bottom - b.top + v);
  b.right = static_cast<int16_t>(b.right - b.left + h);
  b.top = v;
  b.left = h;
}

QDRect* GetPortBounds(CGrafPtr port, QDRect* bounds) {
  if (!port || !bounds) return nullptr;
  *bounds = port->portBounds;
  return bounds;
}

bool Button() { return State().button; }

void GetMouse(QDPoint* mouse) {
  if (!mouse) return;
  const CarbonState& s = State();
  *mouse = s.mouse;
  const WindowRef window = GetWindowFromPort(s.port);
  if (!window) return;
  const QDRect& content = window->contentBounds;
  const QDRect& origin = s.port->portBounds;
  // With the mouse at h 150, content left 100 and origin left 10, the result is 60.
  mouse->h = static_cast<int16_t>(s.mouse.h - content.left + origin.left);
  mouse->v = static_cast<int16_t>(s.mouse.v - content.top + origin.top);
}

void SetGlobalMouse(QDPoint where) { State().mouse = where; }

QDPoint GetGlobalMouse() { return State().mouse; }

void SetMouseButton(bool down) { State().button = down; }

void SetKeyHeld(int code, bool held) {
  if (!ValidKey(code)) return;
  State().held[code] = held;
  if (held) State().latched[code] = true;
}

bool IsKeyHeld(int code) { return ValidKey(code) && State().held[code]; }

bool WasKeyPressed(int code) { return ValidKey(code) && (State().held[code] || State().latched[code]); }

void ClearKeyLatches() {
  CarbonState& s = State();
  // Copying held instead of clearing keeps the latch of a key still down, so its later release
  // does not hide it from WasKeyPressed before the next call.
  for (int k = 0; k < kKeyCodeCount; ++k) s.latched[k] = s.held[k];
}

void ResetCarbonState() { State() = CarbonState{}; }
