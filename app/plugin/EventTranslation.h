// The translation of the browser's events into the render window's message
// handlers: the core of the plug-in instance's HandleEvent. The instance
// wraps it in its drawing bracket (which makes the port's origin the
// plug-in's top-left corner, so GetMouse reads plug-in coordinates) and runs
// the application's idle handler after a null event.
//
// - A null event sends a move message (8) when the mouse moved since the last
//   one; the button flags are those of the modifiers while the button is
//   down, else 0.
// - Mouse-down and mouse-up send messages 6 and 4, first to
//   PreTranslateMessage (non-zero consumes them), then to the handler chosen
//   by the modifiers: command 0x200 (middle), else control 0x400 (right),
//   else 0x100 (left). The point is the event's global point minus the
//   plug-in's place on the screen.
// - Every other kind is not handled and changes nothing.
// lParam is (y << 16) | (x & 0xFFFF), so a negative x (a drag held past the
// left edge under capture) keeps y.
// Threads: the browser's thread only.
#pragma once

#include "platform/carbon/Events.h"
#include "platform/carbon/QuickDraw.h"
#include "wximpl/window/Wnd.h"

// HandleEvent's results.
constexpr int kEventNotHandled = 0;
constexpr int kEventHandled = 1;

// Translates one event for the render window; lastMouseLoc is the mouse
// position of the last move message, shared by all instances. Returns
// kEventHandled for a null event, kEventNotHandled for every other event,
// and kEventNotHandled without a render window or event.
int TranslateEvent(CWnd* render, const EventRecord* event, QDPoint* lastMouseLoc);
