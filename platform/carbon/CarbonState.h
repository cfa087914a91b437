// The window-system state that the host sets as the operating system would
// and the plug-in reads: the windows' content bounds, the current port and its
// origin, the global mouse position and the mouse button.
//
// The mouse, the button and the current port are process-wide (one copy in
// the shared platform library, so the host and the plug-in see the same
// state); ResetCarbonState restores the start-up values for tests. Windows
// and ports are records owned by whoever creates them (the host).
// Threads: the browser's thread only; nothing here locks.
#pragma once

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

typedef int32_t OSStatus;
constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus errInvalidWindowRef = -5600;

// The region code of a window's content area.
constexpr uint16_t kWindowContentRgn = 33;

// The window that owns the port; null for a null port or one without window.
WindowRef GetWindowFromPort(CGrafPtr port);

// The global bounds of a window region. Only the content region is known;
// any other code, a null window or a null rectangle gives an error and
// leaves the rectangle untouched.
OSStatus GetWindowBounds(WindowRef window, uint16_t regionCode, QDRect* bounds);

// The current port (null at start-up) and making a port current.
CGrafPtr GetPort();
void SetPort(CGrafPtr port);

// Moves the current port's origin: its bounds' top-left becomes (h, v), the
// size stays. Nothing happens without a current port.
void SetOrigin(int16_t h, int16_t v);

// The port's bounds in its own coordinates; a null port or rectangle gives
// null and writes nothing.
QDRect* GetPortBounds(CGrafPtr port, QDRect* bounds);

// True while the mouse button is down.
bool Button();

// The mouse in the current port's local coordinates: the global position
// minus the port window's content top-left plus the port's origin. Without a
// current window port the global position is given. A null point is ignored.
void GetMouse(QDPoint* mouse);

// ---- Set by the host, as the operating system would ----

// The global mouse position and the button state.
void SetGlobalMouse(QDPoint where);
QDPoint GetGlobalMouse();
void SetMouseButton(bool down);

// ---- Keys: set by tests (the browser delivers no key events) ----
// Key codes 0-255; other codes are ignored and read as up. Key 0 stands for
// the Control key and, in the queries of the mouse button, for the button.
constexpr int kKeyCodeCount = 256;
// Holds or releases a key. A key held since the last ClearKeyLatches reads
// as pressed until then, even when it is released meanwhile, so a press
// and release between two idle events is still seen by the next frame.
void SetKeyHeld(int code, bool held);
// True while the key is held.
bool IsKeyHeld(int code);
// True while the key is held or was pressed since the last ClearKeyLatches.
bool WasKeyPressed(int code);
// Forgets the presses of keys no longer held (after an idle event).
void ClearKeyLatches();

// Back to start-up: mouse at (0, 0), button up, every key up, no current
// port.
void ResetCarbonState();
