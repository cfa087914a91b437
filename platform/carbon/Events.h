// The event record that the browser hands to the plug-in, with its kinds and
// modifier bits. The host fills it; the plug-in reads it.
#pragma once

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

// Event kinds.
constexpr uint16_t nullEvent = 0;
constexpr uint16_t mouseDown = 1;
constexpr uint16_t mouseUp = 2;
constexpr uint16_t keyDown = 3;
constexpr uint16_t keyUp = 4;
constexpr uint16_t autoKey = 5;

// Modifier bits.
constexpr uint16_t cmdKey = 0x0100;
constexpr uint16_t controlKey = 0x1000;

struct EventRecord {
  uint16_t what = nullEvent;  // the kind
  uint32_t message = 0;       // the key code for key events
  uint32_t when = 0;          // when the event happened, in ticks
  QDPoint where;              // the mouse in global (screen) coordinates
  uint16_t modifiers = 0;     // cmdKey, controlKey
};
