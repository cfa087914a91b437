/*
 * Helpers the solids call while being constructed, loaded, drawn and described. Loading goes
 * through the record reader in order: the common prefix first, then the solid's own numbers, then
 * the pivot height. Failures there leave as a CProfileError, so callers need no result checks.
 */
#include "app/primitives/solids/SolidCommon.h"

#include <cmath>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Versions.h"
#include "app/base/units/Units.h"

namespace {
constexpr const char* kHeightTypesVersion = "4.06.000";
}  // namespace

void ReadFiniteDoubles(CProfile& profile, double* values, int count) {
  for (int i = 0; i < count; ++i) {
    profile.GetDoubleFromBuffer(&values[i]);
    if (!std::isfinite(values[i])) throw CProfileError("Error reading parameters");
  }
}

void ReadSolidPrefix(CPrimitive2& solid, COVProfile& profile) {
  if (!solid.LoadCommonParams(&profile)) throw CProfileError("Error reading parameters");
}

// The CMoveable2 reference makes m_dHeight the pivot height, even for a solid whose own m_dHeight
// hides it. The height type is read as it stands, so it must be set before this call.
void ApplySolidPivotHeight(CMoveable2& solid, double height) {
  if (OvIsLoadingOlderVersionThen(kHeightTypesVersion) || solid.m_nHeightType != CMoveable2::kHeightAbsolute)
    solid.m_dHeight = height;
  else
    solid.m_dAbsHeight = height;
}

void SetSolidDefaults(CPrimitive2& solid) {
  solid.m_dwFlags &= ~0xCul;
  solid.m_b3D = 1;
  solid.m_nHeightType = CMoveable2::kHeightAboveTerrain;
  // The mask holds one bit per height type: bit 0 plus bit 3 gives 1 + 8 = 9.
  solid.m_nValidHeightTypes = kSolidHeightTypes;
}

std::unique_ptr<CLomixPrimitiveVectors> MakeSolidBridge(CMoveable2& solid) {
  return std::make_unique<CLomixPrimitiveVectors>(solid.GetLomixCallback(), 0,
                                                  solid.m_nHeightType != CMoveable2::kHeightAbsolute ? 1 : 0, 1);
}

CString SolidHeightRow(double metres) {
  CString value;
  value.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(metres, true),
               static_cast<const char*>(CUnits::GetAltitudeString()));
  CString row;
  row.Format("<p var=\"%s\">%s</p>", "Height", static_cast<const char*>(value));
  return row;
}
