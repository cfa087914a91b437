// The texts the measurement tools show: lengths in the user's altitude unit
// with the switch to kilometres or miles for long ones, and the sending of a
// result to the page as the message-bar text.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CHud;

namespace measure {

// Above this many user units a length is shown in km or miles.
constexpr double kUnitSwitch = 10000;
constexpr double kMetresPerKm = 1000;
constexpr double kFeetPerMile = 5280;

// A length in metres in the user's altitude unit.
double UserLength(double metres);
// The divisor and unit name of the switch for the user's unit: 1000 and
// "km" for metres, 5280 and "mile" for feet.
double SwitchDivisor();
const char* SwitchUnit();
// The short unit name of lengths ("m" or "ft").
const char* ShortUnit();
// Applies the switch to a user value: divided and its unit replaced when
// it exceeds kUnitSwitch; whether it switched.
bool ApplyUnitSwitch(double& value, CString& unit);

// The result text to the page (the controller's message line, which the page
// hears as "MessageBarText").
void SendResult(const CString& text, int a = 1, int b = 1);
// Switches the head-up display's message bar (nothing without a display).
void UseMessageBar(CHud* hud, int on, int save);

}  // namespace measure
