// The measurement tools' units and result texts.
#include "app/view/measure/MeasureTexts.h"

#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/view/Hud.h"

namespace measure {

double UserLength(double metres) { return CUnits::OVHAltitudeToUserAltitude(metres, true); }

// Must test the same unit as SwitchUnit, or a value would carry the wrong name. Anything but
// metres counts as feet.
double SwitchDivisor() { return CUnits::m_AltitudeUnit == kAltitudeMeters ? kMetresPerKm : kFeetPerMile; }

const char* SwitchUnit() { return CUnits::m_AltitudeUnit == kAltitudeMeters ? "km" : "mile"; }

const char* ShortUnit() { return CUnits::m_AltitudeUnit == kAltitudeMeters ? "m" : "ft"; }

bool ApplyUnitSwitch(double& value, CString& unit) {
  // Value and unit change together or not at all. A value exactly at the limit stays, and the
  // negated test also leaves a NaN untouched.
  if (!(value > kUnitSwitch)) return false;
  value /= SwitchDivisor();
  unit = SwitchUnit();
  return true;
}

void SendResult(const CString& text, int a, int b) { AppServices().SetMessageText(text, a, b); }

void UseMessageBar(CHud* hud, int on, int save) {
  // A null display is accepted because CMeasureArea passes one when it has no window.
  if (hud) hud->UseMessageBar(on, save);
}

}  // namespace measure
